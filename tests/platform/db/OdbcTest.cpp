// The server path's own behaviour: rows read in blocks, one statement with
// unread rows per connection, and the text comparison learned from the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

// A currency value given in ten-thousandths.
Moneda DiezMilesimas(std::int64_t v) {
  const std::int64_t a = v < 0 ? -v : v;
  std::string d = std::to_string(a % 10000);
  return *LeeMoneda((v < 0 ? "-" : "") + std::to_string(a / 10000) + "." + std::string(4 - d.size(), '0') + d);
}

class Odbc : public ::testing::Test {
 protected:
  void Abre(const prueba::Fixtura& f, const std::string& nombre) {
    cfg_ = prueba::CargaPostgres(f, nombre);
    cnn_.Open(ArmaConexion(cfg_, "dbpar"));
  }
  MdMovi cfg_;
  Conexion cnn_;
};

// Several blocks of rows; every kind of column with Nulls; texts of every
// length up to far beyond their bound buffer, in bounded and unbounded
// columns, with characters outside the basic plane. Without an unbounded
// column the blocks are read ahead on another thread; with one, a value
// longer than its buffer is read again from its row of the block.
TEST_F(Odbc, BloquesConNulosYTextosLargos) {
  VELORINA_EXIGE_PG();
  Abre({}, "bloques");
  constexpr int kFilas = 700;
  for (const bool conLarga : {true, false}) {
    SCOPED_TRACE(conLarga ? "con texto sin límite" : "leídos por adelantado");
    Recordset rs;
    rs.Open(std::string("SELECT g AS N, CASE WHEN g % 3 = 0 THEN NULL ELSE CAST(g AS BIGINT) * 1000000007 END AS E, "
                        "CASE WHEN g % 4 = 0 THEN NULL ELSE DATE '2026-01-01' + g % 28 END AS F, "
                        "CASE WHEN g % 4 = 1 THEN NULL ELSE CAST(DATE '2026-01-01' + g % 28 AS TIMESTAMP) + "
                        "INTERVAL '23:59:59.999' END AS T, "
                        "CAST(DATE '2026-01-01' + g % 28 AS TIMESTAMPTZ) AS Z, "
                        "CASE WHEN g % 5 = 0 THEN NULL ELSE CAST(g AS NUMERIC(19,4)) / 8 - 40 END AS M, "
                        "CASE WHEN g % 6 = 0 THEN NULL ELSE "
                        "CAST(repeat('a', g % 9) || 'ñ€' || chr(128512) AS VARCHAR(11)) END AS C") +
                (conLarga ? ", CASE WHEN g % 7 = 0 THEN NULL ELSE repeat('x€', g * 5) || chr(128512) END AS L" : "") +
                " FROM generate_series(1, ?) AS g ORDER BY g",
            cnn_, {kFilas});
    ASSERT_GT(rs.RecordCount(), 0);
    int n = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      ++n;
      SCOPED_TRACE(n);
      ASSERT_EQ(rs.Campo("N"), Valor(n));
      // Read out of order and twice: values are converted once per row.
      std::string largo;
      for (int i = 0; i < n * 5; ++i) largo += "x€";
      largo += "\U0001F600";
      if (conLarga) {
        if (n % 7 == 0) EXPECT_TRUE(rs.Campo("L").EsNulo());
        else EXPECT_EQ(rs.Campo("L"), Valor(largo));
      }
      if (n % 3 == 0) EXPECT_TRUE(rs.Campo("E").EsNulo());
      else EXPECT_EQ(rs.Campo("E"), Valor(std::int64_t{n} * 1000000007));
      if (n % 4 == 0) EXPECT_TRUE(rs.Campo("F").EsNulo());
      else EXPECT_EQ(rs.Campo("F"), Valor(Fecha{2026, 1, 1 + n % 28}));
      if (n % 4 == 1) EXPECT_TRUE(rs.Campo("T").EsNulo());
      else EXPECT_EQ(rs.Campo("T"), Valor(Fecha{2026, 1, 1 + n % 28}));
      EXPECT_EQ(rs.Campo("Z"), Valor(Fecha{2026, 1, 1 + n % 28}));
      if (n % 5 == 0) EXPECT_TRUE(rs.Campo("M").EsNulo());
      else EXPECT_EQ(rs.Campo("M"), Valor(DiezMilesimas(std::int64_t{n} * 1250 - 400000)));
      if (n % 6 == 0) EXPECT_TRUE(rs.Campo("C").EsNulo());
      else EXPECT_EQ(rs.Campo("C"), Valor(std::string(static_cast<std::size_t>(n % 9), 'a') + "ñ€\U0001F600"));
      if (conLarga && n % 7 != 0) {
        EXPECT_EQ(rs.Campo("L"), Valor(largo));
      }
    }
    EXPECT_EQ(n, kFilas);
    // Back to the first row: the statement runs again.
    rs.MoveFirst();
    EXPECT_EQ(rs.Campo("N"), Valor(1));
    rs.MoveNext();
    EXPECT_EQ(rs.Campo("N"), Valor(2));
  }
}

// Going back to the first row, or closing, while blocks are still being
// read ahead.
TEST_F(Odbc, VueltaAlPrincipioConBloquesPorAdelantado) {
  VELORINA_EXIGE_PG();
  Abre({}, "vuelta");
  Recordset rs;
  rs.Open("SELECT g FROM generate_series(1, 5000) AS g ORDER BY g", cnn_);
  for (int i = 0; i < 600; ++i) rs.MoveNext();
  EXPECT_EQ(rs.Campo("g"), Valor(601));
  rs.MoveFirst();
  int n = 0;
  for (; !rs.Eof(); rs.MoveNext()) ASSERT_EQ(rs.Campo("g"), Valor(++n));
  EXPECT_EQ(n, 5000);
  rs.MoveFirst();
  for (int i = 0; i < 300; ++i) rs.MoveNext();
  rs.Close();
  rs.Open("SELECT 1 AS UNO", cnn_);
  EXPECT_EQ(rs.Campo("UNO"), Valor(1));
}

// SQL Server drivers without multiple active result sets refuse a second
// statement while one has rows left; the provider refuses it on every driver.
TEST_F(Odbc, UnaConsultaConFilasPorConexion) {
  VELORINA_EXIGE_PG();
  Abre({}, "una_activa");
  const char* muchas = "SELECT g FROM generate_series(1, 3000) AS g";
  Recordset a, b;
  a.Open(muchas, cnn_);
  a.MoveNext();
  EXPECT_EQ(prueba::NumeroDe([&] { b.Open("SELECT 1 AS UNO", cnn_); }), ErrProveedorSinNumero);
  EXPECT_FALSE(b.Abierto());
  // Refused before any call on the connection, while the first statement's
  // blocks are being read ahead on another thread: its rows come whole.
  int fila = 2;  // the current one
  for (a.MoveNext(); !a.Eof(); a.MoveNext()) ++fila;
  EXPECT_EQ(fila, 3000);
  // Closed, or read to the end, the connection is free again.
  a.Close();
  b.Open(muchas, cnn_);
  while (!b.Eof()) b.MoveNext();
  a.Open("SELECT 1 AS UNO", cnn_);
  EXPECT_EQ(a.Campo("UNO"), Valor(1));
  a.Close();
  // A query without rows holds nothing.
  a.Open("SELECT g FROM generate_series(1, 0) AS g", cnn_);
  b.Open("SELECT 2 AS DOS", cnn_);
  EXPECT_EQ(b.Campo("DOS"), Valor(2));
  // Another connection is another matter.
  b.Close();
  Conexion otra;
  otra.Open(ArmaConexion(cfg_, "dbpar"));
  a.Open(muchas, cnn_);
  b.Open(muchas, otra);
  EXPECT_EQ(b.Campo("g"), Valor(1));
}

// Each statement reads in a transaction of its own: one that fails leaves
// the connection usable for the next (the Retry of the error prompt).
TEST_F(Odbc, TrasUnErrorLaConexionSigue) {
  VELORINA_EXIGE_PG();
  Abre({}, "tras_error");
  Recordset rs;
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(prueba::NumeroDe([&] { rs.Open("SELECT * FROM NO_EXISTE", cnn_); }), 0);
    EXPECT_NE(prueba::NumeroDe([&] { rs.Open("SELECT 1 / (g - 2000) AS X FROM generate_series(1, 3000) AS g", cnn_);
                                     while (!rs.Eof()) rs.MoveNext(); }),
              0);
    rs.Close();
    rs.Open("SELECT 7 AS SIETE", cnn_);
    EXPECT_EQ(rs.Campo("SIETE"), Valor(7));
  }
}

struct CasoReglas {
  const char* que;
  std::string sql;                   // extra tables of the fixture
  std::string tabla;                 // and the columns asked about
  std::vector<std::string> columnas;
  ReglasTexto deLaConexion, deLasColumnas;
};

// The comparison rules come from the columns themselves, not only from
// literals: a CHAR column pads with blanks where VARCHAR does not, a column
// may carry a collation of its own, and rules that differ between columns
// are left unknown.
TEST_F(Odbc, ReglasDeLasColumnas) {
  VELORINA_EXIGE_PG();
  const ReglasTexto exactas{true, false, false}, desconocidas{};
  const CasoReglas casos[] = {
      {"varchar", "", "AGENCIAS", {"AGE_COD", "AGE_NIT"}, exactas, exactas},
      {"char", "CREATE TABLE RELLENO (C CHAR(4), D CHAR(2))", "RELLENO", {"C", "D"}, desconocidas,
       {true, false, true}},
      {"char y varchar", "CREATE TABLE MIXTA (C CHAR(4), V VARCHAR(4))", "MIXTA", {"C", "V"}, desconocidas,
       desconocidas},
      {"intercalación C", "CREATE TABLE BINARIA (C VARCHAR(4) COLLATE \"C\")", "BINARIA", {"C"}, exactas, exactas},
      {"sin mayúsculas",
       "CREATE COLLATION SIN_MAYUS (provider = icu, locale = 'und-u-ks-level2', deterministic = false);"
       "CREATE TABLE LETRAS (C VARCHAR(4) COLLATE SIN_MAYUS)",
       "LETRAS", {"C"}, desconocidas, {true, true, false}},
  };
  int i = 0;
  for (const CasoReglas& c : casos) {
    SCOPED_TRACE(c.que);
    prueba::Fixtura f;
    if (!c.sql.empty()) f.sql = {{prueba::BaseDatos::Par, c.sql}};
    cnn_.Close();
    Abre(f, "reglas" + std::to_string(i++));
    auto igual = [](const ReglasTexto& a, const ReglasTexto& b) {
      EXPECT_EQ(a.conocidas, b.conocidas);
      EXPECT_EQ(a.sinMayusculas, b.sinMayusculas);
      EXPECT_EQ(a.sinBlancosFinales, b.sinBlancosFinales);
    };
    igual(cnn_.Reglas(), c.deLaConexion);
    igual(cnn_.ReglasDe(c.tabla, c.columnas), c.deLasColumnas);
    // Asked while another statement has rows left: the answers were kept.
    Recordset rs;
    rs.Open("SELECT g FROM generate_series(1, 3000) AS g", cnn_);
    igual(cnn_.Reglas(), c.deLaConexion);
    igual(cnn_.ReglasDe(c.tabla, c.columnas), c.deLasColumnas);
  }
}

}  // namespace
}  // namespace velorina
