// SQLite's errors reach the error prompt in Spanish, with their detail.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <regex>

#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/db/Conexion.h"
#include "platform/db/sqlite/DescripcionSqlite.h"

namespace velorina {
namespace {

// Words of SQLite's English messages that no Spanish description has.
bool TieneIngles(const std::string& texto) {
  // Whole words only, ignoring case. Built once, because it is static.
  static const std::regex ingles(
      "\\b(such|near|syntax|unable|open|database|file|column|table|function|wrong|arguments|disk|image|malformed|"
      "memory|out|interrupted|abort|due|rollback|readonly|attempt|write|not|is|logic|incomplete|input|failed|integer|overflow|unrecognized|token)\\b",
      std::regex::icase);
  // Any match means some English text reached the description.
  return std::regex_search(texto, ingles);
}

struct Caso {
  const char* nombre;
  // A null contenido writes no file, so the path does not exist.
  const char* contenido;  // the file's bytes when not the sample data; "" for the sample
  const char* sql;
  // Compared after masking to the low byte of the error's number.
  int numero;  // primary result code
  const char* descripcion;  // part of the description expected
};

TEST(DescripcionSqlite, ErroresRealesEnEspanol) {
  prueba::DirTemporal dir{"descripcion"};
  prueba::Fixtura f;
  f.anio = 2026;
  // One table NIT with a single row, enough for queries to reach column and parse errors.
  f.tablas.push_back({"NIT", {{"1", "Uno", 1, Nulo{}, Nulo{}}}});
  prueba::CreaDatosSqlite(f, dir.ruta());
  // The first 16 bytes hold the header text and its closing NUL; the length is given explicitly so
  // the NUL is kept.
  std::string noEsBase("SQLite format 3\0", 16);
  noEsBase.append(4080, '\x5a');  // a SQLite header over a page size SQLite refuses
  const Caso casos[] = {
      {"dbpar.mdb", "", "SELECT NO_HAY FROM NIT", 1, "No se encuentra la columna 'NO_HAY'"},
      // A missing table is Jet's error, as on every provider.
      {"dbpar.mdb", "", "SELECT * FROM NO_EXISTE", ErrTablaNoEncontrada & 0xff,
       "No se encuentra la tabla o consulta de entrada 'NO_EXISTE' en el archivo '/dbpar.mdb'"},
      {"dbpar.mdb", "", "SELECT NIT_NOM FROM NIT WHERE AND 1", 1, "cerca de 'AND'"},
      {"dbpar.mdb", "", "SELECT NIT_NOM FROM", 1, "está incompleta"},
      {"dbpar.mdb", "", "SELECT NIT_NOM FROM NIT WHERE NIT_NOM = 'Uno", 1, "no se reconoce 'Uno"},
      {"dbpar.mdb", "", "SELECT NO_FUNCION(NIT_NOM) FROM NIT", 1, "No se encuentra la función 'NO_FUNCION'"},
      {"dbpar.mdb", "", "SELECT LENGTH(NIT_NOM, 2) FROM NIT", 1, "argumentos incorrecto en la función 'LENGTH'"},
      {"dbpar.mdb", "", "SELECT NIT_NOM FROM NIT A, NIT B", 1, "El nombre de columna 'NIT_NOM' es ambiguo"},
      {"dbpar.mdb", "", "DELETE FROM NIT", 8, "sólo lectura"},
      {"noesbase.mdb", noEsBase.c_str(), "SELECT 1 FROM sqlite_master", 26, "no es una base de datos"},
      {"falta.mdb", nullptr, "SELECT 1", 14, "no existe"},
  };
  for (const Caso& c : casos) {
    std::string ruta = dir.ruta() + "/" + c.nombre;
    // Exactly 4096 bytes are written, the length noEsBase is built to. An empty contenido leaves
    // the sample file as is.
    if (c.contenido && *c.contenido) std::ofstream(ruta, std::ios::binary).write(c.contenido, 4096);
    try {
      Conexion cnn;
      cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta);
      Recordset rs;
      rs.Open(c.sql, cnn);
      ADD_FAILURE() << "sin error: " << c.sql;
    } catch (const ErrorEjecucion& e) {
      std::string d = e.descripcion();
      // The temporary directory is cut out of the text, so expectations can name '/dbpar.mdb'.
      if (auto i = d.find(dir.ruta()); i != std::string::npos) d.erase(i, dir.ruta().size());
      // Extended codes compare as their primary code: for example, 8 | (1 << 8), which is 264,
      // masks to 8.
      EXPECT_EQ(e.numero() & 0xff, c.numero) << c.sql << ": " << d;
      EXPECT_NE(d.find(c.descripcion), std::string::npos) << c.sql << ": " << d;
      // Every description must have had its English words replaced, not just contain the expected
      // fragment.
      EXPECT_FALSE(TieneIngles(d)) << c.sql << ": " << d;
    }
  }
}

TEST(DescripcionSqlite, CadaCodigoPrimarioConSuTextoEspanol) {
  // Covers primary codes up to SQLITE_WARNING, plus SQLITE_ROW and SQLITE_DONE, which are numbered
  // far above the rest.
  for (int codigo = 0; codigo <= 101; ++codigo) {
    if (codigo > SQLITE_WARNING && codigo != SQLITE_ROW && codigo != SQLITE_DONE) continue;
    std::string ingles = sqlite3_errstr(codigo);
    std::string d = DescripcionSqlite(codigo, ingles);
    // Each code must get a description different from SQLite's own English text.
    EXPECT_NE(d, ingles) << codigo;
    EXPECT_FALSE(TieneIngles(d)) << codigo << ": " << d;
    EXPECT_EQ(d, DescripcionSqlite(codigo | (1 << 8), "")) << codigo;  // an extended code reads as its primary
  }
  // Specific SQLite messages under a shared code get their own description rather than the code's
  // generic one.
  EXPECT_EQ(DescripcionSqlite(SQLITE_ERROR, "integer overflow"),
            "Desbordamiento: un número entero excede el intervalo permitido.");
  EXPECT_EQ(DescripcionSqlite(SQLITE_ABORT_ROLLBACK, "abort due to ROLLBACK"), "La consulta se anuló.");
  EXPECT_EQ(DescripcionSqlite(SQLITE_CORRUPT, "database disk image is malformed"), "La base de datos está dañada.");
}

TEST(DescripcionSqlite, LosMensajesDelModuloAccessQuedan) {
  // Messages the Jet module already wrote in Spanish must pass through unchanged.
  for (const char* propio : {"El archivo '/d/dbcon26.mdb' está dañado: una página no lleva a ningún sitio.",
                             "la columna X es de un tipo de Access que no se lee (99)"})
    EXPECT_EQ(DescripcionSqlite(SQLITE_ERROR, propio), propio);
}

}  // namespace
}  // namespace velorina
