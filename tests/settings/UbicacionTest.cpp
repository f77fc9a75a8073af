// Where movi.ini lives (beside the program, or the user's own file), how
// its bytes are read (UTF-8 or Windows-1252), and errors that name it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "settings/MdMovi.h"
#include "InterlocutorGuion.h"

using namespace velorina;

namespace {

std::string LeeBytes(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void EscribeBytes(const std::string& ruta, const std::string& bytes) {
  std::ofstream(ruta, std::ios::binary) << bytes;
}

unsigned Modo(const std::string& ruta) {
  struct stat st;
  return ::stat(ruta.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// An environment variable set for the test and put back afterwards.
class Variable {
 public:
  Variable(const char* nombre, const std::optional<std::string>& valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    Pon(valor);
  }
  ~Variable() { Pon(antes_); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  void Pon(const std::optional<std::string>& v) {
    if (v) ::setenv(nombre_, v->c_str(), 1);
    else ::unsetenv(nombre_);
  }
  const char* nombre_;
  std::optional<std::string> antes_;
};

class Ubicacion : public ::testing::Test {
 protected:
  void SetUp() override {
    char plantilla[] = "/tmp/ubicacionXXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    dir_ = plantilla;
    ASSERT_EQ(::mkdir((dir_ + "/app").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir_ + "/casa").c_str(), 0700), 0);
    xdg_.emplace("XDG_CONFIG_HOME", dir_ + "/config");
    home_.emplace("HOME", dir_ + "/casa");
    m_.RutaApp = dir_ + "/app/";
  }
  void TearDown() override {
    xdg_.reset();
    home_.reset();
    std::system(("chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'").c_str());
  }

  std::string Junto() const { return dir_ + "/app/movi.ini"; }
  std::string DelUsuario() const { return dir_ + "/config/velorina/movi.ini"; }

  std::string dir_;
  std::optional<Variable> xdg_, home_;
  MdMovi m_;
};

TEST_F(Ubicacion, RutaDelUsuario) {
  EXPECT_EQ(RutaIniUsuario(), DelUsuario());
  // Without XDG_CONFIG_HOME, or with a relative one (invalid), ~/.config.
  for (std::optional<std::string> xdg : {std::optional<std::string>(), std::optional<std::string>("config"),
                                         std::optional<std::string>("")}) {
    Variable v("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(RutaIniUsuario(), dir_ + "/casa/.config/velorina/movi.ini") << xdg.value_or("(sin definir)");
  }
}

TEST_F(Ubicacion, EligeElArchivo) {
  struct Caso {
    const char* nombre;
    bool junto, usuario;
    std::string rutaApp;  // empty: the writable app folder
    bool esperaJunto;
  };
  const Caso casos[] = {
      {"los dos: el de junto al programa (copia portátil)", true, true, "", true},
      {"solo junto al programa", true, false, "", true},
      {"solo el del usuario", false, true, "", false},
      {"ninguno, carpeta del programa escribible", false, false, "", true},
      {"ninguno, carpeta del programa que no se puede escribir", false, false, dir_ + "/no-existe/", false},
      {"ninguno, programa instalado en /usr: ni root escribe allí", false, false, "/usr/bin/", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ::unlink(Junto().c_str());
    std::system(("rm -rf '" + dir_ + "/config'").c_str());
    if (c.junto) EscribeBytes(Junto(), "{TYPE}=JET\r\n");
    if (c.usuario) {
      ASSERT_EQ(::mkdir((dir_ + "/config").c_str(), 0700), 0);
      ASSERT_EQ(::mkdir((dir_ + "/config/velorina").c_str(), 0700), 0);
      EscribeBytes(DelUsuario(), "{TYPE}=SQL\r\n");
    }
    MdMovi m;
    m.RutaApp = c.rutaApp.empty() ? m_.RutaApp : c.rutaApp;
    UbicaIni(m);
    EXPECT_EQ(RutaIni(m), c.esperaJunto ? m.RutaApp + "movi.ini" : DelUsuario());
  }
}

// The export windows first offer a folder the user can write in: the
// program's own, or the home folder when the program is installed.
TEST_F(Ubicacion, CarpetaDeSalida) {
  EXPECT_EQ(CarpetaSalida(m_), m_.RutaApp);
  for (const std::string& rutaApp : {dir_ + "/no-existe/", std::string("/usr/bin/")}) {
    MdMovi m;
    m.RutaApp = rutaApp;
    EXPECT_EQ(CarpetaSalida(m), dir_ + "/casa/") << rutaApp;
  }
}

// An installed program: nothing beside it, and its folder cannot be written.
// The first save makes the user's folders owner-only and the next start
// reads that file.
TEST_F(Ubicacion, GuardaEnLaCarpetaDelUsuario) {
  m_.RutaApp = dir_ + "/no-existe/";
  UbicaIni(m_);
  InterlocutorGuion yo;
  ASSERT_TRUE(GrabaConexion(m_, TipoConexion::JET, "/datos/Año/", "dbcon26.mdb", "", "clave", yo));
  EXPECT_TRUE(yo.avisos.empty());
  EXPECT_EQ(Modo(dir_ + "/config"), 0700u);
  EXPECT_EQ(Modo(dir_ + "/config/velorina"), 0700u);
  EXPECT_EQ(Modo(DelUsuario()), 0600u);
  EXPECT_EQ(LeeBytes(DelUsuario()),
            "{TYPE}=JET\r\n{SERVER}=/datos/A\xF1o/\r\n{DBNAME}=dbcon26.mdb\r\n{USERNAME}=\r\n{PASSWORD}=clave\r\n");

  MdMovi siguiente;
  siguiente.RutaApp = m_.RutaApp;
  UbicaIni(siguiente);
  ASSERT_TRUE(LeeConexion(siguiente, yo));
  EXPECT_EQ(siguiente.CnnServidor, "/datos/Año/");
}

// Valid UTF-8 with a character beyond ASCII is UTF-8 (a BOM dropped);
// anything else is Windows-1252, as the file has always been.
TEST_F(Ubicacion, Codificacion) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    std::string tipo, servidor, usuario;
  };
  const Caso casos[] = {
      {"UTF-8", "{TYPE}=JET\n{SERVER}=/datos/A\xC3\xB1o/\n{USERNAME}=Jos\xC3\xA9\n", "JET", "/datos/Año/", "José"},
      {"UTF-8 con BOM", "\xEF\xBB\xBF{TYPE}=JET\r\n{SERVER}=/datos/A\xC3\xB1o/\r\n", "JET", "/datos/Año/", ""},
      {"BOM y solo ASCII", "\xEF\xBB\xBF{TYPE}=SQL\r\n{SERVER}=srv\r\n", "SQL", "srv", ""},
      {"Windows-1252", "{TYPE}=JET\r\n{SERVER}=/datos/A\xF1o/\r\n{USERNAME}=Jos\xE9\r\n", "JET", "/datos/Año/", "José"},
      {"Windows-1252 que parece UTF-8 en una línea", "{SERVER}=/A\xC3\xB1o/\r\n{USERNAME}=Jos\xE9\r\n", "",
       "/A\xC3\x83\xC2\xB1o/", "José"},
      {"solo ASCII", "{TYPE}=SQL\r\n{SERVER}=srv\r\n{USERNAME}=sa\r\n", "SQL", "srv", "sa"},
      {"UTF-8 mal formado (secuencia corta)", "{SERVER}=\xC3\r\n", "", "\xC3\x83", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EscribeBytes(Junto(), c.bytes);
    MdMovi m;
    m.RutaApp = m_.RutaApp;
    UbicaIni(m);
    InterlocutorGuion yo;
    ASSERT_TRUE(LeeConexion(m, yo));
    EXPECT_TRUE(m.CnnCargada);
    EXPECT_EQ(m.CnnTipo, c.tipo);
    EXPECT_EQ(m.CnnServidor, c.servidor);
    EXPECT_EQ(m.CnnUsuario, c.usuario);
  }
  // Saved again, the file is Windows-1252 with CR LF whatever it was.
  EscribeBytes(Junto(), "\xEF\xBB\xBF{TYPE}=JET\n{SERVER}=/datos/A\xC3\xB1o/\n");
  MdMovi m;
  m.RutaApp = m_.RutaApp;
  UbicaIni(m);
  InterlocutorGuion yo;
  ASSERT_TRUE(LeeConexion(m, yo));
  ASSERT_TRUE(GrabaConexion(m, TipoConexion::JET, m.CnnServidor, m.CnnBase, m.CnnUsuario, m.CnnClave, yo));
  EXPECT_EQ(LeeBytes(Junto()), "{TYPE}=JET\r\n{SERVER}=/datos/A\xF1o/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
}

// Every error about the settings file names it, reading and writing.
TEST_F(Ubicacion, ErroresNombranElArchivo) {
  struct Caso {
    const char* nombre;
    std::string ruta;
    bool graba;
  };
  ASSERT_EQ(::mkdir((dir_ + "/carpeta.ini").c_str(), 0700), 0);
  const Caso casos[] = {
      {"leer un archivo que falta", dir_ + "/app/falta.ini", false},
      {"leer una carpeta", dir_ + "/carpeta.ini", false},
      {"grabar en una carpeta que falta", dir_ + "/no/hay/movi.ini", true},
      {"grabar sobre una carpeta", dir_ + "/carpeta.ini", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MdMovi m;
    InterlocutorGuion yo;  // Abort, or Ignore for a folder read as a file
    yo.porDefecto = Respuesta::Ignorar;
    if (c.graba) GrabaConexionEn(c.ruta, m, TipoConexion::SQL, "s", "b", "u", "secreta", yo);
    else LeeConexionDe(c.ruta, m, yo);
    ASSERT_FALSE(yo.avisos.empty());
    for (const auto& a : yo.avisos) {
      EXPECT_NE(a.descripcion.find(c.ruta), std::string::npos) << a.descripcion;
      EXPECT_EQ(a.descripcion.find("secreta"), std::string::npos);
    }
  }
}

}  // namespace
