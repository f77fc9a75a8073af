// The Access-file stand-in over real SQLite files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

using prueba::DirTemporal;
using prueba::Fixtura;

// The password holds a semicolon, so splitting the connection string on ';' would cut it. The
// error test checks that its leading text never shows in a description.
const char* const Clave = "s3cr3t;Clave";

// The path goes into Data Source unquoted. The first test uses it with a folder name full of
// blanks, '%', '?', '=' and '#'.
std::string CadenaJet(const std::string& ruta) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta +
         ";Persist Security Info=False;Jet OLEDB:Database Password=" + Clave;
}

// The optional is dereferenced unchecked, so only text that LeeMoneda accepts may be passed.
Moneda M(std::string_view t) { return *LeeMoneda(t); }

// The first NIT has trailing blanks and non-ASCII text. The second has a quote and Null zone and
// NIT columns. The Null zone is what makes RARO Null below.
Fixtura Datos() {
  Fixtura f;
  f.anio = 2026;
  f.tablas.push_back({"NIT",
                      {
                          {"800100200  ", "Compañía Ñandú € Ltda.", 1, "Z1", Nulo{}},
                          {"O'Brien", "Pedro O'Brien", 0, Nulo{}, Nulo{}},
                      }});
  f.tablas.push_back({"MOVIMIENTO",
                      {
                          {"REC", 7, "01", Fecha{2026, 3, 14}, "110505", "123", "Recaudo señor Núñez", Nulo{},
                           M("12.3456"), M("-15"), "REC", "5", "N"},
                      }});
  return f;
}

// Each test gets its own temporary folder, and Archivo joins a name onto it with '/'.
class SqliteTest : public ::testing::Test {
 protected:
  DirTemporal dir{"sqlite"};
  std::string Archivo(const char* nombre) { return dir.ruta() + "/" + nombre; }
};

TEST_F(SqliteTest, LeeValoresPorTipoDeclarado) {
  // A data directory whose name has blanks, accents and URI characters.
  std::string raro = Archivo("Mis datos ñ %41?x=1#");
  prueba::CreaDatosSqlite(Datos(), raro);
  Conexion cnn;
  cnn.Open(CadenaJet(raro + "/dbcon26.mdb"));
  ASSERT_TRUE(cnn.Abierta());
  Recordset rs;
  // The row is found only if the #03-14-2026# literal is read as month-day-year and matches the
  // stored date.
  rs.Open("SELECT * FROM MOVIMIENTO WHERE MOV_FEC=#03-14-2026#", cnn);
  ASSERT_GT(rs.RecordCount(), 0);
  // Lookup by name ignores case ("mov_tip", "Mov_Det"), but NombreCampo returns the column's own
  // spelling.
  EXPECT_EQ(rs.Campo("mov_tip"), Valor("REC"));
  EXPECT_EQ(rs.Campo("MOV_NUM"), Valor(7));
  EXPECT_EQ(rs.Campo("MOV_FEC"), Valor(Fecha{2026, 3, 14}));
  EXPECT_EQ(rs.Campo("MOV_DEB"), Valor(M("12.3456")));
  EXPECT_EQ(rs.Campo("MOV_CRE"), Valor(M("-15")));
  EXPECT_TRUE(rs.Campo("MOV_NIT").EsNulo());
  EXPECT_EQ(rs.Campo("MOV_DET"), Valor("Recaudo señor Núñez"));
  int det = rs.Indice("Mov_Det");
  EXPECT_EQ(rs.NombreCampo(det), "MOV_DET");
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  // Rewinding runs the query again, and the index det taken earlier still addresses the same
  // column.
  rs.MoveFirst();  // back to the first row: the query runs again
  EXPECT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Campo(det), Valor("Recaudo señor Núñez"));
}

TEST_F(SqliteTest, ParametrosExpresionesYErroresDelRecordset) {
  prueba::CreaDatosSqlite(Datos(), dir.ruta());
  Conexion cnn;
  cnn.Open(CadenaJet(Archivo("dbpar.mdb")));
  Recordset rs;
  // The quoted NIT is bound as a parameter, not pasted into the SQL. '+' next to a quoted text
  // concatenates.
  rs.Open("SELECT NIT_NOM,NIT_CLI,NIT_ZON+'-'+NIT_NIT AS RARO, NIT_NOM+'!' AS GRITO FROM NIT WHERE NIT_NIT=?", cnn,
          {Valor("O'Brien")});
  ASSERT_GT(rs.RecordCount(), 0);
  EXPECT_EQ(rs.Campo("NIT_NOM"), Valor("Pedro O'Brien"));
  EXPECT_EQ(rs.Campo("NIT_CLI"), Valor(0));
  EXPECT_TRUE(rs.Campo("RARO").EsNulo());  // Null joined with text is Null
  EXPECT_EQ(rs.Campo("grito"), Valor("Pedro O'Brien!"));
  // An unknown field name raises 3265. Reading any field after moving past the last row raises
  // 3021.
  try {
    rs.Campo("NO_HAY");
    FAIL();
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.numero(), 3265);
  }
  rs.MoveNext();
  try {
    rs.Campo("NIT_NOM");
    FAIL();
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.numero(), 3021);
  }
  // The stored key is "800100200  ", so the parameter without the blanks matches no row. An empty
  // result gives RecordCount 0 and Eof at once, and a second Close does not throw.
  rs.Open("SELECT NIT_NOM FROM NIT WHERE NIT_NIT=?", cnn, {Valor("800100200")});  // trailing blanks are data
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_TRUE(rs.Eof());
  rs.Close();
  rs.Close();
  EXPECT_FALSE(rs.Abierto());
}

struct CasoError {
  const char* archivo;
  const char* contenido;  // nullptr: the file is missing
  const char* sql;
  int numero;
  const char* enMensaje;
};

TEST_F(SqliteTest, ErroresConNumeroYMensajeDelProveedorSinClave) {
  prueba::CreaDatosSqlite(Datos(), dir.ruta());
  // A 2048-byte file of zeros with the Jet signature text at offset 4. It must be refused with a
  // message that names Access.
  std::string jet(2048, '\0');
  jet.replace(4, 15, "Standard Jet DB");
  // Each case fails at Open or at the query. Only the low byte of the number is compared, and the
  // description must hold neither the password nor "Provider=".
  const CasoError casos[] = {
      {"dbcon99.mdb", nullptr, nullptr, 14, "dbcon99.mdb"},
      {"access.mdb", jet.c_str(), nullptr, 26, "Access"},
      {"texto.mdb", "no soy una base de datos, solo texto largo de relleno", nullptr, 26, "SQLite"},
      {"vacio.mdb", "", nullptr, 26, "SQLite"},
      {"dbcon26.mdb", nullptr, "SELECT * FROM NO_EXISTE", ErrTablaNoEncontrada & 0xff, "'NO_EXISTE' en el archivo"},
      {"dbcon26.mdb", nullptr, "SELECT MOV_TIP FROM MOVIMIENTO WHERE AND 1", 1, "Error de sintaxis"},
      {"dbcon26.mdb", nullptr, "INSERT INTO EGRESOS (EGR_TIP) VALUES ('X')", 8, "sólo lectura"},
  };
  for (const CasoError& c : casos) {
    std::string ruta = Archivo(c.archivo);
    if (c.contenido) {
      std::ofstream o(ruta, std::ios::binary);
      // This content has embedded zeros, so strlen would stop at the first one. The full 2048
      // bytes are written instead.
      o.write(c.contenido, c.archivo == std::string("access.mdb") ? 2048 : std::strlen(c.contenido));
    }
    try {
      Conexion cnn;
      cnn.Open(CadenaJet(ruta));
      Recordset rs;
      // Cases without SQL run SELECT 1, so their error must come from opening the file.
      rs.Open(c.sql ? c.sql : "SELECT 1", cnn);
      ADD_FAILURE() << "sin error: " << c.archivo;
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.numero() & 0xff, c.numero) << c.archivo << ": " << e.descripcion();
      EXPECT_NE(e.descripcion().find(c.enMensaje), std::string::npos) << e.descripcion();
      EXPECT_EQ(e.descripcion().find("s3cr3t"), std::string::npos);
      EXPECT_EQ(e.descripcion().find("Provider="), std::string::npos);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Archivo("dbcon99.mdb")));  // never created
}

// An unknown provider raises 3706 and leaves the connection closed. Closing it again is allowed,
// while opening a Recordset on it, or counting rows of one never opened, throws.
TEST(Conexion, ProveedorDesconocidoYObjetosCerrados) {
  Conexion cnn;
  try {
    cnn.Open("Provider=MSDAORA;Data Source=x;Password=s3cr3t");
    FAIL();
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.numero(), 3706);
  }
  EXPECT_FALSE(cnn.Abierta());
  cnn.Close();
  Recordset rs;
  EXPECT_THROW(rs.Open("SELECT 1", cnn), ErrorEjecucion);
  EXPECT_THROW(rs.RecordCount(), ErrorEjecucion);
}

}  // namespace
}  // namespace velorina
