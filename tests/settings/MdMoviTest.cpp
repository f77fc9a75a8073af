/*
 * Tests the connection settings file movi.ini. GrabaConexion writes five CR LF lines in
 * Windows-1252, and LeeConexion reads them back into an MdMovi. File errors go to an
 * InterlocutorGuion, which records each prompt and answers Abort by default, or Ignore or Retry.
 * Fixture tests run in a fresh temporary folder that m_.RutaApp names, so RutaIni(m_) points at
 * its movi.ini. Other tests cover permissions and owners, a write cut short that must keep the old
 * file, and the helpers that build connection strings and split paths.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Errores.h"
#include "platform/Texto.h"
#include "settings/MdMovi.h"
#include "InterlocutorGuion.h"

using namespace velorina;

namespace {

class Carpeta : public ::testing::Test {
 protected:
  void SetUp() override {
    char plantilla[] = "/tmp/mdmoviXXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    dir_ = plantilla;
    m_.RutaApp = RutaAplicacion(dir_);
  }
  // Owner rights are given back before removal, so folders a test left read-only can still be
  // deleted.
  void TearDown() override { std::system(("chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'").c_str()); }

  std::string Ini() const { return RutaIni(m_); }
  // Binary mode writes the bytes as given, with no line-ending translation.
  void Escribe(const std::string& bytes) const { std::ofstream(Ini(), std::ios::binary) << bytes; }
  std::string Lee() const {
    std::ifstream f(Ini(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Includes the setuid, setgid and sticky bits. A file that cannot be stat'ed gives 0.
  unsigned Modo() const {
    struct stat st;
    return ::stat(Ini().c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  std::string dir_;
  MdMovi m_;
};

struct Valores {
  TipoConexion tipo;
  std::string servidor, base, usuario, clave;
};

// Each case saves, checks the exact bytes, reads them into a fresh MdMovi and saves again to the
// same bytes. The bytes are Windows-1252 ('ñ' is \xF1, '€' is \x80), and leading blanks, '=' and
// ';' in values survive untouched.
TEST_F(Carpeta, IdaYVueltaExacta) {
  const std::pair<Valores, std::string> casos[] = {
      {{TipoConexion::SQL, "SRV01", "contab", "sa", "s3creta"},
       "{TYPE}=SQL\r\n{SERVER}=SRV01\r\n{DBNAME}=contab\r\n{USERNAME}=sa\r\n{PASSWORD}=s3creta\r\n"},
      {{TipoConexion::JET, "/datos/", "", "", ""},
       "{TYPE}=JET\r\n{SERVER}=/datos/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n"},
      {{TipoConexion::SQL, " srv ", "a=b", "x;y", "p=a;s==w "},
       "{TYPE}=SQL\r\n{SERVER}= srv \r\n{DBNAME}=a=b\r\n{USERNAME}=x;y\r\n{PASSWORD}=p=a;s==w \r\n"},
      {{TipoConexion::JET, "/año/peñón/", "Créditos", "José", "€uro"},
       "{TYPE}=JET\r\n{SERVER}=/a\xF1o/pe\xF1\xF3n/\r\n{DBNAME}=Cr\xE9" "ditos\r\n{USERNAME}=Jos\xE9\r\n{PASSWORD}=\x80uro\r\n"},
  };
  for (const auto& [v, bytes] : casos) {
    InterlocutorGuion yo;
    ASSERT_TRUE(GrabaConexion(m_, v.tipo, v.servidor, v.base, v.usuario, v.clave, yo));
    EXPECT_TRUE(yo.avisos.empty());
    EXPECT_EQ(Lee(), bytes);
    // Saving marks the settings as loaded, with no separate read needed.
    EXPECT_TRUE(m_.CnnCargada);  // the saved options count at once

    MdMovi leido;
    leido.RutaApp = m_.RutaApp;
    ASSERT_TRUE(LeeConexion(leido, yo));
    EXPECT_TRUE(leido.CnnCargada);
    EXPECT_EQ(leido.CnnTipo, v.tipo == TipoConexion::SQL ? "SQL" : "JET");
    EXPECT_EQ(leido.CnnServidor, v.servidor);
    EXPECT_EQ(leido.CnnBase, v.base);
    EXPECT_EQ(leido.CnnUsuario, v.usuario);
    EXPECT_EQ(leido.CnnClave, v.clave);
    EXPECT_EQ(leido.CnnTipo, m_.CnnTipo);
    EXPECT_EQ(leido.CnnClave, m_.CnnClave);

    // Written again from what was read: the same bytes.
    ASSERT_TRUE(GrabaConexion(leido, v.tipo, leido.CnnServidor, leido.CnnBase, leido.CnnUsuario, leido.CnnClave, yo));
    EXPECT_EQ(Lee(), bytes);
  }
}

struct CasoLectura {
  const char* nombre;
  std::string bytes;
  std::string tipo, servidor, base, usuario, clave;
};

// Every value starts as "viejo", so a key missing from the file leaves its value alone. CR, LF or
// CR LF ends a line, and the last line needs no end. Keys match only in upper case at the start of
// the line. The last duplicate wins, and the value is everything after the first '='. Unknown
// lines, and a key with no '=', are skipped without a prompt.
TEST_F(Carpeta, Lectura) {
  const CasoLectura casos[] = {
      {"CR LF", "{TYPE}=SQL\r\n{SERVER}=s\r\n{DBNAME}=b\r\n{USERNAME}=u\r\n{PASSWORD}=p\r\n", "SQL", "s", "b", "u", "p"},
      {"LF", "{TYPE}=JET\n{SERVER}=/d/\n{DBNAME}=b\n{USERNAME}=u\n{PASSWORD}=p\n", "JET", "/d/", "b", "u", "p"},
      {"CR", "{TYPE}=JET\r{SERVER}=/d/\r{DBNAME}=b\r{USERNAME}=u\r{PASSWORD}=p\r", "JET", "/d/", "b", "u", "p"},
      {"mixtos y sin final", "{TYPE}=SQL\n\r\n{SERVER}=s\r\r{PASSWORD}=p", "SQL", "s", "viejo", "viejo", "p"},
      {"en cualquier orden", "{PASSWORD}=p\r\n{TYPE}=JET\r\n", "JET", "viejo", "viejo", "viejo", "p"},
      {"minúsculas o blanco delante", "{type}=SQL\r\n {SERVER}=s\r\n{Dbname}=b\r\n", "viejo", "viejo", "viejo", "viejo",
       "viejo"},
      {"valores con = y ;", "{PASSWORD}=a=b;c=\r\n{SERVER}=x;y=z\r\n", "viejo", "x;y=z", "viejo", "viejo", "a=b;c="},
      {"dos {TYPE}=", "{TYPE}=SQL\r\n{TYPE}=JET\r\n", "JET", "viejo", "viejo", "viejo", "viejo"},
      {"servidor vacío", "{SERVER}=\r\n", "viejo", "", "viejo", "viejo", "viejo"},
      {"sin recortar", "{USERNAME}=  u  \r\n", "viejo", "viejo", "viejo", "  u  ", "viejo"},
      {"Windows-1252", "{DBNAME}=Cr\xE9" "ditos \x80\r\n", "viejo", "viejo", "Créditos €", "viejo", "viejo"},
      {"vacío", "", "viejo", "viejo", "viejo", "viejo", "viejo"},
      {"solo líneas desconocidas", "hola\r\n\r\n[x]\r\n", "viejo", "viejo", "viejo", "viejo", "viejo"},
      {"clave sola", "{TYPE}", "viejo", "viejo", "viejo", "viejo", "viejo"},
  };
  for (const auto& c : casos) {
    Escribe(c.bytes);
    MdMovi m;
    m.RutaApp = m_.RutaApp;
    m.CnnTipo = m.CnnServidor = m.CnnBase = m.CnnUsuario = m.CnnClave = "viejo";
    InterlocutorGuion yo;
    ASSERT_TRUE(LeeConexion(m, yo)) << c.nombre;
    EXPECT_TRUE(yo.avisos.empty()) << c.nombre;
    EXPECT_TRUE(m.CnnCargada) << c.nombre;
    EXPECT_EQ(m.CnnTipo, c.tipo) << c.nombre;
    EXPECT_EQ(m.CnnServidor, c.servidor) << c.nombre;
    EXPECT_EQ(m.CnnBase, c.base) << c.nombre;
    EXPECT_EQ(m.CnnUsuario, c.usuario) << c.nombre;
    EXPECT_EQ(m.CnnClave, c.clave) << c.nombre;
  }
}

// Unlike Lectura, m_ starts empty, so an empty file leaves all five values empty and still counts
// as loaded.
TEST_F(Carpeta, ArchivoVacioDejaTodoVacio) {
  Escribe("");
  InterlocutorGuion yo;
  ASSERT_TRUE(LeeConexion(m_, yo));
  EXPECT_TRUE(m_.CnnCargada);
  EXPECT_EQ(m_.CnnTipo + m_.CnnServidor + m_.CnnBase + m_.CnnUsuario + m_.CnnClave, "");
}

// Lines longer than the read buffer, with a CR LF split between two reads.
TEST_F(Carpeta, LineasLargas) {
  // "{SERVER}=" is 9 bytes, so 9 + 4086 = 4095 bytes come before the CR. That makes the CR the
  // 4096th byte and its LF the 4097th.
  const std::string servidor(4086, 's');  // its CR is byte 4096, its LF byte 4097
  const std::string clave(10000, 'p');
  Escribe("{SERVER}=" + servidor + "\r\n{DBNAME}=b\r\n{PASSWORD}=" + clave);
  InterlocutorGuion yo;
  ASSERT_TRUE(LeeConexion(m_, yo));
  EXPECT_EQ(m_.CnnServidor, servidor);
  EXPECT_EQ(m_.CnnBase, "b");
  EXPECT_EQ(m_.CnnClave, clave);
}

// A missing file gives one prompt, 53, with the full path. With Abort the read returns false. With
// Ignore it returns true, but nothing counts as loaded and the prompt is not repeated.
TEST_F(Carpeta, LeerSinArchivo) {
  InterlocutorGuion yo;  // Abort
  EXPECT_FALSE(LeeConexion(m_, yo));
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 53);
  EXPECT_EQ(yo.avisos[0].descripcion, "No se encontró el archivo: '" + RutaIni(m_) + "'");
  EXPECT_FALSE(m_.CnnCargada);

  // Ignored: nothing to read, nothing loaded, and no endless prompting.
  InterlocutorGuion ignora;
  ignora.porDefecto = Respuesta::Ignorar;
  EXPECT_TRUE(LeeConexion(m_, ignora));
  EXPECT_EQ(ignora.avisos.size(), 1u);
  EXPECT_FALSE(m_.CnnCargada);
}

// A folder in place of the file opens but fails on reading, giving 75 rather than 53.
TEST_F(Carpeta, LeerUnaCarpeta) {
  ASSERT_EQ(::mkdir(Ini().c_str(), 0700), 0);
  InterlocutorGuion yo;
  yo.porDefecto = Respuesta::Ignorar;
  EXPECT_TRUE(LeeConexionDe(Ini(), m_, yo));  // open works, reading fails
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 75);
}

// The saved file ends as 0600 in three cases: new, existing at 0666, or created under umask 0.
TEST_F(Carpeta, SoloElDueno) {
  InterlocutorGuion yo;
  ASSERT_TRUE(GrabaConexion(m_, TipoConexion::SQL, "s", "b", "u", "clave", yo));
  EXPECT_EQ(Modo(), 0600u);
  // An existing file with wider permissions is narrowed before it is written.
  ASSERT_EQ(::chmod(Ini().c_str(), 0666), 0);
  ASSERT_TRUE(GrabaConexion(m_, TipoConexion::SQL, "s", "b", "u", "clave", yo));
  EXPECT_EQ(Modo(), 0600u);
  // Also with a permissive umask.
  ::unlink(Ini().c_str());
  mode_t antes = ::umask(0);
  ASSERT_TRUE(GrabaConexion(m_, TipoConexion::JET, "/d/", "", "", "clave", yo));
  ::umask(antes);
  EXPECT_EQ(Modo(), 0600u);
}

// Saving as a user other than root, in a child process: a new file is the
// user's and owner-only, one of the user's own is narrowed, and one that
// another user owns but lets us write keeps its owner and mode.
TEST_F(Carpeta, ComoOtroUsuario) {
  // Root is needed for chown and for the child to switch to the two unprivileged ids.
  if (::geteuid() != 0) GTEST_SKIP() << "hace falta root para crear archivos de otro dueño";
  constexpr uid_t kUsuario = 65534, kOtro = 65533;
  constexpr gid_t kGrupo = 65534;
  // The folder is opened to everyone so the child, once no longer root, can still create the file
  // there.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  struct Caso {
    const char* nombre;
    bool existe;
    uid_t dueno;
    gid_t grupo;
    unsigned modo;
    uid_t duenoDespues;
    unsigned modoDespues;
  };
  const Caso casos[] = {
      {"nuevo", false, 0, 0, 0, kUsuario, 0600},
      {"propio, permisos amplios", true, kUsuario, kGrupo, 0644, kUsuario, 0600},
      {"de root, escribible por todos", true, 0, 0, 0666, 0, 0666},
      {"de otro, escribible por el grupo", true, kOtro, kGrupo, 0660, kOtro, 0660},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ::unlink(Ini().c_str());
    if (c.existe) {
      // The old text is longer than the new, so a rewrite that kept the old length would leave a
      // tail, and the exact check on Lee() would catch it.
      Escribe("{TYPE}=SQL\r\n{PASSWORD}=vieja y mas larga que la nueva\r\n");
      ASSERT_EQ(::chown(Ini().c_str(), c.dueno, c.grupo), 0);
      ASSERT_EQ(::chmod(Ini().c_str(), c.modo), 0);
    }
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      // Groups go first, then the group id, then the user id, because after setuid the child can
      // no longer change groups. The exit code tells the causes apart: 10 for a failed switch, 11
      // for false with no prompt, or 20 + number % 50 for the first prompt.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kGrupo) != 0 || ::setuid(kUsuario) != 0) ::_exit(10);
      InterlocutorGuion yo;  // Abort
      MdMovi m = m_;
      const bool bien = GrabaConexion(m, TipoConexion::JET, "/d/", "b", "u", "clave", yo);
      ::_exit(bien ? 0 : yo.avisos.empty() ? 11 : 20 + yo.avisos[0].numero % 50);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    EXPECT_EQ(Lee(), "{TYPE}=JET\r\n{SERVER}=/d/\r\n{DBNAME}=b\r\n{USERNAME}=u\r\n{PASSWORD}=clave\r\n");
    struct stat st;
    ASSERT_EQ(::stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.duenoDespues);
    EXPECT_EQ(st.st_mode & 07777, c.modoDespues);
  }
}

// The prompt shows the file error; Abort leaves the values as they were and
// no message carries the password.
TEST_F(Carpeta, NoSePuedeEscribir) {
  // Each case expects one prompt with its file error number and no password in its text. Abort
  // keeps tipo, servidor and clave as they were and leaves the settings unloaded.
  struct Caso {
    const char* nombre;
    std::string rutaApp;
    int numero;
  };
  std::vector<Caso> casos = {
      {"carpeta que falta", dir_ + "/no/hay/", 76},
      {"movi.ini es una carpeta", dir_ + "/c/", 75},
  };
  ASSERT_EQ(::mkdir((dir_ + "/c").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir_ + "/c/movi.ini").c_str(), 0700), 0);
  // Root ignores permission bits, so the read-only-folder case runs only for other users.
  if (::geteuid() != 0) {  // root writes anywhere
    ASSERT_EQ(::mkdir((dir_ + "/ro").c_str(), 0500), 0);
    casos.push_back({"carpeta de solo lectura", dir_ + "/ro/", 70});
  }
  // sysfs refuses new files to everyone, root included.
  struct stat st;
  // sysfs refuses new files even to root, so this case still gives 70 when run as root.
  if (::stat("/sys/kernel", &st) == 0) casos.push_back({"carpeta sin escritura", "/sys/", 70});
  for (const auto& c : casos) {
    MdMovi m;
    m.RutaApp = c.rutaApp;
    m.CnnTipo = "JET";
    m.CnnServidor = "/antes/";
    m.CnnClave = "vieja";
    InterlocutorGuion yo;  // Abort
    EXPECT_FALSE(GrabaConexion(m, TipoConexion::SQL, "srv", "b", "u", "secreta", yo)) << c.nombre;
    ASSERT_EQ(yo.avisos.size(), 1u) << c.nombre;
    EXPECT_EQ(yo.avisos[0].numero, c.numero) << c.nombre;
    EXPECT_EQ(yo.avisos[0].descripcion.find("secreta"), std::string::npos);
    EXPECT_EQ(m.CnnTipo, "JET");
    EXPECT_EQ(m.CnnServidor, "/antes/");
    EXPECT_EQ(m.CnnClave, "vieja");
    EXPECT_FALSE(m.CnnCargada);
  }
}

// Retry runs the failed step again: here the folder appears meanwhile.
TEST_F(Carpeta, ReintentarTrasCrearLaCarpeta) {
  // The prompt creates the missing folder and answers Retry. A single 76 prompt is expected, then
  // a complete file.
  struct CreaYReintenta : InterlocutorGuion {
    std::string carpeta;
    Respuesta AvisoError(int numero, const std::string& descripcion) override {
      InterlocutorGuion::AvisoError(numero, descripcion);
      ::mkdir(carpeta.c_str(), 0700);
      return Respuesta::Reintentar;
    }
  } yo;
  yo.carpeta = dir_ + "/luego";
  m_.RutaApp = RutaAplicacion(yo.carpeta);
  ASSERT_TRUE(GrabaConexion(m_, TipoConexion::JET, "/d/", "b", "", "p", yo));
  ASSERT_EQ(yo.avisos.size(), 1u);
  EXPECT_EQ(yo.avisos[0].numero, 76);
  EXPECT_EQ(Lee(), "{TYPE}=JET\r\n{SERVER}=/d/\r\n{DBNAME}=b\r\n{USERNAME}=\r\n{PASSWORD}=p\r\n");
  EXPECT_EQ(m_.CnnTipo, "JET");
}

// A write that fails at the second line (a file size limit in a child
// process): the prompt names movi.ini in Spanish, and the old file stays
// byte for byte, while the prompt is shown and after Ignore or Abort; Retry
// once the limit is lifted writes the whole new file. No temporary file is
// left beside it.
TEST_F(Carpeta, FallaEnLaSegundaLinea) {
  const std::string viejo = "{TYPE}=JET\r\n{SERVER}=/antes/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=vieja\r\n";
  const std::string nuevo = "{TYPE}=SQL\r\n{SERVER}=srv\r\n{DBNAME}=b\r\n{USERNAME}=u\r\n{PASSWORD}=secreta\r\n";
  struct Caso {
    Respuesta respuesta;
    bool resultado;        // what GrabaConexion returns
    bool escrito;          // the new file in place
  };
  const Caso casos[] = {
      {Respuesta::Abortar, false, false},
      {Respuesta::Ignorar, true, false},
      {Respuesta::Reintentar, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.respuesta));
    Escribe(viejo);
    ASSERT_EQ(::chmod(Ini().c_str(), 0600), 0);
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      ::close(tubo[0]);
      ::signal(SIGXFSZ, SIG_IGN);
      // "{TYPE}=SQL\r\n" is 12 bytes, so the second line breaks the limit. With SIGXFSZ ignored,
      // the write fails with an error instead of killing the child.
      rlimit lim{12, RLIM_INFINITY};  // "{TYPE}=SQL\r\n" and not a byte more
      ::setrlimit(RLIMIT_FSIZE, &lim);
      struct Responde : InterlocutorGuion {
        Respuesta respuesta = Respuesta::Abortar;
        std::function<std::string()> lee;
        std::string viejo;
        bool intacto = true;  // the old file while every prompt was shown
        // On each prompt, it records whether the old file is still whole and lifts the limit so a
        // Retry can succeed. It gives the case's answer once, then Abort, so a repeated failure
        // cannot loop.
        Respuesta AvisoError(int numero, const std::string& descripcion) override {
          InterlocutorGuion::AvisoError(numero, descripcion);
          intacto = intacto && lee() == viejo;
          rlimit sin{RLIM_INFINITY, RLIM_INFINITY};
          ::setrlimit(RLIMIT_FSIZE, &sin);
          return avisos.size() > 1 ? Respuesta::Abortar : respuesta;
        }
      } yo;
      yo.respuesta = c.respuesta;
      yo.lee = [this] { return Lee(); };
      yo.viejo = viejo;
      MdMovi m = m_;
      m.CnnServidor = "/antes/";
      const bool r = GrabaConexion(m, TipoConexion::SQL, "srv", "b", "u", "secreta", yo);
      const bool enMemoria = r ? m.CnnServidor == "srv" : m.CnnServidor == "/antes/";
      // The report carries the result, intact and in-memory flags, then one line per prompt. It
      // goes back through the pipe because the child's own checks would not reach the parent's
      // test.
      std::string informe = std::string(r ? "1" : "0") + (yo.intacto ? "1" : "0") + (enMemoria ? "1" : "0") + "\n";
      for (const auto& a : yo.avisos) informe += std::to_string(a.numero) + " " + a.descripcion + "\n";
      [[maybe_unused]] auto n = ::write(tubo[1], informe.data(), informe.size());
      ::_exit(0);
    }
    ::close(tubo[1]);
    std::string informe;
    char buf[512];
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) informe.append(buf, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    // Every case expects the old file intact during the prompt, memory matching the result, and
    // exactly one prompt 61 naming the file.
    const std::string esperado = std::string(c.resultado ? "1" : "0") + "11\n" + "61 " +
                                 DescripcionClasica(61) + ": '" + Ini() + "'\n";
    EXPECT_EQ(informe, esperado);
    EXPECT_EQ(Lee(), c.escrito ? nuevo : viejo);
    EXPECT_EQ(Modo(), 0600u);
    std::vector<std::string> nombres;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) nombres.push_back(e.path().filename().string());
    // Only movi.ini may remain, whether the write was kept or abandoned.
    EXPECT_EQ(nombres, std::vector<std::string>{"movi.ini"});
  }
}

// "SQL" matches in any case with blanks around it. Anything else, empty text included, gives the
// Jet form. CnnBase is never used: the second argument becomes Initial Catalog, or is appended to
// the server path for Jet.
TEST(ArmaConexion, Formas) {
  const std::string sql = "Provider=SQLOLEDB;Data Source=srv;Initial Catalog=dbpar;User ID=usu;Password=cla";
  const std::string jet =
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/datos/dbpar;Persist Security Info=False;Jet OLEDB:Database "
      "Password=cla";
  const std::pair<const char*, const std::string*> casos[] = {
      {"SQL", &sql}, {"sql", &sql}, {" Sql ", &sql}, {"sQL  ", &sql}, {"JET", &jet},
      {"", &jet},    {"jet", &jet}, {"S Q L", &jet}, {"SQL2", &jet},
  };
  for (const auto& [tipo, esperado] : casos) {
    MdMovi m;
    m.CnnTipo = tipo;
    m.CnnServidor = std::string(*esperado == sql ? "srv" : "/datos/");
    m.CnnUsuario = "usu";
    m.CnnClave = "cla";
    m.CnnBase = "no se usa";
    EXPECT_EQ(ArmaConexion(m, "dbpar"), *esperado) << "'" << tipo << "'";
  }
}

// Values are pasted as they are, with no quoting, so the ';' and "Provider=" inside them stay in
// the string. An empty MdMovi gives the Jet form with an empty password.
TEST(ArmaConexion, ValoresTalCual) {
  MdMovi vacio;
  EXPECT_EQ(ArmaConexion(vacio, "dbmov10.mdb"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=dbmov10.mdb;Persist Security Info=False;Jet OLEDB:Database "
            "Password=");
  MdMovi m;
  m.CnnTipo = "SQL";
  m.CnnServidor = "a;b";
  m.CnnClave = " x;Provider=y ";
  EXPECT_EQ(ArmaConexion(m, "dbcon"),
            "Provider=SQLOLEDB;Data Source=a;b;Initial Catalog=dbcon;User ID=;Password= x;Provider=y ");
}

// Surrounding blanks and case are ignored, but the letters must be exactly J, E, T.
TEST(EsJet, Casos) {
  const std::pair<const char*, bool> casos[] = {{"JET", true}, {" jet ", true}, {"Jet", true}, {"SQL", false},
                                                {"", false},   {"JETS", false}, {"J ET", false}};
  for (const auto& [tipo, esperado] : casos) {
    MdMovi m;
    m.CnnTipo = tipo;
    EXPECT_EQ(EsJet(m), esperado) << tipo;
  }
}

// The split falls after the last '/'. A trailing '/' leaves an empty name, and a backslash never
// splits.
TEST(SeparaRuta, Casos) {
  struct Caso {
    std::string ruta, dir, nombre;
  };
  const Caso casos[] = {
      {"/datos/salida.txt", "/datos/", "salida.txt"},
      {"/datos/", "/datos/", ""},
      {"salida.txt", "", "salida.txt"},
      {"   ", "", "   "},
      {"", "", ""},
      {"/x", "/", "x"},
      {"/a/b/c d.txt ", "/a/b/", "c d.txt "},
      {"C:\\datos\\salida.txt", "", "C:\\datos\\salida.txt"},  // only the platform separator splits
      {"/año/ñ.txt", "/año/", "ñ.txt"},
  };
  for (const auto& c : casos) {
    RutaSeparada r = SeparaRuta(c.ruta);
    EXPECT_EQ(r.RutaDir, c.dir) << c.ruta;
    EXPECT_EQ(r.RutaNombre, c.nombre) << c.ruta;
  }
}

// A missing trailing '/' is added, and an empty folder becomes "./". RutaIni appends movi.ini to
// RutaApp.
TEST(RutaAplicacion, Separador) {
  EXPECT_EQ(RutaAplicacion("/opt/velorina"), "/opt/velorina/");
  EXPECT_EQ(RutaAplicacion("/opt/velorina/"), "/opt/velorina/");
  EXPECT_EQ(RutaAplicacion(""), "./");
  MdMovi m;
  m.RutaApp = "/opt/v/";
  EXPECT_EQ(RutaIni(m), "/opt/v/movi.ini");
}

}  // namespace
