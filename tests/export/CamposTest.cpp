/*
 * Unit tests for the fixed-width field helpers. AjustaDer fits text to a width in characters.
 * RellenaIzq fills on the left with one character taken from a fill string. AgregaAjustaDer and
 * AgregaRellenaIzq are the appending forms. SeparaDec and its view form SeparaDecVista split a
 * number's text into whole and decimal parts. Each table of cases is checked in a loop that puts
 * the input in the failure message, and invalid arguments must raise ErrorEjecucion number 5.
 */
#include <gtest/gtest.h>

#include <string>

#include "export/Campos.h"
#include "platform/Errores.h"

using namespace velorina;

namespace {

struct CasoAjusta {
  std::string texto;
  int ancho;
  std::string esperado;
};

TEST(AjustaDer, Casos) {
  const CasoAjusta casos[] = {
      {"abc", 5, "abc  "},
      {"abcdefg", 3, "abc"},
      {"", 6, "      "},
      {" abcd", 5, " abcd"},
      {"abc ", 6, "abc   "},
      {"x", 0, ""},
      {"ñandú", 3, "ñan"},        // widths count characters
      {"año", 5, "año  "},
      {"€", 2, "€ "},
      {std::string(45, 'd'), 40, std::string(40, 'd')},
  };
  // Shorter text is padded with spaces on the right and longer text is cut from the right, so
  // every expected result is exactly ancho characters.
  for (const auto& c : casos) EXPECT_EQ(AjustaDer(c.texto, c.ancho), c.esperado) << c.texto << "/" << c.ancho;
}

struct CasoRellena {
  std::string texto;
  int ancho;
  std::string relleno;
  std::string esperado;
};

TEST(RellenaIzq, Casos) {
  // The result is not always ancho long: "7" at width 40 gives 31 characters, and a text of only
  // spaces becomes spaces of the width whatever the fill.
  const CasoRellena casos[] = {
      {"123", 8, "0", "00000123"},
      {"123456789", 4, "0", "1234"},
      {"", 4, "0", "    "},                    // blank: spaces of the field's width
      {"  ", 4, "0", "    "},
      {"   ", 2, "0", "  "},
      {"", 0, "0", ""},
      {"7", 40, "0", std::string(30, '0') + "7"},  // at most 30 fill characters
      {"7", 31, "0", std::string(30, '0') + "7"},
      {"7", 32, "0", std::string(30, '0') + "7"},
      {"12 ", 5, "0", "0012 "},
      {" 12", 5, "0", "00 12"},
      {"N", 4, "0", "000N"},
      {"-15", 13, "0", "0000000000-15"},
      {"abc", 3, "0", "abc"},
      {"abc", 0, "0", ""},
      {"5", 3, " x ", "xx5"},                    // the fill is trimmed, its first character used
      {"5", 3, "ab", "aa5"},
      {"ñ", 3, "0", "00ñ"},
      {"ññññ", 2, "0", "ññ"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(RellenaIzq(c.texto, c.ancho, c.relleno), c.esperado) << "'" << c.texto << "'/" << c.ancho;
}

TEST(Campos, ArgumentoInvalido) {
  // Returns the number of the ErrorEjecucion that f throws and checks its description, or 0 if
  // nothing is thrown, so a call that does not throw fails the comparison with 5.
  auto numero = [](auto&& f) {
    try {
      f();
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.descripcion(), "Argumento o llamada a procedimiento no válida");
      return e.numero();
    }
    return 0;
  };
  EXPECT_EQ(numero([] { AjustaDer("abc", -1); }), 5);
  EXPECT_EQ(numero([] { AjustaDer("", -1); }), 5);
  EXPECT_EQ(numero([] { RellenaIzq("12", -1, "0"); }), 5);
  EXPECT_EQ(numero([] { RellenaIzq("12", 4, ""); }), 5);
  EXPECT_EQ(numero([] { RellenaIzq("12", 4, "   "); }), 5);
  // A blank text needs a width but no fill.
  EXPECT_EQ(numero([] { RellenaIzq("", -1, "0"); }), 5);
  EXPECT_EQ(numero([] { RellenaIzq("  ", -1, "0"); }), 5);
  EXPECT_EQ(RellenaIzq(" ", 3, ""), "   ");
  // The appending forms leave the destination as it was.
  std::string d = "ab";
  EXPECT_THROW(AgregaRellenaIzq("1", -2, "0", d), ErrorEjecucion);
  EXPECT_THROW(AgregaAjustaDer("1", -2, d), ErrorEjecucion);
  EXPECT_EQ(d, "ab");
}

struct CasoSepara {
  std::string valor;
  std::string entera;
  std::string decimal;
};

TEST(SeparaDec, Casos) {
  // The split is at the first '.' or ',', and at most two decimal characters are kept: "1.234,56"
  // gives "1" and "23".
  const CasoSepara casos[] = {
      {"12.3456", "12", "34"},
      {"12,5", "12", "5"},
      {"150", "150", "0"},
      {"", "0", "0"},
      {"   ", "0", "0"},
      {".75", "", "75"},
      {"1.234,56", "1", "23"},
      {"12.", "12", ""},
      {"-0.25", "-0", "25"},
      {"-15", "-15", "0"},
      {" 150 ", " 150 ", "0"},  // untrimmed when there is no separator
      {"1.999", "1", "99"},     // cut, not rounded
      {"3.ñé€", "3", "ñé"},
  };
  for (const auto& c : casos) {
    PartesDecimales p = SeparaDec(c.valor);
    EXPECT_EQ(p.ParteEntera, c.entera) << "'" << c.valor << "'";
    EXPECT_EQ(p.ParteDecimal, c.decimal) << "'" << c.valor << "'";
    // The view form must give the same parts as SeparaDec in every case.
    PartesDecimalesVista v = SeparaDecVista(c.valor);
    EXPECT_EQ(v.ParteEntera, c.entera);
    EXPECT_EQ(v.ParteDecimal, c.decimal);
  }
}

}  // namespace
