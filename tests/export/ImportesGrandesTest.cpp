// Amounts of fourteen and more digits. The SQLite data files hold a CURRENCY
// column as a double; every amount the double still tells apart must come
// back as its decimal, and both providers must write the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "export/Exportadores.h"
#include "platform/db/Conexion.h"
#include "InterlocutorGuion.h"

namespace velorina {
namespace {

struct Importe {
  const char* texto;  // as stored
  const char* campo;  // the record's amount: 13 whole digits (cut), 2 decimals (cut)
};

// Around 10^13 and 10^14 with two to four decimals, negative too. SQLite's
// fifteen-digit text gave 55555555555555.2, 70000000000001, 1000000000000...
const Importe kImportes[] = {
    {"55555555555555.25", "555555555555525"},
    {"-55555555555555.25", "-55555555555525"},
    {"12345678901234.56", "123456789012356"},
    {"10000000000000.01", "100000000000001"},
    {"70000000000000.99", "700000000000099"},
    {"-70368744177663.99", "-70368744177699"},
    {"35184372088831.99", "351843720888399"},
    {"43210987654321.09", "432109876543209"},
    {"99999999999999.75", "999999999999975"},
    {"-98765432109876.5", "-98765432109850"},
    {"12345678901234.125", "123456789012312"},
    {"-12345678901234.875", "-12345678901287"},
    {"4398046511103.9375", "439804651110393"},
    {"1000000000000.0001", "100000000000000"},
    {"-987654321098.7654", "-98765432109876"},
    {"123456789012.3456", "012345678901234"},
    {"123456789012345.5", "123456789012350"},
};

Valor Mo(const char* t) { return Valor(*LeeMoneda(t)); }

// One consignment line per amount, numbered from 1: the amount as the debit
// when positive, else as the credit.
prueba::Fixtura Datos() {
  prueba::Fixtura f;
  f.anio = 2026;
  std::vector<std::vector<Valor>> movimientos, facturas, infdoc;
  std::int64_t numero = 0;
  for (const Importe& i : kImportes) {
    ++numero;
    const bool debito = Mo(i.texto).ComoMonedaSiEs()->diezmilesimas > 0;
    movimientos.push_back({"CN", numero, "01", Valor(Fecha{2026, 3, 20}), "111005", "900", "Consignación", "800",
                           debito ? Mo(i.texto) : Mo("0"), debito ? Mo("0") : Mo(i.texto), "CNS", "01", "N"});
    facturas.push_back({"FCR", numero, "01", Valor(Fecha{2026, 3, 20}), "800", "N", Mo(i.texto)});
    infdoc.push_back({"FCR", numero, "01", 0});
  }
  f.tablas = {{"MOVIMIENTO", movimientos}, {"FACTURAS", facturas}, {"INFDOC", infdoc}};
  return f;
}

struct Archivos {
  std::string contable;
  std::string creditos;
};

Archivos Exporta(const MdMovi& cfg, const std::string& carpeta) {
  Conexion CnnPar;
  CnnPar.Open(ArmaConexion(cfg, EsJet(cfg) ? "dbpar.mdb" : "dbpar"));
  InterlocutorGuion guion;
  ContextoExportacion ctx{cfg, CnnPar, {}, guion};
  const Fecha dia{2026, 3, 20};
  const std::string contable = carpeta + "/contable.txt", creditos = carpeta + "/creditos.txt";
  EXPECT_TRUE(GeneraContable(ctx, TipoComprobante::Consignaciones, contable, dia, dia));
  EXPECT_EQ(ctx.lineas, static_cast<long>(std::size(kImportes)));
  EXPECT_TRUE(GeneraCreditos(ctx, creditos, dia, dia));
  EXPECT_TRUE(guion.avisos.empty());
  return {prueba::Lee(contable), prueba::Lee(creditos)};
}

TEST(ImportesGrandes, SqliteDevuelveElDecimal) {
  prueba::DirTemporal dir("importes");
  const MdMovi cfg = prueba::CreaDatosSqlite(Datos(), dir.ruta());
  Conexion cnn;
  cnn.Open(ArmaConexion(cfg, "dbcon26.mdb"));
  Recordset rs;
  rs.Open("SELECT MOV_NUM, MOV_DEB, MOV_CRE FROM MOVIMIENTO ORDER BY MOV_NUM", cnn);
  ASSERT_GT(rs.RecordCount(), 0);
  rs.MoveFirst();
  for (const Importe& i : kImportes) {
    SCOPED_TRACE(i.texto);
    ASSERT_FALSE(rs.Eof());
    const Moneda esperado = *LeeMoneda(i.texto);
    const Valor& leido = rs.Campo(esperado.diezmilesimas > 0 ? "MOV_DEB" : "MOV_CRE");
    ASSERT_NE(leido.ComoMonedaSiEs(), nullptr);
    EXPECT_EQ(TextoPlano(*leido.ComoMonedaSiEs()), TextoPlano(esperado));
    rs.MoveNext();
  }
  EXPECT_TRUE(rs.Eof());

  // And in the file: the amount field of each record, in the query's order.
  const Archivos a = Exporta(cfg, dir.ruta());
  std::size_t n = 0;
  for (std::size_t p = 0; p < a.contable.size(); p = a.contable.find("\r\n", p) + 2, ++n) {
    ASSERT_LT(n, std::size(kImportes));
    SCOPED_TRACE(kImportes[n].texto);
    // Company, date, type, account, document, date, detail, NIT, D or C: 92 bytes.
    EXPECT_EQ(a.contable.substr(p + 92, 15), kImportes[n].campo);
  }
  EXPECT_EQ(n, std::size(kImportes));
}

TEST(ImportesGrandes, LosDosProveedoresEscribenLoMismo) {
  VELORINA_EXIGE_PG();
  prueba::DirTemporal dir("importes");
  const std::string jet = dir.ruta() + "/jet", servidor = dir.ruta() + "/servidor";
  std::filesystem::create_directories(jet);
  std::filesystem::create_directories(servidor);
  const Archivos deSqlite = Exporta(prueba::CreaDatosSqlite(Datos(), jet), jet);
  const Archivos dePostgres = Exporta(prueba::CargaPostgres(Datos(), "importes_grandes"), servidor);
  EXPECT_FALSE(deSqlite.contable.empty());
  EXPECT_EQ(deSqlite.contable, dePostgres.contable);
  EXPECT_EQ(deSqlite.creditos, dePostgres.creditos);
}

}  // namespace
}  // namespace velorina
