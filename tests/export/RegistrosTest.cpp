/*
 * Checks the 120-character accounting record and the 61-character credits line that the export
 * builds from one row's values. Each test starts from a row with ordinary values (Movimiento or
 * Factura), changes what it tests, and compares the result with an ordinary expected string in
 * which Con or Linea has spliced the changed field at its 1-based position. The plain builders
 * throw on a bad value. The guarded builders (ArmaRegistroContable, ArmaLineaCredito) append to a
 * buffer and report through a Guardia to an InterlocutorGuion, whose scripted answers decide
 * between leaving the field out and aborting.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "export/Campos.h"
#include "export/Registros.h"
#include "platform/Errores.h"
#include "platform/Texto.h"
#include "InterlocutorGuion.h"

using namespace velorina;

namespace {

// Dereferences LeeMoneda's result, so every literal passed here must be one that it reads.
Moneda M(const char* texto) { return *LeeMoneda(texto); }

// One movement row with ordinary values; each case changes what it tests.
struct Movimiento {
  // FEC holds a Fecha and DEB and CRE hold Monedas; the cases also put numbers, date text and Nulo
  // into these Valor members.
  Valor CIA = "01", FEC = Fecha{2010, 3, 5}, TIP = "REC", CUE = "110505", DOC = "1234", DET = "Pago factura",
        DEB = M("150"), CRE = M("0"), AGE = "12";
  std::string nit = "800123456", agencia = "Centro";
  // Hands the members over in the order EntradaContable takes them, so these defaults give
  // kRegistroOrdinario.
  EntradaContable Entrada() const { return {CIA, FEC, TIP, CUE, DOC, DET, DEB, CRE, AGE, nit, agencia}; }
};

// Fields by 1-based position: company 1-2, date 3-10, type's first two letters 11-12, account
// left-aligned in 12 (13-24), document zero-filled to 8 (25-32), the date again 33-40, detail in
// 40 (41-80), NIT zero-filled to 11 (81-91), D or C at 92, amount's integer part in 13 (93-105),
// hundredths 106-107, full type 108-110, agency zero-filled to 4 (111-114), agency name in 6
// (115-120).
const std::string kRegistroOrdinario = std::string("01") + "20100305" + "RE" + "110505      " + "00001234" + "20100305" +
                                       AjustaDer("Pago factura", 40) + "00800123456" + "D" + "0000000000150" + "00" +
                                       "REC" + "0012" + "Centro";

TEST(RegistroContable, Ordinario) {
  Movimiento m;
  // Checks the constant itself, so that a mistyped piece fails here rather than in every case
  // below.
  ASSERT_EQ(kRegistroOrdinario.size(), 120u);
  EXPECT_EQ(RegistroContable(m.Entrada()), kRegistroOrdinario);
  // The guarded form appends to what the buffer holds.
  InterlocutorGuion yo;
  Guardia g(yo);
  // The buffer starts non-empty to show that the builder appends rather than overwrites.
  std::string r = "x";
  ArmaRegistroContable(m.Entrada(), r, g);
  EXPECT_EQ(r, "x" + kRegistroOrdinario);
  EXPECT_TRUE(yo.avisos.empty());
}

struct CasoMonto {
  Valor deb, cre;
  std::string campo;  // positions 92 to 107
};

TEST(RegistroContable, Montos) {
  // The debit goes only when it is positive; otherwise the credit goes. So 100/40 writes D with
  // 100, while -5/7 and -3/-15 write C with the credit. Zeros fill the left of a minus sign: -15
  // gives "0000000000-15" then "00". A 14-digit integer keeps its first 13 characters.
  const CasoMonto casos[] = {
      {M("150"), M("0"), "D000000000015000"},
      {M("123.5"), M("0"), "D000000000012350"},
      {M("12.3456"), M("0"), "D000000000001234"},
      {M("0"), M("0.25"), "C000000000000025"},
      {M("0"), M("0"), "C000000000000000"},
      {M("100"), M("40"), "D000000000010000"},
      {M("-5"), M("7"), "C000000000000700"},
      {M("0"), M("-15"), "C0000000000-1500"},
      {M("-3"), M("-15"), "C0000000000-1500"},
      {M("0"), M("-0.25"), "C00000000000-025"},
      {M("12345678901234.5"), M("0"), "D123456789012350"},  // first 13 characters
      {M("0.01"), M("0"), "D000000000000001"},
      {M("0.0099"), M("0"), "D000000000000000"},  // cut to hundredths, not rounded
      {150, 0, "D000000000015000"},                // whole-number and text columns
      {"7.5", "0", "D000000000000750"},
  };
  for (const auto& c : casos) {
    Movimiento m;
    m.DEB = c.deb;
    m.CRE = c.cre;
    std::string r = RegistroContable(m.Entrada());
    EXPECT_EQ(r.size(), 120u) << c.campo;
    // Offset 91, length 16, covers positions 92 to 107. The two checks that follow show that no
    // other field moved.
    EXPECT_EQ(r.substr(91, 16), c.campo);
    EXPECT_EQ(r.substr(0, 91), kRegistroOrdinario.substr(0, 91));
    EXPECT_EQ(r.substr(107), kRegistroOrdinario.substr(107));
  }
}

// Cases that change one field; the record is checked whole.
struct CasoCampo {
  const char* nombre;
  void (*cambia)(Movimiento&);
  std::string esperado;
};

// Copy of the ordinary record with the field at 1-based pos replaced; campo must be largo
// characters long, or the record leaves 120.
std::string Con(std::size_t pos, std::size_t largo, const std::string& campo) {
  std::string r = kRegistroOrdinario;
  return r.replace(pos - 1, largo, campo);
}

TEST(RegistroContable, Campos) {
  // The type feeds two fields. Positions 11-12 take its first two letters, zero-filled on the left
  // ("R" gives "0R"); 108-110 take its first three, space-filled on the right. Over-long text is
  // cut to its field's width. An empty, blank or "0" NIT becomes eleven zeros, while an
  // 11-character NIT with trailing blanks stays as given. The date fills 3-10 and 33-40, whether
  // it comes as a Fecha or as text.
  const CasoCampo casos[] = {
      {"tipo DEG", [](Movimiento& m) { m.TIP = "DEG"; }, Con(108, 3, "DEG").replace(10, 2, "DE")},
      {"tipo de una letra", [](Movimiento& m) { m.TIP = "R"; }, Con(108, 3, "R  ").replace(10, 2, "0R")},
      {"tipo largo", [](Movimiento& m) { m.TIP = "ABCD"; }, Con(108, 3, "ABC").replace(10, 2, "AB")},
      {"agencia N", [](Movimiento& m) { m.AGE = "N"; m.agencia = ""; }, Con(111, 10, "000N      ")},
      {"agencia larga", [](Movimiento& m) { m.agencia = "Sucursal Norte"; }, Con(115, 6, "Sucurs")},
      {"NIT vacío", [](Movimiento& m) { m.nit = ""; }, Con(81, 11, "00000000000")},
      {"NIT en blanco", [](Movimiento& m) { m.nit = "   "; }, Con(81, 11, "00000000000")},
      {"NIT cero", [](Movimiento& m) { m.nit = "0"; }, Con(81, 11, "00000000000")},
      {"NIT con blancos", [](Movimiento& m) { m.nit = "800123456  "; }, Con(81, 11, "800123456  ")},
      {"NIT largo", [](Movimiento& m) { m.nit = "1234567890123"; }, Con(81, 11, "12345678901")},
      {"detalle largo", [](Movimiento& m) { m.DET = std::string(39, 'x') + "yz"; },
       Con(41, 40, std::string(39, 'x') + "y")},
      {"cuenta larga", [](Movimiento& m) { m.CUE = "1105050101999"; }, Con(13, 12, "110505010199")},
      {"documento largo", [](Movimiento& m) { m.DOC = "123456789"; }, Con(25, 8, "12345678")},
      {"documento numérico", [](Movimiento& m) { m.DOC = 77; }, Con(25, 8, "00000077")},
      {"compañía 05", [](Movimiento& m) { m.CIA = "05"; }, Con(1, 2, "05")},
      {"fecha", [](Movimiento& m) { m.FEC = Fecha{1999, 12, 31}; }, Con(33, 8, "19991231").replace(2, 8, "19991231")},
      {"fecha como texto", [](Movimiento& m) { m.FEC = "2011-01-02 00:00:00"; },
       Con(33, 8, "20110102").replace(2, 8, "20110102")},
  };
  for (const auto& c : casos) {
    Movimiento m;
    c.cambia(m);
    EXPECT_EQ(RegistroContable(m.Entrada()), c.esperado) << c.nombre;
  }
}

// A blank value (empty, spaces, even more spaces than the field holds) in a
// zero-filled field is spaces of the field's width: the record keeps its 120
// characters and every other field its place.
TEST(RegistroContable, ValoresEnBlancoConservanLasPosiciones) {
  struct Caso {
    const char* nombre;
    void (*cambia)(Movimiento&, const Valor&);
    // The blank field's 1-based position and its width in the record.
    std::size_t pos, largo;  // the field that turns to spaces
  };
  const Caso casos[] = {
      {"tipo", [](Movimiento& m, const Valor& v) { m.TIP = v; }, 11, 2},
      {"documento", [](Movimiento& m, const Valor& v) { m.DOC = v; }, 25, 8},
      {"agencia", [](Movimiento& m, const Valor& v) { m.AGE = v; m.agencia = ""; }, 111, 10},
  };
  for (const Caso& c : casos) {
    for (const char* blanco : {"", " ", "  ", "         "}) {
      SCOPED_TRACE(std::string(c.nombre) + " '" + blanco + "'");
      Movimiento m;
      c.cambia(m, Valor(std::string(blanco)));
      std::string esperado = Con(c.pos, c.largo, std::string(c.largo, ' '));
      // The type also fills 108-110, where the blank text is fitted to 3 by AjustaDer instead of
      // becoming the 2-character blank of 11-12.
      if (std::string_view(c.nombre) == "tipo") esperado.replace(107, 3, AjustaDer(blanco, 3));
      const std::string r = RegistroContable(m.Entrada());
      EXPECT_EQ(r.size(), 120u);
      EXPECT_EQ(r, esperado);
    }
  }
  // A company with a trailing blank (a server whose "=" ignores it selects it).
  Movimiento m;
  // The company "01 " gives exactly the ordinary record, "01" in positions 1-2.
  m.CIA = "01 ";
  EXPECT_EQ(RegistroContable(m.Entrada()), kRegistroOrdinario);
}

TEST(RegistroContable, TextoNoAsciiCuentaCaracteres) {
  Movimiento m;
  m.DET = "Año fiscal ñandú € pagado";
  m.agencia = "Peñón Sur";
  std::string r = RegistroContable(m.Entrada());
  // Largo counts characters, so ñ, ú and € count one each. ACp1252 shows that each is a single
  // Windows-1252 byte, so the line is also 120 bytes once converted.
  EXPECT_EQ(Largo(r), 120u);
  EXPECT_EQ(ACp1252(r).size(), 120u);
  // The agency name "Peñón Sur" is cut to its first six characters, by character rather than by
  // byte.
  EXPECT_EQ(Derecha(r, 6), "Peñón ");
}

TEST(RegistroContable, NullIgnoradoDejaElCampoFuera) {
  Movimiento m;
  m.DET = Nulo{};
  // The plain builder throws error 94. The inner catch checks the number and rethrows, so that
  // EXPECT_THROW still sees the type.
  EXPECT_THROW(
      {
        try {
          RegistroContable(m.Entrada());
        } catch (const ErrorEjecucion& e) {
          EXPECT_EQ(e.numero(), 94);
          throw;
        }
      },
      ErrorEjecucion);

  InterlocutorGuion yo;
  // Answered Ignorar, the builder warns once and skips only the 40-character detail, so the buffer
  // holds positions 1-40 and 81-120 (80 characters).
  yo.respuestas = {Respuesta::Ignorar};
  Guardia g(yo);
  std::string r;
  ArmaRegistroContable(m.Entrada(), r, g);
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 94);
  EXPECT_EQ(yo.avisos[0].descripcion, "Uso no válido de Null");
  EXPECT_EQ(r, kRegistroOrdinario.substr(0, 40) + kRegistroOrdinario.substr(80));
}

TEST(RegistroContable, DebitoNullIgnorado) {
  // The test fails and, ignored, lets its guarded branch run; the amount read
  // fails too and the record carries a zero amount.
  Movimiento m;
  m.DEB = Nulo{};
  InterlocutorGuion yo;
  yo.porDefecto = Respuesta::Ignorar;
  Guardia g(yo);
  std::string r;
  ArmaRegistroContable(m.Entrada(), r, g);
  EXPECT_EQ(yo.avisos.size(), 2u);
  EXPECT_EQ(r.substr(91, 16), "D000000000000000");
}

TEST(RegistroContable, AbortarSaleDelRegistro) {
  Movimiento m;
  m.CUE = Nulo{};
  InterlocutorGuion yo;
  // No answer is scripted, and the guard throws Abortado for the Null account. Only what was
  // appended before the account stays: company, date and the type's two letters, 12 characters.
  Guardia g(yo);
  std::string r;
  EXPECT_THROW(ArmaRegistroContable(m.Entrada(), r, g), Abortado);
  EXPECT_EQ(r, kRegistroOrdinario.substr(0, 12));
}

// One invoice row with ordinary values.
struct Factura {
  Valor CIA = "01", FEC = Fecha{2010, 3, 5}, NUM = 4567, NET = M("1500");
  std::string cliente = "800123456", agencia = "12", nombre = "Centro";
  // These defaults give kLineaOrdinaria.
  EntradaCredito Entrada() const { return {CIA, FEC, NUM, NET, cliente, agencia, nombre}; }
};

// Fields by 1-based position: company 1-2, date 3-10, invoice zero-filled to 7 (11-17), client
// zero-filled to 11 (18-28), agency zero-filled to 5 (29-33), agency name in 7 (34-40), whole
// amount zero-filled to 13 (41-53), seven zeros (54-60), "P" at 61.
const std::string kLineaOrdinaria =
    std::string("01") + "20100305" + "0004567" + "00800123456" + "00012" + "Centro " + "0000000001500" + "0000000" + "P";

struct CasoCredito {
  const char* nombre;
  void (*cambia)(Factura&);
  std::string esperado;
  // The whole amount that LineaCredito returns through its out parameter.
  std::int64_t redondeado;
};

std::string Linea(std::size_t pos, std::size_t largo, const std::string& campo) {
  std::string r = kLineaOrdinaria;
  return r.replace(pos - 1, largo, campo);
}

TEST(LineaCredito, Casos) {
  ASSERT_EQ(kLineaOrdinaria.size(), 61u);
  // Only "05", blanks trimmed, changes the company field, to "50"; "5" and Null keep "01". Halves
  // round to the even number: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and "1499.5" gives 1500,
  // while 2.5001 gives 3. The client "12345678  " is zero-filled on the left with its blanks kept
  // ("012345678  ").
  const CasoCredito casos[] = {
      {"ordinaria", [](Factura&) {}, kLineaOrdinaria, 1500},
      {"compañía 05", [](Factura& f) { f.CIA = "05"; }, Linea(1, 2, "50"), 1500},
      {"compañía 05 con blancos", [](Factura& f) { f.CIA = " 05 "; }, Linea(1, 2, "50"), 1500},
      {"compañía 5", [](Factura& f) { f.CIA = "5"; }, kLineaOrdinaria, 1500},
      {"compañía Null", [](Factura& f) { f.CIA = Nulo{}; }, kLineaOrdinaria, 1500},
      {"monto 0", [](Factura& f) { f.NET = M("0"); }, Linea(41, 13, "0000000000000"), 0},
      {"monto 2.5", [](Factura& f) { f.NET = M("2.5"); }, Linea(41, 13, "0000000000002"), 2},
      {"monto 3.5", [](Factura& f) { f.NET = M("3.5"); }, Linea(41, 13, "0000000000004"), 4},
      {"monto -2.5", [](Factura& f) { f.NET = M("-2.5"); }, Linea(41, 13, "00000000000-2"), -2},
      {"monto -15", [](Factura& f) { f.NET = M("-15"); }, Linea(41, 13, "0000000000-15"), -15},
      {"monto 2.5001", [](Factura& f) { f.NET = M("2.5001"); }, Linea(41, 13, "0000000000003"), 3},
      {"monto como texto", [](Factura& f) { f.NET = "1499.5"; }, Linea(41, 13, "0000000001500"), 1500},
      {"agencia N", [](Factura& f) { f.agencia = "N"; f.nombre = ""; }, Linea(29, 12, "0000N       "), 1500},
      {"agencia larga", [](Factura& f) { f.nombre = "Sucursal"; }, Linea(34, 7, "Sucursa"), 1500},
      {"factura larga", [](Factura& f) { f.NUM = "123456789"; }, Linea(11, 7, "1234567"), 1500},
      {"cliente con blancos", [](Factura& f) { f.cliente = "12345678  "; }, Linea(18, 11, "012345678  "), 1500},
      {"fecha", [](Factura& f) { f.FEC = Fecha{2009, 11, 30}; }, Linea(3, 8, "20091130"), 1500},
  };
  for (const auto& c : casos) {
    Factura f;
    c.cambia(f);
    Moneda redondeado;
    EXPECT_EQ(LineaCredito(f.Entrada(), redondeado), c.esperado) << c.nombre;
    EXPECT_EQ(redondeado, Moneda::Entera(c.redondeado)) << c.nombre;
  }
}

// The same for the credits line: 61 characters, every field in its place.
TEST(LineaCredito, ValoresEnBlancoConservanLasPosiciones) {
  struct Caso {
    const char* nombre;
    void (*cambia)(Factura&, const std::string&);
    std::size_t pos, largo;
  };
  const Caso casos[] = {
      {"factura", [](Factura& f, const std::string& v) { f.NUM = v; }, 11, 7},
      {"cliente", [](Factura& f, const std::string& v) { f.cliente = v; }, 18, 11},
      {"agencia", [](Factura& f, const std::string& v) { f.agencia = v; f.nombre = ""; }, 29, 12},
  };
  for (const Caso& c : casos) {
    for (const char* blanco : {"", " ", "   ", "             "}) {
      SCOPED_TRACE(std::string(c.nombre) + " '" + blanco + "'");
      Factura f;
      c.cambia(f, blanco);
      Moneda redondeado;
      const std::string l = LineaCredito(f.Entrada(), redondeado);
      EXPECT_EQ(l.size(), 61u);
      EXPECT_EQ(l, Linea(c.pos, c.largo, std::string(c.largo, ' ')));
    }
  }
}

TEST(LineaCredito, MontoIgnoradoConservaElAnterior) {
  InterlocutorGuion yo;
  yo.porDefecto = Respuesta::Ignorar;
  Guardia g(yo);
  Moneda redondeado;
  Factura f;
  f.NET = M("7.5");
  std::string l;
  // 7.5 rounds to the even 8, which is stored in redondeado.
  ArmaLineaCredito(f.Entrada(), redondeado, l, g);
  EXPECT_EQ(l, Linea(41, 13, "0000000000008"));
  f.NET = Nulo{};
  l.clear();
  // The ignored Null amount leaves redondeado as it was, so the field repeats the earlier call's
  // 8.
  ArmaLineaCredito(f.Entrada(), redondeado, l, g);
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 94);
  EXPECT_EQ(l, Linea(41, 13, "0000000000008"));
  // A Null invoice number leaves its field out.
  f.NET = M("1500");
  f.NUM = Nulo{};
  l.clear();
  ArmaLineaCredito(f.Entrada(), redondeado, l, g);
  // A Null invoice number drops its seven characters (11-17), leaving 54.
  EXPECT_EQ(l, kLineaOrdinaria.substr(0, 10) + kLineaOrdinaria.substr(17));
}

}  // namespace
