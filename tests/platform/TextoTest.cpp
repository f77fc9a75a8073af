#include <gtest/gtest.h>

#include <string>

#include "platform/Texto.h"

using namespace velorina;

namespace {

TEST(Cp1252, BytesDeCaracteres) {
  const std::pair<std::string, std::string> casos[] = {
      {"ñ", "\xF1"},
      {"é", "\xE9"},
      {"€", "\x80"},
      {"Ñandú", "\xD1" "and\xFA"},
      {"‘x’ …", "\x91x\x92 \x85"},
      {"Ÿ", "\x9F"},
      {"中", "?"},          // outside Windows-1252
      {"a😀b", "a?b"},     // one "?" per character, also beyond the BMP
      {"Ā", "?"},
      {"\xC3", "?"},       // a broken UTF-8 sequence
      {"abc", "abc"},
      {"", ""},
  };
  for (const auto& [utf8, bytes] : casos) {
    EXPECT_EQ(ACp1252(utf8), bytes) << utf8;
    std::string d = "<";
    AgregaCp1252(utf8, d);
    EXPECT_EQ(d, "<" + bytes);
  }
  EXPECT_EQ(DeCp1252("\xF1\xE9\x80"), "ñé€");
}

TEST(Cp1252, IdaYVueltaDeLos256Bytes) {
  std::string todos;
  for (int b = 0; b < 256; ++b) todos.push_back(static_cast<char>(b));
  std::string utf8 = DeCp1252(todos);
  EXPECT_EQ(Largo(utf8), 256u);
  EXPECT_EQ(ACp1252(utf8), todos);
}

// The one UTF-16 decoder (Jet 4's text, ODBC's wide strings): pairs joined,
// a lone surrogate U+FFFD, appended to what the string holds; and the way
// back, unit by unit, where a lone surrogate comes back as U+FFFD.
TEST(Texto, DeUtf16) {
  struct Caso {
    std::u16string utf16;
    std::string utf8;
    std::u16string vuelta;  // AgregaUtf16 of utf8
  };
  const Caso casos[] = {
      {u"", "", u""},
      {u"añ€", "añ€", u"añ€"},
      {u"a\U0001F600b", "a😀b", {u'a', char16_t(0xD83D), char16_t(0xDE00), u'b'}},
      {{u'a', char16_t(0xD83D), u'b'}, "a\uFFFDb", {u'a', char16_t(0xFFFD), u'b'}},  // a high surrogate alone
      {{char16_t(0xDE00), u'x'}, "\uFFFDx", {char16_t(0xFFFD), u'x'}},                // a low one alone
      {{u'x', char16_t(0xD83D)}, "x\uFFFD", {u'x', char16_t(0xFFFD)}},                // a high one at the end
      {{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "\uFFFD😀",
       {char16_t(0xFFFD), char16_t(0xD83D), char16_t(0xDE00)}},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
       u"\u007F\u0080\u07FF\u0800\uFFFF"},  // each width's edges
      {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.utf8);
    std::string d = "<";
    AgregaDeUtf16(c.utf16.data(), c.utf16.size(), d);
    EXPECT_EQ(d, "<" + c.utf8);
    // Appended after what the string holds, in the caller's own unit.
    std::basic_string<unsigned short> ida(1, u'>');
    AgregaUtf16(c.utf8, ida);
    EXPECT_EQ(ida, std::basic_string<unsigned short>(1, u'>') +
                       std::basic_string<unsigned short>(c.vuelta.begin(), c.vuelta.end()));
    std::u16string ida16;
    AgregaUtf16(c.utf8, ida16);
    EXPECT_EQ(ida16, c.vuelta);
  }
}

TEST(Texto, LargoIzquierdaDerecha) {
  EXPECT_EQ(Largo("ñandú€"), 6u);
  EXPECT_EQ(Largo("\xFF" "a"), 2u);  // a stray byte counts as one
  EXPECT_EQ(Izquierda("ñandú", 2), "ña");
  EXPECT_EQ(Izquierda("ñ", 5), "ñ");
  EXPECT_EQ(Derecha("ñandú", 2), "dú");
  EXPECT_EQ(Derecha("ab", 5), "ab");
  EXPECT_EQ(Derecha("ab", 0), "");
}

TEST(Texto, TrimYMayusculas) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");  // spaces only
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(EsBlanco(""));
  EXPECT_TRUE(EsBlanco("  "));
  EXPECT_FALSE(EsBlanco(" x "));
  EXPECT_EQ(UCase(" jet "), " JET ");
  EXPECT_EQ(UCase("sQl"), "SQL");
  EXPECT_EQ(UCase("añoé"), "AÑOÉ");
  EXPECT_EQ(UCase("÷"), "÷");
  EXPECT_EQ(UCase("ÿšœž"), "ŸŠŒŽ");
}

}  // namespace
