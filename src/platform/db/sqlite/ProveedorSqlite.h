// The Access-file stand-in: the data directory's files in SQLite form.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "../CadenaConexion.h"
#include "../Proveedor.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velorina {

using BaseSqlite = std::shared_ptr<sqlite3>;

// A query prepared on `base` (its SQL already in SQLite's form) as the
// client's cursor: binds the parameters and fetches the first row. Owns `st`
// from the call on. Values are read by each column's declared type.
std::unique_ptr<CursorProveedor> CursorSqliteDe(BaseSqlite base, sqlite3_stmt* st,
                                                const std::vector<Valor>& parametros);
// The connection's last error, thrown.
[[noreturn]] void ErrorSqlite(sqlite3* db);
// An error that has only its result code (no connection to ask).
[[noreturn]] void ErrorSqlite(int codigo);
// The table the connection's last statement names and the database does not
// hold, as the statement writes it (without a schema), if that was the error.
std::optional<std::string> TablaQueFalta(sqlite3* db);

// Opens "Data Source", a SQLite file, read-only; never creates it.
std::unique_ptr<Proveedor> AbreSqlite(const CadenaConexion& cadena);

}  // namespace velorina
