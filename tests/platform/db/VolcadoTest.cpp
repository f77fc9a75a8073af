// Rows read ahead into a temporary file (Recordset::Vuelca) come back as the
// query gives them: every kind of value, texts longer than a piece of the
// file, many rows, the first row again, and a read error where its row was.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <vector>

#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

using Filas = std::vector<std::vector<Valor>>;

Filas LeeTodo(Recordset& rs) {
  Filas filas;
  for (; !rs.Eof(); rs.MoveNext()) {
    filas.emplace_back();
    for (std::size_t i = 0; i < rs.NumeroCampos(); ++i) filas.back().push_back(rs.Campo(static_cast<int>(i)));
  }
  return filas;
}

// 6000 rows of every kind: Null NITs, dates, currency, and texts up to twice
// the file's piece (every 997th row).
const char* const kSql =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
    "SELECT n.i AS I, MOV_TIP, MOV_FEC, MOV_DEB, MOV_CRE, MOV_NIT, "
    "substr(replace(hex(zeroblob(70000)), '0', 'ñ'), 1, CASE WHEN n.i % 997 = 0 THEN 140000 ELSE n.i % 40 END) AS LARGO "
    "FROM n, MOVIMIENTO ORDER BY n.i";

class VolcadoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prueba::Fixtura f;
    f.anio = 2026;
    f.tablas.push_back({"MOVIMIENTO",
                        {{"REC", 7, "01", Fecha{2026, 3, 14}, "110505", "123", "Recaudo señor Núñez", Nulo{},
                          *LeeMoneda("12.3456"), *LeeMoneda("-15"), "REC", "5", "N"}}});
    prueba::CreaDatosSqlite(f, dir.ruta());
    cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.ruta() + "/dbcon26.mdb");
  }
  prueba::DirTemporal dir{"volcado"};
  Conexion cnn;
};

TEST_F(VolcadoTest, MismasFilasYValoresQueLaConsulta) {
  Recordset directo;
  directo.Open(kSql, cnn);
  const Filas esperadas = LeeTodo(directo);
  directo.Close();
  ASSERT_EQ(esperadas.size(), 6000u);
  ASSERT_EQ(std::get<std::string>(esperadas[996][6].dato()).size(), 140000u * 2);  // 'ñ' is two bytes

  Recordset rs;
  rs.Open(kSql, cnn);
  rs.Vuelca();
  ASSERT_GT(rs.RecordCount(), 0);
  EXPECT_EQ(rs.NombreCampo(rs.Indice("mov_fec")), "MOV_FEC");
  rs.MoveFirst();
  EXPECT_EQ(LeeTodo(rs), esperadas);
  rs.MoveFirst();  // back to the first row, from the file
  EXPECT_EQ(rs.Campo("I"), Valor(1));
  rs.MoveNext();
  EXPECT_EQ(rs.Campo("I"), Valor(2));
  rs.Close();  // before the end: its thread stops

  rs.Open(std::string(kSql) + " LIMIT 0", cnn);
  rs.Vuelca();
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_TRUE(rs.Eof());
}

TEST_F(VolcadoTest, ErrorDeLecturaDondeVeniaSuFila) {
  // SQLite stops at row 3000 with an integer overflow.
  const std::string sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "SELECT i AS I, CASE WHEN i = 3000 THEN abs(-9223372036854775807 - 1) ELSE i END AS V FROM n";
  Recordset rs;
  rs.Open(sql, cnn);
  rs.Vuelca();
  int filas = 0;
  for (; filas < 2999; ++filas) {
    ASSERT_FALSE(rs.Eof());
    ASSERT_EQ(rs.Campo("V"), Valor(filas + 1));
    if (filas < 2998) rs.MoveNext();
  }
  for (int intento = 0; intento < 2; ++intento) {  // a retry meets it again
    try {
      rs.MoveNext();
      FAIL() << "no error after row 2999";
    } catch (const ErrorEjecucion& e) {
      EXPECT_NE(e.descripcion().find("Desbordamiento"), std::string::npos) << e.descripcion();
    }
  }
}

// The temporary file cannot grow past a file size limit: the rows before
// the piece that did not fit come back whole, then the error, where the
// next row would have been (and again on a retry).
TEST_F(VolcadoTest, ArchivoTemporalSinSitio) {
  Recordset directo;
  directo.Open(kSql, cnn);
  const Filas esperadas = LeeTodo(directo);
  directo.Close();
  EXPECT_EQ(prueba::EnProcesoHijo([&] {
              Recordset rs;
              rs.Open(kSql, cnn);  // SQLite sorts it here, in files of its own
              rlimit lim{};
              ::getrlimit(RLIMIT_FSIZE, &lim);
              lim.rlim_cur = 200000;  // less than the text of row 997
              if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 10;
              rs.Vuelca();
              std::size_t n = 0;
              std::string mensaje;
              try {
                for (; !rs.Eof(); rs.MoveNext(), ++n) {
                  if (n >= esperadas.size()) return 11;
                  for (std::size_t i = 0; i < rs.NumeroCampos(); ++i)
                    if (!(rs.Campo(static_cast<int>(i)) == esperadas[n][i])) return 12;
                }
                return 13;  // no error
              } catch (const ErrorEjecucion& e) {
                mensaje = e.descripcion();
              }
              if (n == 0 || n >= 997) return 14;
              if (mensaje.find("archivo temporal") == std::string::npos) return 15;
              try {
                rs.MoveNext();
                return 16;
              } catch (const ErrorEjecucion& e) {
                if (e.descripcion() != mensaje) return 17;
              }
              return 0;
            }),
            0);
}

}  // namespace
}  // namespace velorina
