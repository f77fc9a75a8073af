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
#include "InterlocutorGuion.h"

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
  VELORINA_SIN_PG_SALTA("sin el caso de la clave equivocada en el servidor");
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

// A credential is masked where it stands as a value (after its key, up to
// ";" or the end, or inside its braces or quotes), never as a word of free
// text: a password that is a common word ("to", "Server", "a") is not given
// away by stars in its place.
TEST(Secretos, SoloComoValorDeSuClave) {
  struct Caso {
    std::string mensaje, esperado;
  };
  const std::vector<Caso> casos = {
      {"[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist",
       "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist"},
      {"password authentication failed for user \"a\"", "password authentication failed for user \"a\""},
      {"login failed: password=Tq7#pLm2vX; retry", "login failed: password=***; retry"},
      {"DRIVER={FreeTDS};SERVER=s;UID=u;PWD=to", "DRIVER={FreeTDS};SERVER=s;UID=***;PWD=***"},
      {"DSN=x;uid = lector ;Pwd={a;b}}c};DATABASE=d", "DSN=x;uid = ***;Pwd=***;DATABASE=d"},
      {"Provider=SQLOLEDB;User ID=u;Password=\"x;y\"\"z\";Initial Catalog=c",
       "Provider=SQLOLEDB;User ID=***;Password=***;Initial Catalog=c"},
      {"Jet OLEDB:Database Password='q';x", "Jet OLEDB:Database Password=***;x"},
      {"PWD={sin cierre", "PWD=***"},
      {"USERNAME=u; PASSWORDS=no; XPWD=no; pwd=", "USERNAME=***; PASSWORDS=no; XPWD=no; pwd=***"},
  };
  for (const auto& c : casos) EXPECT_EQ(velorina::SinSecretos(c.mensaje, {}), c.esperado) << c.mensaje;
  // A whole connection string, wherever it stands; an empty one changes nothing.
  EXPECT_EQ(velorina::SinSecretos("cadena: DSN=x;PWD=er; fin", {"DSN=x;PWD=er;"}), "cadena: *** fin");
  EXPECT_EQ(velorina::SinSecretos("nada", {""}), "nada");
}

// What the drivers say when the connection fails reads the same whatever the
// password is, common words among them.
TEST(Secretos, ElMensajeNoDependeDeLaClave) {
  std::vector<MdMovi> formas;
  MdMovi sql;
  sql.CnnTipo = "SQL";
  sql.CnnServidor = "fuente_que_no_existe";
  sql.CnnUsuario = "usuario";
  formas.push_back(sql);
  if (auto s = prueba::ServidorPg()) {
    sql.CnnServidor = s->dsn;
    sql.CnnUsuario = s->lector;
    formas.push_back(sql);
  }
  for (const MdMovi& forma : formas) {
    SCOPED_TRACE(forma.CnnServidor);
    std::vector<std::string> mensajes;
    for (const char* clave : {"to", "Server", "a", "Data", "source", "for", "user", "Tq7#pLm2vX"}) {
      MdMovi cfg = forma;
      cfg.CnnClave = clave;
      Conexion cnn;
      try {
        cnn.Open(ArmaConexion(cfg, "dbpar"));
        ADD_FAILURE() << "opened with " << clave;
      } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.descripcion().find("***"), std::string::npos) << e.descripcion();
        mensajes.push_back(std::to_string(e.numero()) + " " + e.descripcion());
      }
    }
    ASSERT_FALSE(mensajes.empty());
    for (const std::string& m : mensajes) EXPECT_EQ(m, mensajes[0]);
  }
  VELORINA_SIN_PG_SALTA("solo la fuente ODBC que no existe");
}

}  // namespace
}  // namespace velorina::fallos
