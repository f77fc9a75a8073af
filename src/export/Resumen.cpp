// The summary line of a finished run.
#include <string>

#include "Exportadores.h"

namespace velorina {

std::string TextoResumen(const Resumen& r, bool contable) {
  std::string s = contable ? "Archivo de Contabilidad: " : "Archivo de Créditos: ";
  s += std::to_string(r.registros) + " registros — " + r.ruta;
  return s;
}

}  // namespace velorina
