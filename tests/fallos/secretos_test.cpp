// Secrets: no prompt or program output shows the password or a connection
// string, and movi.ini stays readable by its owner only after every save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Comun.h"
#include "platform/Errores.h"
#include "platform/db/CadenaConexion.h"

namespace velorina::fallos {
namespace {

const std::string kClave = "Cl4ve;Secreta=x'";

void SinSecretos(const std::string& texto) {
  for (const std::string& s : {kClave, std::string("Password"), std::string("PWD="), std::string("Provider="),
                               std::string("Data Source="), std::string("Jet OLEDB")})
    EXPECT_EQ(texto.find(s), std::string::npos) << "\"" << s << "\" in: " << texto;
}

int Modo(const std::string& ruta) {
  struct stat st {};
  EXPECT_EQ(::stat(ruta.c_str(), &st), 0) << ruta;
  return st.st_mode & 0777;
}

// Every way the settings can be saved leaves the file owner-only, whatever
// the umask and whatever mode an older file had.
TEST(Secretos, MoviIniSoloParaElDueno) {
  prueba::DirTemporal dir{"fallos-ini"};
  MdMovi m;
  m.RutaApp = dir.ruta() + "/";
  std::string ini = RutaIni(m);
  InterlocutorGuion io;
  mode_t antes = ::umask(0);
  ASSERT_TRUE(GrabaConexion(m, TipoConexion::SQL, "servidor", "dbcon", "usuario", kClave, io)) << Texto(io.avisos);
  EXPECT_EQ(Modo(ini), 0600) << "new file, umask 000";
  ::chmod(ini.c_str(), 0666);
  ASSERT_TRUE(GrabaConexion(m, TipoConexion::JET, "/datos/", "", "", kClave, io));
  EXPECT_EQ(Modo(ini), 0600) << "file that was world-readable";
  ::umask(022);
  ::unlink(ini.c_str());
  ASSERT_TRUE(GrabaConexion(m, TipoConexion::SQL, "s", "b", "u", kClave, io));
  EXPECT_EQ(Modo(ini), 0600) << "new file, umask 022";
  ::umask(antes);
  EXPECT_TRUE(io.avisos.empty()) << Texto(io.avisos);

  // A save that fails shows the file error only.
  MdMovi sinCarpeta;
  sinCarpeta.RutaApp = dir.ruta() + "/no-existe/";
  InterlocutorGuion falla;
  EXPECT_FALSE(GrabaConexion(sinCarpeta, TipoConexion::SQL, "s", "b", "u", kClave, falla));
  ASSERT_EQ(falla.avisos.size(), 1u);
  SinSecretos(falla.avisos[0].descripcion);
}

// Opening fails in every way we can make it fail: the message is the
// provider's, without the password or the connection string.
TEST(Secretos, ErroresDeConexionSinClave) {
  prueba::DirTemporal dir{"fallos-conexion"};
  Escribe(dir.ruta() + "/dbpar.mdb", "Standard Jet DB\nno es SQLite");
  struct Caso {
    const char* nombre;
    MdMovi cfg;
    std::string base;
  };
  MdMovi jet;
  jet.CnnTipo = "JET";
  jet.CnnServidor = dir.ruta() + "/";
  jet.CnnClave = kClave;
  MdMovi jetSinCarpeta = jet;
  jetSinCarpeta.CnnServidor = dir.ruta() + "/no-existe/";
  MdMovi sql;
  sql.CnnTipo = "SQL";
  sql.CnnServidor = "fuente_que_no_existe";
  sql.CnnUsuario = "usuario";
  sql.CnnClave = kClave;
  std::vector<Caso> casos = {{"archivo que no es SQLite", jet, "dbpar.mdb"},
                             {"archivo que falta", jet, "dbcon26.mdb"},
                             {"carpeta que falta", jetSinCarpeta, "dbpar.mdb"},
                             {"fuente ODBC desconocida", sql, "dbpar"}};
  if (auto s = prueba::ServidorPg()) {
    MdMovi malaClave = sql;
    malaClave.CnnServidor = s->dsn;
    malaClave.CnnUsuario = s->lector;
    casos.push_back({"clave equivocada", malaClave, "dbpar"});
  }
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Conexion cnn;
    try {
      cnn.Open(ArmaConexion(c.cfg, c.base));
      ADD_FAILURE() << "opened";
    } catch (const ErrorEjecucion& e) {
      EXPECT_NE(e.numero(), 0);
      EXPECT_FALSE(e.descripcion().empty());
      SinSecretos(e.descripcion());
      SinSecretos(e.what());
    }
  }
}

// What the command-line exporter prints when the server cannot be reached.
TEST(Secretos, ExportadorDeLineaDeOrdenesSinClave) {
  prueba::DirTemporal dir{"fallos-cli"};
  std::string ini = dir.ruta() + "/movi.ini";
  Escribe(ini, "{TYPE}=SQL\r\n{SERVER}=fuente_que_no_existe\r\n{DBNAME}=dbcon\r\n{USERNAME}=u\r\n{PASSWORD}=" + kClave +
                   "\r\n");
  for (const char* orden : {"comprobantes", "creditos"}) {
    std::string linea = std::string(VELORINA_EXPORT_BIN) + " " + orden +
                        " --desde 16-03-2026 --hasta 16-03-2026 --salida " + dir.ruta() + "/salida.txt --ini " + ini +
                        " 2>&1";
    std::FILE* p = ::popen(linea.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string salida;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) salida.append(buf.data(), n);
    int estado = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 1) << salida;
    EXPECT_NE(salida.find("Error No."), std::string::npos) << salida;
    SinSecretos(salida);
  }
}

// A secret is masked only where it stands as a whole token: never inside a
// word, where a short password would garble the message and, by where the
// stars fall, give itself away.
TEST(Secretos, SoloComoPalabraEntera) {
  struct Caso {
    std::string clave, mensaje, esperado;
  };
  const std::vector<Caso> casos = {
      {"x", "database \"dbx\" does not exist", "database \"dbx\" does not exist"},
      {"x", "password authentication failed for user \"x\"", "password authentication failed for user \"***\""},
      {"x", "x", "***"},
      {"x", "x: x.x,x", "***: ***.***,***"},
      {"a", "a role named a_b can't log in as a", "*** role named a_b can't log in as ***"},
      {"a", "Conexión rechazada para 'a' en ñaña", "Conexión rechazada para '***' en ñaña"},
      {"er", "server error: er", "server error: ***"},
      {"er", "(er) [er] er;er", "(***) [***] ***;***"},
      {"Tq7#pLm2vX", "login failed: password=Tq7#pLm2vX; retry", "login failed: password=***; retry"},
      {"Tq7#pLm2vX", "token Tq7#pLm2vXa is not the password", "token Tq7#pLm2vXa is not the password"},
  };
  for (const auto& c : casos) EXPECT_EQ(velorina::SinSecretos(c.mensaje, {c.clave}), c.esperado) << c.mensaje;
  // The whole connection string, and an empty secret changes nothing.
  EXPECT_EQ(velorina::SinSecretos("cadena: DSN=x;PWD=er;", {"DSN=x;PWD=er;", "er"}), "cadena: ***");
  EXPECT_EQ(velorina::SinSecretos("nada", {""}), "nada");
}

}  // namespace
}  // namespace velorina::fallos
