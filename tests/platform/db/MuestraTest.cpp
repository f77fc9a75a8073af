// The sample generator: deterministic, every case the exports meet, and the
// same rows in the data directory and on the server.
#include <gtest/gtest.h>

#include <set>

#include "Fixtura.h"
#include "Muestra.h"
#include "platform/db/Conexion.h"
#include "settings/MdMovi.h"

namespace velorina {
namespace {

using datos::BaseDatos;

// Builds 3000 rows for 2026 from the given seed. The fixed "today" of 9 August 2026 is the date
// that the MOV_FEC literal in the case list looks for, so that count does not depend on the day
// the test runs.
datos::OpcionesMuestra Opciones(std::uint64_t semilla) {
  datos::OpcionesMuestra o;
  o.lineas = 3000;
  o.anio = 2026;
  o.semilla = semilla;
  o.hoy = Fecha{2026, 8, 9};
  return o;
}

// The seed is captured by value, so each fixture that calls the writer regenerates the same sample
// independently.
prueba::Escritor Muestra(std::uint64_t semilla) {
  return [semilla](datos::Destino& d) { datos::GeneraMuestra(Opciones(semilla), d); };
}

// File-based configurations name the database by base and year. The server names it by base alone,
// so one helper serves both engines.
std::string Nombre(const MdMovi& m, BaseDatos b) {
  return EsJet(m) ? datos::NombreArchivo(b, 2026) : datos::NombreServidor(b);
}

// Every row of a table as text, sorted, so engines and runs compare.
std::vector<std::string> Filas(const MdMovi& m, const datos::Tabla& t) {
  // Each value is written in brackets and followed by "|", so an empty string "[]|" stays distinct
  // from "Null|". A row of 5 and Null becomes "[5]|Null|". Sorting removes any dependence on the
  // engine's row order.
  Conexion cnn;
  cnn.Open(ArmaConexion(m, Nombre(m, t.base)));
  Recordset rs;
  rs.Open(std::string("SELECT * FROM ") + t.nombre, cnn);
  std::vector<std::string> filas;
  for (; !rs.Eof(); rs.MoveNext()) {
    std::string f;
    for (std::size_t i = 0; i < rs.NumeroCampos(); ++i) {
      const Valor& v = rs.Campo(static_cast<int>(i));
      f += (v.EsNulo() ? std::string("Null") : "[" + ComoTexto(v) + "]") + "|";
    }
    filas.push_back(std::move(f));
  }
  std::sort(filas.begin(), filas.end());
  return filas;
}

// Returns the first column of the current row as a 64-bit integer narrowed to long, so the SQL
// must be a COUNT or similar single-value query.
long Cuenta(const MdMovi& m, BaseDatos b, const std::string& sql, const std::vector<Valor>& p = {}) {
  Conexion cnn;
  cnn.Open(ArmaConexion(m, Nombre(m, b)));
  Recordset rs;
  rs.Open(sql, cnn, p);
  return static_cast<long>(ComoEntero64(rs.Campo(0)));
}

// Seed 5 built twice must give identical tables, each non-empty. Seed 6 must give a different
// MOVIMIENTO.
TEST(Muestra, DeterministaYConLosCasosQueLeenLasExportaciones) {
  prueba::DirTemporal a("muestra-a"), b("muestra-b"), c("muestra-c");
  MdMovi ma = prueba::CreaDatosSqlite(Muestra(5), 2026, a.ruta());
  MdMovi mb = prueba::CreaDatosSqlite(Muestra(5), 2026, b.ruta());
  MdMovi mc = prueba::CreaDatosSqlite(Muestra(6), 2026, c.ruta());
  for (const datos::Tabla& t : datos::Tablas()) {
    auto filas = Filas(ma, t);
    EXPECT_FALSE(filas.empty()) << t.nombre;
    EXPECT_EQ(filas, Filas(mb, t)) << t.nombre;
  }
  EXPECT_NE(Filas(ma, datos::TablaDe("MOVIMIENTO")), Filas(mc, datos::TablaDe("MOVIMIENTO")));

  // Matches o.lineas from Opciones, so every generated line lands in MOVIMIENTO.
  EXPECT_EQ(Cuenta(ma, BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO"), 3000);
  // Each movement type must appear at least once within companies '01' and '05'.
  for (const char* tipo : {"REC", "ODB", "CNS", "DVC", "NCR", "CEC", "DCE", "DEG"})
    EXPECT_GT(Cuenta(ma, BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE MOV_TIP=? AND MOV_CIA IN ('01','05')",
                     {tipo}),
              0)
        << tipo;
  // Every case must match at least one row. The debit case counts values with more than two
  // decimals: 1.234 gives 12340 against CAST(123.4)*100 = 12300.
  const std::pair<BaseDatos, const char*> casos[] = {
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE MOV_CIA NOT IN ('01','05')"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE MOV_FEC=#08-09-2026#"},  // "today"
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE MOV_CRE<0"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE MOV_DEB*10000<>CAST(MOV_DEB*100 AS INTEGER)*100"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE LENGTH(MOV_CDC)<2"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE MOV_AGE='N'"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE TRIM(MOV_AGE)=''"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE LENGTH(MOV_DET)>120 AND MOV_DET LIKE '%ó%'"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE LENGTH(MOV_CUE)>16"},
      {BaseDatos::Con, "SELECT COUNT(*) FROM EGRESOS WHERE EGR_NIT IS NULL"},
      {BaseDatos::Par, "SELECT COUNT(*) FROM NIT WHERE NIT_NIT LIKE '% '"},
      {BaseDatos::Par, "SELECT COUNT(*) FROM NIT WHERE NIT_CLI=0"},
      {BaseDatos::Par, "SELECT COUNT(*) FROM NIT WHERE NIT_CLI IS NULL"},
      {BaseDatos::Par, "SELECT COUNT(*) FROM NIT WHERE NIT_NOM LIKE '%ñ%'"},
      {BaseDatos::Mov, "SELECT COUNT(*) FROM INFDOC WHERE DOC_DEV=1"},
      {BaseDatos::Mov, "SELECT COUNT(*) FROM FACTURAS INNER JOIN INFDOC ON FAC_TIP=DOC_TIP AND FAC_NUM=DOC_NUM "
                       "AND FAC_CIA=DOC_CIA WHERE FAC_TIP='FCR' AND DOC_DEV=0"},
      {BaseDatos::Mov, "SELECT COUNT(*) FROM FACTURAS WHERE FAC_TIP<>'FCR'"},
      {BaseDatos::Mov, "SELECT COUNT(*) FROM NOTAS"},
  };
  for (const auto& [base, sql] : casos) EXPECT_GT(Cuenta(ma, base, sql), 0) << sql;
  EXPECT_GT(Cuenta(ma, BaseDatos::Con, "SELECT COUNT(*) FROM MOVIMIENTO WHERE MOV_NIT IS NULL"), 0);
  // Clients of receipts missing from NIT.
  Conexion par;
  // The file names are hard-coded here, which only fits the SQLite copy ma.
  par.Open(ArmaConexion(ma, "dbpar.mdb"));
  Conexion mov;
  mov.Open(ArmaConexion(ma, "dbmov26.mdb"));
  Recordset rec, nit;
  int faltan = 0;
  // Each receipt's client is looked up by parameter. A bool added to faltan counts 1 for each
  // miss.
  for (rec.Open("SELECT REC_CLI FROM RECIBOS", mov); !rec.Eof(); rec.MoveNext()) {
    nit.Open("SELECT NIT_NIT FROM NIT WHERE NIT_NIT=?", par, {rec.Campo("REC_CLI")});
    faltan += nit.RecordCount() == 0;
  }
  EXPECT_GT(faltan, 0);

  // Nulls only where the exports read Null as empty.
  const std::set<std::string> conNulos = {"MOV_NIT", "EGR_NIT", "NIT_ZON", "NIT_SUB", "NIT_CLI"};
  // For every column of every table, having Nulls must be exactly the same as being listed in
  // conNulos.
  for (const datos::Tabla& t : datos::Tablas())
    for (const datos::Columna& col : t.columnas) {
      long nulos = Cuenta(ma, t.base, std::string("SELECT COUNT(*) FROM ") + t.nombre + " WHERE " + col.nombre +
                                          " IS NULL");
      EXPECT_EQ(nulos > 0, conNulos.count(col.nombre) > 0) << col.nombre;
    }
}

// The same seed is loaded into SQLite and Postgres. Filas formats through ComoTexto and sorts, so
// the two engines' rows compare as equal strings.
TEST(Muestra, LasMismasFilasEnElServidor) {
  VELORINA_EXIGE_PG();
  prueba::DirTemporal dir("muestra-pg");
  MdMovi jet = prueba::CreaDatosSqlite(Muestra(9), 2026, dir.ruta());
  MdMovi sql = prueba::CargaPostgres(Muestra(9), "muestra");
  for (const datos::Tabla& t : datos::Tablas()) EXPECT_EQ(Filas(jet, t), Filas(sql, t)) << t.nombre;
}

}  // namespace
}  // namespace velorina
