// The catalog and table definitions of a Jet file, read by our own code:
// every table of every file Access saved (and of our writers' files) as
// mdb-export reads it, columns as the writer declared them, and a damaged
// catalog or definition answered at once with a Spanish message.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "Fixtura.h"
#include "JetArchivo.h"
#include "platform/Errores.h"
#include "platform/Moneda.h"
#include "platform/db/ArchivoDatos.h"
#include "platform/db/Conexion.h"
#include "platform/db/jet/ArchivoJet.h"
#include "platform/db/jet/CatalogoJet.h"
#include "platform/db/jet/ModuloJet.h"
#include "platform/db/jet/PaginaJet.h"
#include "platform/db/jet/PaginaJet3.h"

namespace velorina {
namespace {

using datos::jet::TipoJet;
using datos::jet::VersionJet;
using prueba::DirTemporal;

// Root of the shared sample files; the tests that need it skip when it is absent.
const std::string kCompartido = std::string(VELORINA_COMPARTIDO) + "/jet";

// mdb-export's separators and Null: bytes no value here holds.
constexpr char kCampo = '\x1f', kFila = '\x1e', kNulo = '\x18';

// Runs a shell command and returns everything it wrote to stdout, read in 64 KiB chunks until
// fread returns 0. A failed popen returns empty text without failing the test. Any exit other than
// a normal exit with status 0 is reported as a non-fatal failure, and the output is still
// returned.
std::string Ejecuta(const std::string& orden) {
  std::string salida;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(orden.c_str(), "r"), pclose);
  if (!p) return salida;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p.get())) > 0;) salida.append(buf, n);
  // Releasing the pointer before calling pclose makes pclose run once, here, so its exit status
  // can be checked; the deleter would otherwise discard it.
  int estado = pclose(p.release());
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << orden;
  return salida;
}

// Splits on a separator, dropping a trailing empty piece: "a\x1fb\x1f" gives {"a","b"} but
// "a\x1f\x1fb" gives {"a","","b"}. Empty input gives no pieces.
std::vector<std::string> Parte(const std::string& s, char separador) {
  std::vector<std::string> partes;
  std::size_t i = 0;
  for (std::size_t j; (j = s.find(separador, i)) != std::string::npos; i = j + 1) partes.push_back(s.substr(i, j - i));
  if (i < s.size()) partes.push_back(s.substr(i));
  return partes;
}

// Picks the decoder from a probe of the file. Jet3 gets the code the probe reports through codigo;
// any other form falls back to Jet4.
const jet::Decodificador& FormatoDe(const std::string& ruta) {
  int codigo = 0;
  return FormaDeArchivo(ruta, nullptr, &codigo) == FormaArchivo::Jet3 ? jet::Jet3(codigo) : jet::Jet4();
}

// A value in one form for both readers: numbers and amounts by their value,
// dates with their time, Null and empty text alike (mdb-export prints both
// the same).
std::string Canonico(const jet::ColumnaJet& c, std::string v) {
  // Empty text and mdb-export's Null byte both become "∅", so the two readers agree whichever one
  // they print.
  if (v.empty() || v == std::string(1, kNulo)) return "∅";
  switch (c.tipo) {
    case jet::kSiNo: return v == "0" ? "0" : "1";
    case jet::kMoneda: {
      std::optional<Moneda> m = LeeMoneda(v);
      // An amount LeeMoneda cannot parse is kept inside ¿…?, so a mismatch shows the raw text.
      return m ? std::to_string(m->diezmilesimas) : "¿" + v + "?";
    }
    // Single-precision values are compared after going through float. For example, "1.5" gives
    // "1.500000" on both sides.
    case jet::kSimple: return std::to_string(std::stof(v));
    case jet::kDoble: {
      char b[32];
      std::snprintf(b, sizeof b, "%.15g", std::stod(v));
      return b;
    }
    // A date printed without a time, e.g. "2026-03-01", becomes "2026-03-01 00:00:00", matching
    // the -T form.
    case jet::kFechaHora: return v.size() == 10 ? v + " 00:00:00" : v;
    case jet::kNumerico:
      // Trailing zeros and the point are trimmed only when there is a decimal point: "-1.250"
      // becomes "-1.25".
      if (v.find('.') != std::string::npos) v.erase(v.find_last_not_of("0.") + 1);
      return v;
    default: return v;
  }
}

// One table as seen by a reader: the header names and the canonical text of every row.
struct Tabla {
  std::vector<std::string> columnas;
  std::vector<std::vector<std::string>> filas;  // sorted: the readers may meet moved rows apart
};

// Exports one table with mdb-export: no quoting (-Q), custom field and row separators (-d/-R), the
// Null marker (-0), binary as hex (-b hex), and fixed date and datetime formats (-D/-T). Rows are
// then split on kFila and fields on kCampo.
Tabla SegunMdbExport(const std::string& ruta, const jet::TablaJet& t) {
  std::string salida = Ejecuta(std::string("mdb-export -Q -d '") + kCampo + "' -R '" + kFila + "' -0 '" + kNulo +
                               "' -b hex -D '%Y-%m-%d' -T '%Y-%m-%d %H:%M:%S' '" + ruta + "' '" + t.nombre + "'");
  Tabla r;
  std::vector<std::string> filas = Parte(salida, kFila);
  // No output at all yields an empty table. Otherwise the first row is the header.
  if (filas.empty()) return r;
  r.columnas = Parte(filas[0], kCampo);
  for (std::size_t i = 1; i < filas.size(); ++i) {
    std::vector<std::string> campos = Parte(filas[i], kCampo);
    // Parte drops a trailing empty field, so each row is padded with "" up to the column count
    // before canonicalising.
    campos.resize(t.columnas.size());
    for (std::size_t k = 0; k < campos.size(); ++k) campos[k] = Canonico(t.columnas[k], campos[k]);
    r.filas.push_back(std::move(campos));
  }
  // Rows are sorted so that row order does not affect the comparison.
  std::sort(r.filas.begin(), r.filas.end());
  return r;
}

// The table through our reader alone: the virtual table's values as SQLite
// gets them.
Tabla SegunNosotros(const std::string& ruta, std::size_t k) {
  // A separate ArchivoJet is opened here, so the catalog read in ComoMdbExport is not the one
  // handed to SQLite.
  auto archivo = std::make_unique<jet::ArchivoJet>(ruta, FormatoDe(ruta));
  const jet::TablaJet& t = archivo->Tablas()[k];
  Tabla r;
  for (const jet::ColumnaJet& c : t.columnas) r.columnas.push_back(c.nombre);
  sqlite3* db = nullptr;
  // A private in-memory database that holds only the virtual table.
  sqlite3_open(":memory:", &db);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> cierra(db, sqlite3_close);
  EXPECT_EQ(jet::RegistraModuloJet(db, std::move(archivo)), SQLITE_OK);
  // The table's index in the catalog is the module's argument, so the virtual table t serves table
  // k.
  EXPECT_EQ(sqlite3_exec(db, ("CREATE VIRTUAL TABLE t USING velorina_jet(" + std::to_string(k) + ")").c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::string> fila;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      std::string v;
      // Blobs are turned into two upper-case hex digits per byte, to match mdb-export's -b hex
      // output.
      if (sqlite3_column_type(st, i) == SQLITE_BLOB) {
        const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
        for (int j = 0; j < sqlite3_column_bytes(st, i); ++j) {
          char h[3];
          std::snprintf(h, sizeof h, "%02X", b[j]);
          v += h;
        }
      } else if (sqlite3_column_type(st, i) == SQLITE_FLOAT && t.columnas[i].tipo != jet::kDoble &&
                 t.columnas[i].tipo != jet::kSimple) {
        char b[64];  // an amount handed over as the double nearest to it
        std::snprintf(b, sizeof b, "%.4f", sqlite3_column_double(st, i));
        v = b;
      } else if (sqlite3_column_type(st, i) != SQLITE_NULL) {
        v = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      }
      fila.push_back(Canonico(t.columnas[static_cast<std::size_t>(i)], v));
    }
    r.filas.push_back(std::move(fila));
  }
  // The loop must end with SQLITE_DONE; an error while stepping fails the test with SQLite's
  // message.
  EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  std::sort(r.filas.begin(), r.filas.end());
  return r;
}

// Every table the file lists, in its order, and each one's columns and rows
// as mdb-export gives them. Returns how many rows were compared.
std::size_t ComoMdbExport(const std::string& ruta) {
  // mdb-tables -1 prints one table per line. The final newline adds no empty name, because of how
  // Parte splits.
  std::vector<std::string> suyas = Parte(Ejecuta("mdb-tables -1 '" + ruta + "'"), '\n');
  const jet::ArchivoJet archivo(ruta, FormatoDe(ruta));
  // A file Access saved must read with no table marked as damaged.
  EXPECT_TRUE(archivo.Danadas().empty()) << ruta;
  std::vector<std::string> nuestras;
  for (const jet::TablaJet& t : archivo.Tablas()) nuestras.push_back(t.nombre);
  // Both the table names and their order must match.
  EXPECT_EQ(nuestras, suyas) << ruta;
  std::size_t filas = 0;
  for (std::size_t k = 0; k < archivo.Tablas().size(); ++k) {
    const jet::TablaJet& t = archivo.Tablas()[k];
    Tabla esperada = SegunMdbExport(ruta, t);
    Tabla leida = SegunNosotros(ruta, k);
    EXPECT_EQ(leida.columnas, esperada.columnas) << ruta << ": " << t.nombre;
    EXPECT_EQ(leida.filas, esperada.filas) << ruta << ": " << t.nombre;
    // The row count comes from mdb-export's side, so a reader that returns nothing still shows up
    // as rows expected.
    filas += esperada.filas.size();
  }
  return filas;
}

// Every table of every file Access saved (97, 2000, 2002-2003), whatever
// files the folder holds.
TEST(CatalogoJet, CadaTablaDeLosArchivosDeAccessComoLaLeeMdbExport) {
  // The test is skipped, not failed, when the shared folder is absent.
  if (!std::filesystem::exists(kCompartido)) GTEST_SKIP() << "falta " << kCompartido;
  std::size_t archivos = 0, filas = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(kCompartido)) {
    if (e.path().extension() != ".mdb") continue;
    SCOPED_TRACE(e.path().string());
    filas += ComoMdbExport(e.path().string());
    ++archivos;
  }
  // At least five .mdb files and at least one row must have been compared, so an emptied folder
  // cannot pass.
  EXPECT_GE(archivos, 5u);
  EXPECT_GT(filas, 0u);
}

// Our writers' files, Jet 4 and Jet 3: each column's entry as written (type,
// size, precision and scale, compression, the row layout), the catalog
// without a replaced table, and the rows as mdb-export reads them.
class CatalogoEscrito : public ::testing::TestWithParam<VersionJet> {};

// Writes a file, reads its catalog back, and checks each column entry against what was declared.
TEST_P(CatalogoEscrito, ColumnasComoSeEscribieronYFilasComoLasLeeMdbExport) {
  DirTemporal dir{"catalogo-escrito"};
  const std::string ruta = dir.ruta() + "/escrito.mdb";
  const bool jet3 = GetParam() == VersionJet::Jet3;
  const std::vector<datos::jet::ColumnaJet> columnas = {
      {"ID", TipoJet::Long},        {"NOMBRE", TipoJet::Texto, 40}, {"PLANO", TipoJet::Texto, 10, false},
      {"N", TipoJet::Integer},      {"IMPORTE", TipoJet::Currency}, {"DIA", TipoJet::FechaHora},
      {"NOTA", TipoJet::Memo},      {"ACTIVO", TipoJet::SiNo},      {"TASA", TipoJet::Decimal, 0, true, 12, 3},
      {"Año ñ", TipoJet::Texto, 5},
  };
  {
    datos::jet::OpcionesJet o;
    o.version = GetParam();
    datos::jet::ArchivoJet a(ruta, o);
    // VIEJA is replaced at the end by "vieja". The catalog must list only the later one, after
    // VALORES.
    a.Fila(a.Tabla("VIEJA", {{"X", TipoJet::Long}}), {1});
    int t = a.Tabla("VALORES", columnas);
    // The 3000-character memo is long enough to go beyond a short inline value. The decimal is
    // given as text.
    a.Fila(t, {1, "Núñez", "x", 7, "-12.5", "2026-03-01 10:30:00", std::string(3000, 'm'), 1, "-1.250", "ñ"});
    // Every column but ID and ACTIVO is Null.
    a.Fila(t, {2, Nulo{}, Nulo{}, Nulo{}, Nulo{}, Nulo{}, Nulo{}, 0, Nulo{}, Nulo{}});
    a.Fila(a.Tabla("vieja", {{"Y", TipoJet::Texto, 3}}), {"z"});
    // Termina finishes the file, and the enclosing block closes the writer before the reader opens
    // the path.
    a.Termina();
  }
  const jet::ArchivoJet archivo(ruta, jet3 ? jet::Jet3(1252) : jet::Jet4());
  ASSERT_EQ(archivo.Tablas().size(), 2u);
  const jet::TablaJet& t = archivo.Tablas()[0];
  EXPECT_EQ(t.nombre, "VALORES");
  EXPECT_EQ(archivo.Tablas()[1].nombre, "vieja");
  // Two rows were written to VALORES.
  EXPECT_EQ(t.filas, 2u);
  EXPECT_TRUE(t.variables);
  ASSERT_EQ(t.columnas.size(), columnas.size());
  int fijas = 0, variables = 0;
  for (std::size_t k = 0; k < columnas.size(); ++k) {
    const jet::ColumnaJet& c = t.columnas[k];
    const datos::jet::ColumnaJet& w = columnas[k];
    SCOPED_TRACE(w.nombre);
    const bool texto = w.tipo == TipoJet::Texto || w.tipo == TipoJet::Memo;
    EXPECT_EQ(c.nombre, w.nombre);
    EXPECT_EQ(c.tipo, static_cast<int>(w.tipo));
    EXPECT_EQ(c.numero, static_cast<int>(k));
    EXPECT_EQ(c.fija, !texto);
    // Fixed and variable columns are numbered separately, each in declaration order. Fixed: ID 0,
    // N 1, IMPORTE 2, DIA 3, ACTIVO 4, TASA 5. Variable: NOMBRE 0, PLANO 1, NOTA 2, "Año ñ" 3.
    EXPECT_EQ(c.fija ? c.ordenFija : c.variable, c.fija ? fijas++ : variables++);
    // Compression is expected only on Jet 4, only for text and memo, and only when the writer
    // asked for it; PLANO declares false.
    EXPECT_EQ(c.comprimida, !jet3 && texto && w.comprimida);
    EXPECT_FALSE(c.autonumero);
    if (w.tipo == TipoJet::Decimal) {
      EXPECT_EQ(c.precision, 12);
      EXPECT_EQ(c.escala, 3);
    }
    if (w.tipo == TipoJet::Texto) {
      // Text size is in bytes: NOMBRE's 40 characters are 80 on Jet 4 and 40 on Jet 3.
      EXPECT_EQ(c.tamano, w.largo * (jet3 ? 1 : 2));
    }
  }
  // Three rows in total: two in VALORES and one in vieja.
  EXPECT_EQ(ComoMdbExport(ruta), 3u);
}

INSTANTIATE_TEST_SUITE_P(, CatalogoEscrito, ::testing::Values(VersionJet::Jet4, VersionJet::Jet3),
                         [](const auto& i) { return i.param == VersionJet::Jet3 ? "Jet3" : "Jet4"; });

// ---- damage

void Pon16(std::string& b, std::size_t en, std::uint32_t v) {
  // Writes little-endian: the low byte goes first. at() throws if the offset falls past the file's
  // end.
  b.at(en) = static_cast<char>(v);
  b.at(en + 1) = static_cast<char>(v >> 8);
}
void Pon32(std::string& b, std::size_t en, std::uint32_t v) {
  // For example, 0x01020304 is written as bytes 04 03 02 01.
  Pon16(b, en, v & 0xFFFF);
  Pon16(b, en + 2, v >> 16);
}

// A catalog or a definition damaged anywhere, in a file Access saved of each
// version: opening says so at once (the whole file), or the table says so
// when it is used (its definition), and the other tables still read. A
// definition that goes on to a page already read is an error, not a loop.
class CatalogoDanado : public ::testing::TestWithParam<const char*> {};

TEST_P(CatalogoDanado, CadaDanoSeDiceEnseguida) {
  // Each parameter is a path relative to the shared folder.
  const std::string original = kCompartido + "/" + GetParam();
  if (!std::filesystem::exists(original)) GTEST_SKIP() << "falta " << original;
  // The original bytes are read once; every case damages its own copy.
  const std::string bytes = prueba::Lee(original);
  const jet::Decodificador& formato = FormatoDe(original);
  const jet::FormaDefinicion& f = formato.Definicion();
  const std::size_t tam = formato.TamanoPagina();
  std::uint32_t tabla1 = 0;
  {
    const jet::ArchivoJet a(original, formato);
    for (const jet::TablaJet& t : a.Tablas())
      if (t.nombre == "Table1") tabla1 = t.definicion;
  }
  // Table1 must exist in the sample, because several cases damage its definition.
  ASSERT_NE(tabla1, 0u);
  // Byte offsets of the catalog's and Table1's definition pages: page number times page size.
  const std::size_t cat = jet::kPaginaCatalogo * tam, t1 = tabla1 * tam;
  // The catalog's first data page: the first page its map names.
  std::uint32_t datosCatalogo = 0;
  {
    const jet::ArchivoJet a(original, formato);
    // The catalog's own definition is read to reach its page map. The first page the map yields is
    // a data page used by two cases.
    const jet::TablaJet objetos = jet::LeeDefinicion(a, jet::kPaginaCatalogo);
    jet::MapaPaginas mapa(a, objetos.mapa);
    datosCatalogo = mapa.Siguiente();
  }
  ASSERT_NE(datosCatalogo, 0u);
  struct Caso {
    const char* nombre;
    std::function<void(std::string&)> dana;
    // A null enMensaje means only Table1 fails, and Table3 must still read.
    const char* enMensaje;  // at opening; null: Table1 alone
  };
  const Caso casos[] = {
      {"catalogo que vuelve a su pagina",
       [&](std::string& b) {
         Pon16(b, cat + f.bloque + 5, 255);
         // The continuation pointer at offset 4 is made to name the catalog's own page, so
         // following it would revisit a page.
         Pon32(b, cat + 4, jet::kPaginaCatalogo);
       },
       "ya leída"},
      {"catalogo que sigue en una pagina de datos", [&](std::string& b) { Pon16(b, cat + f.bloque + 5, 255); Pon32(b, cat + 4, datosCatalogo); },
       "no es de la definición"},
      {"catalogo sin pagina de definicion", [&](std::string& b) { b[cat] = 0x01; }, "catálogo"},
      {"catalogo con indices sin fin", [&](std::string& b) { Pon32(b, cat + f.bloque + 11, 0xFFFFFFFF); },
       "más larga que el archivo"},
      {"catalogo sin su columna Name",
       [&](std::string& b) {
         // The Name column is searched within the catalog page, as UTF-16LE with a length prefix
         // on the kPagina size and as single-byte text with a length prefix otherwise.
         std::size_t en = b.find(tam == jet::kPagina ? std::string("\x08\0N\0a\0m\0e\0", 10) : "\x04Name", cat);
         ASSERT_LT(en, cat + tam);
         // The length prefix is skipped, 2 bytes or 1, so the letter written over is the name's
         // first.
         b[en + (tam == jet::kPagina ? 2 : 1)] = 'X';  // the name's first letter
       },
       "Name"},
      {"catalogo con registros fuera de su pagina",
       [&](std::string& b) { Pon16(b, datosCatalogo * tam + (tam == jet::kPagina ? 14 : 10), 0x1FFF); }, "fuera"},
      {"definicion que vuelve a su pagina",
       [&](std::string& b) {
         Pon16(b, t1 + f.bloque + 5, 255);
         Pon32(b, t1 + 4, tabla1);
       },
       nullptr},
      {"definicion que dice mas columnas de las que tiene", [&](std::string& b) { Pon16(b, t1 + f.bloque + 5, 200); },
       nullptr},
      {"definicion con demasiadas columnas", [&](std::string& b) { Pon16(b, t1 + f.bloque + 5, 300); }, nullptr},
      {"definicion sin su mapa", [&](std::string& b) { Pon32(b, t1 + f.bloque + 15, 0xFFFFFF00); },
       nullptr},
      {"definicion con el mapa en un registro que no hay",
       [&](std::string& b) { b[t1 + f.bloque + 15] = static_cast<char>(0xFE); }, nullptr},
  };
  DirTemporal dir{"catalogo-danado"};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A fresh copy per case, so no damage carries over to the next case.
    std::string danado = bytes;
    c.dana(danado);
    const std::string ruta = dir.ruta() + "/danado.mdb";
    // The same path is overwritten for every case.
    prueba::Escribe(ruta, danado);
    // Timing covers opening and both queries. Damage that led to looping or long reads would
    // exceed the one-second limit below.
    const auto inicio = std::chrono::steady_clock::now();
    std::string mensaje;
    std::size_t otras = 0;
    try {
      Conexion cnn;
      cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta);
      Recordset rs;
      rs.Open("SELECT COUNT(*) FROM Table3", cnn);
      // Set only after Table3 was read, showing that the other tables still work.
      otras = 1;
      // This query is expected to throw for every case.
      rs.Open("SELECT * FROM Table1", cnn);
    } catch (const ErrorEjecucion& e) {
      mensaje = e.what();
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_LT(ms, 1000) << mensaje;
    // Every message must name the file path and say it is damaged.
    EXPECT_NE(mensaje.find("El archivo '" + ruta + "' está dañado: "), std::string::npos) << mensaje;
    if (c.enMensaje) {
      EXPECT_NE(mensaje.find(c.enMensaje), std::string::npos) << mensaje;
      // Damage to the catalog must stop the file at opening, before Table3 is read.
      EXPECT_EQ(otras, 0u);
    } else {
      EXPECT_NE(mensaje.find("no se puede leer la definición de la tabla 'Table1'"), std::string::npos) << mensaje;
      EXPECT_EQ(otras, 1u);
    }
  }
}

// The cases run on one file of each version: index 0 is the Jet 4 file and index 1 the Jet 3 file.
INSTANTIATE_TEST_SUITE_P(Access, CatalogoDanado, ::testing::Values("access2000.mdb", "access97/testV1997.mdb"),
                         [](const auto& i) { return i.index == 0 ? "Jet4" : "Jet3"; });

// A file's header must be of the version its decoder reads.
TEST(CatalogoJet, CabeceraDeOtraVersion) {
  const std::string ruta = kCompartido + "/access2000.mdb";
  if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "falta " << ruta;
  try {
    // A Jet 4 file given the Jet 3 decoder must throw from the constructor.
    jet::ArchivoJet a(ruta, jet::Jet3(1252));
    ADD_FAILURE() << "abrió un Jet 4 como Jet 3";
  } catch (const ErrorEjecucion& e) {
    EXPECT_NE(std::string(e.what()).find("está dañado: su estructura no se reconoce"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace velorina
