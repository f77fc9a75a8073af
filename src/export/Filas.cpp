/*
 * Reads query rows: VistaTexto gives text in place or renders it into the caller's buffer, and
 * Columna looks up a column index as a guarded step.
 */
#include "Filas.h"

namespace velorina::motor {

std::string_view VistaTexto(const Valor& v, std::string& auxiliar) {
  if (const std::string* s = v.Texto()) return *s;
  auxiliar.clear();
  AgregaTexto(v, auxiliar);
  return auxiliar;
}

int Columna(Guardia& g, Recordset& rs, std::string_view nombre) {
  int indice = -1;
  g.Paso([&] { indice = rs.Indice(nombre); });
  return indice;
}

}  // namespace velorina::motor
