/*
 * Checks the platform's money, value, date and error-number helpers against fixed cases. Moneda
 * holds a signed 64-bit count of ten-thousandths, so its text forms, half-to-even rounding and
 * overflow are tested right at the int64 limits. Valor conversions are expected to give 94 for a
 * Null, 13 for a value of the wrong kind and 6 for one that does not fit, each number read through
 * prueba::NumeroDe. The date tests cover each fixed-width format and the strict parsers. The error
 * tests map errno values, with and without a path, to numbers and descriptions.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Fixtura.h"
#include "platform/Errores.h"
#include "platform/Fecha.h"
#include "platform/Moneda.h"
#include "platform/Valor.h"

using namespace velorina;

namespace {

// The extreme ten-thousandths counts. kMax reads as 922337203685477.5807 and kMin as
// -922337203685477.5808.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

using prueba::NumeroDe;

// Plain text drops trailing zeros of the fraction and the point itself when nothing is left. For
// example, 1235000 ten-thousandths is 123.5000, written as 123.5, and 1500000 is written as 150.
TEST(Moneda, TextoPlano) {
  const std::pair<std::int64_t, const char*> casos[] = {
      {1500000, "150"},          {1235000, "123.5"},       {123456, "12.3456"},
      {-2500, "-0.25"},          {0, "0"},                 {1, "0.0001"},
      {-150000, "-15"},          {10, "0.001"},            {kMax, "922337203685477.5807"},
      {kMin, "-922337203685477.5808"},
  };
  // Each case also checks that AgregaTextoPlano appends after what the string already holds and
  // leaves that content in place.
  for (const auto& [v, texto] : casos) {
    EXPECT_EQ(TextoPlano(Moneda{v}), texto);
    std::string d = "x";
    AgregaTextoPlano(Moneda{v}, d);
    EXPECT_EQ(d, std::string("x") + texto);
  }
}

// Exact halves go to the even whole number on both signs: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
// -2. Any amount past the half, such as 2.5001, goes away from zero.
TEST(Moneda, RedondeaPar) {
  const std::pair<const char*, std::int64_t> casos[] = {
      {"2.5", 2},   {"3.5", 4},      {"-2.5", -2},    {"-3.5", -4},   {"0.5", 0},      {"-0.5", 0},
      {"1.5", 2},   {"2.4999", 2},   {"2.5001", 3},   {"-2.5001", -3}, {"7", 7},       {"0", 0},
      {"922337203685477", 922337203685477},
  };
  for (const auto& [texto, entero] : casos) EXPECT_EQ(RedondeaPar(*LeeMoneda(texto)), Moneda::Entera(entero)) << texto;
  // Rounding up past the largest amount is an overflow.
  EXPECT_EQ(NumeroDe([] { RedondeaPar(Moneda{kMax}); }), 6);
  // kMin's fraction .5808 is past the half, so it rounds down to -922337203685478, which is below
  // the int64 range.
  EXPECT_EQ(NumeroDe([] { RedondeaPar(Moneda{kMin}); }), 6);
}

// The parser takes a leading or trailing space, a comma as the decimal mark, a plus sign and a
// bare leading or trailing point. Digits past the fourth decimal are rounded half to even. For
// example, 0.00015 is 1.5 ten-thousandths and becomes 2, while 0.00025 is 2.5 and also becomes 2.
TEST(Moneda, LeeMoneda) {
  const std::pair<const char*, std::optional<std::int64_t>> casos[] = {
      {"12.3456", 123456},
      {"-15", -150000},
      {" 7,5", 75000},
      {"+3", 30000},
      {"1.", 10000},
      {".5", 5000},
      {"0.00005", 0},        // half to even at the fourth decimal
      {"0.00015", 2},
      {"0.000051", 1},
      {"0.00025", 2},
      {"0.000250001", 3},
      {"12345678901234.5678", 123456789012345678},  // the server's own form, at its longest
      {"-0.0000", 0},
      {"5.5 ", 55000},
      {"123456789012345.5", 1234567890123455000},
      {"922337203685477.5807", kMax},
      {"-922337203685477.5808", kMin},
      {"1e3", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1 000", std::nullopt},
      {"99999999999999999999999999999999999999x", std::nullopt},  // not a number, however long
  };
  // A text that is not a number gives an empty optional, and the loop asserts that emptiness
  // matches before it compares the count.
  for (const auto& [texto, esperado] : casos) {
    std::optional<Moneda> m = LeeMoneda(texto);
    ASSERT_EQ(m.has_value(), esperado.has_value()) << texto;
    if (m) {
      EXPECT_EQ(m->diezmilesimas, *esperado) << texto;
    }
  }
  // A well-formed number out of range throws error 6 rather than giving an empty optional, one
  // step past kMax or kMin included.
  for (const char* fuera : {"922337203685477.5808", "-922337203685477.5809", "99999999999999999999999999999999999999"})
    EXPECT_EQ(NumeroDe([&] { LeeMoneda(fuera); }), 6) << fuera;
}

// Each case is a captureless lambda, so it can be stored as a plain function pointer and run in
// one loop with its name for the message.
TEST(Valor, ConversionesConSusErrores) {
  struct Caso {
    const char* nombre;
    int (*corre)();
    int numero;
  };
  // 1e999 gives 13, not 6, because LeeMoneda rejects exponents, so the text is not a number at
  // all.
  const Caso casos[] = {
      {"texto de Null", [] { return NumeroDe([] { ComoTexto(Valor()); }); }, 94},
      {"moneda de Null", [] { return NumeroDe([] { ComoMoneda(Valor()); }); }, 94},
      {"fecha de Null", [] { return NumeroDe([] { ComoFecha(Valor()); }); }, 94},
      {"entero de Null", [] { return NumeroDe([] { ComoEntero32(Valor()); }); }, 94},
      {"moneda de texto", [] { return NumeroDe([] { ComoMoneda(Valor("abc")); }); }, 13},
      {"moneda de fecha", [] { return NumeroDe([] { ComoMoneda(Valor(Fecha{2010, 1, 1})); }); }, 13},
      {"fecha de moneda", [] { return NumeroDe([] { ComoFecha(Valor(Moneda{1})); }); }, 13},
      {"fecha de texto", [] { return NumeroDe([] { ComoFecha(Valor("05/03/2010")); }); }, 13},
      {"entero de texto", [] { return NumeroDe([] { ComoEntero64(Valor("x1")); }); }, 13},
      {"moneda de entero grande", [] { return NumeroDe([] { ComoMoneda(Valor(kMax)); }); }, 6},
      {"moneda de entero pequeño", [] { return NumeroDe([] { ComoMoneda(Valor(kMin)); }); }, 6},
      {"entero32 grande", [] { return NumeroDe([] { ComoEntero32(Valor(std::int64_t{3000000000})); }); }, 6},
      {"entero32 de texto grande", [] { return NumeroDe([] { ComoEntero32(Valor("-2147483649")); }); }, 6},
      {"moneda de texto enorme", [] { return NumeroDe([] { ComoMoneda(Valor("1e999")); }); }, 13},
  };
  for (const auto& c : casos) EXPECT_EQ(c.corre(), c.numero) << c.nombre;
}

// The date's own text form is dd/mm/yyyy. ComoFecha still rejects that form, which is the "fecha
// de texto" case above, and accepts only the ISO form, with a time or a leading space.
TEST(Valor, Conversiones) {
  EXPECT_EQ(ComoTexto(Valor("a ")), "a ");
  EXPECT_EQ(ComoTexto(Valor(42)), "42");
  EXPECT_EQ(ComoTexto(Valor(Moneda{15000})), "1.5");
  EXPECT_EQ(ComoTexto(Valor(Fecha{2010, 3, 5})), "05/03/2010");
  EXPECT_EQ(TextoONulo(Valor()), "");
  EXPECT_EQ(ComoMoneda(Valor(" 12,5 ")), Moneda{125000});
  EXPECT_EQ(ComoMoneda(Valor(3)), Moneda::Entera(3));
  // 25000 ten-thousandths is 2.5, and it halves to the even 2. Text "3.5" halves to 4.
  EXPECT_EQ(ComoEntero64(Valor(Moneda{25000})), 2);  // halves to even
  EXPECT_EQ(ComoEntero64(Valor("3.5")), 4);
  EXPECT_EQ(ComoEntero32(Valor(std::int64_t{2147483647})), 2147483647);
  EXPECT_EQ(ComoFecha(Valor("2010-03-05 00:00:00")), (Fecha{2010, 3, 5}));
  EXPECT_EQ(ComoFecha(Valor(" 2010-03-05")), (Fecha{2010, 3, 5}));
  std::string d = "<";
  AgregaTexto(Valor(Moneda{-2500}), d);
  EXPECT_EQ(d, "<-0.25");
}

// The empty string counts as neither Null nor zero, while the text " 0.00" parses to zero and
// counts.
TEST(Valor, EsNuloOCero) {
  const std::pair<Valor, bool> casos[] = {
      {Valor(), true},     {Valor(0), true},        {Valor(Moneda{0}), true}, {Valor("0"), true},
      {Valor(" 0.00"), true}, {Valor(1), false},    {Valor("abc"), false},    {Valor(""), false},
      {Valor(Moneda{1}), false}, {Valor(Fecha{2010, 1, 1}), false},
  };
  for (const auto& [v, esperado] : casos) EXPECT_EQ(EsNuloOCero(v), esperado);
}

TEST(Fecha, FormatosYLectura) {
  Fecha f{2010, 3, 5};
  EXPECT_EQ(FormatoAAAAMMDD(f), "20100305");
  EXPECT_EQ(FormatoDDMMAAAA(f), "05032010");
  EXPECT_EQ(FormatoDD_MM_AAAA(f), "05-03-2010");
  EXPECT_EQ(FormatoMM_DD_AAAA(f), "03-05-2010");
  EXPECT_EQ(FormatoAA(f), "10");
  EXPECT_EQ(FormatoAA(Fecha{2000, 1, 1}), "00");
  EXPECT_EQ(LeeFechaDDMMAAAA("29-02-2012"), (Fecha{2012, 2, 29}));
  // The day must be two digits with dashes and must exist: 2012-02-29 is accepted, but 2011-02-29,
  // April 31, day 00 and month 13 are rejected.
  for (const char* mala : {"29-02-2011", "31-04-2010", "5-03-2010", "05/03/2010", "00-01-2010", "01-13-2010", "aa-bb-cccc"})
    EXPECT_FALSE(LeeFechaDDMMAAAA(mala).has_value()) << mala;
  EXPECT_EQ(LeeFechaISO("2010-03-05T10:00"), (Fecha{2010, 3, 5}));
  // After the date, a 'T' starting a time is accepted, but any other trailing character is not.
  EXPECT_FALSE(LeeFechaISO("2010-03-05x").has_value());
}

// Without a path, each errno maps to one number, and the description equals the standard text for
// that number.
TEST(Errores, NumerosDeArchivo) {
  const std::pair<int, int> casos[] = {{ENOENT, 76}, {ENOTDIR, 76}, {EACCES, 70}, {EROFS, 70}, {ENOSPC, 61},
                                       {EFBIG, 61},  {EISDIR, 75},  {EIO, 57},    {EBUSY, 75}};
  for (const auto& [errnum, numero] : casos) {
    ErrorEjecucion e = ErrorDeArchivo(errnum);
    EXPECT_EQ(e.numero(), numero) << errnum;
    EXPECT_EQ(e.descripcion(), DescripcionClasica(numero));
  }
  // With the path: a missing file in an existing folder, or a missing folder.
  EXPECT_EQ(ErrorDeArchivo(ENOENT, "/tmp/no-existe-velorina.ini").numero(), 53);
  // The number depends on whether the parent folder exists: a missing file in /tmp gives 53, but a
  // missing folder gives 76.
  EXPECT_EQ(ErrorDeArchivo(ENOENT, "/no-existe-velorina/movi.ini").numero(), 76);
  EXPECT_EQ(ErrorDeArchivo(EACCES, "/tmp/x").numero(), 70);
  // With a path, the description quotes the path after the standard text.
  EXPECT_EQ(ErrorDeArchivo(EACCES, "/tmp/x").descripcion(), "Permiso denegado: '/tmp/x'");
}

}  // namespace
