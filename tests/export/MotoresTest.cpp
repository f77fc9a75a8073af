// Both export engines on small fixtures in the three providers (real Jet 4
// files, the SQLite stand-in and the PostgreSQL server), compared byte for
// byte with files written here by hand from the layout rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "export/Exportadores.h"
#include "platform/Sistema.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"
#include "InterlocutorGuion.h"

namespace velorina {
namespace {

namespace fs = std::filesystem;
using prueba::FilasDe;
using prueba::Fixtura;

// ---- values

Valor Mo(const char* texto) { return Valor(*LeeMoneda(texto)); }
Valor Di(int a, int m, int d) { return Valor(Fecha{a, m, d}); }
// A single Null value shared by the fixtures wherever a column is to be missing, such as the
// client of RC13, the flag of Cliente Nulo or the EGR_NIT of CE50.
const Valor Nu{Nulo{}};

// A text cut or padded with spaces to n characters (UTF-8 characters counted).
std::string Tx(std::string_view s, std::size_t n) {
  std::string r;
  std::size_t cuenta = 0;
  // A byte of the form 10xxxxxx continues a UTF-8 character and every other byte starts one, so
  // only lead bytes are counted. The loop stops at the lead byte of the (n+1)th character, never
  // inside one: for "señor" with n = 3, it keeps s, e and both bytes of ñ, then the lead byte of o
  // finds cuenta == 3 and breaks, giving "señ".
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) {
      if (cuenta == n) break;
      ++cuenta;
    }
    r += s[i];
  }
  // cuenta never passes n, so the padding count cannot wrap. Tx("Bien", 40) is the four letters
  // followed by 36 spaces.
  return r + std::string(n - cuenta, ' ');
}

// The records are fixed-width, so fields are joined with no separator and each argument must
// already have its exact width.
std::string Une(std::initializer_list<std::string_view> campos) {
  std::string r;
  for (auto c : campos) r += c;
  return r;
}

// The expected file: Windows-1252 bytes, CR LF after each line.
std::string ArchivoEsperado(const std::vector<std::string>& lineas) {
  // Each line is converted from UTF-8 before CR LF is added. An empty list gives an empty string,
  // which is what the cases with no movements or invoices expect of the file.
  std::string r;
  for (const auto& l : lineas) r += ACp1252(l) + "\r\n";
  return r;
}

using prueba::Escribe;
using prueba::Lee;

// ---- the fixture: parameters, movement lines of every kind, receipts,
// notes, payments and invoices of March 2026

std::vector<std::vector<Valor>> Nits() {
  // Columns are NIT, name, a flag, zone and subzone. The filters compare against the last two:
  // Zona("01") keeps 800100200 and 800100600, and Subzona("021") keeps 800100300. In every
  // filtered case below, Cliente Cero (flag 0) passes, and so do documents whose client is Null or
  // not in this table.
  return {
      {"800100200", "Cliente Norte", 1, "01", "011"},   {"800100300", "Cliente Sur", 1, "02", "021"},
      {"800100400", "Cliente Cero", 0, "02", "022"},    {"800100500", "Cliente Nulo", Nu, "02", "021"},
      {"800100600", "Cliente Subnorte", 1, "01", "012"}, {"800100700", "Cliente Oriente", 1, "03", "031"},
  };
}

// Columns are code, NIT and name. A record shows the agency's name only when that agency's NIT is
// the row's own NIT: CE50 (800100200, agency 01) gets "Bogotá", while CN40 (800100300, agency 02
// of 900900900) gets blanks. MOV_AGE "7" finds agency "7" and is written as "0007".
std::vector<std::vector<Valor>> Agencias() {
  return {{"01", "800100200", "Bogotá Centro"}, {"02", "900900900", "Medellín"}, {"7", "800100600", "Cali"}};
}

// MOV_TIP, MOV_NUM, MOV_CIA, MOV_FEC, MOV_CUE, MOV_DOC, MOV_DET, MOV_NIT, MOV_DEB, MOV_CRE, MOV_TDC, MOV_CDC, MOV_AGE
// In the query's order; the two rows of a voucher in the order they are meant to come.
std::vector<std::vector<Valor>> Movimientos() {
  // The rows cover the cases the layout must handle: a detail over 40 characters (DEG51),
  // negatives on both sides (OD30), a NIT padded with spaces (RC11), four decimals (RC12a), a Null
  // client (RC13) and an empty agency (NC20). RC10 and RC12 have two rows each, and the expected
  // outputs keep them in this order.
  return {
      {"CE", 50, "01", Di(2026, 3, 21), "510505", "1200", "Comprobante de egreso", "800100200", Mo("0"), Mo("99.99"), "CEC", "01", "01"},
      {"CN", 40, "05", Di(2026, 3, 20), "111005", "900", "Consignación bancaria", "800100300", Mo("2500"), Mo("0"), "CNS", "05", "02"},
      {"DEG", 51, "01", Di(2026, 3, 22), "233505", "1201", "Pago a proveedor con detalle largo que excede cuarenta caracteres", "900900900", Mo("0"), Mo("300"), "XXX", "01", "02"},
      {"DV", 41, "01", Di(2026, 3, 20), "111010", "901", "Devolución consignación", "800100200", Mo("50"), Mo("0"), "DVC", "01", "N"},
      {"NC", 20, "01", Di(2026, 3, 18), "220505", "700", "Nota crédito cliente cero", "800100400", Mo("0"), Mo("0.25"), "NCR", "01", ""},
      {"NC", 21, "01", Di(2026, 3, 23), "220505", "701", "Nota débito zona sur", "800100300", Mo("45"), Mo("0"), "NCR", "01", "N"},
      {"NC", 22, "05", Di(2026, 3, 24), "220510", "702", "Nota zona oriente", "800100700", Mo("10"), Mo("0"), "NCR", "05", "N"},
      {"OD", 30, "01", Di(2026, 3, 19), "110505", "0", "Ajuste sin documento", "800100300", Mo("-15"), Mo("-15"), "ODB", "01", "N"},
      {"RC", 10, "01", Di(2026, 3, 15), "110505", "500", "Recibo de caja señor Pérez", "800100200", Mo("150"), Mo("0"), "REC", "01", "01"},
      {"RC", 10, "01", Di(2026, 3, 15), "130505", "500", "Abono factura 77", "800100200", Mo("0"), Mo("150"), "REC", "01", "N"},
      {"RC", 11, "05", Di(2026, 3, 16), "110505", "501", "Recibo zona sur", "800100300  ", Mo("123.5"), Mo("0"), "REC", "5", "N"},
      {"RC", 12, "01", Di(2026, 3, 16), "110510", "502", "Recibo sub-zona norte", "800100600", Mo("12.3456"), Mo("0"), "REC", "01", "7"},
      {"RC", 12, "01", Di(2026, 3, 16), "110515", "999", "Consignación del recibo", "800100600", Mo("5"), Mo("0"), "CNS", "01", "N"},
      {"RC", 13, "01", Di(2026, 3, 17), "110505", "503", "Recibo sin cliente", Nu, Mo("10"), Mo("0"), "REC", "01", "01"},
      // Never exported: company 03, and a day outside March.
      {"RC", 14, "03", Di(2026, 3, 17), "110505", "504", "Otra compañía", "800100200", Mo("1"), Mo("0"), "REC", "03", "N"},
      {"RC", 15, "01", Di(2026, 4, 30), "110505", "505", "Fuera de rango", "800100200", Mo("1"), Mo("0"), "REC", "01", "N"},
  };
}

// FAC_TIP, FAC_NUM, FAC_CIA, FAC_FEC, FAC_CLI, FAC_AGE, FAC_NET
std::vector<std::vector<Valor>> Facturas() {
  // The .5 amounts test how the net is rounded: 1500.5, 2.5, 3.5 and -2.5 come out as 1500, 2, 4
  // and -2, with each tie going to the even integer. 12345678 has eight digits for a seven-digit
  // field, and 1010's client 999999999 is not in NIT.
  return {
      {"FCR", 1001, "01", Di(2026, 3, 10), "800100200", "01", Mo("1500.5")},
      {"FCR", 1002, "01", Di(2026, 3, 11), "800100300  ", "N", Mo("2.5")},
      {"FCR", 1003, "01", Di(2026, 3, 12), "800100400", "", Mo("3.5")},
      {"FCR", 1010, "01", Di(2026, 3, 15), "999999999", "01", Mo("100")},
      {"FCR", 1004, "05", Di(2026, 3, 14), "800100700", "02", Mo("0")},
      {"FCR", 12345678, "05", Di(2026, 3, 13), "800100600", "7", Mo("-2.5")},
      // Never exported: returned, another type, company 03, April, no document record.
      {"FCR", 1005, "01", Di(2026, 3, 10), "800100200", "N", Mo("1")},
      {"FCT", 1006, "01", Di(2026, 3, 10), "800100200", "N", Mo("1")},
      {"FCR", 1007, "03", Di(2026, 3, 10), "800100200", "N", Mo("1")},
      {"FCR", 1008, "01", Di(2026, 4, 1), "800100200", "N", Mo("1")},
      {"FCR", 1009, "01", Di(2026, 3, 10), "800100200", "N", Mo("1")},
  };
}

// Columns are type, number, company and a flag. Invoice 1005 has flag 1 and 1009 has no row here,
// and neither appears in any credits file.
std::vector<std::vector<Valor>> Infdoc() {
  return {{"FCR", 1001, "01", 0}, {"FCR", 1002, "01", 0}, {"FCR", 1003, "01", 0}, {"FCR", 1010, "01", 0},
          {"FCR", 1004, "05", 0}, {"FCR", 12345678, "05", 0}, {"FCR", 1005, "01", 1}, {"FCT", 1006, "01", 0},
          {"FCR", 1007, "03", 0}, {"FCR", 1008, "01", 0}};
}

// March 2026 in every table the engines read. EGRESOS gives the NIT that the payments pass writes
// (Null for CE50). RECIBOS and NOTAS list document number, type, company and NIT.
Fixtura Marzo() {
  Fixtura f;
  f.anio = 2026;
  f.tablas = {
      {"NIT", Nits()},
      {"AGENCIAS", Agencias()},
      {"MOVIMIENTO", Movimientos()},
      {"EGRESOS", {{"CE", 50, "01", Nu}, {"DEG", 51, "01", "800100500"}}},
      {"RECIBOS",
       {{500, "REC", "01", "800100200"}, {501, "REC", "05", "800100300"}, {502, "REC", "01", "800100600"},
        {503, "REC", "05", "800100300"}}},
      {"NOTAS", {{700, "NCR", "01", "800100400"}, {701, "NCR", "01", "800100300"}, {702, "NCR", "05", "800100700"}}},
      {"FACTURAS", Facturas()},
      {"INFDOC", Infdoc()},
  };
  return f;
}

// ---- the expected records, field by field

std::map<std::string, std::string> RegistrosContables() {
  // Each record is 120 characters: company (2), date (8), MOV_TIP cut to 2, account padded to 12,
  // document zero-padded to 8, the date again, detail cut or padded to 40, NIT zero-padded to 11,
  // D or C, integer part in 13, two decimals, MOV_TIP padded to 3, MOV_AGE zero-padded to 4, and
  // the agency name cut to 6.
  const std::string sp6(6, ' ');
  // In these records the side is D when the debit is above zero, and C with the credit otherwise.
  // CN40 debits 2500; CE50 credits 99.99 as "0000000000099" and "99"; OD30, at -15 on both sides,
  // is C with the sign inside the zeros; RC12a's 12.3456 keeps "34". An empty MOV_AGE stays four
  // spaces, and RC11's padded NIT is already 11 wide, so it is written as is.
  return {
      {"CE50", Une({"01", "20260321", "CE", "510505      ", "00001200", "20260321", Tx("Comprobante de egreso", 40), "00800100200", "C", "0000000000099", "99", "CE ", "0001", "Bogotá"})},
      {"CN40", Une({"05", "20260320", "CN", "111005      ", "00000900", "20260320", Tx("Consignación bancaria", 40), "00800100300", "D", "0000000002500", "00", "CN ", "0002", sp6})},
      {"DEG51", Une({"01", "20260322", "DE", "233505      ", "00001201", "20260322", "Pago a proveedor con detalle largo que e", "00900900900", "C", "0000000000300", "00", "DEG", "0002", "Medell"})},
      {"DV41", Une({"01", "20260320", "DV", "111010      ", "00000901", "20260320", Tx("Devolución consignación", 40), "00800100200", "D", "0000000000050", "00", "DV ", "000N", sp6})},
      {"NC20", Une({"01", "20260318", "NC", "220505      ", "00000700", "20260318", Tx("Nota crédito cliente cero", 40), "00800100400", "C", "0000000000000", "25", "NC ", "    ", sp6})},
      {"NC21", Une({"01", "20260323", "NC", "220505      ", "00000701", "20260323", Tx("Nota débito zona sur", 40), "00800100300", "D", "0000000000045", "00", "NC ", "000N", sp6})},
      {"NC22", Une({"05", "20260324", "NC", "220510      ", "00000702", "20260324", Tx("Nota zona oriente", 40), "00800100700", "D", "0000000000010", "00", "NC ", "000N", sp6})},
      {"OD30", Une({"01", "20260319", "OD", "110505      ", "00000000", "20260319", Tx("Ajuste sin documento", 40), "00800100300", "C", "0000000000-15", "00", "OD ", "000N", sp6})},
      {"RC10a", Une({"01", "20260315", "RC", "110505      ", "00000500", "20260315", Tx("Recibo de caja señor Pérez", 40), "00800100200", "D", "0000000000150", "00", "RC ", "0001", "Bogotá"})},
      {"RC10b", Une({"01", "20260315", "RC", "130505      ", "00000500", "20260315", Tx("Abono factura 77", 40), "00800100200", "C", "0000000000150", "00", "RC ", "000N", sp6})},
      {"RC11", Une({"05", "20260316", "RC", "110505      ", "00000501", "20260316", Tx("Recibo zona sur", 40), "800100300  ", "D", "0000000000123", "50", "RC ", "000N", sp6})},
      {"RC12a", Une({"01", "20260316", "RC", "110510      ", "00000502", "20260316", Tx("Recibo sub-zona norte", 40), "00800100600", "D", "0000000000012", "34", "RC ", "0007", "Cali  "})},
      {"RC12b", Une({"01", "20260316", "RC", "110515      ", "00000999", "20260316", Tx("Consignación del recibo", 40), "00800100600", "D", "0000000000005", "00", "RC ", "000N", sp6})},
      {"RC13", Une({"01", "20260317", "RC", "110505      ", "00000503", "20260317", Tx("Recibo sin cliente", 40), "00000000000", "D", "0000000000010", "00", "RC ", "0001", sp6})},
      // Payments pass: the same lines with EGR_NIT.
      {"CE50p", Une({"01", "20260321", "CE", "510505      ", "00001200", "20260321", Tx("Comprobante de egreso", 40), "00000000000", "C", "0000000000099", "99", "CE ", "0001", sp6})},
      {"DEG51p", Une({"01", "20260322", "DE", "233505      ", "00001201", "20260322", "Pago a proveedor con detalle largo que e", "00800100500", "C", "0000000000300", "00", "DEG", "0002", sp6})},
  };
}

// Each line is 61 characters: company (2, with 05 written as 50), date (8), invoice number in 7
// (12345678 keeps its first seven digits), client NIT zero-padded to 11, FAC_AGE zero-padded to 5,
// the agency name cut to 7 when the agency's NIT is the client's, the net rounded to whole units
// in 13, then "0000000" and "P".
std::map<std::string, std::string> LineasCredito() {
  const std::string sp7(7, ' ');
  return {
      {"F1001", Une({"01", "20260310", "0001001", "00800100200", "00001", "Bogotá ", "0000000001500", "0000000", "P"})},
      {"F1002", Une({"01", "20260311", "0001002", "800100300  ", "0000N", sp7, "0000000000002", "0000000", "P"})},
      {"F1003", Une({"01", "20260312", "0001003", "00800100400", "     ", sp7, "0000000000004", "0000000", "P"})},
      {"F1010", Une({"01", "20260315", "0001010", "00999999999", "00001", sp7, "0000000000100", "0000000", "P"})},
      {"F1004", Une({"50", "20260314", "0001004", "00800100700", "00002", sp7, "0000000000000", "0000000", "P"})},
      {"F12345678", Une({"50", "20260313", "1234567", "00800100600", "00007", "Cali   ", "00000000000-2", "0000000", "P"})},
  };
}

// ---- running against one engine

enum class Motor { Jet, Jet3, Sqlite, Postgres };

// Gives each parameter instance a readable name in the test output. The last return is reached
// only for a value outside the enum.
std::string Nombre(const ::testing::TestParamInfo<Motor>& i) {
  switch (i.param) {
    case Motor::Jet: return "Jet";
    case Motor::Jet3: return "Jet3";
    case Motor::Sqlite: return "Sqlite";
    case Motor::Postgres: return "Postgres";
  }
  return "";
}

// The data directory of the file form the test runs on.
MdMovi CreaDatos(Motor m, const Fixtura& f, const std::string& dir) {
  // Carga never sends Postgres here and Fallos does not run it, so the default case serves only
  // Sqlite.
  switch (m) {
    case Motor::Jet: return prueba::CreaDatosJet(f, dir);
    case Motor::Jet3: return prueba::CreaDatosJet3(f, dir);
    default: return prueba::CreaDatosSqlite(f, dir);
  }
}

// Runs every test once per provider. Each test gets its own temporary directory and output path,
// and cfg_ and CnnPar_ are usable only after Carga.
class Motores : public ::testing::TestWithParam<Motor> {
 protected:
  // Loads the fixture (or two, for the turn of a year) and opens CnnPar.
  void Carga(const std::vector<Fixtura>& fixturas) {
    // The server holds every year in one schema, so the fixtures are merged into one. Later
    // fixtures' NIT and AGENCIAS tables are skipped because the first fixture already has them,
    // and the schema is named after the running test.
    if (GetParam() == Motor::Postgres) {
      Fixtura una = fixturas.front();
      for (std::size_t i = 1; i < fixturas.size(); ++i)
        for (const auto& t : fixturas[i].tablas)
          if (t.tabla != "NIT" && t.tabla != "AGENCIAS") una.tablas.push_back(t);
      cfg_ = prueba::CargaPostgres(una, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    } else {
      // The file forms get one set of files per fixture in the same directory. Going in reverse
      // leaves cfg_ built from the first fixture, which in CambioDeAnio is the year of the range's
      // first day.
      for (auto it = fixturas.rbegin(); it != fixturas.rend(); ++it) cfg_ = CreaDatos(GetParam(), *it, datos_.ruta());
    }
    // Only the Jet form's parameter base name carries the file extension.
    CnnPar_.Open(ArmaConexion(cfg_, EsJet(cfg_) ? "dbpar.mdb" : "dbpar"));
  }

  void SetUp() override {
    // Done in SetUp, so the server check comes before any test body calls Carga.
    if (GetParam() == Motor::Postgres) VELORINA_EXIGE_PG();
  }

  // What one run gives: the engine's return value, the count left in ctx.lineas, and the whole
  // output file read back afterwards.
  struct Resultado {
    bool hecho;
    long lineas;
    std::string bytes;
  };

  // Each run writes a new file unless `reemplaza`: the question is its own test.
  Resultado Contable(int tipo, Fecha ini, Fecha fin, FiltroZona filtro = {}, bool reemplaza = false) {
    if (!reemplaza) fs::remove(salida_);
    // A fresh context per run, so ctx.lineas counts only this run's records, while guion_ gathers
    // prompts across every run of the test.
    ContextoExportacion ctx{cfg_, CnnPar_, filtro, guion_};
    bool hecho = GeneraContable(ctx, static_cast<std::int16_t>(tipo), salida_, ini, fin);
    return {hecho, ctx.lineas, Lee(salida_)};
  }
  Resultado Creditos(Fecha ini, Fecha fin, FiltroZona filtro = {}, bool reemplaza = false) {
    if (!reemplaza) fs::remove(salida_);
    ContextoExportacion ctx{cfg_, CnnPar_, filtro, guion_};
    bool hecho = GeneraCreditos(ctx, salida_, ini, fin);
    return {hecho, ctx.lineas, Lee(salida_)};
  }

  prueba::DirTemporal datos_{"motores"};
  std::string salida_ = datos_.ruta() + "/salida.txt";
  MdMovi cfg_;
  Conexion CnnPar_;
  InterlocutorGuion guion_;
};

// Both ends are inclusive, as the one-day cases with equal bounds show.
const Fecha k1Mar{2026, 3, 1}, k31Mar{2026, 3, 31};

// The FiltroZona fields are: use zone, zone, use subzone, subzone. With both on, a row passes on
// either one, as the "zona 01 o subzona 021" cases show.
FiltroZona Zona(const char* z) { return {true, z, false, ""}; }
FiltroZona Subzona(const char* s) { return {false, "", true, s}; }
FiltroZona Ambas(const char* z, const char* s) { return {true, z, true, s}; }

// One row of the table-driven accounting test: export type, inclusive range, filter, and the ids
// of the expected records in order.
struct CasoContable {
  const char* nombre;
  int tipo;
  Fecha desde, hasta;
  FiltroZona filtro;
  std::vector<std::string> registros;
};

TEST_P(Motores, ContableCadaTipoYFiltro) {
  Carga({Marzo()});
  // The full export in query order, followed by the payments pass with CE50p and DEG51p last.
  const std::vector<std::string> todos = {"CE50", "CN40", "DEG51", "DV41", "NC20", "NC21", "NC22", "OD30", "RC10a",
                                          "RC10b", "RC11", "RC12a", "RC12b", "RC13", "CE50p", "DEG51p"};
  // Types 0 to 3 are the cases named recibos, consignaciones, egresos and transferencias, and 4 is
  // all of them. RC12b, a receipt row with MOV_TDC CNS, goes with consignments, and OD30 goes with
  // receipts. The company 03 and April rows appear in no case.
  const std::vector<CasoContable> casos = {
      {"recibos", 0, k1Mar, k31Mar, {}, {"OD30", "RC10a", "RC10b", "RC11", "RC12a", "RC13"}},
      {"consignaciones", 1, k1Mar, k31Mar, {}, {"CN40", "DV41", "RC12b"}},
      {"egresos", 2, k1Mar, k31Mar, {}, {"CE50", "DEG51", "CE50p", "DEG51p"}},
      {"transferencias", 3, k1Mar, k31Mar, {}, {"NC20", "NC21", "NC22"}},
      {"todos", 4, k1Mar, k31Mar, {}, todos},
      // The zone decides per voucher on its first row, for receipts and notes only.
      {"todos zona 01", 4, k1Mar, k31Mar, Zona("01"),
       {"CE50", "CN40", "DEG51", "DV41", "NC20", "OD30", "RC10a", "RC10b", "RC12a", "RC12b", "RC13", "CE50p", "DEG51p"}},
      {"todos subzona 021", 4, k1Mar, k31Mar, Subzona("021"),
       {"CE50", "CN40", "DEG51", "DV41", "NC20", "NC21", "OD30", "RC11", "RC13", "CE50p", "DEG51p"}},
      {"todos zona 01 o subzona 021", 4, k1Mar, k31Mar, Ambas("01", "021"),
       {"CE50", "CN40", "DEG51", "DV41", "NC20", "NC21", "OD30", "RC10a", "RC10b", "RC11", "RC12a", "RC12b", "RC13",
        "CE50p", "DEG51p"}},
      {"recibos zona 02", 0, k1Mar, k31Mar, Zona("02"), {"OD30", "RC11", "RC13"}},
      {"transferencias subzona 031", 3, k1Mar, k31Mar, Subzona("031"), {"NC20", "NC22"}},
      // A consignment row that starts its voucher is written whatever the zone.
      {"consignaciones subzona 021", 1, k1Mar, k31Mar, Subzona("021"), {"CN40", "DV41", "RC12b"}},
      {"un solo día", 4, {2026, 3, 15}, {2026, 3, 15}, {}, {"RC10a", "RC10b"}},
      {"un solo día con egreso", 2, {2026, 3, 21}, {2026, 3, 21}, {}, {"CE50", "CE50p"}},
      {"sin movimientos", 4, {2026, 2, 1}, {2026, 2, 28}, Zona("01"), {}},
  };
  const auto registros = RegistrosContables();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::string> lineas;
    // at() throws on an unknown id, so a mistyped id in a case fails the test instead of expecting
    // a blank line.
    for (const auto& id : c.registros) lineas.push_back(registros.at(id));
    Resultado r = Contable(c.tipo, c.desde, c.hasta, c.filtro);
    EXPECT_TRUE(r.hecho);
    // The reported count must match the lines written, including zero for the empty case.
    EXPECT_EQ(r.lineas, static_cast<long>(lineas.size()));
    EXPECT_EQ(r.bytes, ArchivoEsperado(lineas));
  }
  // guion_ is shared by every case, so this checks that no case raised an error or asked a
  // question.
  EXPECT_TRUE(guion_.avisos.empty());
  EXPECT_TRUE(guion_.preguntas.empty());
}

TEST_P(Motores, CreditosConYSinZona) {
  Carga({Marzo()});
  struct Caso {
    const char* nombre;
    Fecha desde, hasta;
    FiltroZona filtro;
    std::vector<std::string> lineas;
  };
  // In the credit cases the filter goes by each invoice's client. F1002's padded NIT still matches
  // subzone 021, and F1010's unknown client passes both filters.
  const std::vector<Caso> casos = {
      {"sin zona", k1Mar, k31Mar, {}, {"F1001", "F1002", "F1003", "F1010", "F1004", "F12345678"}},
      {"zona 01", k1Mar, k31Mar, Zona("01"), {"F1001", "F1003", "F1010", "F12345678"}},
      {"subzona 021", k1Mar, k31Mar, Subzona("021"), {"F1002", "F1003", "F1010"}},
      {"zona 01 o subzona 021", k1Mar, k31Mar, Ambas("01", "021"), {"F1001", "F1002", "F1003", "F1010", "F12345678"}},
      {"un solo día", {2026, 3, 12}, {2026, 3, 12}, {}, {"F1003"}},
      {"sin facturas", {2026, 2, 1}, {2026, 2, 28}, {}, {}},
  };
  const auto todas = LineasCredito();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::string> lineas;
    for (const auto& id : c.lineas) lineas.push_back(todas.at(id));
    Resultado r = Creditos(c.desde, c.hasta, c.filtro);
    EXPECT_TRUE(r.hecho);
    EXPECT_EQ(r.lineas, static_cast<long>(lineas.size()));
    EXPECT_EQ(r.bytes, ArchivoEsperado(lineas));
  }
  EXPECT_TRUE(guion_.avisos.empty());
}

// Access files hold one year each: a range over the turn of the year reads
// only the files of the first day's year. A server holds both years.
TEST_P(Motores, CambioDeAnio) {
  Fixtura f26, f27;
  f26.anio = 2026;
  f27.anio = 2027;
  // Each year gets one receipt and one invoice on its side of the turn: 31 December 2026 and 1 or
  // 2 January 2027.
  f26.tablas = {{"NIT", Nits()},
                {"AGENCIAS", Agencias()},
                {"MOVIMIENTO",
                 {{"RC", 60, "01", Di(2026, 12, 31), "110505", "600", "Cierre de año", "800100200", Mo("1"), Mo("0"), "REC", "01", "N"}}},
                {"FACTURAS", {{"FCR", 2001, "01", Di(2026, 12, 31), "800100200", "N", Mo("7")}}},
                {"INFDOC", {{"FCR", 2001, "01", 0}}}};
  f27.tablas = {{"NIT", Nits()},
                {"AGENCIAS", Agencias()},
                {"MOVIMIENTO",
                 {{"RC", 61, "01", Di(2027, 1, 1), "110505", "601", "Apertura", "800100200", Mo("2"), Mo("0"), "REC", "01", "N"}}},
                {"FACTURAS", {{"FCR", 2002, "01", Di(2027, 1, 2), "800100200", "N", Mo("8")}}},
                {"INFDOC", {{"FCR", 2002, "01", 0}}}};
  // f26 comes first, so on the file forms cfg_ is the 2026 configuration.
  Carga({f26, f27});
  const std::string rc60 = Une({"01", "20261231", "RC", "110505      ", "00000600", "20261231", Tx("Cierre de año", 40),
                                "00800100200", "D", "0000000000001", "00", "RC ", "000N", "      "});
  const std::string rc61 = Une({"01", "20270101", "RC", "110505      ", "00000601", "20270101", Tx("Apertura", 40),
                                "00800100200", "D", "0000000000002", "00", "RC ", "000N", "      "});
  const std::string f2001 = Une({"01", "20261231", "0002001", "00800100200", "0000N", "       ", "0000000000007", "0000000", "P"});
  const std::string f2002 = Une({"01", "20270102", "0002002", "00800100200", "0000N", "       ", "0000000000008", "0000000", "P"});
  // True for the three file forms, which keep one year per set of files.
  const bool jet = GetParam() != Motor::Postgres;
  const Fecha desde{2026, 12, 30}, hasta{2027, 1, 2};

  // Zona("01") and client 800100200 (zone 01) keep both receipts, so only the year decides what is
  // written.
  Resultado r = Contable(4, desde, hasta, Zona("01"));
  EXPECT_TRUE(r.hecho);
  EXPECT_EQ(r.bytes, jet ? ArchivoEsperado({rc60}) : ArchivoEsperado({rc60, rc61}));
  r = Creditos(desde, hasta);
  EXPECT_TRUE(r.hecho);
  EXPECT_EQ(r.bytes, jet ? ArchivoEsperado({f2001}) : ArchivoEsperado({f2001, f2002}));
  // The first day in 2027 reads the 2027 files.
  r = Contable(4, {2027, 1, 1}, hasta);
  // A range starting in 2027 reads the 2027 files, even though cfg_ was built from the 2026
  // fixture.
  EXPECT_EQ(r.bytes, ArchivoEsperado({rc61}));
  EXPECT_TRUE(guion_.avisos.empty());
}

TEST_P(Motores, PreguntaAntesDeReemplazar) {
  Carga({Marzo()});
  struct Caso {
    const char* nombre;
    bool si;
  };
  // A file already at the output path, so the engine must ask before replacing it.
  const std::string previo = "contenido anterior\r\n";
  // "No" and "Cancelar" both reach the engine as a false answer from siNo. Each must leave the old
  // file as it was and make the run report failure.
  for (const Caso& c : {Caso{"No", false}, Caso{"Cancelar", false}, Caso{"Sí", true}}) {
    SCOPED_TRACE(c.nombre);
    // Each answer is tried on both engines, with the old file and the script reset before every
    // run.
    for (bool contable : {true, false}) {
      Escribe(salida_, previo);
      guion_.preguntas.clear();
      guion_.siNo = {c.si};
      // reemplaza keeps the file just written. On Yes, the one-day ranges give a short, known
      // output.
      Resultado r = contable ? Contable(4, {2026, 3, 15}, {2026, 3, 15}, {}, true)
                             : Creditos({2026, 3, 12}, {2026, 3, 12}, {}, true);
      ASSERT_EQ(guion_.preguntas.size(), 1u);
      EXPECT_EQ(guion_.preguntas[0].titulo, contable ? "Archivo de Contabilidad" : "Archivo de Créditos");
      // The whole prompt must match: path, CR LF and spacing included.
      EXPECT_EQ(guion_.preguntas[0].texto, "El archivo '" + salida_ + "' existe !\r\n ¿ Desea reemplazarlo ?");
      // The engine reports success only when the answer was Yes.
      EXPECT_EQ(r.hecho, c.si);
      if (c.si)
        EXPECT_EQ(r.bytes, contable ? ArchivoEsperado({RegistrosContables().at("RC10a"), RegistrosContables().at("RC10b")})
                                    : ArchivoEsperado({LineasCredito().at("F1003")}));
      else
        EXPECT_EQ(r.bytes, previo);
    }
  }
  EXPECT_TRUE(guion_.avisos.empty());
}

// Every Motores test runs against Jet 4, Jet 3, the SQLite form and the server, and is named by
// Nombre.
INSTANTIATE_TEST_SUITE_P(Proveedores, Motores, ::testing::Values(Motor::Jet, Motor::Jet3, Motor::Sqlite, Motor::Postgres),
                         Nombre);

// Text columns declared without a length on the server (varchar, text), as
// many schemas declare them, and a detail of 5,000 characters, far wider than
// any bound array: the files are byte for byte those of the data files.
TEST(MotoresServidor, TextosSinLargo) {
  VELORINA_EXIGE_PG();
  // Loaded as the schema declares it, then made unbounded and given the long detail.
  const MdMovi servidor = prueba::CargaPostgres(Marzo(), "textos_sin_largo");
  const std::string esquema = "f" + std::to_string(sistema::Proceso()) + "_textos_sin_largo";  // as CargaPostgres names it
  // A second copy of the fixture gets the long detail and is written to the SQLite form as the
  // reference.
  Fixtura f = Marzo();
  // The repeated piece mixes two-byte letters with the three-byte euro sign, so the first 40
  // characters of the detail test how several of each are converted.
  std::string largo = "Recibo de caja señor Pérez, ";
  while (largo.size() < 5000) largo += "año ñandú € ";
  // Exactly one row must take the long detail; otherwise the comparisons below would not test it.
  std::size_t cambiadas = 0;
  for (auto& t : f.tablas) {
    if (t.tabla != "MOVIMIENTO") continue;
    for (auto& fila : t.filas)
      if (fila[6] == Valor("Recibo de caja señor Pérez")) {
        fila[6] = Valor(largo);
        ++cambiadas;
      }
  }
  ASSERT_EQ(cambiadas, 1u);
  prueba::DirTemporal dir("motores-sin-largo");
  // The altered data in the SQLite form: its outputs are what the server's outputs must equal.
  const MdMovi archivos = prueba::CreaDatosSqlite(f, dir.ruta());
  // Every text column unbounded; the details as text, the rest as varchar.
  for (const char* base : {"dbpar", "dbcon", "dbmov"})
    datos::EjecutaPsql(*prueba::ServidorPg(), base, R"(DO $$DECLARE c record; n int := 0; BEGIN
  FOR c IN SELECT table_name, column_name FROM information_schema.columns
           WHERE table_schema = ')" + esquema + R"(' AND data_type = 'character varying' LOOP
    EXECUTE format('ALTER TABLE )" + esquema + R"(.%I ALTER COLUMN %I TYPE %s', c.table_name, c.column_name,
                   CASE WHEN c.column_name LIKE '%\_det' THEN 'text' ELSE 'varchar' END);
    n := n + 1;
  END LOOP;
  IF n = 0 THEN RAISE EXCEPTION 'sin columnas de texto'; END IF;
END$$;)");
  // The block above raises when it finds no character varying column, so a wrong schema name fails
  // the test instead of leaving the declared lengths. LIKE '%\_det' escapes the underscore, so
  // only names ending in _det become text. The movement table is reached through the dbcon base.
  datos::EjecutaPsql(*prueba::ServidorPg(), "dbcon",
                     // Every row, so that the rows keep their order on the disk.
                     "UPDATE " + esquema + ".movimiento SET mov_det = CASE WHEN mov_det = 'Recibo de caja señor Pérez' "
                         "THEN '" + largo + "' ELSE mov_det END;");
  // Each export opens its own parameter connection and script, so the runs on the two
  // configurations share nothing. The output is removed first so no replace question comes.
  auto exporta = [&](const MdMovi& cfg, bool contable) {
    Conexion CnnPar;
    CnnPar.Open(ArmaConexion(cfg, EsJet(cfg) ? "dbpar.mdb" : "dbpar"));
    InterlocutorGuion guion;
    ContextoExportacion ctx{cfg, CnnPar, {}, guion};
    const std::string salida = dir.ruta() + "/salida.txt";
    fs::remove(salida);
    const bool hecho = contable ? GeneraContable(ctx, 4, salida, {2026, 3, 1}, {2026, 3, 31})
                                : GeneraCreditos(ctx, salida, {2026, 3, 1}, {2026, 3, 31});
    EXPECT_TRUE(hecho);
    EXPECT_TRUE(guion.avisos.empty()) << guion.avisos.front().descripcion;
    return Lee(salida);
  };
  // The SQLite result is the reference for both comparisons with the server.
  const std::string contable = exporta(archivos, true);
  // The record takes the detail's first 40 characters, in Windows-1252.
  EXPECT_NE(contable.find("Recibo de caja se\xF1or P\xE9rez, a\xF1o \xF1" "and\xFA \x80 "), std::string::npos);
  // Accounting first, then credits: the server's unbounded columns must give the same bytes as the
  // data files.
  EXPECT_EQ(exporta(servidor, true), contable);
  EXPECT_EQ(exporta(servidor, false), exporta(archivos, false));
}

// ---- error paths, on the data files of both forms

// A script that can also mend the fault before it answers.
class GuionQueArregla : public InterlocutorGuion {
 public:
  // Run once, on the first error, then cleared, so a retry that fails again gets its answer
  // without a second mend.
  std::function<void()> arreglo;
  Respuesta AvisoError(int numero, const std::string& descripcion) override {
    if (arreglo) {
      // The mend runs before the base class takes its answer from the script, so a Retry answer
      // finds the fault already gone.
      arreglo();
      arreglo = nullptr;
    }
    return InterlocutorGuion::AvisoError(numero, descripcion);
  }
};

// Error paths on the file forms only. Each test answers the engine's prompts through guion_ and
// reads lineas_ from the last run.
class Fallos : public ::testing::TestWithParam<Motor> {
 protected:
  void Carga(const Fixtura& f) {
    cfg_ = CreaDatos(GetParam(), f, datos_.ruta());
    // Postgres is not among the Fallos parameters, so the parameter base name always carries the
    // extension.
    CnnPar_.Open(ArmaConexion(cfg_, "dbpar.mdb"));
  }
  bool Contable(int tipo, Fecha ini, Fecha fin, FiltroZona filtro = {}) {
    ContextoExportacion ctx{cfg_, CnnPar_, filtro, guion_};
    bool hecho = GeneraContable(ctx, static_cast<std::int16_t>(tipo), salida_, ini, fin);
    // Kept after the context is gone, so tests can check how many records were written before an
    // abort.
    lineas_ = ctx.lineas;
    return hecho;
  }
  bool Creditos(Fecha ini, Fecha fin) {
    ContextoExportacion ctx{cfg_, CnnPar_, {}, guion_};
    bool hecho = GeneraCreditos(ctx, salida_, ini, fin);
    lineas_ = ctx.lineas;
    return hecho;
  }
  std::string Base(const char* nombre) { return datos_.ruta() + "/" + nombre; }

  prueba::DirTemporal datos_{"fallos"};
  std::string salida_ = datos_.ruta() + "/salida.txt";
  MdMovi cfg_;
  Conexion CnnPar_;
  GuionQueArregla guion_;
  // Stays -1 until a run stores ctx.lineas.
  long lineas_ = -1;
};

// Receipt data only: NIT, AGENCIAS and the given movement rows.
Fixtura Recibos(std::vector<std::vector<Valor>> movimientos) {
  Fixtura f;
  f.tablas = {{"NIT", Nits()}, {"AGENCIAS", Agencias()}, {"MOVIMIENTO", std::move(movimientos)}};
  return f;
}

// A one-row voucher for client 800100300, debiting 1 on 15 March with agency "N". Each test sets
// the detail and the document.
std::vector<Valor> Recibo(int num, Valor detalle, Valor doc = "500") {
  return {"RC", num, "01", Di(2026, 3, 15), "110505", doc, detalle, "800100300", Mo("1"), Mo("0"), "REC", "01", "N"};
}

// The 120-character record for Recibo: agency "N" becomes "000N", and since no agency has code N,
// the last six characters are blank.
std::string RegistroRecibo(const std::string& doc8, std::string detalle40) {
  return Une({"01", "20260315", "RC", "110505      ", doc8, "20260315", detalle40, "00800100300", "D", "0000000000001",
              "00", "RC ", "000N", "      "});
}

// A Null detail answered Ignore: the field is missing from its record.
TEST_P(Fallos, DetalleNuloIgnorado) {
  // The Null detail comes first, so the second record shows the export goes on after Ignore.
  Carga(Recibos({Recibo(10, Nu), Recibo(11, "Bien")}));
  guion_.respuestas = {Respuesta::Ignorar};
  EXPECT_TRUE(Contable(0, k1Mar, k31Mar));
  ASSERT_EQ(guion_.avisos.size(), 1u);
  // The prompt receives the error number and the text the engine raises for the Null.
  EXPECT_EQ(guion_.avisos[0].numero, 94);
  EXPECT_EQ(guion_.avisos[0].descripcion, "Uso no válido de Null");
  // The ignored field makes the first record 40 characters short, with nothing in its place.
  EXPECT_EQ(Lee(salida_), ArchivoEsperado({RegistroRecibo("00000500", ""), RegistroRecibo("00000500", Tx("Bien", 40))}));
  EXPECT_EQ(lineas_, 2);
}

// A document number that is not a number stops at the voucher's first row (13).
TEST_P(Fallos, DocumentoNoNumerico) {
  // "12A" is kept as text in the record, zero-padded to eight.
  Carga(Recibos({Recibo(10, "Letras", "12A")}));
  guion_.respuestas = {Respuesta::Ignorar};
  EXPECT_TRUE(Contable(0, k1Mar, k31Mar));
  ASSERT_EQ(guion_.avisos.size(), 1u);
  EXPECT_EQ(guion_.avisos[0].numero, 13);
  EXPECT_EQ(Lee(salida_), ArchivoEsperado({RegistroRecibo("0000012A", Tx("Letras", 40))}));
}

// Retry after the fault is gone: the accounting file comes back.
TEST_P(Fallos, ReintentoTrasArreglo) {
  Carga(Recibos({Recibo(10, "Uno")}));
  // Moving the accounting base aside makes the first read fail and brings up the prompt.
  fs::rename(Base("dbcon26.mdb"), Base("aparte.mdb"));
  guion_.arreglo = [&] { fs::rename(Base("aparte.mdb"), Base("dbcon26.mdb")); };
  // A single Retry: the mend restores the file, the retry succeeds, and only one prompt is
  // recorded.
  guion_.respuestas = {Respuesta::Reintentar};
  EXPECT_TRUE(Contable(4, k1Mar, k31Mar));
  EXPECT_EQ(guion_.avisos.size(), 1u);
  EXPECT_EQ(Lee(salida_), ArchivoEsperado({RegistroRecibo("00000500", Tx("Uno", 40))}));
}

// Abort before the file is opened: an existing file stays as it was, even after Yes.
TEST_P(Fallos, AbortoAntesDelArchivo) {
  Carga(Recibos({Recibo(10, "Uno")}));
  Escribe(salida_, "previo");
  // Each pass breaks one engine: without dbcon26 the accounting export fails, and without dbmov26
  // the credits export fails.
  for (const char* base : {"dbcon26.mdb", "dbmov26.mdb"}) {
    SCOPED_TRACE(base);
    fs::rename(Base(base), Base("aparte.mdb"));
    // siNo would answer Yes to a replace question, so an untouched file shows the abort came
    // before any replacing.
    guion_.siNo = {true};
    guion_.respuestas = {Respuesta::Abortar};
    guion_.avisos.clear();
    const bool contable = std::string(base) == "dbcon26.mdb";
    EXPECT_FALSE(contable ? Contable(4, k1Mar, k31Mar) : Creditos(k1Mar, k31Mar));
    EXPECT_EQ(guion_.avisos.size(), 1u);
    EXPECT_EQ(Lee(salida_), "previo");
    // No record was written before the failure.
    EXPECT_EQ(lineas_, 0);
    // Restored so the next pass starts from complete data.
    fs::rename(Base("aparte.mdb"), Base(base));
  }
}

// Abort after the file is opened: no file is left, nor any temporary one.
TEST_P(Fallos, AbortoConArchivoAbierto) {
  // The first record is written, then the Null detail of the second raises the prompt, which is
  // answered Abort.
  Carga(Recibos({Recibo(10, "Uno"), Recibo(11, Nu), Recibo(12, "Tres")}));
  guion_.respuestas = {Respuesta::Abortar};
  EXPECT_FALSE(Contable(0, k1Mar, k31Mar));
  EXPECT_EQ(guion_.avisos.size(), 1u);
  // Aborting removes the partly written output.
  EXPECT_FALSE(fs::exists(salida_));
  // Only the data files remain, so no temporary output is left beside them.
  for (const auto& e : fs::directory_iterator(datos_.ruta()))
    EXPECT_EQ(e.path().extension(), ".mdb") << e.path();
  // Counts the one record written before the abort.
  EXPECT_EQ(lineas_, 1);
}

// An unreadable amount answered Ignore keeps the last amount read.
TEST_P(Fallos, ImporteNuloConservaElAnterior) {
  // Two invoices for client 800100200; the second has no amount.
  Fixtura f;
  f.tablas = {{"NIT", Nits()},
              {"FACTURAS",
               {{"FCR", 1, "01", Di(2026, 3, 10), "800100200", "N", Mo("41.5")},
                {"FCR", 2, "01", Di(2026, 3, 10), "800100200", "N", Nu}}},
              {"INFDOC", {{"FCR", 1, "01", 0}, {"FCR", 2, "01", 0}}}};
  Carga(f);
  guion_.respuestas = {Respuesta::Ignorar};
  EXPECT_TRUE(Creditos(k1Mar, k31Mar));
  ASSERT_EQ(guion_.avisos.size(), 1u);
  EXPECT_EQ(guion_.avisos[0].numero, 94);
  // 41.5 rounds to 42, its even neighbour.
  const std::string l1 = Une({"01", "20260310", "0000001", "00800100200", "0000N", "       ", "0000000000042", "0000000", "P"});
  // The second invoice's Null amount is ignored, and its line repeats the 42 of the first.
  const std::string l2 = Une({"01", "20260310", "0000002", "00800100200", "0000N", "       ", "0000000000042", "0000000", "P"});
  EXPECT_EQ(Lee(salida_), ArchivoEsperado({l1, l2}));
}

// The bytes on disk: Windows-1252 and CR LF.
TEST_P(Fallos, BytesWindows1252) {
  // Seven characters, three of them outside ASCII.
  Carga(Recibos({Recibo(10, "ñandú €")}));
  EXPECT_TRUE(Contable(0, k1Mar, k31Mar));
  const std::string bytes = Lee(salida_);
  // 120 characters plus CR LF, so each character took exactly one byte.
  ASSERT_EQ(bytes.size(), 122u);
  // The detail starts at offset 40 (2+8+2+12+8+8), and its seven characters take seven bytes.
  EXPECT_EQ(bytes.substr(40, 7), "\xF1" "and\xFA \x80");
  // The line break is the last two bytes of the file.
  EXPECT_EQ(bytes.substr(120), "\r\n");
}

// Postgres is left out because these tests move and write the data files themselves.
INSTANTIATE_TEST_SUITE_P(Archivos, Fallos, ::testing::Values(Motor::Jet, Motor::Jet3, Motor::Sqlite), Nombre);

}  // namespace
}  // namespace velorina
