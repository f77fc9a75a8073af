// Where the settings live on Windows: beside the program when movi.ini is
// there (a portable copy), else %APPDATA%\velorina\movi.ini; the first output
// folder offered is the user's profile when the program's folder takes no
// file. Names beyond ASCII are the same files throughout.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>
#include <string>

#include "platform/Aviso.h"
#include "platform/Sistema.h"
#include "settings/MdMovi.h"
#include "InterlocutorGuion.h"

namespace velorina {
namespace {

class UbicacionWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    char plantilla[] = "ubicacionXXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    dir_ = sistema::CarpetaTemporal() + plantilla;
    ASSERT_EQ(sistema::CreaCarpeta(dir_, 0700), 0);
    for (const char* c : {"\\app", "\\Datos de programa Año", "\\perfil"})
      ASSERT_EQ(sistema::CreaCarpeta(dir_ + c, 0700), 0) << c;
    appdata_ = sistema::Entorno("APPDATA").value_or("");
    perfil_ = sistema::Entorno("USERPROFILE").value_or("");
    ::_wputenv((L"APPDATA=" + Ancho(dir_ + "\\Datos de programa Año")).c_str());
    ::_wputenv((L"USERPROFILE=" + Ancho(dir_ + "\\perfil")).c_str());
  }
  void TearDown() override {
    ::_wputenv((L"APPDATA=" + Ancho(appdata_)).c_str());
    ::_wputenv((L"USERPROFILE=" + Ancho(perfil_)).c_str());
    std::system(("rmdir /s /q \"" + dir_ + "\" >NUL 2>&1").c_str());
  }
  static std::wstring Ancho(const std::string& s) {
    std::wstring w;
    for (std::size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b < 0x80) {
        w += static_cast<wchar_t>(b);
        ++i;
      } else {  // two-byte sequences are all these names hold
        w += static_cast<wchar_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
        i += 2;
      }
    }
    return w;
  }
  std::string dir_, appdata_, perfil_;
};

TEST_F(UbicacionWindows, JuntoAlProgramaOEnAppData) {
  const std::string usuario = dir_ + "\\Datos de programa Año\\velorina\\movi.ini";
  EXPECT_EQ(RutaIniUsuario(), usuario);
  MdMovi m;
  m.RutaApp = dir_ + "\\app\\";
  UbicaIni(m);
  EXPECT_EQ(RutaIni(m), m.RutaApp + "movi.ini");  // the program's folder takes files

  // A program's folder that takes none: the user's file, its folders made
  // by the first save, and read back by the next start.
  MdMovi instalado;
  instalado.RutaApp = dir_ + "\\no-existe\\";
  UbicaIni(instalado);
  EXPECT_EQ(RutaIni(instalado), usuario);
  EXPECT_EQ(CarpetaSalida(instalado), dir_ + "\\perfil\\");
  InterlocutorGuion yo;
  ASSERT_TRUE(GrabaConexion(instalado, TipoConexion::JET, "C:\\Datos\\Año\\", "dbcon26.mdb", "", "clave", yo));
  EXPECT_TRUE(yo.avisos.empty());
  MdMovi siguiente;
  siguiente.RutaApp = instalado.RutaApp;
  UbicaIni(siguiente);
  ASSERT_TRUE(LeeConexion(siguiente, yo));
  EXPECT_EQ(siguiente.CnnServidor, "C:\\Datos\\Año\\");

  // A movi.ini beside the program wins over the user's.
  sistema::Info info;
  ASSERT_EQ(sistema::Consulta(usuario, info), 0);
  MdMovi portatil;
  portatil.RutaApp = m.RutaApp;
  ASSERT_TRUE(GrabaConexionEn(portatil.RutaApp + "movi.ini", portatil, TipoConexion::SQL, "srv", "dbcon", "u", "", yo));
  UbicaIni(portatil);
  EXPECT_EQ(RutaIni(portatil), portatil.RutaApp + "movi.ini");
}

// An installed program's folder holds no settings, even when it takes files
// (elevated, under Wine): Program Files as the system and the environment
// name it, or the folder the installer chose, known by its uninstaller.
TEST_F(UbicacionWindows, NuncaEnLaCarpetaInstalada) {
  const std::string usuario = dir_ + "\\Datos de programa Año\\velorina\\movi.ini";
  const std::string app = dir_ + "\\Programas Año\\";
  ASSERT_EQ(sistema::CreaCarpeta(app, 0700), 0);
  // A movi.ini left there by an older version is not read either.
  for (const char* nombre : {"desinstalar.exe", "movi.ini"}) {
    const int fd = sistema::Abre(app + nombre, O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << nombre;
    sistema::Cierra(fd);
  }
  EXPECT_TRUE(sistema::CarpetaInstalada(app));
  EXPECT_FALSE(sistema::CarpetaEscribible(app));
  MdMovi m;
  m.RutaApp = app;
  UbicaIni(m);
  EXPECT_EQ(RutaIni(m), usuario);
  EXPECT_EQ(CarpetaSalida(m), dir_ + "\\perfil\\");

  const std::string programas = sistema::Entorno("ProgramFiles").value_or("");
  ASSERT_FALSE(programas.empty());
  std::string minusculas = programas;
  for (char& c : minusculas)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  EXPECT_TRUE(sistema::CarpetaInstalada(programas + "\\Velorina\\"));
  EXPECT_TRUE(sistema::CarpetaInstalada(minusculas + "\\velorina"));
  EXPECT_FALSE(sistema::CarpetaInstalada(programas + " Portátil\\Velorina\\"));
  // A portable copy elsewhere keeps its movi.ini beside it.
  EXPECT_FALSE(sistema::CarpetaInstalada(dir_ + "\\app\\"));
}

}  // namespace
}  // namespace velorina
