/*
 * Converts text between UTF-8 and the driver manager's SQLWCHAR strings, and turns a handle's
 * first ODBC diagnostic into a thrown error. ErrorOdbc reads record 1 with SQLGetDiagRecW and uses
 * the driver's native number when it is nonzero. It throws TablaQueFaltaOdbc when the state names
 * a missing table and a quoted name can be found. Otherwise it throws ErrorEjecucion, with the
 * context prefixed and the secrets removed.
 */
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
  // Counts units up to the terminator, so w must be non-null and terminated.
  std::size_t n = 0;
  while (w[n]) ++n;
  return AUtf8(w, n);
}

namespace {

// The name a server's missing-table message quotes: SQL Server's "Invalid
// object name 'X'.", PostgreSQL's 'relation "x" does not exist'. The
// driver's own prefixes ("[FreeTDS][SQL Server]") hold no quotes.
std::string NombreCitado(const std::string& mensaje) {
  const std::size_t a = mensaje.find_first_of("'\"");
  if (a == std::string::npos) return {};
  // The closing quote must match the opening one. For `relation "x" does not exist`, a is the
  // first double quote and b the next one, which gives x. An unclosed quote gives an empty name.
  const std::size_t b = mensaje.find(mensaje[a], a + 1);
  if (b == std::string::npos) return {};
  return mensaje.substr(a + 1, b - a - 1);
}

}  // namespace

TablaQueFaltaOdbc::TablaQueFaltaOdbc(std::string nombre)
    : ErrorEjecucion(ErrTablaNoEncontrada, MensajeTablaNoEncontrada(nombre, LugarTabla::BaseDeDatos, {})),
      tabla(std::move(nombre)) {}

[[noreturn]] void ErrorOdbc(SQLSMALLINT tipo, SQLHANDLE h, const std::vector<std::string>& secretos,
                            const std::string& contexto) {
  // Five SQLSTATE characters plus the terminator. The message size is passed in characters through
  // std::size, not in bytes.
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
    // A missing table or view: ODBC's state, and PostgreSQL's own.
    const std::string sqlstate = AUtf8(estado);
    if (sqlstate == "42S02" || sqlstate == "42P01") {
      std::string tabla = NombreCitado(texto);
      // When no quoted name is found, this falls through to the generic error below.
      if (!tabla.empty()) throw TablaQueFaltaOdbc(std::move(tabla));
    }
  }
  // Reached when there is no handle or SQLGetDiagRecW fails.
  if (texto.empty()) texto = "Error del controlador ODBC";
  if (!contexto.empty()) texto = contexto + ": " + texto;
  throw ErrorEjecucion(numero, SinSecretos(std::move(texto), secretos));
}

}  // namespace velorina::odbc
