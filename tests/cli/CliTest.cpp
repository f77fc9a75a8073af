// velorina-export as a user runs it: exit statuses, messages and files.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fcntl.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtura.h"
#include "cli/Argumentos.h"
#include "cli/Avance.h"
#include "platform/Fecha.h"
#include "platform/Texto.h"

namespace velorina {
namespace {

namespace fs = std::filesystem;

using prueba::Escribe;
using prueba::Lee;

// Wraps s in single quotes for the shell and turns each quote inside it into '\'', which closes,
// escapes and reopens the quoting; for example, a'b becomes 'a'\''b'.
std::string Comillas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// estado is the exit status, or -1 when the program did not exit normally. out and err hold
// everything written to standard output and standard error.
struct Salida {
  int estado;
  std::string out, err;
};

// Builds a money Valor from a literal. The optional from LeeMoneda is dereferenced without a
// check, so only texts it accepts belong here.
Valor Mo(const char* t) { return Valor(*LeeMoneda(t)); }

class Cli : public ::testing::Test {
 protected:
  // Every test gets fresh data: the tables are written into datos_, and a movi.ini in dir_ points
  // a Jet connection at that folder.
  void SetUp() override {
    prueba::Fixtura f;
    f.tablas = {
        {"NIT", {{"800100200", "Cliente Norte", 1, "01", "011"}, {"800100300", "Cliente Sur", 1, "02", "021"}}},
        {"ZONAS", {{"01", "Norte"}, {"02", "Sur"}}},
        {"SUBZONAS", {{"011", "Norte uno", "01"}, {"021", "Sur uno", "02"}}},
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
    // The settings use CR LF line ends and give the data folder with a trailing slash as the
    // server. This is the same shape that ConexionGuardaMoviIni expects conexion to write.
    Escribe(ini_, "{TYPE}=JET\r\n{SERVER}=" + datos_.ruta() + "/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  }

  // Standard input is `entrada`, never the terminal of whoever runs the tests.
  Salida Corre(const std::vector<std::string>& args, const std::string& programa = VELORINA_EXPORT,
               const std::string& entrada = "") {
    // The command runs through the shell with every argument quoted, so paths with spaces, accents
    // or brackets each arrive as one argument.
    std::string cmd = Comillas(programa);
    for (const auto& a : args) cmd += " " + Comillas(a);
    // Every call reuses these three files, so each run's input and output replace the previous
    // run's.
    const std::string in = dir_.ruta() + "/in", out = dir_.ruta() + "/out", err = dir_.ruta() + "/err";
    Escribe(in, entrada);
    cmd += " <" + Comillas(in) + " >" + Comillas(out) + " 2>" + Comillas(err);
    // std::system returns a wait status. Only a normal exit yields a status; a death by signal
    // becomes -1.
    int s = std::system(cmd.c_str());
    return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, Lee(out), Lee(err)};
  }

  // A complete order for the March data.
  std::vector<std::string> Orden(const std::string& orden, std::vector<std::string> mas = {}) {
    // Index 6 is the value of --salida, which ResumenYSalidaEstandar replaces with "-". Extra
    // options go after --ini.
    std::vector<std::string> a = {orden, "--desde", "01-03-2026", "--hasta", "31-03-2026", "--salida", salida_, "--ini", ini_};
    a.insert(a.end(), mas.begin(), mas.end());
    return a;
  }

  // dir_ must stay declared before salida_, because members are initialised in declaration order
  // and salida_ is built from dir_.ruta().
  prueba::DirTemporal datos_{"cli-datos"};
  prueba::DirTemporal dir_{"cli"};
  std::string ini_;
  std::string salida_ = dir_.ruta() + "/salida.txt";
};

// Without a settings file: where it was looked for and how to write one.
std::string SinConexion(const std::string& ini, const std::string& mas) {
  // The caller's extra text is repeated after each example command. A run given --ini therefore
  // shows that same --ini in both hints, as the "sin movi.ini" case expects.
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
// Both descriptions are padded to 40 characters (6 + 34 and 4 + 36). Row 10's last column is 01,
// which AGENCIAS holds, and its line ends in a six-byte name. Row 11's is N, which AGENCIAS lacks,
// and its line ends in six blanks instead.
const std::string kRc11 = std::string("01") + "20260316" + "RC" + "110505      " + "00000501" + "20260316" + "Otro" +
                          std::string(36, ' ') + "00800100300" + "D" + "0000000000002" + "00" + "RC " + "000N" +
                          "      " + "\r\n";
// The only credit line, for invoice FCR 1001 of the FACTURAS row, also ending in CR LF.
const std::string kF1001 = std::string("01") + "20260310" + "0001001" + "00800100200" + "00001" + "Bogot\xE1 " +
                           "0000000001500" + "0000000" + "P" + "\r\n";

// Help goes to standard output, matches Uso exactly and ends with status 0.
TEST_F(Cli, Ayuda) {
  Salida s = Corre({"--help"});
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(s.out, cli::Uso());
  EXPECT_EQ(s.err, "");
  // Its headings as Spanish writes them.
  EXPECT_NE(s.out.find("\nOpciones de conexión:\n"), std::string::npos) << s.out;
}

TEST_F(Cli, ComprobantesYCreditos) {
  // Both March movements are exported. Standard output gives the path on one line and the line
  // count on the next.
  Salida s = Corre(Orden("comprobantes"));
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(s.out, salida_ + "\n2 líneas escritas\n");
  EXPECT_EQ(Lee(salida_), kRc10 + kRc11);

  // With these filters only movement 10 remains; its customer 800100200 is the one in zone 01.
  // --reemplazar is needed because the first run left the file behind.
  s = Corre(Orden("comprobantes", {"--tipo", "0", "--zona", "01", "--reemplazar"}));
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(s.out, salida_ + "\n1 línea escrita\n");
  EXPECT_EQ(Lee(salida_), kRc10);

  // creditos overwrites the same file with the single invoice line.
  s = Corre(Orden("creditos", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Lee(salida_), kF1001);
}

// movi.ini is looked for beside the program when --ini is not given.
TEST_F(Cli, IniJuntoAlPrograma) {
  // A copy of the program placed in dir_, beside the movi.ini that SetUp wrote there, so the run
  // without --ini finds that file.
  const std::string programa = dir_.ruta() + "/velorina-export";
  fs::copy_file(VELORINA_EXPORT, programa);
  // Only 15 March, so only movement 10.
  std::vector<std::string> sinIni = {"comprobantes", "--desde", "15-03-2026", "--hasta", "15-03-2026", "--salida", salida_};
  Salida s = Corre(sinIni, programa);
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Lee(salida_), kRc10);
  fs::remove(ini_);
  // With movi.ini gone from beside the program, the run stops with status 2 and names the path it
  // looked at. No --ini was given, so the hints carry no extra text.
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
  // Usage errors end with this hint. Errors found after the arguments are read (dates, zones, a
  // missing movi.ini) do not.
  const std::string uso = ". Use --help para ver el uso.\n";
  const std::vector<Caso> casos = {
      {"sin orden", {}, 2, "velorina-export: falta la orden (comprobantes, creditos, conexion o historial)" + uso},
      {"orden desconocida", {"listar"}, 2, "velorina-export: orden desconocida: 'listar'" + uso},
      {"opción desconocida", Orden("comprobantes", {"--todo"}), 2, "velorina-export: opción desconocida: '--todo'" + uso},
      {"falta valor", {"creditos", "--desde"}, 2, "velorina-export: falta el valor de --desde" + uso},
      {"falta salida", {"creditos", "--desde", "01-03-2026", "--hasta", "31-03-2026"}, 2, "velorina-export: falta --salida" + uso},
      {"tipo fuera de la lista", Orden("comprobantes", {"--tipo", "5"}), 2,
       "velorina-export: tipo de comprobante no válido: '5' (0 a 4)" + uso},
      {"resumen con valor", Orden("comprobantes", {"--resumen=si"}), 2, "velorina-export: opción desconocida: '--resumen=si'" + uso},
      {"sin movi.ini", Orden("comprobantes", {"--ini", "/no/existe/movi.ini"}), 2,
       SinConexion("/no/existe/movi.ini", " --ini /no/existe/movi.ini")},
      {"fecha inicial", {"creditos", "--desde", "31-02-2026", "--hasta", "31-03-2026", "--salida", "x", "--ini", ini_}, 2,
       "Fecha Inicial Incorrecta ! --desde '31-02-2026': se espera un día que exista, en la forma DD-MM-AAAA\n"},
      {"fecha final", {"creditos", "--desde", "01-03-2026", "--hasta", "1-3-2026", "--salida", "x", "--ini", ini_}, 2,
       "Fecha Final Incorrecta ! --hasta '1-3-2026': se espera un día que exista, en la forma DD-MM-AAAA\n"},
      {"intervalo", {"creditos", "--desde", "02-03-2026", "--hasta", "01-03-2026", "--salida", "x", "--ini", ini_}, 2,
       "Intervalo de fechas incorrecto !\n"},
      {"zona vacía", Orden("creditos", {"--zona", " "}), 2, "Deb seleccionar un registro de la lista de zonas !\n"},
      {"subzona vacía", Orden("creditos", {"--subzona", ""}), 2, "Deb seleccionar un registro de la lista de sub-zonas !\n"},
      {"zona que no existe", Orden("creditos", {"--zona", "99"}), 2, "velorina-export: la zona '99' no está en ZONAS\n"},
      {"sub-zona que no existe", Orden("comprobantes", {"--zona", "01", "--subzona", "X1"}), 2,
       "velorina-export: la sub-zona 'X1' no está en SUBZONAS\n"},
  };
  // Every case must fail before writing anything, with nothing on standard output.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Salida s = Corre(c.args);
    EXPECT_EQ(s.estado, c.estado);
    EXPECT_EQ(s.err, c.err);
    EXPECT_EQ(s.out, "");
  }
  // None of the runs above created salida_.
  EXPECT_FALSE(fs::exists(salida_));
}

// An existing file is replaced only with --reemplazar.
TEST_F(Cli, ArchivoExistente) {
  // Status 3 means the file exists and was left alone. Both orders refuse to write it without
  // --reemplazar.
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

  // The review's file too, before the export is written.
  const std::string revision = dir_.ruta() + "/revisión año.csv", nueva = dir_.ruta() + "/otra.txt";
  // The review file is checked before the export. With only the review file present, the run stops
  // with status 3 and the new export file is not created either.
  Escribe(revision, "previa");
  s = Corre({"comprobantes", "--desde", "01-03-2026", "--hasta", "31-03-2026", "--salida", nueva, "--ini", ini_,
             "--revision", revision});
  EXPECT_EQ(s.estado, 3);
  EXPECT_EQ(s.err, "Revisión: el archivo '" + revision + "' existe ! Use --reemplazar para reemplazarlo.\n");
  EXPECT_EQ(Lee(revision), "previa");
  EXPECT_FALSE(fs::exists(nueva));
  // With --reemplazar both files are replaced, and the review starts with its semicolon-separated
  // header line.
  s = Corre(Orden("comprobantes", {"--reemplazar", "--revision", revision}));
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Lee(revision).rfind("Hallazgo;Tipo;N\xFAmero;", 0), 0u);
}

// A run-time error is printed, answered Abort, and ends with status 1; the
// last line says how the run ended, as the window does.
TEST_F(Cli, ErrorDeEjecucion) {
  Escribe(salida_, "previo");
  // Removing a data file makes the run fail after its arguments are accepted. The existing output
  // must survive even though --reemplazar was given.
  fs::remove(datos_.ruta() + "/dbcon26.mdb");
  Salida s = Corre(Orden("comprobantes", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.err.rfind("Error No.", 0), 0u) << s.err;
  EXPECT_TRUE(s.err.ends_with("\nExportación anulada.\n")) << s.err;
  EXPECT_EQ(s.out, "");
  EXPECT_EQ(Lee(salida_), "previo");

  // creditos needs dbpar.mdb, so without it the run fails in the same way.
  fs::remove(datos_.ruta() + "/dbpar.mdb");
  s = Corre(Orden("creditos", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.err.rfind("Error No.", 0), 0u) << s.err;
  EXPECT_TRUE(s.err.ends_with("\nExportación anulada.\n")) << s.err;
  EXPECT_EQ(Lee(salida_), "previo");
}

// Every error that ends a run, before the engine or in it, ends with the
// same closing line: the parameters file missing (Error 14), a connection
// that does not open, a movements file missing.
TEST_F(Cli, CierreTrasCadaError) {
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;
    const char* orden;
  };
  // A SQL connection to port 1 on the local machine, which the test expects not to answer.
  const std::string sql = dir_.ruta() + "/sql.ini";
  Escribe(sql, "{TYPE}=SQL\r\n{SERVER}=127.0.0.1,1\r\n{DBNAME}=dbcon\r\n{USERNAME}=sa\r\n{PASSWORD}=\r\n");
  // The cases run in order, and their preparations stay in effect. The second case still lacks
  // dbpar.mdb, and the fourth still uses the SQL settings the third case switched to.
  const Caso casos[] = {
      {"sin dbpar.mdb", [&] { fs::remove(datos_.ruta() + "/dbpar.mdb"); }, "creditos"},
      {"sin dbpar.mdb, comprobantes", [] {}, "comprobantes"},
      {"servidor que no responde", [&] { ini_ = sql; }, "creditos"},
      {"servidor que no responde, comprobantes", [] {}, "comprobantes"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.prepara();
    const Salida s = Corre(Orden(c.orden));
    EXPECT_EQ(s.estado, 1);
    EXPECT_EQ(s.err.rfind("Error No.", 0), 0u) << s.err;
    EXPECT_TRUE(s.err.ends_with("\nExportación anulada.\n")) << s.err;
    EXPECT_EQ(s.out, "");
    // salida_ never existed in this test, so a failed run must not leave even an empty file.
    EXPECT_FALSE(fs::exists(salida_));
  }
}

// Access files whose dbpar.mdb lost its AGENCIAS table (its catalog row
// names another): said in Spanish, with Jet's number, naming both.
TEST_F(Cli, TablaQueFaltaEnUnArchivoDeAccess) {
  prueba::Fixtura f;
  f.tablas = {{"MOVIMIENTO",
               {{"RC", 10, "01", Fecha{2026, 3, 15}, "110505", "500", "Recibo", "800100200", Mo("150"), Mo("0"),
                 "REC", "01", "01"}}},
              {"RECIBOS", {{500, "REC", "01", "800100200"}}},
              {"AGENCIAS", {{"01", "800100200", "Centro"}}}};
  prueba::DirTemporal jet{"cli-jet"};
  prueba::CreaDatosJet(f, jet.ruta());
  const std::string dbpar = jet.ruta() + "/dbpar.mdb";
  std::string bytes = Lee(dbpar);
  // The length argument is needed, because a string built from a C string would stop at the first
  // NUL.
  const std::string nombre("A\0G\0E\0N\0C\0I\0A\0S\0", 16);  // as the catalog stores it (UCS-2)
  const std::size_t en = bytes.find(nombre);
  ASSERT_NE(en, std::string::npos);
  // Offset 14 is the low byte of the eighth letter, so the catalog now names AGENCIAX and AGENCIAS
  // can no longer be found.
  bytes[en + 14] = 'X';
  Escribe(dbpar, bytes);
  // The settings now point at the Jet files, not at the SQLite data that SetUp made.
  Escribe(ini_, "{TYPE}=JET\r\n{SERVER}=" + jet.ruta() + "/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  Salida s = Corre(Orden("comprobantes"));
  EXPECT_EQ(s.estado, 1);
  EXPECT_EQ(s.out, "");
  // The message must start with the error number and name both the table and the full path of the
  // file.
  EXPECT_EQ(s.err.rfind("Error No.-2147217865: No se encuentra la tabla o consulta de entrada 'AGENCIAS' en el "
                        "archivo '" + dbpar + "'.", 0),
            0u)
      << s.err;
}

// ---- conexion: the options window's accept from the command line

std::string IniEsperado(const std::string& tipo, const std::string& servidor, const std::string& base,
                        const std::string& usuario, const std::string& clave) {
  // Builds movi.ini as conexion should write it: the five keys in a fixed order, each line ending
  // in CR LF.
  return "{TYPE}=" + tipo + "\r\n{SERVER}=" + servidor + "\r\n{DBNAME}=" + base + "\r\n{USERNAME}=" + usuario +
         "\r\n{PASSWORD}=" + clave + "\r\n";
}

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails.
unsigned Modo(const std::string& ruta) {
  struct stat st;
  return ::stat(ruta.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(Cli, ConexionGuardaMoviIni) {
  // A folder whose name holds brackets, so the location must be taken literally rather than as a
  // pattern.
  const std::string corchetes = datos_.ruta() + "/datos [2024]";
  fs::create_directory(corchetes);
  const std::string nuevo = dir_.ruta() + "/nuevo.ini";
  struct Caso {
    const char* nombre;
    std::vector<std::string> args;
    std::string entrada;  // standard input
    std::string archivo;  // the file written
  };
  // The default Jet base name carries the current year as FormatoAA writes it, so the expectation
  // is built the same way.
  const std::string aa = FormatoAA(Hoy());
  // The password is the first line of standard input without its line end, even when that end is
  // CR LF, and any "=" inside it is kept. A username with accents is stored in Windows-1252. A
  // missing SQL base becomes dbcon, and a blank --servidor is kept as given.
  const std::vector<Caso> casos = {
      {"jet", {"--tipo", "jet", "--ubicacion", datos_.ruta(), "--base", "dbcon26.mdb"}, "secreta\n",
       IniEsperado("JET", datos_.ruta() + "/", "dbcon26.mdb", "", "secreta")},
      {"jet con corchetes y separador, base por defecto", {"--tipo", "JET", "--ubicacion", corchetes + "/"}, "",
       IniEsperado("JET", corchetes + "/", "dbcon" + aa + ".mdb", "", "")},
      {"sql", {"--tipo", "sql", "--servidor", "srv01", "--usuario", "Núñez", "--base", "contab"},
       "clave=con=iguales\r\nsegunda línea\n", IniEsperado("SQL", "srv01", "contab", "N\xFA\xF1" "ez", "clave=con=iguales")},
      {"sql sin contraseña ni base", {"--tipo=sql", "--servidor= ", "--usuario", "u"}, "",
       IniEsperado("SQL", " ", "dbcon", "u", "")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // nuevo is removed before each case, so the file read afterwards is the one that case wrote.
    fs::remove(nuevo);
    std::vector<std::string> args = {"conexion", "--ini", nuevo};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Salida s = Corre(args, VELORINA_EXPORT, c.entrada);
    EXPECT_EQ(s.estado, 0) << s.err;
    EXPECT_EQ(s.out, "Conexión guardada en " + nuevo + "\n");
    EXPECT_EQ(s.err, "");
    EXPECT_EQ(Lee(nuevo), c.archivo);
    // The file holds the password and must be readable and writable by its owner alone.
    EXPECT_EQ(Modo(nuevo), 0600u);
  }
}

// Beside the program without --ini, and the exports then read it.
TEST_F(Cli, ConexionJuntoAlProgramaYLuegoExporta) {
  const std::string programa = dir_.ruta() + "/velorina-export";
  fs::copy_file(VELORINA_EXPORT, programa);
  fs::remove(ini_);
  Salida s = Corre({"conexion", "--tipo", "jet", "--ubicacion", datos_.ruta()}, programa);
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(s.out, "Conexión guardada en " + ini_ + "\n");
  // The location gets a trailing slash and the base defaults to dbcon plus the year. The export
  // that follows then reads this movi.ini from beside the program.
  EXPECT_EQ(Lee(ini_), IniEsperado("JET", datos_.ruta() + "/", "dbcon" + FormatoAA(Hoy()) + ".mdb", "", ""));
  s = Corre({"comprobantes", "--desde", "15-03-2026", "--hasta", "15-03-2026", "--salida", salida_}, programa);
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Lee(salida_), kRc10);
}

TEST_F(Cli, ConexionMensajes) {
  const std::string uso = ". Use --help para ver el uso.\n";
  const std::string nuevo = dir_.ruta() + "/nuevo.ini";
  struct Caso {
    const char* nombre;
    std::vector<std::string> args;
    std::string err;
    std::string entrada = "";
  };
  // These checks must fire in this order. With no --tipo, for example, the server and user are not
  // looked at.
  const std::vector<Caso> casos = {
      // The window's checks, in its order and with its messages.
      {"sin tipo", {"--servidor", "s", "--usuario", "u"}, "Debe seleccionar el tipo de conexión !\n"},
      {"sql sin servidor", {"--tipo", "sql", "--usuario", "u"}, "Falta el nombre del SERVIDOR\n"},
      {"sql servidor vacío", {"--tipo", "sql", "--servidor", "", "--usuario", ""}, "Falta el nombre del SERVIDOR\n"},
      {"sql sin usuario", {"--tipo", "sql", "--servidor", "s"}, "Falta el nombre del Usuario\n"},
      {"jet sin ubicación", {"--tipo", "jet"}, "Falta el directorio de datos \n"},
      {"jet que no existe", {"--tipo", "jet", "--ubicacion", datos_.ruta() + "/nada"}, "Directorio de datos no existe!\n"},
      {"jet corchetes que no existen", {"--tipo", "jet", "--ubicacion", datos_.ruta() + "/[d]"},
       "Directorio de datos no existe!\n"},
      // What the window's fields cannot hold.
      {"servidor largo", {"--tipo", "sql", "--servidor", std::string(251, 's'), "--usuario", "u"},
       "velorina-export: --servidor tiene más de 250 caracteres\n"},
      {"base larga", {"--tipo", "sql", "--servidor", "s", "--usuario", "u", "--base", std::string(101, 'b')},
       "velorina-export: --base tiene más de 100 caracteres\n"},
      {"usuario con salto", {"--tipo", "sql", "--servidor", "s", "--usuario", "u\n{PASSWORD}=x"},
       "velorina-export: --usuario no puede tener saltos de línea\n"},
      {"contraseña larga", {"--tipo", "sql", "--servidor", "s", "--usuario", "u"},
       "velorina-export: la contraseña tiene más de 50 caracteres\n", std::string(51, 'c') + "\n"},
      {"contraseña con CR en medio", {"--tipo", "sql", "--servidor", "s", "--usuario", "u"},
       "velorina-export: la contraseña no puede tener saltos de línea\n", "a\rb\n"},
      // Usage.
      {"tipo desconocido", {"--tipo", "access"}, "velorina-export: tipo de conexión no válido: 'access' (jet o sql)" + uso},
      {"servidor con jet", {"--tipo", "jet", "--servidor", "s"},
       "velorina-export: --servidor es solo para --tipo sql (use --ubicacion)" + uso},
      {"ubicación con sql", {"--tipo", "sql", "--ubicacion", "/d"},
       "velorina-export: --ubicacion es solo para --tipo jet (use --servidor)" + uso},
      {"contraseña en la línea", {"--tipo", "sql", "--clave", "x"},
       "velorina-export: la contraseña no se da en la línea de órdenes: se lee de la entrada estándar" + uso},
      {"password=", {"--password=x", "--tipo", "sql"},
       "velorina-export: la contraseña no se da en la línea de órdenes: se lee de la entrada estándar" + uso},
      {"opción de exportación", {"--tipo", "jet", "--reemplazar"}, "velorina-export: opción desconocida: '--reemplazar'" + uso},
      {"fechas", {"--desde", "01-03-2026"}, "velorina-export: opción desconocida: '--desde'" + uso},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::string> args = {"conexion", "--ini", nuevo};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Salida s = Corre(args, VELORINA_EXPORT, c.entrada);
    // Every case fails with status 2, writes nothing to standard output and leaves no settings
    // file.
    EXPECT_EQ(s.estado, 2);
    EXPECT_EQ(s.err, c.err);
    EXPECT_EQ(s.out, "");
    EXPECT_FALSE(fs::exists(nuevo));
  }
}

// ---- on a terminal

// Runs the program with standard error (and, when `conEntrada`, standard
// input) on a pseudo-terminal. `responde` is called with everything shown so
// far and may give a line to type; standard output goes to a file.
struct EnTerminal {
  // -1 when openpty fails, in which case pantalla holds "openpty", or when the program did not
  // exit normally.
  int estado;
  std::string pantalla;  // what the terminal showed
  std::string out;
};

EnTerminal CorreEnTerminal(const std::vector<std::string>& args, const std::string& out, bool conEntrada,
                           const std::function<std::optional<std::string>(const std::string&)>& responde = {}) {
  int maestro = -1, esclavo = -1;
  if (::openpty(&maestro, &esclavo, nullptr, nullptr, nullptr) != 0) return {-1, "openpty", ""};
  const pid_t hijo = ::fork();
  // In the child, a new session makes the slave side its controlling terminal. The program then
  // finds a real terminal on standard error and, when conEntrada is set, on standard input.
  if (hijo == 0) {
    ::setsid();
    ::ioctl(esclavo, TIOCSCTTY, 0);
    const int nulo = ::open("/dev/null", O_RDONLY);
    const int salida = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(conEntrada ? esclavo : nulo, 0);
    ::dup2(salida, 1);
    ::dup2(esclavo, 2);
    // argv[0] is the program path, and the other pointers point into args, which lives until execv
    // replaces the process.
    std::vector<char*> argv = {const_cast<char*>(VELORINA_EXPORT)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VELORINA_EXPORT, argv.data());
    ::_exit(127);
  }
  ::close(esclavo);
  EnTerminal r{-1, "", ""};
  bool respondido = false;
  for (;;) {
    // A guard against a hang, not a measure: the program ends in well under a second.
    pollfd p{maestro, POLLIN, 0};
    // Thirty seconds without output, or a poll error, also ends the loop.
    if (::poll(&p, 1, 30000) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(maestro, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has gone
    r.pantalla.append(buf, static_cast<std::size_t>(n));
    // responde is asked after each read until it returns a line, and then never again, so at most
    // one line is ever typed.
    if (responde && !respondido) {
      if (auto linea = responde(r.pantalla)) {
        respondido = true;
        // Writing to the master side is the same as typing on the terminal.
        [[maybe_unused]] ssize_t w = ::write(maestro, linea->data(), linea->size());
      }
    }
  }
  ::close(maestro);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  r.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  r.out = Lee(out);
  return r;
}

// The password is asked for on the terminal and not shown while typed.
TEST_F(Cli, ConexionPideLaClaveSinEco) {
  const std::string nuevo = dir_.ruta() + "/nuevo.ini";
  EnTerminal t = CorreEnTerminal(
      {"conexion", "--tipo", "sql", "--servidor", "srv", "--usuario", "u", "--ini", nuevo}, dir_.ruta() + "/out", true,
      [](const std::string& pantalla) -> std::optional<std::string> {
        // Types only once the prompt has appeared, so the answer reaches the program when it is
        // reading from the terminal.
        if (pantalla.find("Contraseña: ") == std::string::npos) return std::nullopt;
        return std::string("muy secreta\n");
      });
  EXPECT_EQ(t.estado, 0) << t.pantalla;
  EXPECT_NE(t.pantalla.find("Contraseña: "), std::string::npos);
  // Had the terminal echoed the typed characters, they would appear in pantalla.
  EXPECT_EQ(t.pantalla.find("muy secreta"), std::string::npos) << t.pantalla;
  EXPECT_EQ(Lee(nuevo), IniEsperado("SQL", "srv", "dbcon", "u", "muy secreta"));
}

// A long export shows its progress on a terminal, and leaves the line clear;
// in a file or a pipe nothing is added.
TEST_F(Cli, AvanceSoloEnTerminal) {
  prueba::Fixtura f;
  std::vector<std::vector<Valor>> filas;
  // 2100 rows, enough for the progress line to be drawn before the export ends.
  for (std::int64_t n = 1; n <= 2100; ++n)
    filas.push_back({"CN", n, "01", Fecha{2026, 3, 20}, "111005", "900", "Consignación", "800100200", Mo("1"), Mo("0"),
                     "CNS", "01", "N"});
  f.tablas = {{"NIT", {{"800100200", "Cliente Norte", 1, "01", "011"}}}, {"MOVIMIENTO", filas}};
  prueba::DirTemporal grandes("cli-grandes");
  prueba::CreaDatosSqlite(f, grandes.ruta());
  Escribe(ini_, "{TYPE}=JET\r\n{SERVER}=" + grandes.ruta() + "/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  // The range covers only 20 March, where every row lies.
  const std::vector<std::string> args = {"comprobantes", "--desde", "20-03-2026", "--hasta", "20-03-2026", "--tipo", "1",
                                         "--salida", salida_, "--ini", ini_, "--reemplazar"};

  // Standard input is /dev/null here; only standard error is on the terminal.
  EnTerminal t = CorreEnTerminal(args, dir_.ruta() + "/out", false);
  EXPECT_EQ(t.estado, 0) << t.pantalla;
  EXPECT_EQ(t.out, salida_ + "\n2100 líneas escritas\n");
  // The first count is drawn at once; later ones at most four times a second.
  // The line is cleared, and the summary follows on a line of its own.
  EXPECT_EQ(t.pantalla.rfind("\r1.024 líneas escritas, 0:0", 0), 0u) << t.pantalla;
  const std::size_t resumen = t.pantalla.find("Archivo de Contabilidad: 2.100 registros, débitos 2.100,0000, créditos 0,0000, "
                                              "descuadre de 2.100,0000, ");
  ASSERT_NE(resumen, std::string::npos) << t.pantalla;
  // The four characters before the summary are CR and the erase-to-end-of-line sequence, so the
  // summary starts on a cleared line.
  EXPECT_EQ(t.pantalla.substr(resumen - 4, 4), "\r\033[K") << t.pantalla;
  // Then the review of its vouchers (one line each, every one a debit).
  const std::string revision =
      "velorina-export: Revisión: 2.100 comprobantes no cuadran en el archivo (ninguno cuadra en la base)\r\n";
  // On the terminal each line ends in CR LF, the terminal's own translation of a newline.
  EXPECT_TRUE(t.pantalla.ends_with(" s — " + salida_ + "\r\n" + revision)) << t.pantalla;
  // The first newline is the one just before the review line. Everything earlier, progress
  // included, was drawn without starting a new line.
  EXPECT_EQ(t.pantalla.find('\n'), t.pantalla.size() - revision.size() - 1);

  // Without a terminal, standard error stays empty: no progress, no summary and no review line.
  Salida s = Corre(args);
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(s.err, "");
  EXPECT_EQ(s.out, salida_ + "\n2100 líneas escritas\n");
}

// --resumen: the summary line on standard error also when it is not a
// terminal; `--salida -`: the file itself on standard output, and no summary
// of paths there.
TEST_F(Cli, ResumenYSalidaEstandar) {
  Salida s = Corre(Orden("comprobantes", {"--resumen"}));
  EXPECT_EQ(s.estado, 0) << s.err;
  // Here lines end in a plain newline, because standard error is a file.
  EXPECT_EQ(s.out, salida_ + "\n2 líneas escritas\n");
  const std::string inicio =
      "Archivo de Contabilidad: 2 registros, débitos 152,0000, créditos 0,0000, descuadre de 152,0000, ";
  EXPECT_EQ(s.err.rfind(inicio, 0), 0u) << s.err;
  EXPECT_TRUE(s.err.ends_with(" s — " + salida_ +
                              "\nvelorina-export: Revisión: 2 comprobantes no cuadran en el archivo (ninguno "
                              "cuadra en la base)\n"))
      << s.err;

  s = Corre(Orden("creditos", {"--resumen", "--reemplazar"}));
  // With one record, the credit summary uses the singular.
  EXPECT_EQ(s.err.rfind("Archivo de Créditos: 1 registro, total neto 1.500,0000, ", 0), 0u) << s.err;

  fs::remove(salida_);
  std::vector<std::string> args = Orden("comprobantes");
  // Index 6 is the value of --salida. The export itself then goes to standard output, and without
  // --resumen standard error is empty.
  args[6] = "-";
  s = Corre(args);
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(s.out, kRc10 + kRc11);
  EXPECT_EQ(s.err, "");
  args.push_back("--resumen");
  s = Corre(args);
  EXPECT_EQ(s.out, kRc10 + kRc11);
  // With --resumen, the summary names standard output instead of a path.
  EXPECT_NE(s.err.find(" s — (salida estándar)\n"), std::string::npos) << s.err;
  EXPECT_FALSE(fs::exists(salida_));
  // "-" was not taken as a file name in dir_.
  EXPECT_FALSE(fs::exists(dir_.ruta() + "/-"));
}

// On Access files a range into the next year: the export goes on with the
// first year's files, and says which year's movements were not read.
TEST_F(Cli, RangoEntreDosAnios) {
  Salida s = Corre({"comprobantes", "--desde", "01-03-2026", "--hasta", "31-01-2027", "--salida", salida_, "--ini", ini_,
                    "--resumen"});
  EXPECT_EQ(s.estado, 0) << s.err;
  EXPECT_EQ(Lee(salida_), kRc10 + kRc11);
  const std::string aviso = "no se leyeron los movimientos de 2027 (con archivos de Access solo se leen los de 2026)";
  // The warning appears twice: at the start of standard error, and again inside the summary line
  // between commas.
  EXPECT_EQ(s.err.rfind("velorina-export: aviso: " + aviso + "\n", 0), 0u) << s.err;
  EXPECT_NE(s.err.find(", " + aviso + ", "), std::string::npos) << s.err;
}

// Interrupted mid-run (Ctrl+C, SIGTERM, SIGHUP): the old file as it was and
// no temporary file; the program ends by the signal. Killed (SIGKILL): the old
// file as it was; the temporary file may remain, under its hidden name.
TEST_F(Cli, InterrumpidoDejaElArchivoAnterior) {
  prueba::Fixtura f;
  std::vector<std::vector<Valor>> filas;
  // 150000 rows, so the run lasts long enough to be interrupted while it is writing.
  for (std::int64_t n = 1; n <= 150000; ++n)
    filas.push_back({"CN", n, "01", Fecha{2026, 3, 20}, "111005", "900", "Consignación", "800100200", Mo("1"), Mo("0"),
                     "CNS", "01", "N"});
  f.tablas = {{"NIT", {{"800100200", "Cliente Norte", 1, "01", "011"}}}, {"MOVIMIENTO", filas}};
  prueba::DirTemporal grandes("cli-interrumpido");
  prueba::CreaDatosSqlite(f, grandes.ruta());
  Escribe(ini_, "{TYPE}=JET\r\n{SERVER}=" + grandes.ruta() + "/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n");
  const std::string err = dir_.ruta() + "/err";
  // Lists the temporary files in dir_. Their names are .salida.txt. plus six characters plus
  // .parcial, so 12 + 6 + 8 = 26 characters in all.
  auto temporales = [&] {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(dir_.ruta())) {
      const std::string n = e.path().filename().string();
      if (n.rfind(".salida.txt.", 0) == 0 && n.size() == 26 && n.substr(n.size() - 8) == ".parcial") r.push_back(e.path());
    }
    return r;
  };
  // Each signal gets its own run, starting from a fresh "previo".
  for (int senal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(senal);
    Escribe(salida_, "previo");
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int nulo = ::open("/dev/null", O_RDWR);
      ::dup2(nulo, 0);
      ::dup2(nulo, 1);
      ::dup2(e, 2);
      ::execl(VELORINA_EXPORT, VELORINA_EXPORT, "comprobantes", "--desde", "20-03-2026", "--hasta", "20-03-2026",
              "--tipo", "1", "--salida", salida_.c_str(), "--ini", ini_.c_str(), "--reemplazar",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Mid-run: once the temporary file has its first block.
    bool enCurso = false;
    // Waits up to about 30000 × 1 ms for a temporary file that holds data, so the signal arrives
    // while the export is writing.
    for (int i = 0; i < 30000 && !enCurso; ++i) {
      for (const auto& t : temporales()) {
        std::error_code ec;
        if (fs::file_size(t, ec) > 0 && !ec) enCurso = true;
      }
      if (!enCurso) ::usleep(1000);
    }
    EXPECT_TRUE(enCurso);
    ::kill(hijo, senal);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    // The program must end by that very signal, not by exit, even after cleaning up.
    EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == senal) << estado << " " << Lee(err);
    EXPECT_EQ(Lee(salida_), "previo");
    // SIGKILL cannot be caught, so a temporary file may remain. It is removed so that none is left
    // in dir_.
    if (senal == SIGKILL) {
      for (const auto& t : temporales()) fs::remove(t);
    } else {
      // For the signals that can be caught, the temporary file is gone and standard error says the
      // old file was kept.
      EXPECT_TRUE(temporales().empty());
      EXPECT_EQ(Lee(err), "velorina-export: interrumpido; '" + salida_ + "' quedó como estaba\n");
    }
  }
}

// A folder that takes no new file, its file writable (run as nobody: root
// passes over permissions): the file is written through $TMPDIR; with no
// temporary folder either, nobody can agree to writing it in place without
// a copy, so it is not written and the status is 4.
TEST_F(Cli, CarpetaQueNoAdmiteArchivosNuevos) {
  const std::string carpeta = dir_.ruta() + "/cerrada", salida = carpeta + "/salida.txt";
  fs::create_directory(carpeta);
  const std::string err = dir_.ruta() + "/err-otro";
  auto corre = [&](const char* tmpdir) {
    // The error file is created first and made writable by everyone, because the child may run as
    // another user and opens it without O_CREAT.
    Escribe(err, "");
    ::chmod(err.c_str(), 0666);
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      // When running as root, the child switches to group and user 65534 so that permissions
      // apply. If either call fails, it exits with 120, which the checks do not expect.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(120);
      // TMPDIR is set only when tmpdir is given; otherwise the child keeps the inherited
      // environment.
      if (tmpdir) ::setenv("TMPDIR", tmpdir, 1);
      const int e = ::open(err.c_str(), O_WRONLY | O_TRUNC);
      const int nulo = ::open("/dev/null", O_RDWR);
      ::dup2(nulo, 0);
      ::dup2(nulo, 1);
      ::dup2(e, 2);
      ::execl(VELORINA_EXPORT, VELORINA_EXPORT, "comprobantes", "--desde", "01-03-2026", "--hasta", "31-03-2026",
              "--salida", salida.c_str(), "--ini", ini_.c_str(), "--reemplazar", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  };
  // The file itself is writable by anyone, while the folder at 0555 takes no new files.
  Escribe(salida, "previo");
  ::chmod(salida.c_str(), 0666);
  ::chmod(carpeta.c_str(), 0555);
  // TMPDIR names a folder that does not exist, so there is nowhere for a copy. The run must end
  // with status 4 and the message, leaving the file unchanged.
  EXPECT_EQ(corre("/no/existe"), 4) << Lee(err);
  EXPECT_EQ(Lee(err), "Archivo de Contabilidad: el archivo '" + salida +
                          "' solo puede escribirse en su lugar, sin copia de seguridad: no se escribió.\n");
  EXPECT_EQ(Lee(salida), "previo");
  // With the inherited TMPDIR, the temporary copy can be written there and the file is replaced.
  EXPECT_EQ(corre(nullptr), 0) << Lee(err);
  EXPECT_EQ(Lee(salida), kRc10 + kRc11);
  ::chmod(carpeta.c_str(), 0755);
}

TEST_F(Cli, MuestraAyuda) {
  // velorina-muestra prints its help to standard output, and an unknown option gives status 2.
  Salida s = Corre({"--help"}, VELORINA_MUESTRA);
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(s.out.rfind("uso: velorina-muestra ", 0), 0u) << s.out;
  EXPECT_EQ(s.err, "");
  EXPECT_EQ(Corre({"--nada"}, VELORINA_MUESTRA).estado, 2);
}

// A read-only file (no write permission for anyone) is said so, and replaced
// only with --reemplazar, staying read-only.
TEST_F(Cli, ArchivoDeSoloLectura) {
  Escribe(salida_, "previo");
  // ASSERT, so that a failed chmod stops the test before its checks depend on the mode.
  ASSERT_EQ(::chmod(salida_.c_str(), 0444), 0);
  Salida s = Corre(Orden("comprobantes"));
  EXPECT_EQ(s.estado, 3);
  EXPECT_EQ(s.err, "Archivo de Contabilidad: el archivo '" + salida_ +
                       "' existe y es de sólo lectura ! Use --reemplazar para reemplazarlo.\n");
  EXPECT_EQ(Lee(salida_), "previo");
  s = Corre(Orden("comprobantes", {"--reemplazar"}));
  EXPECT_EQ(s.estado, 0);
  EXPECT_EQ(Lee(salida_), kRc10 + kRc11);
  // After the replacement, the file still has mode 0444.
  EXPECT_EQ(Modo(salida_), 0444u);
}

TEST(Avance, SeDibujaPocasVecesYSeBorra) {
  using namespace std::chrono;
  // The clock is a lambda that returns ahora, so the test sets the time by hand, starting from
  // zero.
  steady_clock::time_point ahora{};
  std::ostringstream o;
  {
    cli::Avance a(o, [&] { return ahora; });
    a.Borra();  // nothing shown yet: nothing to clear
    EXPECT_EQ(o.str(), "");
    // The first count is drawn at once and followed by erase-to-end-of-line.
    a.Lineas(1024);
    ahora += milliseconds(100);
    // Only 100 ms after the first drawing, so nothing is drawn. After 150 ms more, 250 ms in all,
    // 3072 is drawn, still at 0:00.
    a.Lineas(2048);  // too soon
    ahora += milliseconds(150);
    a.Lineas(3072);
    // After 61 s more the time reads 1:01. After two hours more, hours appear: 2:01:01.
    ahora += seconds(61);
    a.Lineas(4096);
    ahora += hours(2);
    a.Lineas(5120);
  }  // cleared when it goes
  EXPECT_EQ(o.str(),
            "\r1.024 líneas escritas, 0:00\033[K"
            "\r3.072 líneas escritas, 0:00\033[K"
            "\r4.096 líneas escritas, 1:01\033[K"
            "\r5.120 líneas escritas, 2:01:01\033[K"
            "\r\033[K");
  // A single line uses the singular, and seconds are shown with two digits.
  EXPECT_EQ(cli::TextoAvance(1, seconds(5)), "1 línea escrita, 0:05");
}

// A console without escape codes (an older Windows console): blanks over
// what a longer text left, and over the whole line at the end.
TEST(Avance, SinEscapesSeRedibujaConBlancos) {
  using namespace std::chrono;
  steady_clock::time_point ahora{};
  std::ostringstream o;
  {
    // The third argument, false, selects output without escape codes.
    cli::Avance a(o, [&] { return ahora; }, false);
    a.Lineas(1024000);
    ahora += seconds(1);
    // Each step is 1 s, so every count is drawn. "5.120 líneas escritas, 0:01" is four characters
    // shorter than the first text (5.120 against 1.024.000), so four blanks follow it. 6144 has
    // the same length as 5120 and gets none.
    a.Lineas(5120);
    ahora += seconds(1);
    a.Lineas(6144);
  }
  // The final clearing is 27 blanks, the length of the last text in characters, with í counting as
  // one. The four blanks drawn earlier already covered the rest of the longer first text.
  EXPECT_EQ(o.str(),
            "\r1.024.000 líneas escritas, 0:00"
            "\r5.120 líneas escritas, 0:01    "
            "\r6.144 líneas escritas, 0:02"
            "\r" + std::string(27, ' ') + "\r");
}

}  // namespace
}  // namespace velorina
