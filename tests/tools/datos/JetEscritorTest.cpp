// The Jet writer (Jet 4 and Jet 3) checked from outside: mdbtools' own
// programs (mdb-tables, mdb-schema, mdb-export) must read back every value
// written; libmdb gives the raw dates its programs do not print (before
// 1899-12-30).
#include <glib.h>  // before mdbtools.h, which includes it inside extern "C"
#include <gtest/gtest.h>
#include <mdbtools.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Destino.h"
#include "Fixtura.h"
#include "JetArchivo.h"
#include "Muestra.h"

namespace velorina {
namespace {

using datos::jet::ArchivoJet;
using datos::jet::ColumnaJet;
using datos::jet::Marca;
using datos::jet::TipoJet;
using datos::jet::VersionJet;
using Campo = std::optional<std::string>;  // nullopt: Null
using Fila = std::vector<Campo>;

// ---- mdbtools' programs

std::string Ejecuta(const std::string& orden) {
  std::string salida;
  // Stderr is merged into the captured output, so a failing program's complaints show in the
  // message below.
  FILE* p = popen((orden + " 2>&1").c_str(), "r");
  // Without a pipe the returned text is this message, which matches no expected output.
  if (!p) return "popen falló";
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) salida.append(buf, n);
  int estado = pclose(p);
  // A nonzero exit or a signal fails the check, but the output is still returned; only its first
  // 2000 bytes go into the message.
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << orden << "\n" << salida.substr(0, 2000);
  return salida;
}

// Single quotes keep the shell from splitting or expanding the path.
std::string Comillas(const std::string& s) { return "'" + s + "'"; }

// mdb-export's CSV: Null is an empty unquoted field, texts are quoted with
// "" inside, rows end with a newline outside quotes. The header row is dropped.
std::vector<Fila> Csv(const std::string& t) {
  std::vector<Fila> filas;
  Fila fila;
  std::string campo;
  // citado marks a field that had quotes, so an empty quoted field is empty text and not Null;
  // dentro is true while inside quotes.
  bool citado = false, dentro = false;
  auto cierraCampo = [&] {
    // For example `,,` gives nullopt for the middle field, while `,"",` gives an empty string.
    fila.push_back(citado || !campo.empty() ? Campo(campo) : std::nullopt);
    campo.clear();
    citado = false;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (dentro) {
      // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b.
      if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') {
        campo += '"';
        ++i;
      } else if (c == '"') {
        dentro = false;
      } else {
        campo += c;
      }
    } else if (c == '"') {
      dentro = citado = true;
    } else if (c == ',') {
      cierraCampo();
    } else if (c == '\n') {
      cierraCampo();
      filas.push_back(std::move(fila));
      fila.clear();
    } else {
      campo += c;
    }
  }
  // The first row is mdb-export's header of column names. Text after the last newline is never
  // added as a row.
  if (!filas.empty()) filas.erase(filas.begin());
  return filas;
}

std::vector<Fila> Exporta(const std::string& archivo, const std::string& tabla) {
  // -D and -T set how dates and date-times are printed; the expected fields in the tests follow
  // the -T form, as in "2026-01-15 00:00:00".
  return Csv(Ejecuta("mdb-export -D '%Y-%m-%d' -T '%Y-%m-%d %H:%M:%S' " + Comillas(archivo) + " " + tabla));
}

// ---- libmdb: the rows it finds, each field as its null flag and raw bytes
// (mdb-export prints empty text as it prints Null, and no date before 1899)

struct Crudo {
  // True for libmdb's Null; bytes is then empty.
  bool nulo;
  // The field's stored bytes, for example the 8 bytes of a Date/Time double.
  std::string bytes;
  bool operator==(const Crudo&) const = default;
};

std::vector<std::vector<Crudo>> CrudosDe(const std::string& archivo, const std::string& tabla) {
  std::vector<std::vector<Crudo>> filas;
  // A file libmdb cannot open fails the test and gives no rows.
  MdbHandle* mdb = mdb_open(archivo.c_str(), MDB_NOFLAGS);
  if (!mdb) {
    ADD_FAILURE() << "libmdb no abre " << archivo;
    return filas;
  }
  // The table catalog must be read before a table can be looked up by name.
  mdb_read_catalog(mdb, MDB_TABLE);
  MdbCatalogEntry* e = mdb_get_catalogentry_by_name(mdb, tabla.c_str());
  MdbTableDef* t = e ? mdb_read_table(e) : nullptr;
  if (t && mdb_read_columns(t)) {
    // One MdbField per column, refilled by mdb_crack_row for each row.
    std::vector<MdbField> campos(t->num_cols);
    mdb_rewind_table(t);
    // Each call loads the table's next data page into mdb->pg_buf, until none is left.
    while (mdb_read_next_dpg(t)) {
      const auto* pg = reinterpret_cast<const unsigned char*>(mdb->pg_buf);
      const int cuenta = mdb->fmt->row_count_offset;
      // The page's row count is a little-endian 16-bit value at the offset libmdb's format gives
      // for the file's version.
      int n = pg[cuenta] | pg[cuenta + 1] << 8;
      for (int r = 0; r < n; ++r) {
        int inicio;
        size_t largo;
        // Skipped as libmdb skips them: bad offsets, empty rows, its "deleted" flag.
        if (mdb_find_row(mdb, r, &inicio, &largo) != 0 || largo == 0 || (inicio & 0x4000)) continue;
        // Only the low 13 bits of the offset are the row's start; the higher bits are flags.
        if (mdb_crack_row(t, inicio & 0x1FFF, largo, campos.data()) < 0) {
          ADD_FAILURE() << "libmdb no separa la fila " << r;
          continue;
        }
        std::vector<Crudo> fila;
        for (const MdbField& c : campos)
          fila.push_back(
              {c.is_null != 0,
               c.is_null ? "" : std::string(static_cast<const char*>(c.value), static_cast<std::size_t>(c.siz))});
        filas.push_back(std::move(fila));
      }
    }
  } else {
    ADD_FAILURE() << "libmdb no lee " << tabla;
  }
  // The table definition is freed only when it was read; the handle is closed in every case past
  // the open.
  if (t) mdb_free_tabledef(t);
  mdb_close(mdb);
  return filas;
}

// Reads a Date/Time field's raw bytes as a double in host byte order; a size other than 8 fails
// the check, and at most 8 bytes are copied.
std::optional<double> Doble(const Crudo& c) {
  if (c.nulo) return std::nullopt;
  double d = 0;
  EXPECT_EQ(c.bytes.size(), sizeof d);
  std::memcpy(&d, c.bytes.data(), std::min(sizeof d, c.bytes.size()));
  return d;
}

// ---- expected values as mdb-export prints them

Campo Texto(const char* s) { return std::string(s); }
// Null as mdb-export prints it, which is also how it prints empty text.
const Campo kNulo = std::nullopt;

class JetEscritor : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory, removed with its files when the fixture goes.
  prueba::DirTemporal dir_{"jet"};
  std::string Ruta(const std::string& n) const { return dir_.ruta() + "/" + n; }
};

// What is written alike in both versions is checked in both.
class JetEscritorAmbos : public JetEscritor, public ::testing::WithParamInterface<VersionJet> {
 protected:
  bool Jet3() const { return GetParam() == VersionJet::Jet3; }
  datos::jet::OpcionesJet Opciones() const {
    datos::jet::OpcionesJet o;
    o.version = GetParam();
    return o;
  }
  // The page size for the parameter's version, for the helpers that walk the file page by page.
  std::size_t Pagina() const { return Jet3() ? datos::jet::kPagina3 : datos::jet::kPagina; }
};

// Each parameterized test runs twice, once named Jet4 and once Jet3; the empty prefix leaves the
// suite name bare.
INSTANTIATE_TEST_SUITE_P(, JetEscritorAmbos, ::testing::Values(VersionJet::Jet4, VersionJet::Jet3),
                         [](const auto& i) { return i.param == VersionJet::Jet3 ? "Jet3" : "Jet4"; });

// Every kind of value of every column type, one row each, against mdb-export.
TEST_P(JetEscritorAmbos, CadaValorSeLeeIgual) {
  struct Caso {
    std::vector<Valor> escrito;
    Fila leido;  // ID, T, TU, N, L, M, F
  };
  // Moneda counts ten-thousandths: Moneda{-12345678} prints -1234.5678 and Moneda{1} 0.0001; plain
  // 150 prints 150.0000 and "12.3456" 12.3456. N and L hit the 16-bit and 32-bit limits, and row
  // 3's empty texts print as Null.
  const std::vector<Caso> casos = {
      {{1, "Peña Núñez Ibáñez ÁÉÍÓÚ", "Peña", 0, 0, Moneda{0}, Fecha{2026, 1, 15}},
       {"1", Texto("Peña Núñez Ibáñez ÁÉÍÓÚ"), Texto("Peña"), "0", "0", "0.0000", "2026-01-15 00:00:00"}},
      {{2, "Comisión bancaria €", "€ 5", -32768, -2147483647 - 1, Moneda{-12345678}, Fecha{1899, 12, 30}},
       {"2", Texto("Comisión bancaria €"), Texto("€ 5"), "-32768", "-2147483648", "-1234.5678", "1899-12-30 00:00:00"}},
      {{3, "", "", 32767, 2147483647, Moneda{922337203685477}, Fecha{1900, 1, 1}},
       {"3", kNulo, kNulo, "32767", "2147483647", "92233720368.5477", "1900-01-01 00:00:00"}},
      {{4, Nulo{}, Nulo{}, Nulo{}, Nulo{}, Nulo{}, Nulo{}}, {"4", kNulo, kNulo, kNulo, kNulo, kNulo, kNulo}},
      {{5, "a", "ab", 7, 8, Moneda{1}, "2024-02-29 23:59:59"},
       {"5", Texto("a"), Texto("ab"), "7", "8", "0.0001", "2024-02-29 23:59:59"}},
      {{6, "abc", "  blancos al final  ", 1, 1, Moneda{-5000}, Fecha{2999, 12, 31}},
       {"6", Texto("abc"), Texto("  blancos al final  "), "1", "1", "-0.5000", "2999-12-31 00:00:00"}},
      {{7, "comilla \" y, coma", "ñ", 1, 1, 150, "2026-07-04 06:30"},
       {"7", Texto("comilla \" y, coma"), Texto("ñ"), "1", "1", "150.0000", "2026-07-04 06:30:00"}},
      {{8, std::string(50, 'x'), std::string(50, 'y'), 1, 1, "12.3456", Fecha{4000, 2, 29}},
       {"8", Texto(std::string(50, 'x').c_str()), Texto(std::string(50, 'y').c_str()), "1", "1", "12.3456",
        "4000-02-29 00:00:00"}},
  };
  const std::string ruta = Ruta("valores.mdb");
  {
    ArchivoJet a(ruta, Opciones());
    int t = a.Tabla("VALORES", {{"ID", TipoJet::Long},
                                {"T", TipoJet::Texto, 50},
                                {"TU", TipoJet::Texto, 50, false},
                                {"N", TipoJet::Integer},
                                {"L", TipoJet::Long},
                                {"M", TipoJet::Currency},
                                {"F", TipoJet::FechaHora}});
    for (const Caso& c : casos) a.Fila(t, c.escrito);
    // Termina completes the file, and the block then ends the writer before the tools open the
    // path.
    a.Termina();
  }
  // -1 lists one table name a line; VALORES must be the only table listed.
  EXPECT_EQ(Ejecuta("mdb-tables -1 " + Comillas(ruta)), "VALORES\n");
  std::vector<Fila> leidas = Exporta(ruta, "VALORES");
  // ASSERT stops the test before the loop could index past the rows read.
  ASSERT_EQ(leidas.size(), casos.size());
  for (std::size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(leidas[i], casos[i].leido) << "fila " << i + 1;
  // Empty text is not Null, though mdb-export prints both alike.
  auto crudos = CrudosDe(ruta, "VALORES");
  ASSERT_EQ(crudos.size(), casos.size());
  // Index 2 is the row of empty texts and index 3 the row of Nulls; fields 1 and 2 are T and TU.
  EXPECT_EQ(crudos[2][1], (Crudo{false, ""}));
  EXPECT_EQ(crudos[2][2], (Crudo{false, ""}));
  EXPECT_EQ(crudos[3][1], (Crudo{true, ""}));
  EXPECT_EQ(crudos[3][2], (Crudo{true, ""}));
}

// Dates mdb-export does not print: their stored doubles, against the serial
// numbers Access gives them.
TEST_P(JetEscritorAmbos, FechasAntiguasYLejanas) {
  struct Caso {
    Valor escrito;
    double dias;
  };
  // Day 0 is 1899-12-30. Before it the whole days go negative and the time of day adds the same
  // sign: 1899-12-29 06:00 is -1.25, not -0.75, and 1700-03-01 12:00 is -72987.5.
  const std::vector<Caso> casos = {
      {Fecha{1899, 12, 30}, 0.0},       {Fecha{1899, 12, 29}, -1.0},       {"1899-12-29 06:00:00", -1.25},
      {"1899-12-30 18:00", 0.75},       {Fecha{1800, 1, 1}, -36522.0},     {Fecha{100, 1, 1}, -657434.0},
      {Fecha{9999, 12, 31}, 2958465.0}, {"1700-03-01 12:00:00", -72987.5}, {Fecha{2026, 12, 31}, 46387.0},
  };
  const std::string ruta = Ruta("fechas.mdb");
  {
    ArchivoJet a(ruta, Opciones());
    int t = a.Tabla("FECHAS", {{"F", TipoJet::FechaHora}});
    for (const Caso& c : casos) a.Fila(t, {c.escrito});
    // A last Null row checks that Null is carried by the null flag and not by the stored bytes.
    a.Fila(t, {Valor(Nulo{})});
    a.Termina();
  }
  auto crudos = CrudosDe(ruta, "FECHAS");
  ASSERT_EQ(crudos.size(), casos.size() + 1);
  // Exact comparison works because every expected value is whole or a quarter or half, each
  // exactly representable as a double.
  for (std::size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(Doble(crudos[i][0]), casos[i].dias) << "fila " << i + 1;
  EXPECT_EQ(Doble(crudos.back()[0]), std::nullopt);
}

// The flags as a reader sees them on the pages: counted straight from the file.
struct Marcas {
  int borradas = 0, movidas = 0;
};
// Counts the flag bits of the row offsets on every data page of one table, read straight from the
// file bytes without libmdb.
Marcas MarcasDe(const std::string& ruta, std::uint32_t tdef, std::size_t pagina) {
  std::string b = prueba::Lee(ruta);
  Marcas m;
  const std::size_t cuenta = pagina == datos::jet::kPagina3 ? 8 : 12;  // the row count, then the offsets
  // Only whole pages are scanned; a partial page at the end of the file is skipped.
  for (std::size_t p = 0; p + pagina <= b.size(); p += pagina) {
    auto u = [&](std::size_t o) {
      return static_cast<unsigned char>(b[p + o]) | static_cast<unsigned char>(b[p + o + 1]) << 8;
    };
    // A data page has type byte 1 and, at offset 4, the 32-bit little-endian page number of its
    // table's definition; other tables' pages are skipped.
    if (b[p] != 1 || static_cast<std::uint32_t>(u(4) | u(6) << 16) != tdef) continue;
    for (int r = 0; r < u(cuenta); ++r) {
      // Offsets follow the count two bytes each: in Jet 4, row r's entry is at 14 + 2r.
      int o = u(cuenta + 2 + 2 * static_cast<std::size_t>(r));
      // Bit 0x8000 marks a deleted row and bit 0x4000 a moved one; each bit is counted on its own.
      m.borradas += (o & 0x8000) != 0;
      m.movidas += (o & 0x4000) != 0;
    }
  }
  return m;
}

// Deleted rows are gone for mdb-export; moved rows are there (where their
// data sits, on the overflow page); a reader following Jet's flags finds the
// same rows.
TEST_P(JetEscritorAmbos, FilasBorradasYMovidas) {
  const std::string ruta = Ruta("marcas.mdb");
  std::multiset<std::string> esperadas;
  int borradas = 0, movidas = 0;
  {
    ArchivoJet a(ruta, Opciones());
    int t = a.Tabla("MARCAS", {{"N", TipoJet::Long}, {"T", TipoJet::Texto, 100}});
    for (int i = 0; i < 600; ++i) {
      // Rows with i % 7 == 3 are deleted and, of the others, rows with i % 11 == 5 are moved: i =
      // 3 and 10 are deleted, i = 5 is moved.
      Marca m = i % 7 == 3 ? Marca::Borrada : i % 11 == 5 ? Marca::Movida : Marca::Normal;
      // From 0 to 59 dots and ñ in odd rows make the rows differ in size, so they spread unevenly
      // over the pages.
      std::string texto = "fila " + std::to_string(i) + (i % 2 ? " señal" : " signal") + std::string(i % 60, '.');
      a.Fila(t, {i, texto}, m);
      if (m == Marca::Borrada)
        ++borradas;
      else
        esperadas.insert(std::to_string(i) + "|" + texto);
      movidas += m == Marca::Movida;
    }
    a.Termina();
  }
  std::multiset<std::string> leidas;
  // A multiset compares the rows without regard to order, and keeps duplicates counted.
  for (const Fila& f : Exporta(ruta, "MARCAS"))
    leidas.insert(f.at(0).value_or("NULL") + "|" + f.at(1).value_or("NULL"));
  EXPECT_EQ(leidas, esperadas);
  Marcas m = MarcasDe(ruta, 3, Pagina());  // the first table's definition is page 3
  EXPECT_EQ(m.movidas, movidas);
  EXPECT_EQ(m.borradas, borradas + movidas);  // moved rows' data is flagged deleted where it sits
}

// The table's used-pages map row: its first byte is the map's type.
int TipoDeMapa(const std::string& ruta, std::uint32_t tdef, std::size_t tam) {
  std::string b = prueba::Lee(ruta);
  auto u16 = [&](std::size_t o) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[o]) | static_cast<unsigned char>(b[o + 1]) << 8);
  };
  const bool jet3 = tam == datos::jet::kPagina3;
  // Offsets in Jet 4 and Jet 3: the used-pages map pointer within the table definition at 55 or
  // 35, and the first row offset of a page at 14 or 10.
  std::size_t d = tdef * tam, usadas = jet3 ? 35 : 55, filas = jet3 ? 10 : 14;
  // The 32-bit pointer's high 24 bits give the page and its low 8 bits the row on it: 0x00000501
  // is row 1 of page 5.
  std::uint32_t ptr = u16(d + usadas) | u16(d + usadas + 2) << 16;
  std::size_t pagina = (ptr >> 8) * tam;
  // The row's start is the low 13 bits of its offset entry, dropping the flag bits.
  unsigned inicio = u16(pagina + filas + 2 * (ptr & 0xFF)) & 0x1FFF;
  // The tests expect 1 when the map goes through map pages and 0 for a map held inline.
  return static_cast<unsigned char>(b[pagina + inicio]);
}

// Two tables written in turns, one spanning well over what an inline map
// covers: its map goes through map pages, and every row comes back in order.
TEST_P(JetEscritorAmbos, TablaDeMuchasPaginas) {
  const std::string ruta = Ruta("grande.mdb");
  auto texto = [](int i) {
    // Each text is over 200 characters, so a row of two of them fills much of a page and 6000 rows
    // span many pages.
    return "€ línea " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(200 + i % 40), 'z');
  };
  // CHICA gets one row every 150 rows of GRANDE (6000 / 40), so the two tables' pages interleave
  // in the file.
  const int kFilas = 6000, kChica = 40;
  {
    ArchivoJet a(ruta, Opciones());
    int grande = a.Tabla("GRANDE", {{"N", TipoJet::Long}, {"T", TipoJet::Texto, 255}, {"U", TipoJet::Texto, 255}});
    int chica = a.Tabla("CHICA", {{"N", TipoJet::Long}});
    for (int i = 0; i < kFilas; ++i) {
      a.Fila(grande, {i, texto(i), texto(i + 1)});
      // Rows at i = 0, 150, ..., 5850: 40 in all, the last holding 5850 as checked below.
      if (i % (kFilas / kChica) == 0) a.Fila(chica, {i});
    }
    a.Termina();
  }
  // GRANDE's definition is page 3 and CHICA's page 4, in the order the tables were created.
  EXPECT_EQ(TipoDeMapa(ruta, 3, Pagina()), 1);
  EXPECT_EQ(TipoDeMapa(ruta, 4, Pagina()), 0);
  std::vector<Fila> filas = Exporta(ruta, "GRANDE");
  ASSERT_EQ(filas.size(), static_cast<std::size_t>(kFilas));
  for (int i = 0; i < kFilas; ++i) {
    // ASSERT stops at the first wrong row rather than reporting thousands.
    ASSERT_EQ(filas[static_cast<std::size_t>(i)], (Fila{std::to_string(i), texto(i), texto(i + 1)})) << "fila " << i;
  }
  std::vector<Fila> chica = Exporta(ruta, "CHICA");
  ASSERT_EQ(chica.size(), static_cast<std::size_t>(kChica));
  EXPECT_EQ(chica.back(), (Fila{std::to_string((kChica - 1) * (kFilas / kChica))}));
}

// Texts with characters beyond one byte, compressed with mode switches.
TEST_F(JetEscritor, CompresionMixta) {
  // Texts that switch between one-byte and two-byte runs at the start, in the middle and at the
  // end, one with no wide character, and U+0100, whose low byte is zero.
  const std::vector<std::string> textos = {"Comisión bancaria € del señor", "€€€ al inicio y al final €",
                                           "sólo un byte: ñandú", "Ā tiene byte bajo cero", "€"};
  const std::string ruta = Ruta("mixta.mdb");
  {
    // Jet 4 only, with every other option at its default.
    ArchivoJet a(ruta, {.compresionMixta = true});
    int t = a.Tabla("MIXTA", {{"T", TipoJet::Texto, 60}});
    for (const std::string& s : textos) a.Fila(t, {s});
    a.Termina();
  }
  std::vector<Fila> filas = Exporta(ruta, "MIXTA");
  ASSERT_EQ(filas.size(), textos.size());
  for (std::size_t i = 0; i < textos.size(); ++i) EXPECT_EQ(filas[i], Fila{textos[i]});
  std::string b;
  // FF FE opens compressed text, abc takes one byte each, a zero switches to two-byte UTF-16LE for
  // € (AC 20), another zero switches back for def: 12 bytes, given as a length because they hold
  // zeros.
  datos::jet::CodificaTexto("abc€def", true, true, b);
  EXPECT_EQ(b, std::string("\xFF\xFE"
                           "abc\0\xAC\x20\0def",
                           12));
}

TEST_P(JetEscritorAmbos, ValoresQueNoCabenSonError) {
  ArchivoJet a(Ruta("error.mdb"), Opciones());
  int t = a.Tabla("E", {{"T", TipoJet::Texto, 3}, {"N", TipoJet::Integer}, {"F", TipoJet::FechaHora}});
  // Four characters in a Text(3) column.
  EXPECT_THROW(a.Fila(t, {"abcd", 1, Fecha{2026, 1, 1}}), std::runtime_error);
  // 40000 is beyond Integer's 16-bit range, which ends at 32767.
  EXPECT_THROW(a.Fila(t, {"abc", 40000, Fecha{2026, 1, 1}}), std::runtime_error);
  // Month 13 is not a date.
  EXPECT_THROW(a.Fila(t, {"abc", 1, "2026-13-01"}), std::runtime_error);
  // Fewer values than columns.
  EXPECT_THROW(a.Fila(t, {"abc", 1}), std::runtime_error);
  // The limit counts characters, not UTF-8 bytes: ñé€ is 3 characters in 7 bytes.
  EXPECT_NO_THROW(a.Fila(t, {"ñé€", 1, "2026-12-01 10:00"}));
  // Jet 3 keeps one byte a character, in Windows-1252.
  if (Jet3()) EXPECT_THROW(a.Fila(t, {"Ā", 1, Nulo{}}), std::runtime_error);
  else EXPECT_NO_THROW(a.Fila(t, {"Ā", 1, Nulo{}}));
}

// Memo in its row, on one LVAL page and along several; Yes/No from the null
// bitmap (never Null); Nulls beside them.
TEST_P(JetEscritorAmbos, MemoYSiNo) {
  auto largo = [](std::size_t n, const char* semilla) {
    std::string s;
    // Repeats the seed with a counter until the text reaches at least n bytes, overshooting by
    // part of one piece.
    for (std::size_t i = 0; s.size() < n; ++i) s += std::string(semilla) + " " + std::to_string(i) + " ñ€; ";
    return s;
  };
  // -1 writes Yes and reads back 1; a Null Yes/No reads as 0, while a Null memo and an empty one
  // both print as Null.
  const std::vector<std::pair<std::vector<Valor>, Fila>> casos = {
      {{1, "corto, en la fila €", -1}, {"1", Texto("corto, en la fila €"), "1"}},
      {{2, largo(900, "una página"), 0}, {"2", largo(900, "una página"), "0"}},
      {{3, largo(9000, "varias páginas"), 1}, {"3", largo(9000, "varias páginas"), "1"}},
      {{4, Nulo{}, Nulo{}}, {"4", kNulo, "0"}},
      {{5, "", 0}, {"5", kNulo, "0"}},
  };
  const std::string ruta = Ruta("memo.mdb");
  {
    ArchivoJet a(ruta, Opciones());
    int t = a.Tabla("MEMOS", {{"N", TipoJet::Long}, {"M", TipoJet::Memo}, {"S", TipoJet::SiNo}});
    for (const auto& c : casos) a.Fila(t, c.first);
    a.Termina();
  }
  std::string esquema = Ejecuta("mdb-schema " + Comillas(ruta) + " access");
  // mdb-schema's access form prints a column's name and type separated by three tabs.
  EXPECT_NE(esquema.find("[M]\t\t\tMemo/Hyperlink"), std::string::npos) << esquema;
  EXPECT_NE(esquema.find("[S]\t\t\tBoolean"), std::string::npos) << esquema;
  std::vector<Fila> filas = Exporta(ruta, "MEMOS");
  ASSERT_EQ(filas.size(), casos.size());
  for (std::size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(filas[i], casos[i].second) << "fila " << i + 1;
}

// The schema's tables as mdb-schema declares them, and a fixture's rows and
// SQL through the test support.
TEST_F(JetEscritor, FixturaEnArchivosJet) {
  prueba::Fixtura f;
  // Values follow each table's schema order: MOVIMIENTO's eighth value is Null and its last is
  // empty text.
  f.tablas = {{"ZONAS", {{"01", "Norte"}, {"02", Nulo{}}}},
              {"MOVIMIENTO",
               {{"REC", 1001, "01", Fecha{2026, 3, 31}, "110505", "77", "Recaudo señor Peña €", Nulo{},
                 Moneda{15000000}, Moneda{-1}, "REC", "5", ""}}}};
  f.sql = {
      {datos::BaseDatos::Par, "INSERT INTO ZONAS (ZON_COD, ZON_DES) VALUES ('Z5', 'Añadida por SQL')"},
      {datos::BaseDatos::Mov, "INSERT INTO FACTURAS VALUES ('FCR', 7, '05', '2026-06-30', '9001', 'A01', 1234.5678)"}};
  MdMovi m = prueba::CreaDatosJet(f, dir_.ruta());
  EXPECT_EQ(m.CnnTipo, "JET");
  const std::string par = Ruta("dbpar.mdb"), con = Ruta("dbcon26.mdb"), mov = Ruta("dbmov26.mdb");
  // Every table of the schema exists in each file, in creation order, including those given no
  // rows.
  EXPECT_EQ(Ejecuta("mdb-tables -1 " + Comillas(par)), "ZONAS\nSUBZONAS\nNIT\nAGENCIAS\n");
  EXPECT_EQ(Ejecuta("mdb-tables -1 " + Comillas(con)), "MOVIMIENTO\nEGRESOS\n");
  EXPECT_EQ(Ejecuta("mdb-tables -1 " + Comillas(mov)), "RECIBOS\nNOTAS\nFACTURAS\nINFDOC\n");
  std::string esquema = Ejecuta("mdb-schema " + Comillas(con) + " access");
  for (const char* c : {"[MOV_TIP]\t\t\tText (5)", "[MOV_NUM]\t\t\tLong Integer", "[MOV_FEC]\t\t\tDateTime",
                        "[MOV_DET]\t\t\tText (250)", "[MOV_DEB]\t\t\tCurrency"})
    EXPECT_NE(esquema.find(c), std::string::npos) << c << "\n" << esquema;
  // The SQL row follows the fixture's rows: Z5 comes after 01 and 02.
  EXPECT_EQ(Exporta(par, "ZONAS"), (std::vector<Fila>{{"01", "Norte"}, {"02", kNulo}, {"Z5", "Añadida por SQL"}}));
  EXPECT_EQ(Exporta(con, "MOVIMIENTO"),
            (std::vector<Fila>{{"REC", "1001", "01", "2026-03-31 00:00:00", "110505", "77", "Recaudo señor Peña €",
                                kNulo, "1500.0000", "-0.0001", "REC", "5", kNulo}}));
  EXPECT_EQ(CrudosDe(con, "MOVIMIENTO").at(0).at(12), (Crudo{false, ""}));  // empty, not Null
  EXPECT_EQ(Exporta(mov, "FACTURAS"),
            (std::vector<Fila>{{"FCR", "7", "05", "2026-06-30 00:00:00", "9001", "A01", "1234.5678"}}));
  // INFDOC was given no rows and exports none.
  EXPECT_TRUE(Exporta(mov, "INFDOC").empty());
}

// The sample generator's files: the same rows as the SQLite stand-in.
TEST_P(JetEscritorAmbos, MuestraIgualQueEnSqlite) {
  datos::OpcionesMuestra o;
  o.lineas = 2500;
  o.anio = 2026;
  o.hoy = Fecha{2026, 8, 9};
  // The same options, with a fixed hoy, go to the Jet writer for the parameter's version and to
  // the SQLite writer.
  datos::GeneraMuestra(o, Jet3() ? *datos::DestinoJet3(dir_.ruta(), o.anio) : *datos::DestinoJet(dir_.ruta(), o.anio));
  prueba::DirTemporal sqlite("sqlite");
  datos::GeneraMuestra(o, *datos::DestinoSqlite(sqlite.ruta(), o.anio));
  for (const datos::Tabla& t : datos::Tablas()) {
    const std::string archivo = datos::NombreArchivo(t.base, o.anio);
    std::vector<Fila> jet = Exporta(Ruta(archivo), t.nombre);
    // The stand-in through the sqlite3 shell, printed as mdb-export prints.
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < t.columnas.size(); ++i) {
      const datos::Columna& c = t.columnas[i];
      std::string n = c.nombre;
      // Empty text prints as mdb-export prints it: nothing.
      std::string e = c.tipo == datos::TipoColumna::Texto
                          ? "'\"' || replace(nullif(" + n + ", ''), '\"', '\"\"') || '\"'"
                      : c.tipo == datos::TipoColumna::Fecha  ? "'\"' || " + n + " || ' 00:00:00\"'"
                      : c.tipo == datos::TipoColumna::Moneda ? "printf('%.4f', " + n + ")"
                                                             : n;
      // Each column becomes one CSV field: texts quoted with inner quotes doubled and empty text
      // made Null, dates given " 00:00:00", amounts four decimals; coalesce turns Null into an
      // empty field.
      sql += std::string(i ? " || ',' || " : "") + "coalesce(" + e + ", '')";
    }
    // ORDER BY rowid gives the rows in the order mdb-export is expected to give the Jet file's.
    sql += " FROM " + std::string(t.nombre) + " ORDER BY rowid";
    // The query goes through a file on the shell's stdin, so its quotes need no shell quoting.
    prueba::Escribe(sqlite.ruta() + "/consulta.sql", sql + ";\n");
    // A dummy header line x is prepended because Csv drops the first row.
    std::vector<Fila> lite = Csv("x\n" + Ejecuta("sqlite3 -readonly " + Comillas(sqlite.ruta() + "/" + archivo) +
                                                 " < " + Comillas(sqlite.ruta() + "/consulta.sql")));
    EXPECT_EQ(jet.size(), lite.size()) << t.nombre;
    // The tables are compared whole; a mismatch reports only the table's name.
    EXPECT_TRUE(jet == lite) << t.nombre;
  }
}

// The tool: Jet 4 files by default, Jet 3 or the SQLite stand-in on request.
TEST_F(JetEscritor, VelorinaMuestraEscribeJetOSqlite) {
  // The tool's path comes from the build as a macro.
  const std::string bin = VELORINA_MUESTRA_BIN;
  Ejecuta(Comillas(bin) + " --dir " + Comillas(Ruta("jet")) + " --lineas 50 --anio 2026");
  Ejecuta(Comillas(bin) + " --dir " + Comillas(Ruta("jet3")) + " --formato jet3 --lineas 50 --anio 2026");
  Ejecuta(Comillas(bin) + " --dir " + Comillas(Ruta("lite")) + " --sqlite --lineas 50 --anio 2026");
  for (const char* archivo : {"dbpar.mdb", "dbcon26.mdb", "dbmov26.mdb"}) {
    SCOPED_TRACE(archivo);
    const std::string lite = prueba::Lee(Ruta("lite/") + archivo);
    // Byte 0x14 holds the version: 1 for Jet 4, 0 for Jet 3.
    for (auto [dir, version] : {std::pair{"jet/", '\x01'}, {"jet3/", '\x00'}}) {
      const std::string jet = prueba::Lee(Ruta(dir) + archivo);
      ASSERT_GE(jet.size(), datos::jet::kPagina3);
      // Bytes 4 to 19 of a Jet file are its signature text, ending in a zero byte.
      EXPECT_EQ(jet.substr(4, 16), std::string("Standard Jet DB\0", 16));
      EXPECT_EQ(jet[0x14], version);
    }
    EXPECT_EQ(lite.substr(0, 16), std::string("SQLite format 3\0", 16));
  }
  // 50 lines give 50 MOVIMIENTO rows in both Jet forms.
  EXPECT_EQ(Exporta(Ruta("jet/dbcon26.mdb"), "MOVIMIENTO").size(), 50u);
  EXPECT_EQ(Exporta(Ruta("jet3/dbcon26.mdb"), "MOVIMIENTO").size(), 50u);
  // --sqlite without --dir, or an unknown form, is a usage error.
  for (const char* mal : {" --sqlite --lineas 5", " --dir x --formato jet5 --lineas 5"}) {
    // std::system replaces Ejecuta here, which would fail the test on the nonzero exit these calls
    // need; 2 is the usage error status.
    int estado = std::system((Comillas(bin) + mal + " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 2) << mal;
  }
}

}  // namespace
}  // namespace velorina
