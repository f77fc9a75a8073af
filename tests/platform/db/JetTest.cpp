// The Access-file provider on real files: Jet 4 ones saved by Access 2000
// and 2002-2003 and Jet 3 ones saved by Access 97, read through the
// database client with SQL, and copies of them damaged byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Fixtura.h"
#include "JetArchivo.h"
#include "platform/Errores.h"
#include "platform/db/jet/ArchivoJet.h"
#include "platform/db/jet/PaginaJet.h"
#include "platform/db/jet/PaginaJet3.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

using prueba::DirTemporal;

std::string Compartido(const std::string& nombre) { return std::string(VELORINA_COMPARTIDO) + "/jet/" + nombre; }

// Why a test on a file Access saved is skipped: without the folder, one
// reason for all of them, which scripts/test.sh prints once.
std::string Falta(const std::string& ruta) {
  const std::string carpeta = Compartido("");
  return "falta " + (std::filesystem::exists(carpeta) ? ruta : carpeta) +
         ": los archivos que guardó Access (access2000.mdb, access2003.mdb, access97/) vienen de las pruebas de "
         "mdb-reader y de Jackcess (su README.md); -DVELORINA_COMPARTIDO=CARPETA nombra otra carpeta";
}

std::string Cadena(const std::string& ruta, const std::string& clave = "") {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta +
         ";Persist Security Info=False;Jet OLEDB:Database Password=" + clave;
}

Moneda M(std::string_view t) { return *LeeMoneda(t); }

class JetAccessTest : public ::testing::TestWithParam<const char*> {
 protected:
  Conexion cnn;
  void SetUp() override {
    std::string ruta = Compartido(GetParam());
    if (!std::filesystem::exists(ruta)) GTEST_SKIP() << Falta(ruta);
    cnn.Open(Cadena(ruta));
  }
};

TEST_P(JetAccessTest, LeeTable1ConLosValoresDeAccess) {
  Recordset rs;
  rs.Open("SELECT * FROM Table1 ORDER BY A DESC", cnn);
  ASSERT_EQ(rs.NumeroCampos(), 9u);
  const std::vector<Valor> esperadas[] = {
      {"abcdefg", "hijklmnop", 2, 222, 333333333, M("444.555"), Fecha{1974, 9, 21}, M("3.5"), -1},
      {"a", "b", 0, 0, 0, Moneda{}, Fecha{1981, 12, 12}, Moneda{}, 0},
  };
  for (const auto& fila : esperadas) {
    ASSERT_FALSE(rs.Eof());
    for (std::size_t i = 0; i < fila.size(); ++i)
      EXPECT_EQ(rs.Campo(static_cast<int>(i)), fila[i]) << rs.NombreCampo(static_cast<int>(i));
    rs.MoveNext();
  }
  EXPECT_TRUE(rs.Eof());
}

TEST_P(JetAccessTest, ElSqlDelProgramaCorreSinCambios) {
  struct Caso {
    const char* sql;
    std::vector<Valor> parametros;
    std::vector<Valor> columna0;  // the first column of every row, in order
  };
  const Caso casos[] = {
      // Text compares without regard to case, as in Jet.
      {"SELECT A FROM Table1 WHERE A IN ('ABCDEFG','x')", {}, {"abcdefg"}},
      {"SELECT A FROM Table1 WHERE B=?", {Valor("HIJKLMNOP")}, {"abcdefg"}},
      {"SELECT E FROM Table1 WHERE G BETWEEN #09-01-1974# AND #09-30-1974#", {}, {333333333}},
      {"SELECT D+1 AS X FROM Table1 WHERE E=? ORDER BY 1", {Valor(0)}, {1}},
      {"SELECT A+' ('+B+')' AS T FROM Table1 ORDER BY C", {}, {"a (b)", "abcdefg (hijklmnop)"}},
      {"SELECT T1.A FROM Table1 AS T1 INNER JOIN Table1 AS T2 ON T1.A=T2.B WHERE T1.C=0", {}, {}},
      {"SELECT T1.A FROM Table1 AS T1 INNER JOIN Table1 AS T2 ON T1.E=T2.E ORDER BY T1.A", {}, {"a", "abcdefg"}},
      {"SELECT COUNT(*) AS N FROM Table3", {}, {0}},
      {"SELECT COUNT(*) AS N FROM Table2 WHERE column89 IS NULL", {}, {0}},
  };
  for (const Caso& c : casos) {
    Recordset rs;
    rs.Open(c.sql, cnn, c.parametros);
    std::vector<Valor> vistos;
    for (; !rs.Eof(); rs.MoveNext()) vistos.push_back(rs.Campo(0));
    EXPECT_EQ(vistos, c.columna0) << c.sql;
  }
}

// A look-up by parameter copies its table while another query still reads it
// from the file: both go on, and the first one can start again.
TEST_P(JetAccessTest, UnaConsultaAbiertaSigueMientrasSeCopiaSuTabla) {
  Recordset todas;
  todas.Open("SELECT A FROM Table1", cnn);
  ASSERT_FALSE(todas.Eof());
  Valor primera = todas.Campo(0);
  std::vector<Valor> vistas{primera};
  for (int vez = 0; vez < 2; ++vez) {
    Recordset una;
    una.Open("SELECT E FROM Table1 WHERE A=?", cnn, {Valor("A")});
    ASSERT_FALSE(una.Eof());
    EXPECT_EQ(una.Campo(0), Valor(0));
  }
  todas.MoveNext();
  ASSERT_FALSE(todas.Eof());
  EXPECT_NE(todas.Campo(0), primera);
  vistas.push_back(todas.Campo(0));
  todas.MoveNext();
  EXPECT_TRUE(todas.Eof());
  // Asked again, it reads the copy: the same rows, in whatever order.
  todas.MoveFirst();
  std::vector<Valor> otra;
  for (; !todas.Eof(); todas.MoveNext()) otra.push_back(todas.Campo(0));
  EXPECT_TRUE(std::is_permutation(otra.begin(), otra.end(), vistas.begin(), vistas.end()));
}

INSTANTIATE_TEST_SUITE_P(Access, JetAccessTest,
                         ::testing::Values("access2000.mdb", "access2003.mdb", "access97/testV1997.mdb"),
                         [](const auto& i) { return i.index == 2 ? std::string("access97") : "access" + std::to_string(2000 + 3 * i.index); });

// Every table of the three files Access 97 saved, row by row as mdb-export
// prints them (Null as "-"): rows Access deleted are gone, rows that grew and
// moved to other pages are read where they went, a column deleted from the
// design (data2) is not there.
TEST(JetAccess97, CadaTablaComoLaLeeMdbExport) {
  struct Caso {
    const char* archivo;
    const char* sql;
    std::vector<std::string> filas;
  };
  const Caso casos[] = {
      {"testV1997.mdb", "SELECT * FROM Table1",
       {"a|b|0|0|0|0|12/12/1981|0|0", "abcdefg|hijklmnop|2|222|333333333|444.555|21/09/1974|3.5|-1"}},
      {"testV1997.mdb", "SELECT * FROM Table2", {}},
      {"testV1997.mdb", "SELECT * FROM Table3", {}},
      {"testV1997.mdb", "SELECT * FROM Table4", {}},
      {"delTestV1997.mdb", "SELECT * FROM [Table]", {"z|y", "v|u"}},
      {"overflowTestV1997.mdb", "SELECT * FROM Table1",
       {"row1col1|-|-|-|-|-|-|-|-", "row2col1|row2col3|-|-|-|-|-|-|-", "-|row3col3|-|-|-|-|-|row3col9|-",
        "row4col1|row4col2|-|-|-|-|-|-|-", "-|row5col2|-|-|-|-|-|-|-", "-|row6col2|row6col3|-|-|-|-|-|-",
        "row7col1|-|-|-|-|row7col7|-|-|-"}},
  };
  for (const Caso& c : casos) {
    std::string ruta = Compartido(std::string("access97/") + c.archivo);
    if (!std::filesystem::exists(ruta)) GTEST_SKIP() << Falta(ruta);
    Conexion cnn;
    cnn.Open(Cadena(ruta));
    Recordset rs;
    rs.Open(c.sql, cnn);
    std::vector<std::string> filas;
    for (; !rs.Eof(); rs.MoveNext()) {
      std::string f;
      for (int i = 0; i < static_cast<int>(rs.NumeroCampos()); ++i) {
        Valor v = rs.Campo(i);
        f += (i ? "|" : "") + (v.EsNulo() ? std::string("-") : ComoTexto(v));
      }
      filas.push_back(f);
    }
    EXPECT_EQ(filas, c.filas) << c.archivo << ": " << c.sql;
  }
}

// Files of our own writer, in both versions, with what the sample data
// leave out: Memo in the row, on one LVAL page and along several, Yes/No,
// Nulls, and deleted and moved rows around them (a moved row's long value
// is read while the row itself still is).
class JetEscrito : public ::testing::TestWithParam<datos::jet::VersionJet> {};

TEST_P(JetEscrito, MemoSiNoYFilasMovidas) {
  using datos::jet::Marca;
  using datos::jet::TipoJet;
  auto largo = [](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; s.size() < n; ++i) s += "Señal € " + std::to_string(i) + "; ";
    return s;
  };
  struct Caso {
    std::vector<Valor> escrito;
    Marca marca;
    std::vector<Valor> leido;
  };
  const std::vector<Caso> casos = {
      {{1, "en la fila", 1}, Marca::Normal, {1, "en la fila", -1}},
      {{2, largo(1500), 0}, Marca::Normal, {2, largo(1500), 0}},
      {{3, "borrada", 1}, Marca::Borrada, {}},
      {{4, largo(20000), 1}, Marca::Movida, {4, largo(20000), -1}},
      {{5, Nulo{}, Nulo{}}, Marca::Normal, {5, Nulo{}, 0}},
      {{6, "", 0}, Marca::Movida, {6, "", 0}},
  };
  DirTemporal dir{"jet-escrito"};
  const std::string ruta = dir.ruta() + "/memo.mdb";
  {
    datos::jet::OpcionesJet o;
    o.version = GetParam();
    datos::jet::ArchivoJet a(ruta, o);
    int t = a.Tabla("MEMOS", {{"N", TipoJet::Long}, {"M", TipoJet::Memo}, {"S", TipoJet::SiNo}});
    for (const Caso& c : casos) a.Fila(t, c.escrito, c.marca);
    a.Termina();
  }
  Conexion cnn;
  cnn.Open(Cadena(ruta));
  Recordset rs;
  rs.Open("SELECT N, M, S FROM MEMOS ORDER BY N", cnn);
  for (const Caso& c : casos) {
    if (c.leido.empty()) continue;
    ASSERT_FALSE(rs.Eof());
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(rs.Campo(i), c.leido[static_cast<std::size_t>(i)]) << "fila " << ComoTexto(c.escrito[0]) << ", " << i;
    rs.MoveNext();
  }
  EXPECT_TRUE(rs.Eof());
}

// A table of more pages than an inline usage map covers (512 of Jet 4's, 1024
// of Jet 3's): its map goes through map pages, each covering its own stretch.
TEST_P(JetEscrito, TablaConMapaDePaginasDeMapa) {
  using datos::jet::TipoJet;
  const int kFilas = 6000;
  auto texto = [](int i) {
    return "Núñez € " + std::to_string(i) + std::string(static_cast<std::size_t>(200 + i % 30), 'z');
  };
  DirTemporal dir{"jet-grande"};
  const std::string ruta = dir.ruta() + "/grande.mdb";
  {
    datos::jet::OpcionesJet o;
    o.version = GetParam();
    datos::jet::ArchivoJet a(ruta, o);
    int t = a.Tabla("GRANDE", {{"N", TipoJet::Long}, {"A", TipoJet::Texto, 255}, {"B", TipoJet::Texto, 255}});
    for (int i = 0; i < kFilas; ++i) a.Fila(t, {i, texto(i), texto(i + 1)});
    a.Termina();
  }
  Conexion cnn;
  cnn.Open(Cadena(ruta));
  Recordset rs;
  rs.Open("SELECT N, A, B FROM GRANDE", cnn);
  int n = 0;
  for (; !rs.Eof(); rs.MoveNext(), ++n) {
    ASSERT_EQ(rs.Campo(0), Valor(n));
    ASSERT_EQ(rs.Campo(1), Valor(texto(n)));
    ASSERT_EQ(rs.Campo(2), Valor(texto(n + 1)));
  }
  EXPECT_EQ(n, kFilas);
}

// A period's bounds on a date column are checked by the scan itself: every
// comparison answers as SQLite answers it on the table's copy (a date with a
// time after the day's bare text, Null never), and the scan does check them.
TEST_P(JetEscrito, CondicionesDeFechaComoLasContestaSqlite) {
  using datos::jet::TipoJet;
  DirTemporal dir{"jet-fechas"};
  const std::string ruta = dir.ruta() + "/fechas.mdb";
  {
    datos::jet::OpcionesJet o;
    o.version = GetParam();
    datos::jet::ArchivoJet a(ruta, o);
    int t = a.Tabla("FECHAS", {{"N", TipoJet::Long}, {"F", TipoJet::FechaHora}});
    const std::vector<Valor> fechas = {"2025-12-31 23:59:59", "2026-01-01", "2026-01-15", Nulo{},
                                       "2026-01-31",          "2026-01-31 10:00:00", "2026-02-01", "1899-12-30"};
    for (std::size_t i = 0; i < fechas.size(); ++i) a.Fila(t, {static_cast<int>(i), fechas[i]});
    a.Termina();
  }
  auto filas = [](Conexion& cnn, const std::string& sql, const std::vector<Valor>& p = {}) {
    Recordset rs;
    rs.Open(sql, cnn, p);
    std::string s;
    for (; !rs.Eof(); rs.MoveNext()) s += ComoTexto(rs.Campo(0)) + " ";
    return s;
  };
  Conexion escaneo, copia;  // a query with a parameter reads a copy of the table, which SQLite filters
  escaneo.Open(Cadena(ruta));
  copia.Open(Cadena(ruta));
  const char* condiciones[] = {
      "F BETWEEN #01/01/2026# AND #01/31/2026#", "F >= '2026-01-31'", "F > '2026-01-31'", "F < '2026-02-01'",
      "F <= '2026-01-31 10:00:00'", "F = '2026-01-15'", "'2026-01-15' < F", "F > 5", "F = NULL",
      "F > '2026-01-01' COLLATE NOCASE", "F >= '' AND F < 'A'", "F BETWEEN #01/01/2026# AND #01/31/2026# AND N > 1",
      "F IN ('2026-01-15', '2026-01-31')", "F < '2026-01-01' OR F > '2026-01-31'", "NOT (F < '2026-01-31')",
  };
  for (const char* c : condiciones) {
    std::string sql = std::string("SELECT N FROM FECHAS WHERE ") + c;
    EXPECT_EQ(filas(escaneo, sql + " ORDER BY N"), filas(copia, sql + " AND ? = 1 ORDER BY N", {1})) << c;
  }
  EXPECT_EQ(filas(escaneo, "SELECT N FROM FECHAS WHERE F BETWEEN #01/01/2026# AND #01/31/2026# ORDER BY N"), "1 2 4 ");
  Recordset plan;
  plan.Open("EXPLAIN SELECT N FROM FECHAS WHERE F >= '2026-01-01'", escaneo);
  bool filtra = false;
  for (; !plan.Eof(); plan.MoveNext())
    filtra |= ComoTexto(plan.Campo(1)) == "VFilter" && ComoTexto(plan.Campo(5)).find(':') != std::string::npos;
  EXPECT_TRUE(filtra) << "la condición no llegó a la tabla";
}

INSTANTIATE_TEST_SUITE_P(, JetEscrito, ::testing::Values(datos::jet::VersionJet::Jet4, datos::jet::VersionJet::Jet3),
                         [](const auto& i) { return i.param == datos::jet::VersionJet::Jet3 ? "Jet3" : "Jet4"; });

// Where Table1's one data page and its first row are, found through the
// reader's own structure.
struct Sitio {
  std::uint32_t pagina = 0;
  std::size_t inicio = 0, fin = 0;  // the first row's bytes within the page
};

void Parcha(std::string& b, std::size_t en, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t x : bytes) b.at(en++) = static_cast<char>(x);
}

Sitio SitioDeTable1(const std::string& ruta) {
  jet::ArchivoJet a(ruta, jet::Jet4());
  for (const jet::TablaJet& t : a.Tablas()) {
    if (t.nombre != "Table1") continue;
    jet::MapaPaginas mapa(a, t.mapa);
    jet::Pagina buffer;
    for (std::uint32_t n = mapa.Siguiente(); n != 0; n = mapa.Siguiente()) {
      jet::Bytes p = a.Lee(n, buffer);
      if (p[0] == 1 && jet::Le32(p, 4) == t.definicion) return {n, jet::Le16(p, 14) & 0x1FFFu, jet::kPagina};
    }
  }
  ADD_FAILURE() << "Table1 sin página de datos";
  return {};
}

// Rows Jet leaves behind: a deleted one is skipped; a moved one is read where
// its pointer says, and the row it moved to (marked deleted, so that a scan
// meets it once) is not read again.
TEST(JetFilas, BorradasSeSaltanYMovidasSeSiguen) {
  std::string original = Compartido("access2000.mdb");
  if (!std::filesystem::exists(original)) GTEST_SKIP() << Falta(original);
  DirTemporal dir{"jet-filas"};
  std::string bytes = prueba::Lee(original);
  Sitio s = SitioDeTable1(original);
  std::size_t pag = s.pagina * jet::kPagina;
  std::size_t fila1 = pag + (jet::Le16(jet::Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()) + pag, jet::kPagina), 16) & 0x1FFFu);
  struct Caso {
    const char* nombre;
    std::function<void(std::string&)> cambia;
    std::vector<Valor> a;
  };
  const Caso casos[] = {
      {"primera borrada", [&](std::string& b) { b[pag + 15] = static_cast<char>(b[pag + 15] | 0x80); }, {"a"}},
      {"segunda movida a la primera",
       [&](std::string& b) {
         b[pag + 15] = static_cast<char>(b[pag + 15] | 0x80);
         b[pag + 17] = static_cast<char>(b[pag + 17] | 0x40);
         Parcha(b, fila1, {0, static_cast<std::uint8_t>(s.pagina), static_cast<std::uint8_t>(s.pagina >> 8), 0});
       },
       {"abcdefg"}},
  };
  for (const Caso& c : casos) {
    std::string cambiado = bytes;
    c.cambia(cambiado);
    std::string ruta = dir.ruta() + "/filas.mdb";
    prueba::Escribe(ruta, cambiado);
    Conexion cnn;
    cnn.Open(Cadena(ruta));
    Recordset rs;
    rs.Open("SELECT A FROM Table1", cnn);
    std::vector<Valor> vistos;
    for (; !rs.Eof(); rs.MoveNext()) vistos.push_back(rs.Campo(0));
    EXPECT_EQ(vistos, c.a) << c.nombre;
  }
}

// A database password sits masked in the header: the file opens with it
// (and a file without one opens with any), never with another, and the
// error does not show it.
// Jet 4 keeps it in UCS-2, Jet 3 in the file's code page (Windows-1252 here).
class JetContrasena : public ::testing::TestWithParam<std::pair<const char*, std::vector<std::uint8_t>>> {};

TEST_P(JetContrasena, SoloConLaSuya) {
  std::string original = Compartido(GetParam().first);
  if (!std::filesystem::exists(original)) GTEST_SKIP() << Falta(original);
  DirTemporal dir{"jet-clave"};
  std::string bytes = prueba::Lee(original);
  // With no password the stored bytes are the mask itself (Jet 3: zeros),
  // and the header's block is a stream cipher: XOR-ing the password in sets it.
  const std::string clave = "Ñu9";
  const std::vector<std::uint8_t>& guardada = GetParam().second;
  std::string protegido = bytes;
  for (std::size_t i = 0; i < guardada.size(); ++i)
    protegido[0x42 + i] = static_cast<char>(protegido[0x42 + i] ^ guardada[i]);
  std::string ruta = dir.ruta() + "/clave.mdb", libre = dir.ruta() + "/libre.mdb";
  prueba::Escribe(ruta, protegido);
  prueba::Escribe(libre, bytes);
  auto abre = [](const std::string& r, const std::string& c) {
    Conexion cnn;
    cnn.Open(Cadena(r, c));
    Recordset rs;
    rs.Open("SELECT COUNT(*) FROM Table1", cnn);
    EXPECT_EQ(rs.Campo(0), Valor(2));
  };
  abre(ruta, clave);
  abre(libre, "");
  abre(libre, "otra");
  for (const char* mala : {"", "ñu9", "Ñu99"}) {
    try {
      abre(ruta, mala);
      ADD_FAILURE() << "abrió con '" << mala << "'";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.numero(), -2147217843);
      EXPECT_NE(std::string(e.what()).find("contraseña"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find(clave), std::string::npos) << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Access, JetContrasena,
                         ::testing::Values(std::pair{"access2000.mdb", std::vector<std::uint8_t>{0xD1, 0, 'u', 0, '9', 0}},
                                           std::pair{"access97/testV1997.mdb", std::vector<std::uint8_t>{0xD1, 'u', '9'}}),
                         [](const auto& i) { return i.index == 0 ? "Jet4" : "Jet3"; });

// What the header of an Access 97 file can hold that is not read: each a
// clear error naming the file.
TEST(JetAccess97, CabecerasQueNoSeLeen) {
  std::string original = Compartido("access97/testV1997.mdb");
  if (!std::filesystem::exists(original)) GTEST_SKIP() << Falta(original);
  DirTemporal dir{"jet3-cabecera"};
  const std::string bytes = prueba::Lee(original);
  struct Caso {
    const char* nombre;
    std::function<void(std::string&)> cambia;
    const char* enMensaje;
  };
  // The code page sits in the header's stream-ciphered block: XOR changes it (1252 -> 932).
  const Caso casos[] = {
      {"cifrado", [](std::string& b) { b[0x3E] = static_cast<char>(b[0x3E] ^ 0x5A); }, "cifrada"},
      {"texto en japonés",
       [](std::string& b) {
         b[0x3C] = static_cast<char>(b[0x3C] ^ ((1252 ^ 932) & 0xFF));
         b[0x3D] = static_cast<char>(b[0x3D] ^ ((1252 ^ 932) >> 8));
       },
       "página de códigos 932"},
      {"accdb", [](std::string& b) { b[0x14] = 3; }, ".accdb"},
      {"sin la página de datos de Table1", [](std::string& b) { b.resize(2048 * 31); }, "truncado"},
  };
  for (const Caso& c : casos) {
    std::string cambiado = bytes;
    c.cambia(cambiado);
    std::string ruta = dir.ruta() + "/danado.mdb";
    prueba::Escribe(ruta, cambiado);
    try {
      Conexion cnn;
      cnn.Open(Cadena(ruta));
      Recordset rs;
      rs.Open("SELECT * FROM Table1", cnn);
      for (; !rs.Eof(); rs.MoveNext()) rs.Campo(0);
      ADD_FAILURE() << "sin error: " << c.nombre;
    } catch (const ErrorEjecucion& e) {
      EXPECT_NE(std::string(e.what()).find(c.enMensaje), std::string::npos) << c.nombre << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("danado.mdb"), std::string::npos) << c.nombre << ": " << e.what();
    }
  }
}

// Reads every row and column of Table1 (nine columns): the error's words,
// or "" when the file read whole.
std::string ErrorAlLeerTable1(const std::string& ruta) {
  try {
    Conexion cnn;
    cnn.Open(Cadena(ruta));
    Recordset rs;
    rs.Open("SELECT * FROM Table1 ORDER BY A", cnn);
    for (; !rs.Eof(); rs.MoveNext())
      for (int i = 0; i < 9; ++i) rs.Campo(i);
  } catch (const ErrorEjecucion& e) {
    return e.what();
  }
  return "";
}

TEST(JetDanado, CadaDanoDaUnErrorClaroYNingunFallo) {
  std::string original = Compartido("access2000.mdb");
  if (!std::filesystem::exists(original)) GTEST_SKIP() << Falta(original);
  DirTemporal dir{"jet-danado"};
  std::string bytes = prueba::Lee(original);
  Sitio s = SitioDeTable1(original);
  std::size_t pag = s.pagina * jet::kPagina;
  std::size_t fila = pag + s.inicio, finFila = pag + s.fin;
  std::size_t nulos = 2;  // Table1's 9 columns
  struct Caso {
    const char* nombre;
    std::function<void(std::string&)> dana;
    const char* enMensaje;
  };
  const Caso casos[] = {
      {"vacio", [](std::string& b) { b.clear(); }, "demasiado corto"},
      {"corto", [](std::string& b) { b.resize(10); }, "demasiado corto"},
      {"sin cabecera completa", [](std::string& b) { b.resize(100); }, "incompleta"},
      {"solo la primera pagina", [](std::string& b) { b.resize(jet::kPagina); }, "dañado"},
      {"sin la pagina de datos", [&](std::string& b) { b.resize(pag); }, "truncado"},
      {"cortado a media pagina", [&](std::string& b) { b.resize(pag + 100); }, "truncado"},
      {"solo tres paginas", [](std::string& b) { b.resize(3 * jet::kPagina); }, "dañado"},
      {"pagina de otro tipo", [&](std::string& b) { b[pag] = 0x02; }, "no es una página de datos"},
      {"registro fuera de su pagina", [&](std::string& b) { Parcha(b, pag + 14, {0xFF, 0x1F}); }, "fuera"},
      {"columnas de mas", [&](std::string& b) { Parcha(b, fila, {0xFF, 0x7F}); }, "columnas"},
      {"sin columnas", [&](std::string& b) { Parcha(b, fila, {0x00, 0x00}); }, "columnas"},
      {"columna variable fuera", [&](std::string& b) { Parcha(b, finFila - nulos - 2 - 4, {0xF0, 0x0F}); }, "se sale"},
      {"mas variables que columnas", [&](std::string& b) { Parcha(b, finFila - nulos - 2, {0x40, 0x00}); }, "columnas"},
      {"accdb", [](std::string& b) { Parcha(b, 4 + 9, {'A', 'C', 'E'}); b[0x14] = 2; }, ".accdb"},
      {"cifrado", [](std::string& b) { b[0x3E] = static_cast<char>(b[0x3E] ^ 0x5A); }, "cifrada"},
  };
  for (const Caso& c : casos) {
    std::string danado = bytes;
    c.dana(danado);
    std::string ruta = dir.ruta() + "/danado.mdb";
    prueba::Escribe(ruta, danado);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const std::string error = ErrorAlLeerTable1(ruta);
    if (error.empty()) {
      ADD_FAILURE() << "sin error: " << c.nombre;
    } else {
      EXPECT_NE(error.find(c.enMensaje), std::string::npos) << c.nombre << ": " << error;
      EXPECT_NE(error.find("danado.mdb"), std::string::npos) << c.nombre << ": " << error;
    }
    // libmdb's own complaints (English on stderr, dumps of rows on stdout) stay off both.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.nombre;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.nombre;
  }
}

// The same header checks and damage on a file of our own Jet writer, so that
// a clone without the files Access saved still runs them: a Table1 of nine
// columns, some of variable length, for each version.
std::string Table1Propia(const std::string& ruta, datos::jet::VersionJet version) {
  using datos::jet::TipoJet;
  datos::jet::OpcionesJet o;
  o.version = version;
  datos::jet::ArchivoJet a(ruta, o);
  const int t = a.Tabla("Table1", {{"A", TipoJet::Long},
                                   {"B", TipoJet::Texto, 50},
                                   {"C", TipoJet::Integer},
                                   {"D", TipoJet::Currency},
                                   {"E", TipoJet::FechaHora},
                                   {"F", TipoJet::Texto, 20},
                                   {"G", TipoJet::SiNo},
                                   {"H", TipoJet::Memo},
                                   {"I", TipoJet::Long}});
  a.Fila(t, {1, "Núñez", 7, M("12.5"), "2026-03-01", "uno", 1, "memo corto", 10});
  a.Fila(t, {2, "Peña", 8, M("-3"), "2026-03-02", "dos", 0, "otro", 20});
  a.Termina();
  return prueba::Lee(ruta);
}

// Table1's first data page and row in a file of either version.
Sitio SitioDeTable1(const std::string& ruta, const jet::Decodificador& formato) {
  jet::ArchivoJet a(ruta, formato);
  for (const jet::TablaJet& t : a.Tablas()) {
    if (t.nombre != "Table1") continue;
    jet::MapaPaginas mapa(a, t.mapa);
    jet::Pagina buffer;
    for (std::uint32_t n = mapa.Siguiente(); n != 0; n = mapa.Siguiente()) {
      jet::Bytes p = a.Lee(n, buffer);
      if (p[0] == 1 && formato.DuenoPaginaDatos(p, n) == t.definicion) return {n, 0, formato.TamanoPagina()};
    }
  }
  ADD_FAILURE() << "Table1 sin página de datos";
  return {};
}

class JetPropioDanado : public ::testing::TestWithParam<datos::jet::VersionJet> {};

TEST_P(JetPropioDanado, CadaDanoDaUnErrorClaro) {
  const bool jet3 = GetParam() == datos::jet::VersionJet::Jet3;
  DirTemporal dir{"jet-propio-danado"};
  const std::string original = dir.ruta() + "/original ñ.mdb";
  const std::string bytes = Table1Propia(original, GetParam());
  const std::size_t pagina = jet3 ? datos::jet::kPagina3 : datos::jet::kPagina;
  const Sitio s = SitioDeTable1(original, jet3 ? jet::Jet3(1252) : jet::Jet4());
  ASSERT_NE(s.pagina, 0u);
  const std::size_t pag = s.pagina * pagina;
  struct Caso {
    const char* nombre;
    std::function<void(std::string&)> dana;
    const char* enMensaje;
  };
  std::vector<Caso> casos = {
      {"vacio", [](std::string& b) { b.clear(); }, "demasiado corto"},
      {"corto", [](std::string& b) { b.resize(10); }, "demasiado corto"},
      {"sin cabecera completa", [](std::string& b) { b.resize(100); }, "incompleta"},
      {"sin la pagina de datos", [&](std::string& b) { b.resize(pag); }, "truncado"},
      {"cortado a media pagina", [&](std::string& b) { b.resize(pag + 100); }, "truncado"},
      {"pagina de otro tipo", [&](std::string& b) { b[pag] = 0x02; }, "no es una página de datos"},
      {"cifrado", [](std::string& b) { b[0x3E] = static_cast<char>(b[0x3E] ^ 0x5A); }, "cifrada"},
  };
  if (jet3) {
    casos.push_back({"accdb", [](std::string& b) { b[0x14] = 3; }, ".accdb"});
    casos.push_back({"texto en japonés",
                     [](std::string& b) {
                       b[0x3C] = static_cast<char>(b[0x3C] ^ ((1252 ^ 932) & 0xFF));
                       b[0x3D] = static_cast<char>(b[0x3D] ^ ((1252 ^ 932) >> 8));
                     },
                     "página de códigos 932"});
  } else {
    casos.push_back({"accdb", [](std::string& b) { Parcha(b, 4 + 9, {'A', 'C', 'E'}); b[0x14] = 2; }, ".accdb"});
    casos.push_back({"solo la primera pagina", [](std::string& b) { b.resize(jet::kPagina); }, "dañado"});
  }
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string danado = bytes;
    c.dana(danado);
    const std::string ruta = dir.ruta() + "/dañado.mdb";
    prueba::Escribe(ruta, danado);
    const std::string error = ErrorAlLeerTable1(ruta);
    if (error.empty()) {
      ADD_FAILURE() << "sin error";
    } else {
      EXPECT_NE(error.find(c.enMensaje), std::string::npos) << error;
      EXPECT_NE(error.find("dañado.mdb"), std::string::npos) << error;
    }
  }
  // The file as written reads whole.
  Conexion cnn;
  cnn.Open(Cadena(original));
  Recordset rs;
  rs.Open("SELECT B FROM Table1 ORDER BY A", cnn);
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Campo(0), Valor("Núñez"));
}

INSTANTIATE_TEST_SUITE_P(, JetPropioDanado, ::testing::Values(datos::jet::VersionJet::Jet4, datos::jet::VersionJet::Jet3),
                         [](const auto& i) { return i.param == datos::jet::VersionJet::Jet3 ? "Jet3" : "Jet4"; });

}  // namespace
}  // namespace velorina
