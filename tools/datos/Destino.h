// Where sample or fixture rows are written: the files of a data directory
// (Jet 4 or Jet 3, or the SQLite stand-in), or the PostgreSQL test server. Both are writable connections of
// their own; the database client never writes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Esquema.h"
#include "ServidorPg.h"
#include "platform/Valor.h"

namespace velorina::datos {

class Destino {
 public:
  virtual ~Destino() = default;
  // Creates the table, replacing one of that name, and sends the next rows to it.
  virtual void Tabla(const datos::Tabla& t) = 0;
  // One value per column of the current table, in the schema's order.
  virtual void Fila(const std::vector<Valor>& fila) = 0;
  // SQL text (INSERT statements, say) run in one database.
  virtual void Sql(BaseDatos base, const std::string& sql) = 0;
  // Commits everything and closes. Throws std::runtime_error on failure.
  virtual void Termina() = 0;
};

// The path of base `b`'s file in `directorio`, made ready for a new file:
// the folder created when missing (with the ones above it), an old file
// removed. Throws std::runtime_error on failure.
std::string ArchivoNuevo(const std::string& directorio, BaseDatos b, int anio);

// dbpar.mdb, dbconYY.mdb and dbmovYY.mdb in `directorio` (created when
// missing), replacing existing files.
std::unique_ptr<Destino> DestinoSqlite(const std::string& directorio, int anio);

// The same files as real Jet 4 databases, as Access writes them: texts as
// Text(n), whole numbers as Long Integer, dates as Date/Time, amounts as
// Currency. SQL given to Sql runs in a scratch SQLite database of the same
// tables, and the rows it leaves there are appended at Termina.
std::unique_ptr<Destino> DestinoJet(const std::string& directorio, int anio);
// The same as Access 97 (Jet 3) files: texts in Windows-1252.
std::unique_ptr<Destino> DestinoJet3(const std::string& directorio, int anio);

// The databases dbpar, dbcon, dbmov of the server, as its owner role. With
// an empty `esquema` the tables go to "public" and the server's reader role
// may read them; otherwise to that schema, and `lector` (created when
// missing, with the reader's password, read-only, the schema first in its
// search path) is the one role that may read them.
std::unique_ptr<Destino> DestinoPostgres(const ServidorPg& servidor, const std::string& esquema = {},
                                         const std::string& lector = {});

}  // namespace velorina::datos
