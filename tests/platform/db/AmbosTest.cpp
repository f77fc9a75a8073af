// The queries the program sends, run through both providers on one fixture:
// the SQLite data directory (Jet SQL) and the PostgreSQL server over ODBC
// (server SQL). Both must give the same rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/db/Conexion.h"
#include "settings/MdMovi.h"

namespace velorina {
namespace {

using prueba::Fixtura;

// The text must be one LeeMoneda accepts, because the optional is dereferenced without a check.
Moneda M(std::string_view t) { return *LeeMoneda(t); }
// Every fixture date falls in March 2026, and d is the day.
Fecha F(int d) { return Fecha{2026, 3, d}; }

// Rows chosen to catch differences between engines: trailing blanks in keys, apostrophes,
// non-ASCII text, Nulls, and a subzone whose zone ZX does not exist, so inner joins drop it. There
// is also an agency code repeated under two NITs, and a DEG movement whose MOV_TDC is XXX. SetUp
// builds this once per engine.
Fixtura Datos() {
  Fixtura f;
  f.tablas = {
      {"ZONAS", {{"Z1", "Norte"}, {"Z2", "Sur"}, {"Z3", "Ñuble"}, {"Z4 ", "Zona €"}}},
      {"SUBZONAS", {{"S1", "Centro", "Z1"}, {"S2", "Bahía", "Z2"}, {"S3", "Álamos", "Z1"}, {"S4", "Sin zona", "ZX"}}},
      {"NIT",
       {{"800", "Compañía Ñandú €", 1, "Z1", "S1"},
        {"900", "Cliente cero", 0, "Z2", "S2"},
        {"O'Brien", "Pedro O'Brien", Nulo{}, Nulo{}, Nulo{}},
        {"700  ", "Con blancos", 1, "Z2", Nulo{}}}},
      {"AGENCIAS", {{"A1", "800", "Agencia Peñalolén"}, {"N", "800", "No se busca"}, {"A1", "O'Brien", "Irlanda"}}},
      {"MOVIMIENTO",
       {
           {"REC", 1, "01", F(14), "110505", "10", "Recibo señor Núñez", "800", M("12.3456"), M("0"), "REC", "5", "A1"},
           {"REC", 1, "01", F(14), "130505", "10", "Contrapartida", Nulo{}, M("0"), M("-12.3456"), "REC", "5", "N"},
           {"ODB", 2, "05", F(14), "110510", "11", "Otro ingreso", "O'Brien", M("1000"), M("0"), "ODB", "05", "A1"},
           {"CNS", 3, "01", F(15), "111005", "0", "Consignación", "900", M("0.5"), M("0"), "CNS", "", ""},
           {"DVC", 4, "05", F(15), "111005", "4", "Devolución €", "700  ", M("2.5"), M("0"), "DVC", "01", " "},
           {"CEC", 5, "01", F(16), "2205", "5", "Egreso", "800", M("0"), M("99999999.9999"), "CEC", "01", "A1"},
           {"DCE", 6, "01", F(16), "2205", "6", "Devolución egreso", "800", M("1"), M("0"), "DCE", "01", "A1"},
           {"DEG", 7, "05", F(16), "2205", "7", "Egreso directo", "", M("3"), M("0"), "XXX", "05", "A1"},
           {"NCR", 8, "01", F(17), "4135", "8", "Nota crédito", "800", M("0"), M("-7.25"), "NCR", "01", "A1"},
           {"REC", 9, "03", F(14), "110505", "9", "Otra compañía", "800", M("1"), M("0"), "REC", "03", "A1"},
       }},
      {"EGRESOS", {{"CEC", 5, "01", "800"}, {"DEG", 7, "05", Nulo{}}, {"CEC", 99, "01", "800"}}},
      {"RECIBOS", {{10, "REC", "05", "800"}, {9, "REC", "03", "900"}}},
      {"NOTAS", {{8, "NCR", "01", "O'Brien"}, {11, "ODB", "05", "700  "}}},
      {"FACTURAS",
       {{"FCR", 100, "01", F(14), "800", "A1", M("1500.5")},
        {"FCR", 101, "05", F(15), "O'Brien", "N", M("-2.5")},
        {"FCR", 102, "01", F(15), "700  ", "", M("3.5")},
        {"FCO", 103, "01", F(15), "800", "A1", M("9")},
        {"FCR", 104, "03", F(15), "800", "A1", M("9")},
        {"FCR", 105, "01", F(15), "800", "A1", M("9")}}},
      {"INFDOC",
       {{"FCR", 100, "01", 0}, {"FCR", 101, "05", 0}, {"FCR", 102, "01", 0}, {"FCO", 103, "01", 0},
        {"FCR", 104, "03", 0}, {"FCR", 105, "01", 1}}},
  };
  // Rows may also come as SQL text, run alike in both engines.
  f.sql = {{prueba::BaseDatos::Par, "INSERT INTO ZONAS (ZON_COD, ZON_DES) VALUES ('Z5', 'Añadida por SQL')"}};
  return f;
}

// The value indexes cnnJet and cnnSql, so the order must match the file and catalog names in
// SetUp.
enum class Base { Par, Con, Mov };

struct Consulta {
  Base base;
  std::string jet;       // as sent to the Access files
  std::string servidor;  // as sent to a server
  std::vector<Valor> parametros;
  // Both engines must return exactly this many rows.
  std::size_t filas;         // rows expected
  std::vector<int> orden{};  // columns of the ORDER BY; rows that tie on them may come in any order
};

// condicion follows "( MOV_TDC", and cierre must close that parenthesis, optionally adding an OR
// first. For example, with "='NCR'" and ")" the filter is ( MOV_TDC='NCR') AND MOV_FEC plus the
// date condition.
std::string DatosMov(const std::string& condicion, const std::string& cierre, const std::string& fecha) {
  return "SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,MOV_TDC,MOV_CDC,"
         "MOV_AGE FROM MOVIMIENTO WHERE MOV_CIA IN ('01','05') AND ( MOV_TDC" +
         condicion + cierre + " AND MOV_FEC" + fecha + " ORDER BY MOV_TIP,MOV_NUM,MOV_CIA";
}

// The DEG egreso joins like the others, while the CEC 99 row has no movement and drops out. Both
// matched movements are on day 16, so the single day (14) gives 0 rows and the range gives 2.
std::string Egresos(const std::string& fecha) {
  return "SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,MOV_TDC,MOV_AGE,"
         "EGR_NIT FROM MOVIMIENTO INNER JOIN EGRESOS ON MOVIMIENTO.MOV_TIP=EGRESOS.EGR_TIP AND "
         "MOVIMIENTO.MOV_NUM=EGRESOS.EGR_NUM AND MOVIMIENTO.MOV_CIA=EGRESOS.EGR_CIA WHERE MOV_CIA IN ('01','05') "
         "AND MOV_FEC" +
         fecha + " ORDER BY MOV_TIP,MOV_NUM,MOV_CIA";
}

// On day 14 only invoice 100 matches. The range adds 101 and 102. 103 is FCO, 104 is company 03
// and 105 has DOC_DEV=1, so each of these is excluded.
std::string Creditos(const std::string& fecha) {
  return "SELECT FAC_NUM,FAC_CIA,FAC_FEC,FAC_CLI,FAC_AGE,FAC_NET FROM FACTURAS INNER JOIN INFDOC ON "
         "FACTURAS.FAC_TIP=INFDOC.DOC_TIP AND FACTURAS.FAC_NUM=INFDOC.DOC_NUM AND FACTURAS.FAC_CIA=INFDOC.DOC_CIA "
         "WHERE FAC_TIP='FCR' AND FAC_CIA IN ('01','05') AND DOC_DEV=0 AND FAC_FEC" +
         fecha + " ORDER BY FAC_CIA,FAC_NUM";
}

// The date conditions as the exports write them, for one day and for a range.
const std::string DiaJet = "=#03-14-2026#", DiaSql = "='20260314'";
// Jet's literals are #MM-DD-YYYY#, while the server takes 'YYYYMMDD' text.
const std::string RangoJet = " BETWEEN #03-14-2026# AND #03-17-2026#",
                  RangoSql = " BETWEEN '20260314' AND '20260317'";

std::vector<Consulta> Consultas() {
  // Joins subzones to zones and concatenates with +. The inner join drops S4, whose zone ZX does
  // not exist, leaving 3 rows, or 2 for zone Z1.
  const std::string sub =
      "SELECT SBZ_COD,SBZ_DES,ZON_DES,SBZ_DES+' ('+ZON_DES+')' AS DSSUB FROM SUBZONAS INNER JOIN ZONAS ON "
      "SUBZONAS.SBZ_ZON=ZONAS.ZON_COD";
  struct Clase {
    const char* condicion;
    const char* cierre;
    // Expected rows for day 14 and for the range 14 to 17, among companies 01 and 05.
    std::size_t dia, rango;
  };
  // For example, the last class: REC and ODB give 3, CNS and DVC give 2, CEC, DCE and DEG give 3
  // (DEG only through MOV_TIP, since its MOV_TDC is XXX) and NCR gives 1, a total of 9. REC 9 is
  // company 03 and never counts.
  const Clase clases[] = {{" IN ('REC','ODB')", ")", 3, 3},
                          {" IN ('CNS','DVC')", ")", 0, 2},
                          {" IN ('CEC','DCE')", " OR MOV_TIP='DEG')", 0, 3},
                          {"='NCR'", ")", 0, 1},
                          {" IN ('REC','CNS','ODB','DVC','NCR','CEC','DCE')", " OR MOV_TIP='DEG')", 3, 9}};
  // ZONAS expects 5 rows: the four fixture rows plus Z5, inserted through SQL.
  std::vector<Consulta> c = {
      {Base::Par, "SELECT * FROM ZONAS ORDER BY ZON_DES", "SELECT * FROM ZONAS ORDER BY ZON_DES", {}, 5, {1}},
      {Base::Par, sub + " ORDER BY SBZ_DES", sub + " ORDER BY SBZ_DES", {}, 3, {1}},
      {Base::Par, sub + " WHERE SBZ_ZON=? ORDER BY SBZ_DES", sub + " WHERE SBZ_ZON=? ORDER BY SBZ_DES", {"Z1"}, 2, {1}},
      {Base::Con, Egresos(DiaJet), Egresos(DiaSql), {}, 0},
      {Base::Con, Egresos(RangoJet), Egresos(RangoSql), {}, 2, {0, 1, 2}},
      {Base::Mov, "SELECT REC_CLI AS NITCLIE FROM RECIBOS WHERE REC_NUM=? AND REC_TIP='REC' AND REC_CIA=?",
       "SELECT REC_CLI AS NITCLIE FROM RECIBOS WHERE REC_NUM=? AND REC_TIP='REC' AND REC_CIA=?", {10, "05"}, 1},
      {Base::Mov, "SELECT NOT_CLI AS NITCLIE FROM NOTAS WHERE NOT_NUM=? AND NOT_TIP=? AND NOT_CIA=?",
       "SELECT NOT_CLI AS NITCLIE FROM NOTAS WHERE NOT_NUM=? AND NOT_TIP=? AND NOT_CIA=?", {8, "NCR", "01"}, 1},
      {Base::Par, "SELECT NIT_NOM,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT WHERE NIT_NIT=?",
       "SELECT NIT_NOM,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT WHERE NIT_NIT=?", {"O'Brien"}, 1},
      {Base::Par, "SELECT NIT_NOM,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT WHERE NIT_NIT=?",
       "SELECT NIT_NOM,NIT_CLI,NIT_ZON,NIT_SUB FROM NIT WHERE NIT_NIT=?", {"700  "}, 1},
      {Base::Par, "SELECT AGE_NOM FROM AGENCIAS WHERE AGE_COD=? AND AGE_NIT=?",
       "SELECT AGE_NOM FROM AGENCIAS WHERE AGE_COD=? AND AGE_NIT=?", {"A1", "O'Brien"}, 1},
      {Base::Par, "SELECT AGE_NOM FROM AGENCIAS WHERE AGE_COD=? AND AGE_NIT=?",
       "SELECT AGE_NOM FROM AGENCIAS WHERE AGE_COD=? AND AGE_NIT=?", {"A2", "800"}, 0},
      {Base::Mov, Creditos(DiaJet), Creditos(DiaSql), {}, 1, {1, 0}},
      {Base::Mov, Creditos(RangoJet), Creditos(RangoSql), {}, 3, {1, 0}},
  };
  // Each class adds a single-day and a range query, both ordered by type, number and company.
  for (const Clase& k : clases) {
    c.push_back({Base::Con, DatosMov(k.condicion, k.cierre, DiaJet), DatosMov(k.condicion, k.cierre, DiaSql), {},
                 k.dia, {0, 1, 2}});
    c.push_back({Base::Con, DatosMov(k.condicion, k.cierre, RangoJet), DatosMov(k.condicion, k.cierre, RangoSql), {},
                 k.rango, {0, 1, 2}});
  }
  return c;
}

struct Resultado {
  std::vector<std::string> columnas;  // upper case: servers fold names
  std::vector<std::vector<Valor>> filas;
};

// Column names are upper-cased with an unsigned char cast, so non-ASCII bytes never reach toupper
// as negative values. The rows are read only when RecordCount is positive. Otherwise the recordset
// must already be at Eof.
Resultado Lee(Conexion& cnn, const std::string& sql, const std::vector<Valor>& parametros) {
  Recordset rs;
  rs.Open(sql, cnn, parametros);
  Resultado r;
  for (std::size_t i = 0; i < rs.NumeroCampos(); ++i) {
    std::string n = rs.NombreCampo(static_cast<int>(i));
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return std::toupper(ch); });
    r.columnas.push_back(n);
  }
  if (rs.RecordCount() > 0) {
    rs.MoveFirst();
    for (; !rs.Eof(); rs.MoveNext()) {
      std::vector<Valor> fila;
      for (std::size_t i = 0; i < rs.NumeroCampos(); ++i) fila.push_back(rs.Campo(static_cast<int>(i)));
      r.filas.push_back(std::move(fila));
    }
  } else {
    EXPECT_TRUE(rs.Eof());
  }
  return r;
}

// The quotes keep Null apart from the empty text: Null stays Null, while "" becomes ''.
std::string Texto(const Valor& v) { return v.EsNulo() ? "Null" : "'" + ComoTexto(v) + "'"; }

// Each value is followed by a bar. For example, the row (Null, "a") becomes Null|'a'|.
std::string TextoFila(const std::vector<Valor>& fila) {
  std::string t;
  for (const Valor& v : fila) t += Texto(v) + "|";
  return t;
}

// The sequence of the ORDER BY columns, then every row in a fixed order:
// rows tied on the query's order may come in any order from either engine.
std::vector<std::string> Comparables(const Resultado& r, const std::vector<int>& orden) {
  // The keys stay in the engine's order, so the ORDER BY is checked. The full rows are sorted, so
  // rows tied on the keys may come in any order. With an empty orden each key is the empty string,
  // and only the row set is compared.
  std::vector<std::string> claves, filas;
  for (const auto& f : r.filas) {
    std::vector<Valor> clave;
    for (int k : orden) clave.push_back(f[static_cast<std::size_t>(k)]);
    claves.push_back(TextoFila(clave));
    filas.push_back(TextoFila(f));
  }
  std::sort(filas.begin(), filas.end());
  claves.insert(claves.end(), filas.begin(), filas.end());
  return claves;
}

class AmbosProveedores : public ::testing::Test {
 protected:
  prueba::DirTemporal dir{"ambos"};
  MdMovi jet, sql;
  // Three connections per engine, one for each Base value, opened in SetUp.
  Conexion cnnJet[3], cnnSql[3];

  void SetUp() override {
    // Runs before either data set is built.
    VELORINA_EXIGE_PG();
    jet = prueba::CreaDatosSqlite(Datos(), dir.ruta());
    sql = prueba::CargaPostgres(Datos(), "ambos");
    // Kept aligned with Base: Par, Con, Mov.
    const char* jetNombres[] = {"dbpar.mdb", "dbcon26.mdb", "dbmov26.mdb"};
    const char* sqlNombres[] = {"dbpar", "dbcon", "dbmov"};
    for (int i = 0; i < 3; ++i) {
      cnnJet[i].Open(ArmaConexion(jet, jetNombres[i]));
      cnnSql[i].Open(ArmaConexion(sql, sqlNombres[i]));
    }
  }
};

TEST_F(AmbosProveedores, MismasFilasEnElMismoOrden) {
  for (const Consulta& c : Consultas()) {
    SCOPED_TRACE(c.jet);
    auto b = static_cast<int>(c.base);
    Resultado a = Lee(cnnJet[b], c.jet, c.parametros);
    Resultado s = Lee(cnnSql[b], c.servidor, c.parametros);
    EXPECT_EQ(a.columnas, s.columnas);
    ASSERT_EQ(a.filas.size(), c.filas);
    ASSERT_EQ(s.filas.size(), c.filas);
    // Same values of the same kinds: the texts compared first for a readable failure.
    EXPECT_EQ(Comparables(a, c.orden), Comparables(s, c.orden));
    // Each row becomes the variant indexes of its values, sorted the same way, so a Moneda read
    // back as another kind fails even when the text matches.
    auto tipos = [](const Resultado& r) {
      std::vector<std::string> t;
      for (const auto& f : r.filas) {
        std::string k;
        for (const Valor& v : f) k += std::to_string(v.dato().index());
        t.push_back(k);
      }
      std::sort(t.begin(), t.end());
      return t;
    };
    EXPECT_EQ(tipos(a), tipos(s));
  }
}

TEST_F(AmbosProveedores, ValoresLeidosComoSeGuardaron) {
  // p is 0 for the SQLite files and 1 for the server.
  for (int p = 0; p < 2; ++p) {
    Conexion& con = p ? cnnSql[1] : cnnJet[1];
    Conexion& par = p ? cnnSql[0] : cnnJet[0];
    SCOPED_TRACE(p ? "servidor" : "archivos");
    Recordset rs;
    // MOV_NUM 1 has two rows. Ordering by MOV_CRE puts the -12.3456 credit first and the 0 credit
    // second.
    rs.Open("SELECT * FROM MOVIMIENTO WHERE MOV_NUM=? ORDER BY MOV_CRE", con, {1});
    ASSERT_GT(rs.RecordCount(), 0);
    EXPECT_EQ(rs.Campo("MOV_CRE"), Valor(M("-12.3456")));
    // A lower-case name must still find the column.
    EXPECT_EQ(rs.Campo("mov_fec"), Valor(F(14)));
    EXPECT_EQ(rs.Campo("MOV_NUM"), Valor(1));
    EXPECT_TRUE(rs.Campo("MOV_NIT").EsNulo());
    rs.MoveNext();
    EXPECT_EQ(rs.Campo("MOV_DEB"), Valor(M("12.3456")));
    EXPECT_EQ(rs.Campo("MOV_DET"), Valor("Recibo señor Núñez"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // Text parameters and values keep every character, trailing blanks included.
    rs.Open("SELECT ZON_COD,ZON_DES FROM ZONAS WHERE ZON_DES=?", par, {"Zona €"});
    ASSERT_GT(rs.RecordCount(), 0);
    EXPECT_EQ(rs.Campo("ZON_COD"), Valor("Z4 "));
    // The parameter "700" must not match the stored "700  ", so neither engine trims text when
    // comparing.
    rs.Open("SELECT NIT_NOM FROM NIT WHERE NIT_NIT=?", par, {"700"});
    EXPECT_EQ(rs.RecordCount(), 0);
  }
}

// A text longer than one piece of the driver's buffer, with a character
// outside the basic plane on each side of the pieces' seams.
TEST_F(AmbosProveedores, TextoLargoConservaCadaCaracter) {
  std::string largo;
  for (int i = 0; i < 4094; ++i) largo += 'x';
  for (int i = 0; i < 3; ++i) largo += "\U0001F600ñ";
  largo += std::string(5000, 'y') + "€";
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p ? "servidor" : "archivos");
    Recordset rs;
    // The text is sent as a parameter and read back as a column, so it makes the round trip in
    // both directions.
    rs.Open("SELECT ? AS LARGO", p ? cnnSql[0] : cnnJet[0], {largo});
    ASSERT_GT(rs.RecordCount(), 0);
    EXPECT_EQ(rs.Campo("LARGO"), Valor(largo));
  }
}

struct CasoError {
  const char* que;
  std::string servidor, catalogo, clave, sql;
  const char* enMensaje;  // part of the provider's message
};

TEST_F(AmbosProveedores, ErroresDelServidorConNumeroYMensajeSinClave) {
  // A wrong password built with ';' and '}' and part of the real one, so any trace of it in a
  // message would show.
  const std::string mala = "Mala;clave}" + sql.CnnClave.substr(0, 6);
  const CasoError casos[] = {
      {"consulta", sql.CnnServidor, "dbpar", sql.CnnClave, "SELECT * FROM NO_EXISTE",
       "'NO_EXISTE' en la base de datos 'dbpar'"},
      {"escritura", sql.CnnServidor, "dbpar", sql.CnnClave, "DELETE FROM NIT", "read-only"},
      {"clave", sql.CnnServidor, "dbpar", mala, "", "password authentication failed"},
      {"base", sql.CnnServidor, "nada", sql.CnnClave, "", "\"nada\""},
      {"servidor", "servidor-inexistente.invalid", "dbpar", sql.CnnClave, "", "Unable to connect"},
  };
  // The cases with no SQL are expected to fail while connecting.
  for (const CasoError& c : casos) {
    SCOPED_TRACE(c.que);
    // Only the server and the password change, and everything else comes from the working
    // settings.
    MdMovi m = sql;
    m.CnnServidor = c.servidor;
    m.CnnClave = c.clave;
    try {
      Conexion cnn;
      cnn.Open(ArmaConexion(m, c.catalogo));
      Recordset rs;
      rs.Open(c.sql, cnn);
      ADD_FAILURE() << "sin error";
    } catch (const ErrorEjecucion& e) {
      EXPECT_NE(e.numero(), 0);
      EXPECT_NE(e.descripcion().find(c.enMensaje), std::string::npos) << e.descripcion();
      // Neither password, nor either password keyword, may appear in the message.
      for (const std::string& secreto : {sql.CnnClave, mala, std::string("PWD="), std::string("Password=")})
        EXPECT_EQ(e.descripcion().find(secreto), std::string::npos) << e.descripcion();
    }
  }
}

}  // namespace
}  // namespace velorina
