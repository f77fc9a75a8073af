// Test data in the real engines: the same fixture as a data directory of
// Jet 4 or Jet 3 files or of the SQLite stand-in (the Access-file form) and in the
// PostgreSQL test server (the server form), with the connection settings
// that reach each.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Destino.h"
#include "Esquema.h"
#include "ServidorPg.h"
#include "platform/Errores.h"
#include "platform/Valor.h"
#include "settings/MdMovi.h"

namespace velorina::prueba {

using datos::BaseDatos;

struct FilasDe {
  std::string tabla;                    // a table of the schema, e.g. "MOVIMIENTO"
  std::vector<std::vector<Valor>> filas;  // one Valor per column, in the schema's order
};

struct SqlEn {
  BaseDatos base;
  std::string sql;  // INSERT statements that both engines accept
};

// Every table of the schema is created, empty unless rows are given.
struct Fixtura {
  int anio = 2026;  // names the yearly files: dbcon26.mdb, dbmov26.mdb
  std::vector<FilasDe> tablas;
  std::vector<SqlEn> sql;
};

// A directory under the system's temporary directory, removed with its
// contents when the object goes.
class DirTemporal {
 public:
  explicit DirTemporal(const std::string& nombre = "prueba");
  ~DirTemporal();
  DirTemporal(const DirTemporal&) = delete;
  DirTemporal& operator=(const DirTemporal&) = delete;
  // Without the final separator.
  const std::string& ruta() const { return ruta_; }

 private:
  std::string ruta_;
};

// Writes dbpar.mdb, dbconYY.mdb, dbmovYY.mdb into `directorio` and returns
// settings for it: CnnTipo "JET", CnnServidor the directory with a final
// separator, no password.
MdMovi CreaDatosSqlite(const Fixtura& f, const std::string& directorio);
// The same as real Jet 4 files (texts Text(n), numbers Long Integer, dates
// Date/Time, amounts Currency); SQL text is applied through a scratch SQLite
// database before the files are written.
MdMovi CreaDatosJet(const Fixtura& f, const std::string& directorio);
// The same as Access 97 (Jet 3) files: texts in Windows-1252.
MdMovi CreaDatosJet3(const Fixtura& f, const std::string& directorio);

// Loads the fixture into dbpar, dbcon and dbmov of the test server, in a
// schema of its own (`nombre`, unique within the test program), and returns
// settings for it: CnnTipo "SQL", CnnServidor the ODBC data source name, and
// a read-only role that sees only this fixture. Loads through psql as the
// databases' owner, never through the database client.
MdMovi CargaPostgres(const Fixtura& f, const std::string& nombre);

// The same for data written by code (the sample generator, say): `escribe`
// creates and fills the tables and calls Termina.
using Escritor = std::function<void(datos::Destino&)>;
MdMovi CreaDatosSqlite(const Escritor& escribe, int anio, const std::string& directorio);
MdMovi CreaDatosJet(const Escritor& escribe, int anio, const std::string& directorio);
MdMovi CreaDatosJet3(const Escritor& escribe, int anio, const std::string& directorio);
MdMovi CargaPostgres(const Escritor& escribe, const std::string& nombre);

// The running test server, or nullopt.
std::optional<datos::ServidorPg> ServidorPg();
// True when the test script started the server (its absence is then a failure).
bool ServidorPgObligatorio();

// Whole files as bytes, for comparing exports and writing settings files.
std::string Lee(const std::string& ruta);  // "" when missing
void Escribe(const std::string& ruta, const std::string& bytes);

// Runs `cuerpo` in a child process, for a limit or an identity that must not
// reach the test program, and gives the child's exit status (99 when the body
// threw). A child ended by a signal fails the test and gives -1.
int EnProcesoHijo(const std::function<int()>& cuerpo);

// The run-time error number a call raises, 0 when it raises none.
template <class F>
int NumeroDe(F&& f) {
  try {
    f();
  } catch (const ErrorEjecucion& e) {
    return e.numero();
  }
  return 0;
}

}  // namespace velorina::prueba

// Skips the test when no test server runs, except under the test script,
// where a missing server fails it.
#define VELORINA_EXIGE_PG()                                                                  \
  do {                                                                                       \
    if (!::velorina::prueba::ServidorPg()) {                                                 \
      if (::velorina::prueba::ServidorPgObligatorio())                                       \
        FAIL() << "VELORINA_PG_REQUIRED=1 pero no hay servidor PostgreSQL de prueba";        \
      else                                                                                   \
        GTEST_SKIP() << "sin servidor PostgreSQL de prueba (source scripts/pg-server.sh)";   \
    }                                                                                        \
  } while (0)

// At the end of a test whose server cases join its other ones only when the
// test server runs: without it, the test is reported as skipped, saying what
// ran (a failure under the test script).
#define VELORINA_SIN_PG_SALTA(loQueCorrio)                                                   \
  do {                                                                                       \
    if (!::velorina::prueba::ServidorPg()) {                                                 \
      if (::velorina::prueba::ServidorPgObligatorio())                                       \
        FAIL() << "VELORINA_PG_REQUIRED=1 pero no hay servidor PostgreSQL de prueba";        \
      else                                                                                   \
        GTEST_SKIP() << "sin servidor PostgreSQL de prueba: " << loQueCorrio;                \
    }                                                                                        \
  } while (0)
