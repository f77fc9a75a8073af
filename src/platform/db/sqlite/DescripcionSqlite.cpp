/*
 * Turns a SQLite result code and its English message into a Spanish description. DescripcionSqlite
 * masks the extended code down to its primary code. The message is consulted only for
 * SQLITE_ERROR: first the known message forms are tried, then messages already written in Spanish
 * are kept as they are. Every other case, and any unmatched SQLITE_ERROR message, takes the
 * per-code text from DescripcionPrimaria. For codes other than SQLITE_ERROR, the message,
 * including the empty one ErrorSqlite(int) passes, has no effect.
 */
#include "DescripcionSqlite.h"

#include <sqlite3.h>

#include <optional>

namespace velorina {

namespace {

// Appended after the quoted name for a missing column, table or function, so each message reads as
// one sentence.
const char* const Revise = ". Compruebe que existe y que su nombre está bien escrito.";

// The meaning of each primary result code.
std::string DescripcionPrimaria(int primario) {
  switch (primario) {
    case SQLITE_OK: return "No hay error.";
    case SQLITE_ERROR: return "Error en la instrucción SQL.";
    case SQLITE_INTERNAL: return "Error interno del motor de base de datos.";
    case SQLITE_PERM: return "Permiso denegado para abrir la base de datos.";
    case SQLITE_ABORT: return "La consulta se anuló.";
    case SQLITE_BUSY: return "La base de datos está bloqueada por otro proceso.";
    case SQLITE_LOCKED: return "Una tabla de la base de datos está bloqueada.";
    case SQLITE_NOMEM: return "Memoria insuficiente.";
    case SQLITE_READONLY: return "La base de datos es de sólo lectura: no se puede modificar.";
    case SQLITE_INTERRUPT: return "La consulta se interrumpió.";
    case SQLITE_IOERR: return "Error de E/S en el disco al leer o escribir la base de datos.";
    case SQLITE_CORRUPT: return "La base de datos está dañada.";
    case SQLITE_NOTFOUND: return "Operación desconocida en el motor de base de datos.";
    case SQLITE_FULL: return "Disco lleno: la base de datos no cabe.";
    case SQLITE_CANTOPEN: return "No se puede abrir el archivo de base de datos.";
    case SQLITE_PROTOCOL: return "Error en el protocolo de bloqueo de la base de datos.";
    case SQLITE_EMPTY: return "La base de datos está vacía.";
    case SQLITE_SCHEMA: return "La estructura de la base de datos cambió durante la consulta.";
    case SQLITE_TOOBIG: return "Un texto o un valor binario es demasiado grande.";
    case SQLITE_CONSTRAINT: return "No se cumple una restricción de la base de datos.";
    case SQLITE_MISMATCH: return "No coinciden los tipos de datos.";
    case SQLITE_MISUSE: return "Uso incorrecto del motor de base de datos.";
    case SQLITE_NOLFS: return "El sistema no admite archivos grandes.";
    case SQLITE_AUTH: return "Autorización denegada.";
    case SQLITE_FORMAT: return "Formato de base de datos no válido.";
    case SQLITE_RANGE: return "Índice de parámetro o columna fuera del intervalo.";
    case SQLITE_NOTADB: return "El archivo no es una base de datos.";
    case SQLITE_NOTICE: return "Aviso del motor de base de datos.";
    case SQLITE_WARNING: return "Advertencia del motor de base de datos.";
    case SQLITE_ROW: return "Hay otra fila disponible.";
    case SQLITE_DONE: return "No hay más filas.";
    // A primary code not listed above still yields a description that carries its number.
    default: return "Error del motor de base de datos número " + std::to_string(primario) + ".";
  }
}

// What follows `prefijo` in `m` up to `fin` (the end when empty), if `m`
// begins with it.
std::optional<std::string> Tras(std::string_view m, std::string_view prefijo, std::string_view fin = {}) {
  // substr clamps at the end, so a message shorter than the prefix simply fails to match instead
  // of throwing.
  if (m.substr(0, prefijo.size()) != prefijo) return std::nullopt;
  m.remove_prefix(prefijo.size());
  if (!fin.empty()) {
    // For "wrong number of arguments to function max()" this gives max. If `fin` is absent the
    // result is nullopt, and the later patterns still get their chance.
    auto f = m.find(fin);
    if (f == std::string_view::npos) return std::nullopt;
    m = m.substr(0, f);
  }
  return std::string(m);
}

// The messages users meet (a name misspelt in a query), with their detail.
std::optional<std::string> DescripcionDetallada(std::string_view m) {
  if (auto x = Tras(m, "no such column: ")) return "No se encuentra la columna '" + *x + "'" + Revise;
  if (auto x = Tras(m, "no such table: ")) return "No se encuentra la tabla o consulta '" + *x + "'" + Revise;
  if (auto x = Tras(m, "no such function: ")) return "No se encuentra la función '" + *x + "'" + Revise;
  if (auto x = Tras(m, "ambiguous column name: ")) return "El nombre de columna '" + *x + "' es ambiguo: "
                                                          "indique su tabla.";
  if (auto x = Tras(m, "wrong number of arguments to function ", "()"))
    return "Número de argumentos incorrecto en la función '" + *x + "'.";
  // "near \"FORM\": syntax error" gives FORM.
  if (auto x = Tras(m, "near \"", "\": syntax error")) return "Error de sintaxis en la instrucción SQL cerca de '" + *x + "'.";
  if (auto x = Tras(m, "unrecognized token: \"", "\""))
    return "Error de sintaxis en la instrucción SQL: no se reconoce " + *x + ".";
  // These two are matched whole, not as prefixes.
  if (m == "integer overflow") return std::string("Desbordamiento: un número entero excede el intervalo permitido.");
  if (m == "incomplete input") return std::string("Error de sintaxis: la instrucción SQL está incompleta.");
  return std::nullopt;
}

// Our Access module's messages: they name Access or carry accents, which
// SQLite's own English ones never do.
bool EsMensajePropio(std::string_view m) {
  if (m.find("Access") != std::string_view::npos) return true;
  // Any byte of 0x80 or above counts as a sign of Spanish text. This runs only after
  // DescripcionDetallada, so a common SQLite message quoting a non-ASCII name is still translated
  // there first.
  for (char c : m)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

std::string DescripcionSqlite(int codigo, std::string_view mensaje) {
  // Extended codes keep the primary code in the low byte. For example, SQLITE_IOERR_READ is 266,
  // and 266 & 0xff gives 10, which is SQLITE_IOERR.
  int primario = codigo & 0xff;
  if (primario == SQLITE_ERROR) {
    if (auto d = DescripcionDetallada(mensaje)) return *d;
    if (EsMensajePropio(mensaje)) return std::string(mensaje);
  }
  return DescripcionPrimaria(primario);
}

}  // namespace velorina
