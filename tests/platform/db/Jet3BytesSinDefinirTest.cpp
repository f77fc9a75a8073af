// Access 97 text keeps the five bytes Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D): they read as the C1 characters of the same value,
// as Windows' own table of code page 1252 gives them, and go back to the
// same bytes in an export file.
#include <gtest/gtest.h>

#include <string>

#include "Fixtura.h"
#include "JetArchivo.h"
#include "platform/Texto.h"
#include "platform/db/Conexion.h"

namespace velorina {
namespace {

TEST(Jet3, BytesSinDefinirSeConservan) {
  using datos::jet::ArchivoJet;
  using datos::jet::OpcionesJet;
  using datos::jet::TipoJet;
  using datos::jet::VersionJet;
  prueba::DirTemporal dir{"jet3-sin-definir"};
  const std::string ruta = dir.ruta() + "/texto.mdb";
  const unsigned char bytes[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
  {
    OpcionesJet o;
    o.version = VersionJet::Jet3;
    ArchivoJet a(ruta, o);
    int t = a.Tabla("T", {{"N", TipoJet::Long}, {"A", TipoJet::Texto, 20}, {"M", TipoJet::Memo}});
    for (int i = 0; i < 5; ++i) {
      std::string texto = "AA";
      AgregaCodigoUtf8(bytes[i], texto);
      texto += "AA";
      a.Fila(t, {i, texto, texto + " ñ€"});
    }
    a.Termina();
  }
  // Each byte is in the file as it is.
  const std::string archivo = prueba::Lee(ruta);
  for (unsigned char b : bytes)
    EXPECT_NE(archivo.find(std::string("AA") + static_cast<char>(b) + "AA"), std::string::npos) << int(b);

  Conexion cnn;
  cnn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta);
  Recordset rs;
  rs.Open("SELECT N, A, M FROM T ORDER BY N", cnn);
  int n = 0;
  for (; !rs.Eof(); rs.MoveNext(), ++n) {
    ASSERT_LT(n, 5);
    SCOPED_TRACE(int(bytes[n]));
    std::string esperado = "AA";
    AgregaCodigoUtf8(bytes[n], esperado);
    esperado += "AA";
    EXPECT_EQ(rs.Campo("A"), Valor(esperado));
    EXPECT_EQ(rs.Campo("M"), Valor(esperado + " ñ€"));
    // What the export file holds: the same byte again.
    EXPECT_EQ(ACp1252(*rs.Campo("A").Texto()), std::string("AA") + static_cast<char>(bytes[n]) + "AA");
    EXPECT_EQ(ACp1252(*rs.Campo("M").Texto()),
              std::string("AA") + static_cast<char>(bytes[n]) + "AA \xF1\x80");
  }
  EXPECT_EQ(n, 5);
}

}  // namespace
}  // namespace velorina
