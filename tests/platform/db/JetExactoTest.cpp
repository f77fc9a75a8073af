// The Access reader exact on every path: a plain scan and a table's temporary
// copy (joins, look-ups by parameter) give the same values, a copy that fails
// leaves nothing behind, Decimal columns read exactly, and a missing or
// damaged table is told in Spanish with the file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Fixtura.h"
#include "JetArchivo.h"
#include "platform/db/jet/ArchivoJet.h"
#include "platform/db/jet/PaginaJet.h"
#include "platform/Errores.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

using datos::jet::TipoJet;
using prueba::DirTemporal;

std::string Cadena(const std::string& ruta) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Persist Security Info=False";
}

Moneda M(std::string_view t) { return *LeeMoneda(t); }

// Every row of the query: its columns in order.
std::vector<std::vector<Valor>> Filas(Conexion& cnn, const std::string& sql, const std::vector<Valor>& param = {}) {
  Recordset rs;
  rs.Open(sql, cnn, param);
  std::vector<std::vector<Valor>> filas;
  for (; !rs.Eof(); rs.MoveNext()) {
    auto& f = filas.emplace_back();
    for (std::size_t i = 0; i < rs.NumeroCampos(); ++i) f.push_back(rs.Campo(static_cast<int>(i)));
  }
  return filas;
}

// Texts that look like numbers, amounts at currency's ends, Decimals of
// several scales; a second table to join with.
class JetExacto : public ::testing::Test {
 protected:
  DirTemporal dir{"jet-exacto"};
  std::string ruta = dir.ruta() + "/exacto.mdb";
  Conexion cnn;

  static inline const char* kMemos[] = {"00123", "1e5", "1.50", " 7", "12345678901234567890", "texto"};
  static inline const char* kImportes[] = {"922337203685477.5807", "-922337203685477.5808", "0.0001", "3.5",
                                           "123456789012.3456", "-7"};
  // (scale 2, scale 6, precision 28 scale 0)
  static inline const char* kDecimales[][3] = {
      {"123.45", "1.234567", "1234567890123456789012345678"},
      {"-0.01", "-0.000050", "-9999999999999999999999999999"},
      {"92233720368547.58", "0.000150", "922337203685477"},
      {"0", "2.500000", "0"},
      {"-92233720368547.58", "-1.000050", "1"},
      {"1", "0.123456", "-5"},
  };

  void SetUp() override {
    datos::jet::ArchivoJet a(ruta);
    int t = a.Tabla("VALORES", {{"ID", TipoJet::Long},
                                {"MEMO", TipoJet::Memo},
                                {"IMPORTE", TipoJet::Currency},
                                {"D2", TipoJet::Decimal, 0, true, 18, 2},
                                {"D6", TipoJet::Decimal, 0, true, 18, 6},
                                {"D28", TipoJet::Decimal, 0, true, 28, 0}});
    for (int i = 0; i < 6; ++i)
      a.Fila(t, {i, kMemos[i], kImportes[i], kDecimales[i][0], kDecimales[i][1], kDecimales[i][2]});
    int o = a.Tabla("OTRA", {{"ID", TipoJet::Long}, {"NOMBRE", TipoJet::Texto, 20}});
    for (int i = 0; i < 6; ++i) a.Fila(o, {i, "fila " + std::to_string(i)});
    a.Termina();
    cnn.Open(Cadena(ruta));
  }
};

TEST_F(JetExacto, MemoYMonedaIgualesEnLaLecturaYEnLaCopia) {
  const std::string sqlPlano = "SELECT ID, MEMO, IMPORTE FROM VALORES ORDER BY ID";
  // A look-up by parameter and a join both read the table's copy.
  for (int i = 0; i < 6; ++i) {
    const std::vector<Valor> esperada = {i, kMemos[i], M(kImportes[i])};
    auto plano = Filas(cnn, sqlPlano);
    ASSERT_EQ(plano.size(), 6u);
    EXPECT_EQ(plano[static_cast<std::size_t>(i)], esperada) << i;
    auto porMemo = Filas(cnn, "SELECT ID, MEMO, IMPORTE FROM VALORES WHERE MEMO=?", {Valor(kMemos[i])});
    ASSERT_EQ(porMemo.size(), 1u) << kMemos[i];
    EXPECT_EQ(porMemo[0], esperada) << kMemos[i];
    auto unidas = Filas(cnn,
                        "SELECT V.ID, V.MEMO, V.IMPORTE FROM OTRA AS O INNER JOIN VALORES AS V ON O.ID=V.ID "
                        "WHERE O.ID=" + std::to_string(i));
    ASSERT_EQ(unidas.size(), 1u) << i;
    EXPECT_EQ(unidas[0], esperada) << i;
  }
}

TEST_F(JetExacto, DecimalExactoEnLaLecturaYEnLaCopia) {
  // A Decimal comes as exact currency when it is one; beyond four places as
  // its exact text, which the client reads as the program's conversion does
  // (half to even); beyond currency's range, as that text.
  auto esperada = [](int i) {
    std::vector<Valor> r = {i};
    for (const char* t : kDecimales[i]) {
      try {
        r.emplace_back(*LeeMoneda(t));
      } catch (const ErrorEjecucion&) {
        r.emplace_back(std::string(t));
      }
    }
    return r;
  };
  for (const char* sql : {"SELECT ID, D2, D6, D28 FROM VALORES WHERE ID=?",
                          "SELECT V.ID, V.D2, V.D6, V.D28 FROM OTRA AS O INNER JOIN VALORES AS V ON O.ID=V.ID "
                          "WHERE O.ID=?"}) {
    for (int i = 0; i < 6; ++i) {
      auto filas = Filas(cnn, sql, {Valor(i)});
      ASSERT_EQ(filas.size(), 1u) << sql;
      EXPECT_EQ(filas[0], esperada(i)) << sql << " " << i;
    }
  }
  auto plano = Filas(cnn, "SELECT ID, D2, D6, D28 FROM VALORES ORDER BY ID");
  ASSERT_EQ(plano.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(plano[static_cast<std::size_t>(i)], esperada(i)) << i;
  // Beyond four places: rounded half to even, never through a double.
  EXPECT_EQ(plano[1][2], Valor(Moneda{}));       // -0.000050
  EXPECT_EQ(plano[2][2], Valor(M("0.0002")));    // 0.000150
  EXPECT_EQ(plano[4][2], Valor(M("-1")));        // -1.000050
  EXPECT_EQ(plano[0][3], Valor(std::string("1234567890123456789012345678")));
}

// Where `marca` first sits in the file's bytes.
std::size_t Busca(const std::string& bytes, const std::string& marca) {
  std::size_t en = bytes.find(marca);
  EXPECT_NE(en, std::string::npos) << marca;
  return en;
}

// A copy that fails half-way (a Memo whose head was damaged, in row 30 of
// 50) leaves no table behind: its error comes each time, and a query that
// does not read that column still reads every row from the file.
TEST(JetCopia, UnaCopiaQueFallaNoDejaNadaYSuErrorLlega) {
  DirTemporal dir{"jet-copia"};
  std::string ruta = dir.ruta() + "/copia.mdb";
  {
    datos::jet::ArchivoJet a(ruta);
    int t = a.Tabla("T", {{"ID", TipoJet::Long}, {"M", TipoJet::Memo}});
    for (int i = 0; i < 50; ++i) a.Fila(t, {i, i == 30 ? std::string("MARCA") : "m" + std::to_string(i)});
    a.Termina();
  }
  std::string bytes = prueba::Lee(ruta);
  // The Memo's head (12 bytes before its compressed text): no longer inline,
  // a chain that starts nowhere.
  bytes[Busca(bytes, "\xFF\xFEMARCA") - 12 + 3] = 0x00;
  prueba::Escribe(ruta, bytes);
  Conexion cnn;
  cnn.Open(Cadena(ruta));
  for (int vez = 0; vez < 2; ++vez) {
    try {
      Filas(cnn, "SELECT ID FROM T WHERE ID=?", {Valor(3)});
      ADD_FAILURE() << "la copia no falló";
    } catch (const ErrorEjecucion& e) {
      EXPECT_NE(std::string(e.what()).find("está dañado"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("copia.mdb"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Filas(cnn, "SELECT ID FROM T").size(), 50u);
  }
}

// A table the file does not hold, or whose definition is damaged: Jet's
// number, the table and the file named, in Spanish, and nothing on stderr.
TEST(JetMensajes, TablaQueFaltaODefinicionDanada) {
  DirTemporal dir{"jet-mensajes"};
  std::string ruta = dir.ruta() + "/dbpar.mdb";
  {
    datos::jet::ArchivoJet a(ruta);
    a.Fila(a.Tabla("AGENCIAS", {{"AGE_COD", TipoJet::Texto, 10}}), {"01"});
    a.Fila(a.Tabla("NIT", {{"NIT_NIT", TipoJet::Texto, 20}}), {"800"});
    a.Termina();
  }
  std::uint32_t definicion = 0;
  {
    const jet::ArchivoJet leido(ruta, jet::Jet4());
    for (const auto& t : leido.Tablas())
      if (t.nombre == "NIT") definicion = t.definicion;
  }
  ASSERT_NE(definicion, 0u);
  std::string bytes = prueba::Lee(ruta);
  bytes[definicion * jet::kPagina] = 0x01;  // no longer a definition page
  prueba::Escribe(ruta, bytes);
  testing::internal::CaptureStderr();
  Conexion cnn;
  cnn.Open(Cadena(ruta));
  EXPECT_EQ(Filas(cnn, "SELECT AGE_COD FROM AGENCIAS").size(), 1u);
  struct Caso {
    const char* sql;
    const char* tabla;
  };
  for (const Caso& c : {Caso{"SELECT * FROM ZONAS", "ZONAS"}, Caso{"SELECT NIT_NIT FROM NIT WHERE NIT_NIT=?", "NIT"},
                        Caso{"SELECT A.AGE_COD FROM AGENCIAS AS A INNER JOIN main.Zonas AS Z ON 1=1", "Zonas"}}) {
    try {
      Filas(cnn, c.sql, std::string(c.sql).find('?') != std::string::npos ? std::vector<Valor>{Valor("800")}
                                                                          : std::vector<Valor>{});
      ADD_FAILURE() << "sin error: " << c.sql;
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.numero(), -2147217865) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::string("'") + c.tabla + "'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("/dbpar.mdb'"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace velorina
