// velorina-export as a user runs it: exit statuses, messages and files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "cli/Argumentos.h"
#include "platform/Texto.h"

namespace velorina {
namespace {

namespace fs = std::filesystem;

using prueba::Escribe;
using prueba::Lee;

std::string Comillas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

struct Salida {
  int estado;
  std::string out, err;
};

Valor Mo(const char* t) { return Valor(*LeeMoneda(t)); }

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    prueba::Fixtura f;
    f.tablas = {
        {"NIT", {{"800100200", "Cliente Norte", 1, "01", "011"}, {"800100300", "Cliente Sur", 1, "02", "021"}}},
        {"AGENCIAS", {{"01", "800100200", "Bogotá Centro"}}},
        {"MOVIMIENTO",
         {{"RC", 10, "01", Fecha{2026, 3, 15}, "110505", "500", "Recibo", "800100200", Mo("150"), Mo("0"), "REC", "01", "01"},
          {"RC", 11, "01", Fecha{2026, 3, 16}, "110505", "501", "Otro", "800100300", Mo("2"), Mo("0"), "REC", "01", "N"}}},
        {"RECIBOS", {{500, "REC", "01", "800100200"}, {501, "REC", "01", "800100300"}}},
        {"FACTURAS", {{"FCR", 1001, "01", Fecha{2026, 3, 10}, "800100200", "01", Mo("1500.5")}}},
        {"INFDOC", {{"FCR", 1001, "01", 0}}},
    };
    prueba::CreaDatosSqlite(f, datos_.ruta());
    ini_ = dir_.ruta() + "/movi.ini";
    Escribe(ini_, "{TYPE}=JET\r\n{SERVER}=" + datos_.ruta() + "/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  }

  Salida Corre(const std::vector<std::string>& args, const std::string& programa = VELORINA_EXPORT) {
    std::string cmd = Comillas(programa);
    for (const auto& a : args) cmd += " " + Comillas(a);
    const std::string out = dir_.ruta() + "/out", err = dir_.ruta() + "/err";
    cmd += " >" + Comillas(out) + " 2>" + Comillas(err);
    int s = std::system(cmd.c_str());
    return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, Lee(out), Lee(err)};
  }

  // A complete order for the March data.
  std::vector<std::string> Orden(const std::string& orden, std::vector<std::string> mas = {}) {
    std::vector<std::string> a = {orden, "--desde", "01-03-2026", "--hasta", "31-03-2026", "--salida", salida_, "--ini", ini_};
    a.insert(a.end(), mas.begin(), mas.end());
    return a;
  }

  prueba::DirTemporal datos_{"cli-datos"};
  prueba::DirTemporal dir_{"cli"};
  std::string ini_;
  std::string salida_ = dir_.ruta() + "/salida.txt";
};

// Without a settings file: where it was looked for and how to write one.
std::string SinConexion(const std::string& ini, const std::string& mas) {
  return "No se encontró el archivo de conexión " + ini +
         "\n"
         "Créelo con la orden conexion (la contraseña se lee de la entrada estándar):\n"
         "  velorina-export conexion --tipo jet --ubicacion DIR" + mas + "\n" +
         "  velorina-export conexion --tipo sql --servidor NOMBRE --usuario NOMBRE" + mas + "\n" +
         "o con \"Opciones de Conexión\" en el programa de escritorio.\n";
}

// The expected lines, field by field, in Windows-1252 with CR LF.
const std::string kRc10 = std::string("01") + "20260315" + "RC" + "110505      " + "00000500" + "20260315" + "Recibo" +
                          std::string(34, ' ') + "00800100200" + "D" + "0000000000150" + "00" + "RC " + "0001" +
                          "Bogot\xE1" + "\r\n";
const std::string kRc11 = std::string("01") + "20260316" + "RC" + "110505      " + "00000501" + "20260316" + "Otro" +
                          std::string(36, ' ') + "00800100300" + "D" + "0000000000002" + "00" + "RC " + "000N" +
                          "      " + "\r\n";
const std::string kF1001 = std::string("01") + "20260310" + "0001001" + "00800100200" + "00001" + "Bogot\xE1 " +
                           "0000000001500" + "0000000" + "P" + "\r\n";

TEST_F(Cli, Ayuda) {
  Salida s = Corre({"--help"});
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(s.out, cli::Uso());
  EXPECT_EQ(s.err, "");
}

TEST_F(Cli, ComprobantesYCreditos) {
  Salida s = Corre(Orden("comprobantes"));
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(s.out, salida_ + "\n2 líneas escritas\n");
  EXPECT_EQ(Lee(salida_), kRc10 + kRc11);

  s = Corre(Orden("comprobantes", {"--tipo", "0", "--zona", "01", "--reemplazar"}));
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(s.out, salida_ + "\n1 línea escrita\n");
  EXPECT_EQ(Lee(salida_), kRc10);

  s = Corre(Orden("creditos", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Lee(salida_), kF1001);
}

// movi.ini is looked for beside the program when --ini is not given.
TEST_F(Cli, IniJuntoAlPrograma) {
  const std::string programa = dir_.ruta() + "/velorina-export";
  fs::copy_file(VELORINA_EXPORT, programa);
  std::vector<std::string> sinIni = {"comprobantes", "--desde", "15-03-2026", "--hasta", "15-03-2026", "--salida", salida_};
  Salida s = Corre(sinIni, programa);
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Lee(salida_), kRc10);
  fs::remove(ini_);
  s = Corre(sinIni, programa);
  EXPECT_EQ(s.estado, 2);
  EXPECT_EQ(s.err, SinConexion(ini_, ""));
}

TEST_F(Cli, MensajesYEstados) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> args;
    int estado;
    std::string err;  // the whole of standard error, or its start when it ends in "..."
  };
  const std::string uso = "\n\n" + cli::Uso();
  const std::vector<Caso> casos = {
      {"sin orden", {}, 2, "velorina-export: falta la orden (comprobantes, creditos o conexion)" + uso},
      {"orden desconocida", {"listar"}, 2, "velorina-export: orden desconocida: 'listar'" + uso},
      {"opción desconocida", Orden("comprobantes", {"--todo"}), 2, "velorina-export: opción desconocida: '--todo'" + uso},
      {"falta valor", {"creditos", "--desde"}, 2, "velorina-export: falta el valor de --desde" + uso},
      {"falta salida", {"creditos", "--desde", "01-03-2026", "--hasta", "31-03-2026"}, 2, "velorina-export: falta --salida" + uso},
      {"tipo fuera de la lista", Orden("comprobantes", {"--tipo", "5"}), 2,
       "velorina-export: tipo de comprobante no válido: '5' (0 a 4)" + uso},
      {"sin movi.ini", Orden("comprobantes", {"--ini", "/no/existe/movi.ini"}), 2,
       SinConexion("/no/existe/movi.ini", " --ini /no/existe/movi.ini")},
      {"fecha inicial", {"creditos", "--desde", "31-02-2026", "--hasta", "31-03-2026", "--salida", "x", "--ini", ini_}, 2,
       "Fecha Inicial Incorrecta !\n"},
      {"fecha final", {"creditos", "--desde", "01-03-2026", "--hasta", "1-3-2026", "--salida", "x", "--ini", ini_}, 2,
       "Fecha Final Incorrecta !\n"},
      {"intervalo", {"creditos", "--desde", "02-03-2026", "--hasta", "01-03-2026", "--salida", "x", "--ini", ini_}, 2,
       "Intervalo de fechas incorrecto !\n"},
      {"zona vacía", Orden("creditos", {"--zona", " "}), 2, "Deb seleccionar un registro de la lista de zonas !\n"},
      {"subzona vacía", Orden("creditos", {"--subzona", ""}), 2, "Deb seleccionar un registro de la lista de sub-zonas !\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Salida s = Corre(c.args);
    EXPECT_EQ(s.estado, c.estado);
    EXPECT_EQ(s.err, c.err);
    EXPECT_EQ(s.out, "");
  }
  EXPECT_FALSE(fs::exists(salida_));
}

// An existing file is replaced only with --reemplazar.
TEST_F(Cli, ArchivoExistente) {
  Escribe(salida_, "previo");
  Salida s = Corre(Orden("comprobantes"));
  EXPECT_EQ(s.estado, 3);
  EXPECT_EQ(s.err, "Archivo de Contabilidad: el archivo '" + salida_ + "' existe ! Use --reemplazar para reemplazarlo.\n");
  EXPECT_EQ(Lee(salida_), "previo");
  s = Corre(Orden("creditos"));
  EXPECT_EQ(s.estado, 3);
  EXPECT_EQ(Lee(salida_), "previo");
  s = Corre(Orden("comprobantes", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(Lee(salida_), kRc10 + kRc11);
}

// A run-time error is printed, answered Abort, and ends with status 1.
TEST_F(Cli, ErrorDeEjecucion) {
  Escribe(salida_, "previo");
  fs::remove(datos_.ruta() + "/dbcon26.mdb");
  Salida s = Corre(Orden("comprobantes", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.err.rfind("Error No.", 0), 0u) << s.err;
  EXPECT_EQ(s.out, "");
  EXPECT_EQ(Lee(salida_), "previo");

  fs::remove(datos_.ruta() + "/dbpar.mdb");
  s = Corre(Orden("creditos", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.err.rfind("Error No.", 0), 0u) << s.err;
  EXPECT_EQ(Lee(salida_), "previo");
}

}  // namespace
}  // namespace velorina
