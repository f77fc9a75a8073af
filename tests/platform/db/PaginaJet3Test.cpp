// The Jet 3 page and row decoder: hand-made rows for the jump table's corner
// cases, and every row of files our own writer made (read back by
// mdb-export in its own tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "JetArchivo.h"
#include "platform/db/jet/PaginaJet3.h"

namespace velorina::jet {
namespace {

// s starts with junk so the test proves that Texto replaces the string rather than appending to
// it. Empty input must yield "".
std::string Texto(const Decodificador& c, std::vector<std::uint8_t> b) {
  std::string s = "basura previa";
  c.Texto(b, s);
  return s;
}

TEST(PaginaJet3, TextoEnSuPaginaDeCodigos) {
  // Code page 0 decodes as Windows-1252.
  const Decodificador &w = Jet3(1252), &cero = Jet3(0);
  EXPECT_EQ(Texto(w, {}), "");
  EXPECT_EQ(Texto(w, {'P', 'e', 0xF1, 'a', ' ', 0x80, ' ', 0xC1}), "Peña € Á");
  EXPECT_EQ(Texto(cero, {0xF1, 0x80}), "ñ€");  // not recorded: Windows-1252
  EXPECT_EQ(Texto(Jet3(1251), {0xC4, 0xE0, 0x88}), "Да€");
  EXPECT_EQ(Texto(Jet3(1250), {0x8A, 0xE8}), "Šč");
  // Unsupported code pages throw when the decoder is requested, not when it is used.
  for (int codigo : {932, 65001, 12345}) EXPECT_THROW(Jet3(codigo), ErrorJet) << codigo;
}

// Columns: a Long, then variable texts; a row with the given text lengths
// (0: Null), laid out as Jet 3 lays it: count, fixed area, texts, offsets
// backwards ending with the end of the data, jump table, variable count,
// null bitmap.
struct Hecha {
  std::vector<std::uint8_t> fila;
  std::vector<ColumnaJet> columnas;
};
// The column count is n+1, then the Long 7 in four little-endian bytes. Bit 0 of the bitmap marks
// the Long, and bit k+1 marks each non-empty text. A length of 0 writes no bytes and leaves its
// bit clear, which reads as Null.
Hecha Fila(const std::vector<std::size_t>& largos, bool relleno) {
  Hecha h;
  h.columnas.push_back({"N", kLargo, 0, true, 0, 0, 0, 4});
  std::vector<std::size_t> offs;
  h.fila = {static_cast<std::uint8_t>(largos.size() + 1), 7, 0, 0, 0};
  std::uint8_t nulos = 1;
  for (std::size_t k = 0; k < largos.size(); ++k) {
    h.columnas.push_back({"T", kTexto, static_cast<int>(k + 1), false, 0, static_cast<int>(k), 0, 255});
    offs.push_back(h.fila.size());
    for (std::size_t i = 0; i < largos[k]; ++i) h.fila.push_back(static_cast<std::uint8_t>('a' + k));
    if (largos[k]) nulos |= static_cast<std::uint8_t>(1u << (k + 1));
  }
  offs.push_back(h.fila.size());
  // Only the low byte of each offset is stored, end first. For {200,100,10} the offsets are 5,
  // 205, 305, 315, stored as 59, 49, 205, 5.
  for (std::size_t k = offs.size(); k-- > 0;) h.fila.push_back(static_cast<std::uint8_t>(offs[k] & 0xFF));
  if (relleno) h.fila.push_back(0xFF);
  // There is one jump entry per 256 boundary below the data end, highest first. Each entry holds
  // the first column whose offset reaches that boundary. With end 315 there is one entry, 2,
  // because 305 ≥ 256.
  for (std::size_t b = offs.back() / 256; b >= 1; --b) {
    std::size_t k = 0;
    while (offs[k] < 256 * b) ++k;
    h.fila.push_back(static_cast<std::uint8_t>(k));
  }
  h.fila.push_back(static_cast<std::uint8_t>(largos.size()));
  h.fila.push_back(nulos);
  return h;
}

// The Long must read 7. Each text must be its letter repeated to its length, and a length of 0
// must be absent.
TEST(PaginaJet3, FilaConTablaDeSaltos) {
  struct Caso {
    const char* nombre;
    std::vector<std::size_t> largos;
    bool relleno;
  };
  // For {250,0,255,255,40} the offsets are 5, 255, 255, 510, 765, 805, giving jump entries 5, 4,
  // 3. {251,9} puts the second text at 256. {240,9} ends the data at 254 with no jump entries,
  // while the row runs past 256.
  const Caso casos[] = {
      {"corta", {3, 0, 5}, false},
      {"cruza 256", {200, 100, 10}, false},
      {"cruza 256, 512 y 768, con un Null", {250, 0, 255, 255, 40}, false},
      {"una columna empieza justo en 256", {251, 9}, false},
      {"los datos acaban antes de 256 y la fila no", {240, 9}, true},
  };
  const Decodificador& w = Jet3(1252);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Hecha h = Fila(c.largos, c.relleno);
    auto f = w.NuevaFila();
    f->Abre(h.fila, true);
    Bytes d;
    ASSERT_TRUE(f->Campo(h.columnas[0], d));
    EXPECT_EQ(Entero64(d), 7);
    for (std::size_t k = 0; k < c.largos.size(); ++k) {
      bool hay = f->Campo(h.columnas[k + 1], d);
      EXPECT_EQ(hay, c.largos[k] > 0) << k;
      if (!hay) continue;
      std::string s;
      w.Texto(d, s);
      EXPECT_EQ(s, std::string(c.largos[k], static_cast<char>('a' + k))) << k;
    }
  }
}

TEST(PaginaJet3, FilasDanadasDanError) {
  // For this row n-1 is the bitmap, n-2 the variable count, n-3 the jump entry, and n-4 to n-7
  // offsets 0, 1, 2 and the end.
  Hecha h = Fila({200, 100, 10}, false);
  // From the end: bitmap, count, one jump entry, offsets 0, 1, 2, end.
  const std::size_t n = h.fila.size();
  struct Caso {
    const char* nombre;
    std::size_t donde;
    std::uint8_t valor;
  };
  // Setting offset 2's low byte to 0xFF, with the jump entry adding 256, gives 511, beyond the
  // data end of 315.
  const Caso casos[] = {
      {"sin columnas", 0, 0},
      {"más variables que columnas", n - 2, 9},
      {"el primer texto sobre la cuenta de columnas", n - 4, 0},
      {"un texto más allá del fin", n - 6, 0xFF},
  };
  for (const Caso& c : casos) {
    std::vector<std::uint8_t> mala = h.fila;
    mala[c.donde] = c.valor;
    auto f = Jet3(1252).NuevaFila();
    EXPECT_THROW(
        {
          f->Abre(mala, true);
          Bytes d;
          for (const ColumnaJet& col : h.columnas) f->Campo(col, d);
        },
        ErrorJet)
        << c.nombre;
  }
  auto f = Jet3(1252).NuevaFila();
  // A one-byte row and an empty row are rejected as well.
  EXPECT_THROW(f->Abre(Bytes(h.fila).first(1), true), ErrorJet);
  EXPECT_THROW(f->Abre(Bytes(h.fila).first(0), false), ErrorJet);
}

// Every row of a file our writer made, page by page, with deleted and moved
// rows: what was written comes back.
TEST(PaginaJet3, FilasDeUnArchivoEscrito) {
  using datos::jet::ArchivoJet;
  using datos::jet::Marca;
  using datos::jet::OpcionesJet;
  using datos::jet::TipoJet;
  using datos::jet::VersionJet;
  prueba::DirTemporal dir{"jet3"};
  const std::string ruta = dir.ruta() + "/filas.mdb";
  // The i%240 'x' padding varies text lengths, so rows with both texts cross 256 bytes.
  auto texto = [](int i) { return "Peña € " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 240), 'x'); };
  std::vector<std::string> esperadas;
  {
    OpcionesJet o;
    o.version = VersionJet::Jet3;
    ArchivoJet a(ruta, o);
    int t = a.Tabla("T", {{"N", TipoJet::Long}, {"A", TipoJet::Texto, 255}, {"B", TipoJet::Texto, 255},
                         {"F", TipoJet::Currency}});
    for (int i = 0; i < 400; ++i) {
      // i%13==4 marks a row deleted, otherwise i%17==6 marks it moved. For example, 4 and 17 are
      // deleted and 6 is moved. Deleted rows are left out of esperadas.
      Marca m = i % 13 == 4 ? Marca::Borrada : i % 17 == 6 ? Marca::Movida : Marca::Normal;
      a.Fila(t, {i, texto(i), i % 3 ? Valor(texto(i + 7)) : Valor(Nulo{}), Moneda{i}}, m);
      if (m != Marca::Borrada)
        esperadas.push_back(std::to_string(i) + texto(i) + (i % 3 ? texto(i + 7) : "-") + "|" + std::to_string(i));
    }
    a.Termina();
  }
  const std::vector<ColumnaJet> cols = {{"N", kLargo, 0, true, 0, 0, 0, 4},
                                        {"A", kTexto, 1, false, 0, 0, 0, 255},
                                        {"B", kTexto, 2, false, 0, 1, 0, 255},
                                        {"F", kMoneda, 3, true, 4, 2, 1, 8}};
  const std::string b = prueba::Lee(ruta);
  // Page n is the kPagina3 bytes at n*kPagina3. The loop stops before any partial page at the end
  // of the file.
  auto pagina = [&](std::uint32_t n) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(b.data()) + n * kPagina3, kPagina3);
  };
  const Decodificador& w = Jet3(1252);
  auto f = w.NuevaFila();
  std::vector<std::string> leidas;
  for (std::uint32_t n = 1; (n + 1) * kPagina3 <= b.size(); ++n) {
    // Only data pages whose owner, per DuenoPaginaDatos, is 3 are read.
    if (pagina(n)[0] != kPaginaDatos || w.DuenoPaginaDatos(pagina(n), n) != 3) continue;
    for (int r = 0; r < w.FilasEnPagina(pagina(n)); ++r) {
      EntradaFila e = w.Entrada(pagina(n), r);
      if (e.borrada) continue;
      // A moved entry holds a pointer instead of data. The row is read from the page and slot it
      // names.
      if (e.movida) {
        Puntero p = PunteroDe(e.fila);
        e = w.Entrada(pagina(p.pagina), p.fila, true);
      }
      f->Abre(e.fila, true);
      Bytes d;
      std::string fila, s;
      ASSERT_TRUE(f->Campo(cols[0], d));
      fila += std::to_string(Entero64(d));
      ASSERT_TRUE(f->Campo(cols[1], d));
      w.Texto(d, s);
      fila += s;
      if (f->Campo(cols[2], d)) {
        w.Texto(d, s);
        fila += s;
      } else {
        fila += "-";
      }
      ASSERT_TRUE(f->Campo(cols[3], d));
      fila += "|" + std::to_string(Entero64(d));
      leidas.push_back(fila);
    }
  }
  // Both lists are sorted because moved rows come back where they now live, not in the order they
  // were written.
  std::sort(leidas.begin(), leidas.end());
  std::sort(esperadas.begin(), esperadas.end());
  EXPECT_EQ(leidas, esperadas);
}

}  // namespace
}  // namespace velorina::jet
