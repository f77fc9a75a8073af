// The review of an accounting run: vouchers that do not balance in the file,
// lines that lost part of their amount, the summary line and the CSV.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "platform/Aviso.h"
#include "InterlocutorGuion.h"
#include "export/Campos.h"
#include "export/Registros.h"
#include "export/Revision.h"

using namespace velorina;

namespace {

// Dereferences LeeMoneda's result; each literal in this file is one that it reads.
Moneda M(const char* t) { return *LeeMoneda(t); }

// The amount fields as the builder wrote them before they were shared: the
// plain text split at its point, the integer part right-aligned in 13.
std::string CamposAntes(Moneda m) {
  PartesDecimales p = SeparaDec(TextoPlano(m));
  std::string dec = p.ParteDecimal;
  // The decimals are cut or padded to two: "10.005" gives "00" and "12.5" gives "50".
  dec.resize(2, '0');
  return RellenaIzq(p.ParteEntera, 13, "0") + dec;
}

TEST(ImporteEscrito, CamposYMontoDelArchivo) {
  struct Caso {
    Moneda monto;
    const char* campos;
    const char* escrito;
    bool cortado;
  };
  // Hundredths are cut, not rounded: 10.005 is written as 10. An integer text, sign included, over
  // 13 characters keeps its first 13 and is marked cut; -1234567890123.5 therefore appears as
  // -123456789012.5. A Moneda built from an int64 counts ten-thousandths, so the maximum is
  // 922337203685477.5807, giving 9223372036854.58.
  const Caso casos[] = {
      {M("0"), "000000000000000", "0", false},
      {M("10.005"), "000000000001000", "10", false},
      {M("20.01"), "000000000002001", "20.01", false},
      {M("0.0099"), "000000000000000", "0", false},
      {M("-0.25"), "00000000000-025", "-0.25", false},
      {M("-12.5"), "0000000000-1250", "-12.5", false},
      {M("1234567890123.4567"), "123456789012345", "1234567890123.45", false},
      {M("12345678901234.56"), "123456789012356", "1234567890123.56", true},
      {M("-1234567890123.5"), "-12345678901250", "-123456789012.5", true},
      {{std::numeric_limits<std::int64_t>::max()}, "922337203685458", "9223372036854.58", true},
      {{std::numeric_limits<std::int64_t>::min()}, "-92233720368558", "-922337203685.58", true},
  };
  for (const Caso& c : casos) {
    const CamposImporte k = CamposDelImporte(c.monto);
    EXPECT_EQ(std::string(k.entero, 13) + std::string(k.decimales, 2), c.campos) << TextoPlano(c.monto);
    EXPECT_EQ(k.cortado, c.cortado) << TextoPlano(c.monto);
    EXPECT_EQ(ImporteCortado(c.monto), c.cortado) << TextoPlano(c.monto);
    EXPECT_EQ(TextoPlano(MontoEscrito(c.monto)), c.escrito) << TextoPlano(c.monto);
    EXPECT_EQ(CamposAntes(c.monto), c.campos) << TextoPlano(c.monto);
  }
  // The same bytes as before over every magnitude and sign.
  std::uint64_t x = 88172645463325252ULL;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const auto v = static_cast<std::int64_t>(x >> (i % 63));
    const Moneda m{i % 2 ? -v : v};
    const CamposImporte k = CamposDelImporte(m);
    ASSERT_EQ(std::string(k.entero, 13) + std::string(k.decimales, 2), CamposAntes(m)) << m.diezmilesimas;
    ASSERT_EQ(ImporteCortado(m), k.cortado) << m.diezmilesimas;
  }
}

TEST(ImporteEscrito, LineaVaAlDebitoSoloConDebitoPositivo) {
  // 5/7 goes to the debit side; 0/7 carries the credit 7; -5/0 goes to the credit side with an
  // amount of 0.
  EXPECT_EQ(ImporteDeLinea(M("5"), M("7")).debito, true);
  EXPECT_EQ(ImporteDeLinea(M("0"), M("7")).monto, M("7"));
  EXPECT_EQ(ImporteDeLinea(M("-5"), M("0")).debito, false);
  EXPECT_EQ(ImporteDeLinea(M("-5"), M("0")).monto, M("0"));
}

// One voucher line: type, number, and the read debit and credit as decimal text.
struct Linea {
  const char* tipo;
  std::int32_t numero;
  const char* debito;
  const char* credito;
};
using Pasada = std::vector<Linea>;

// Feeds the passes as the engine would: the amount written by the record's rule.
void Alimenta(Revision& r, const std::vector<Pasada>& pasadas) {
  for (const Pasada& p : pasadas) {
    for (const Linea& l : p) {
      const Moneda d = M(l.debito), c = M(l.credito);
      // The company and the date are fixed; ImporteDeLinea gives the amount that the record
      // writes.
      r.Fila({l.tipo, l.numero, "01", Fecha{2026, 3, 31}, d, c, ImporteDeLinea(d, c)});
    }
    // FinDePasada closes each pass, and Termina comes once after the last, before anything is read
    // back.
    r.FinDePasada();
  }
  r.Termina();
}

// A detail row in short: finding, number, written debits and credits, difference.
std::string Corto(const FilaDetalle& f) {
  // "archivo": the voucher is off only in the file; "ambos": off in both; "deb+cre": a line with
  // both sides; "13": an amount cut to 13 digits.
  const char* h = f.hallazgo == Hallazgo::NoCuadraEnArchivo ? (f.cuadraEnBase ? "archivo" : "ambos")
                  : f.hallazgo == Hallazgo::DebitoYCredito  ? "deb+cre"
                                                            : "13";
  return std::string(h) + " " + f.tipo + std::to_string(f.numero) + " leido " + TextoPlano(f.debitosLeidos) + "/" +
         TextoPlano(f.creditosLeidos) + " escrito " + TextoPlano(f.debitosEscritos) + "/" +
         TextoPlano(f.creditosEscritos) + " dif " + TextoPlano(f.diferencia);
}

// For a voucher row, the difference is written debits minus written credits; for a cut-amount row,
// it is what the cut lost, read minus written.
TEST(Revision, CasosDeComprobantes) {
  struct Caso {
    const char* nombre;
    std::vector<Pasada> pasadas;
    long noCuadran, cuadranEnBase, ambos, cortados;
    std::vector<std::string> detalle;
    std::string resumen;
  };
  // Two debits of 10.005 read 20.01 but are written as 10 each, so the file shows 20/20.01. The
  // line with 100/30 loses its credit. The 14-digit debit is written as 1234567890123.5. Across
  // two passes, EG10 (read 10.005/10, written 10/10) carries its sums into pass 2; EG8, even both
  // ways in pass 1, shows only pass 2's sums.
  const Caso casos[] = {
      {"cuadrado", {{{"RC", 1, "100", "0"}, {"RC", 1, "0", "100"}, {"RC", 2, "7.5", "0"}, {"RC", 2, "0", "7.5"}}},
       0, 0, 0, 0, {}, ""},
      {"cuadra en la base, no a centésimas",
       {{{"RC", 1, "10.005", "0"}, {"RC", 1, "10.005", "0"}, {"RC", 1, "0", "20.01"}}},
       1, 1, 0, 0,
       {"archivo RC1 leido 20.01/20.01 escrito 20/20.01 dif -0.01"},
       "Revisión: 1 comprobante no cuadra en el archivo (cuadra en la base)"},
      {"descuadrado en ambos",
       {{{"CO", 4, "50", "0"}, {"CO", 4, "0", "40"}, {"CO", 5, "1", "0"}, {"CO", 5, "0", "2"}}},
       2, 0, 0, 0,
       {"ambos CO4 leido 50/40 escrito 50/40 dif 10", "ambos CO5 leido 1/2 escrito 1/2 dif -1"},
       "Revisión: 2 comprobantes no cuadran en el archivo (ninguno cuadra en la base)"},
      {"débito y crédito en una línea",
       {{{"RC", 1, "100", "30"}, {"RC", 1, "0", "70"}}},
       1, 1, 1, 0,
       {"archivo RC1 leido 100/100 escrito 100/70 dif 30", "deb+cre RC1 leido 100/30 escrito 100/0 dif 30"},
       "Revisión: 1 comprobante no cuadra en el archivo (cuadra en la base), 1 línea con débito y crédito"},
      {"importe de 14 dígitos",
       {{{"TR", 9, "12345678901234.5", "0"}, {"TR", 9, "0", "6172839450617.25"}, {"TR", 9, "0", "6172839450617.25"}}},
       1, 1, 0, 1,
       {"archivo TR9 leido 12345678901234.5/12345678901234.5 escrito 1234567890123.5/12345678901234.5 "
        "dif -11111111011111",
        "13 TR9 leido 12345678901234.5/0 escrito 1234567890123.5/0 dif 11111111011111"},
       "Revisión: 1 comprobante no cuadra en el archivo (cuadra en la base), 1 importe cortado a 13 dígitos"},
      {"comprobantes repartidos en las dos pasadas",
       {{{"EG", 7, "100", "0"},                           // its credit comes in the payments pass
         {"EG", 8, "100", "0"}, {"EG", 8, "0", "100"},   // balanced here, off there: only pass 2's sums
         {"EG", 9, "10.005", "0"},                        // balanced both ways once joined
         {"EG", 10, "10.005", "0"}, {"EG", 10, "0", "10"}},
        {{"EG", 7, "0", "100"},
         {"EG", 8, "5", "0"},
         {"EG", 9, "0", "10.005"},
         {"EG", 10, "10.005", "0"}, {"EG", 10, "0", "10.01"}}},
       2, 1, 0, 0,
       {"ambos EG8 leido 5/0 escrito 5/0 dif 5", "archivo EG10 leido 20.01/20.01 escrito 20/20.01 dif -0.01"},
       "Revisión: 2 comprobantes no cuadran en el archivo (1 cuadra en la base)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Revision r;
    Alimenta(r, c.pasadas);
    EXPECT_EQ(r.NoCuadranEnArchivo(), c.noCuadran);
    EXPECT_EQ(r.CuadranEnBase(), c.cuadranEnBase);
    EXPECT_EQ(r.LineasDebitoYCredito(), c.ambos);
    EXPECT_EQ(r.ImportesCortados(), c.cortados);
    std::vector<std::string> detalle;
    for (std::size_t i = 0; i < r.Filas(); ++i) detalle.push_back(Corto(r.Detalle(i)));
    EXPECT_EQ(detalle, c.detalle);
    EXPECT_EQ(r.LineaResumen(), c.resumen);
    // Limpia holds exactly when there is no summary line.
    EXPECT_EQ(r.Limpia(), c.resumen.empty());
  }
}

TEST(Revision, DesdeLaFilaDelRegistro) {
  // What the engine hands over: the row's values, some not text, one Null.
  const Valor cia = std::int64_t{1}, fec = "2026-03-31 00:00:00", tip = "RC", cue = "110505", doc = "1", det = "x",
              age = "1", num = "42";
  // The ignored Null credit counts as 0, so the voucher reads 10.005/10.01.
  const Valor deb1 = M("10.005"), cre1 = Nulo{}, deb2 = M("0"), cre2 = M("10.01");
  Revision r;
  for (auto [d, c] : {std::pair<const Valor*, const Valor*>{&deb1, &cre1}, {&deb2, &cre2}}) {
    EntradaContable e{cia, fec, tip, cue, doc, det, *d, *c, age, "0", ""};
    Importe escrito;
    std::string registro;
    InterlocutorGuion ignora;
    ignora.porDefecto = Respuesta::Ignorar;
    Guardia g(ignora);
    // The extra argument receives the Importe the record wrote, which Fila takes together with the
    // entry.
    ArmaRegistroContable(e, registro, g, &escrito);
    EXPECT_EQ(registro.size(), 120u);
    r.Fila(e, num, escrito);
  }
  r.Termina();
  ASSERT_EQ(r.Filas(), 1u);
  EXPECT_EQ(Corto(r.Detalle(0)), "ambos RC42 leido 10.005/10.01 escrito 10/10.01 dif -0.01");
  EXPECT_EQ(r.Detalle(0).compania, "1");
  EXPECT_EQ(r.Detalle(0).fecha, (Fecha{2026, 3, 31}));
}

TEST(Revision, ResumenEnPluralYConMiles) {
  Revision r;
  // 1.001 vouchers off at hundredths, one off in the database too, two lines with both.
  for (std::int32_t n = 1; n <= 1001; ++n) {
    // Each voucher reads two debits of 10.005 (20.01, written 20). A credit of 20.01 balances it
    // in the base only; voucher 1's credit of 30 leaves it off in both.
    for (const char* d : {"10.005", "10.005"}) r.Fila({"RC", n, "01", {}, M(d), {}, ImporteDeLinea(M(d), {})});
    const Moneda cre = M(n == 1 ? "30" : "20.01");
    r.Fila({"RC", n, "01", {}, {}, cre, ImporteDeLinea({}, cre)});
  }
  for (std::int32_t n : {2000, 2001}) {
    // The 5/5 line writes only its debit; the next credit of 5 evens the file at 5/5, so these
    // vouchers count only as lines with both sides.
    r.Fila({"CO", n, "01", {}, M("5"), M("5"), ImporteDeLinea(M("5"), M("5"))});
    r.Fila({"CO", n, "01", {}, {}, M("5"), ImporteDeLinea({}, M("5"))});
  }
  r.Termina();
  // Counts over 999 take "." between thousands, and the words take their plural forms.
  EXPECT_EQ(r.LineaResumen(),
            "Revisión: 1.001 comprobantes no cuadran en el archivo (1.000 cuadran en la base), "
            "2 líneas con débito y crédito");
}

TEST(Revision, CsvEnWindows1252ConComaDecimal) {
  Revision r;
  // ";" sorts before "C", so "R;C" comes first.
  Alimenta(r, {{{"RC", 1, "100", "30"}, {"RC", 1, "0", "70"}, {"R;C", 2, "10.005", "0"}, {"R;C", 2, "0", "10.01"}}});
  // "R;C" sorts before "RC" and goes in quotes.
  const std::string bytes = r.Csv();
  // Windows-1252 bytes: ";" between fields, decimal comma, at least two decimals (10,005 keeps
  // three), dates as dd/mm/yyyy, CRLF, a header first, and a field containing ";" in quotes.
  EXPECT_EQ(bytes,
            "Hallazgo;Tipo;N\xfamero;Compa\xf1\xed" "a;Fecha;D\xe9" "bitos le\xed" "dos;Cr\xe9" "ditos le\xed" "dos;"
            "D\xe9" "bitos escritos;Cr\xe9" "ditos escritos;Diferencia\r\n"
            "No cuadra en el archivo ni en la base;\"R;C\";2;01;31/03/2026;10,005;10,01;10,00;10,01;-0,01\r\n"
            "No cuadra en el archivo (cuadra en la base);RC;1;01;31/03/2026;100,00;100,00;100,00;70,00;30,00\r\n"
            "D\xe9" "bito y cr\xe9" "dito en la misma l\xed" "nea;RC;1;01;31/03/2026;100,00;30,00;100,00;0,00;30,00\r\n");
  // Written through the export's writer: the same bytes, at a path with "ñ".
  prueba::DirTemporal dir("revisión-año");
  // The folder and file names carry "ñ" and "ó"; the saved file must hold exactly the bytes Csv
  // returned.
  const std::string ruta = dir.ruta() + "/revisión año.csv";
  r.GuardaCsv(ruta);
  EXPECT_EQ(prueba::Lee(ruta), bytes);
}

}  // namespace
