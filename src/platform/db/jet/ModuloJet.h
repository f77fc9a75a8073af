// The SQLite virtual-table module over a Jet file's tables.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "ArchivoJet.h"

namespace velorina::jet {

// Registers "velorina_jet" on `db`; the connection owns the file from then
// on. "CREATE VIRTUAL TABLE t USING velorina_jet(k)" makes the file's k-th table.
int RegistraModuloJet(sqlite3* db, std::unique_ptr<ArchivoJet> archivo);
// "(col type, ...)": the table's columns with the types the client reads
// (text compared without regard to ASCII case, as Jet does).
std::string ColumnasDeclaradas(const TablaJet& t);
// A name as a quoted SQL identifier.
std::string NombreCitado(const std::string& nombre);

}  // namespace velorina::jet
