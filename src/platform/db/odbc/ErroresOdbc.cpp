#include "ErroresOdbc.h"

#include <iterator>

#include "../../Errores.h"
#include "../../Texto.h"
#include "../CadenaConexion.h"
#include "../Proveedor.h"

namespace velorina::odbc {

TextoW AUtf16(std::string_view s) {
  TextoW r;
  AgregaUtf16(s, r);
  return r;
}

void AgregaUtf8(const SQLWCHAR* w, std::size_t n, std::string& d) { AgregaDeUtf16(w, n, d); }

std::string AUtf8(const SQLWCHAR* w, std::size_t n) {
  std::string r;
  AgregaUtf8(w, n, r);
  return r;
}

std::string AUtf8(const SQLWCHAR* w) {
  std::size_t n = 0;
  while (w[n]) ++n;
  return AUtf8(w, n);
}

[[noreturn]] void ErrorOdbc(SQLSMALLINT tipo, SQLHANDLE h, const std::vector<std::string>& secretos,
                            const std::string& contexto) {
  SQLWCHAR estado[6] = {};
  SQLWCHAR mensaje[2048] = {};
  SQLINTEGER nativo = 0;
  SQLSMALLINT largo = 0;
  std::string texto;
  int numero = ErrProveedorSinNumero;
  if (h != SQL_NULL_HANDLE &&
      Bien(SQLGetDiagRecW(tipo, h, 1, estado, &nativo, mensaje, static_cast<SQLSMALLINT>(std::size(mensaje)), &largo))) {
    texto = AUtf8(mensaje);
    if (nativo != 0) numero = nativo;
  }
  if (texto.empty()) texto = "Error del controlador ODBC";
  if (!contexto.empty()) texto = contexto + ": " + texto;
  throw ErrorEjecucion(numero, SinSecretos(std::move(texto), secretos));
}

}  // namespace velorina::odbc
