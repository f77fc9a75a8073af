// The Jet value decoder on bytes written by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/db/jet/PaginaJet.h"

namespace velorina::jet {
namespace {

std::string Texto(std::vector<std::uint8_t> b) {
  std::string s = "basura previa";
  TextoUtf8(b, s);
  return s;
}

TEST(PaginaJet, TextoUcs2YComprimido) {
  EXPECT_EQ(Texto({}), "");
  EXPECT_EQ(Texto({'a', 0, 0xF1, 0, 0xAC, 0x20}), "añ€");
  EXPECT_EQ(Texto({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80");  // a surrogate pair
  EXPECT_EQ(Texto({0x3D, 0xD8, 'a', 0}), "\xEF\xBF\xBD" "a");         // a lone one
  EXPECT_EQ(Texto({0xFF, 0xFE, 'a', 'b', 0xF1}), "abñ");
  // A 00 switches to two-byte characters and back.
  EXPECT_EQ(Texto({0xFF, 0xFE, 'a', 0, 0xAC, 0x20, 0, 'b'}), "a€b");
  EXPECT_EQ(Texto({0xFF, 0xFE}), "");
  // Compressed runs longer than eight bytes, with an accent or a switch on
  // either side of an eight-byte boundary.
  auto comprimido = [](std::string_view t) {
    std::vector<std::uint8_t> b = {0xFF, 0xFE};
    b.insert(b.end(), t.begin(), t.end());
    return b;
  };
  EXPECT_EQ(Texto(comprimido("Comisi\xF3n bancaria de se\xF1or G\xF3mez")), "Comisión bancaria de señor Gómez");
  EXPECT_EQ(Texto(comprimido("12345678\xF1")), "12345678ñ");
  EXPECT_EQ(Texto(comprimido("\xF1" "12345678abcdefgh")), "ñ12345678abcdefgh");
  auto cambio = comprimido("abcdefghij");
  cambio.insert(cambio.end(), {0, 0xAC, 0x20, 0, 'k'});
  EXPECT_EQ(Texto(cambio), "abcdefghij€k");
  EXPECT_EQ(Texto(comprimido(std::string_view("abcdefg\x7F\x01z", 10))), "abcdefg\x7F\x01z");
}

TEST(PaginaJet, FechasDeCualquierSiglo) {
  struct Caso {
    double dias;
    const char* texto;
  };
  const Caso casos[] = {
      {0, "1899-12-30"},
      {1.5, "1899-12-31 12:00:00"},
      {-1.25, "1899-12-29 06:00:00"},  // before 1899-12-30 the time is still a positive fraction
      {27293, "1974-09-21"},
      {-657434, "0100-01-01"},
      {2958465.99999, "9999-12-31 23:59:59"},
      {292520, "2700-11-21"},
      {46022.9999999999, "2026-01-01"},  // rounds to midnight of the next day
  };
  for (const Caso& c : casos) {
    std::string s;
    TextoFecha(c.dias, s);
    EXPECT_EQ(s, c.texto) << c.dias;
  }
  std::string s;
  for (double fuera : {-657435.0, 2958466.0, 1e300, std::nan("")}) EXPECT_THROW(TextoFecha(fuera, s), ErrorJet);
}

TEST(PaginaJet, NumerosYTamanos) {
  std::vector<std::uint8_t> b = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Entero64(Bytes(b).first(1)), 254);
  EXPECT_EQ(Entero64(Bytes(b).first(2)), -2);
  EXPECT_EQ(Entero64(Bytes(b).first(4)), -2);
  EXPECT_EQ(Entero64(b), -2);
  EXPECT_THROW(Entero64(Bytes(b).first(3)), ErrorJet);
  EXPECT_THROW(Doble(Bytes(b).first(4)), ErrorJet);
  double x = 444.555;
  std::uint8_t d[8];
  std::memcpy(d, &x, 8);
  EXPECT_EQ(Doble(d), 444.555);
  std::vector<std::uint8_t> guid(16);
  for (std::size_t i = 0; i < 16; ++i) guid[i] = static_cast<std::uint8_t>(i);
  std::string s;
  TextoGuid(guid, s);
  EXPECT_EQ(s, "{03020100-0504-0706-0809-0A0B0C0D0E0F}");
}

// A Decimal's 17 bytes: sign, then four little-endian 32-bit words, the most
// significant first.
TEST(PaginaJet, DecimalExacto) {
  struct Caso {
    std::uint8_t signo;
    std::uint32_t palabras[4];
    int escala;
    const char* texto;
    bool esMoneda;
    std::int64_t diezmilesimas;
  };
  const Caso casos[] = {
      {0x00, {0, 0, 0, 12345}, 2, "123.45", true, 1234500},
      {0x80, {0, 0, 0, 5}, 6, "-0.000005", false, 0},
      {0x00, {0, 0, 0, 0}, 3, "0.000", true, 0},
      {0x80, {0, 0, 0, 0}, 0, "0", true, 0},  // no "-0"
      {0x00, {0, 0, 0x7FFFFFFF, 0xFFFFFFFF}, 4, "922337203685477.5807", true, INT64_MAX},
      {0x80, {0, 0, 0x80000000, 0}, 4, "-922337203685477.5808", true, INT64_MIN},
      {0x00, {0, 0, 0x80000000, 0}, 4, "922337203685477.5808", false, 0},  // one past the top
      {0x00, {0, 0x1, 0, 0}, 0, "18446744073709551616", false, 0},
      {0x00, {0x1, 0, 0, 0}, 28, "7.9228162514264337593543950336", false, 0},
  };
  for (const Caso& c : casos) {
    std::vector<std::uint8_t> b = {c.signo};
    for (std::uint32_t p : c.palabras)
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(p >> (8 * k)));
    Decimal d = DecimalDe(b);
    std::string s;
    TextoDecimal(d, c.escala, s);
    EXPECT_EQ(s, c.texto);
    std::int64_t n = -1;
    EXPECT_EQ(DiezmilesimasDe(d, c.escala, n), c.esMoneda) << c.texto;
    if (c.esMoneda) {
      EXPECT_EQ(n, c.diezmilesimas) << c.texto;
    }
  }
  EXPECT_THROW(DecimalDe(std::vector<std::uint8_t>(16)), ErrorJet);
}

TEST(PaginaJet, MemoEnLineaOFuera) {
  std::vector<std::uint8_t> enLinea = {4, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 'o', 0, 'k', 0};
  Memo m = MemoDe(enLinea);
  EXPECT_EQ(m.tipo, 0);
  std::string s;
  TextoUtf8(m.enLinea, s);
  EXPECT_EQ(s, "ok");
  std::vector<std::uint8_t> unaFila = {0x10, 0, 0, 0x40, 3, 0x34, 0x12, 0, 0, 0, 0, 0};
  m = MemoDe(unaFila);
  EXPECT_EQ(m.tipo, 1);
  EXPECT_EQ(m.largo, 16u);
  EXPECT_EQ(m.primero.pagina, 0x1234u);
  EXPECT_EQ(m.primero.fila, 3);
  unaFila[3] = 0;
  EXPECT_EQ(MemoDe(unaFila).tipo, 2);
  enLinea[0] = 5;  // one byte more than there is
  EXPECT_THROW(MemoDe(enLinea), ErrorJet);
  EXPECT_THROW(MemoDe(Bytes(enLinea).first(11)), ErrorJet);
}

// A row of two fixed columns (Long, Yes/No) and one variable text, as Jet 4
// lays it out: count, fixed area, variable data, offsets backwards, variable
// count, null bitmap.
TEST(PaginaJet, FilaConNulosYBits) {
  const ColumnaJet largo{"L", kLargo, 0, true, 0, 0, 0, 4};
  const ColumnaJet texto{"T", kTexto, 1, false, 0, 0, 0, 100};
  const ColumnaJet sino{"S", kSiNo, 2, true, 0, 0, 1, 0};
  const ColumnaJet nueva{"N", kLargo, 9, true, 4, 0, 2, 4};  // added after the row was written
  std::vector<std::uint8_t> fila = {3, 0, 7, 0, 0, 0, 'h', 0, 'i', 0, 10, 0, 6, 0, 1, 0, 0b011};
  auto fila4 = Jet4().NuevaFila();
  FilaJet& f = *fila4;
  f.Abre(fila, true);
  Bytes d;
  ASSERT_TRUE(f.Campo(largo, d));
  EXPECT_EQ(Entero64(d), 7);
  ASSERT_TRUE(f.Campo(texto, d));
  std::string s;
  TextoUtf8(d, s);
  EXPECT_EQ(s, "hi");
  EXPECT_FALSE(f.Bit(sino));
  EXPECT_FALSE(f.Campo(nueva, d));
  fila.back() = 0b101;  // the text Null, Yes/No true
  f.Abre(fila, true);
  EXPECT_FALSE(f.Campo(texto, d));
  EXPECT_TRUE(f.Bit(sino));
  fila.back() = 0b011;
  fila[10] = 12;  // the text would end inside the offset table
  f.Abre(fila, true);
  EXPECT_THROW(f.Campo(texto, d), ErrorJet);
  fila[12] = 11;  // the variable data would start past the offset table
  EXPECT_THROW(f.Abre(fila, true), ErrorJet);
  fila[14] = 9;  // more variable columns than the row holds
  EXPECT_THROW(f.Abre(fila, true), ErrorJet);
}

}  // namespace
}  // namespace velorina::jet
