// The command line of velorina-export. Plain C++, no I/O: the program and the
// fuzz target both call LeeArgumentos.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velorina::cli {

// Historial lists the export history; it takes no option (not even --ini:
// the history lives in the user's data folder whatever settings file is used).
enum class Orden { Ninguna, Comprobantes, Creditos, Conexion, Historial };

struct Argumentos {
  Orden orden = Orden::Ninguna;
  bool ayuda = false;           // --help
  std::string desde;            // DD-MM-YYYY, checked later as the date fields do
  std::string hasta;
  int tipo = 4;                 // voucher kind 0..4, "Todos" by default
  std::string salida;           // full output path, as given; "-" is standard output
  std::optional<std::string> zona;     // --zona COD ticks the zone box
  std::optional<std::string> subzona;  // --subzona COD ticks the sub-zone box
  bool reemplazar = false;
  bool resumen = false;         // --resumen: the summary line on stderr, terminal or not
  std::optional<std::string> ini;      // movi.ini elsewhere than beside the program
  // comprobantes --revision RUTA: the review's CSV (Revision::GuardaCsv) to
  // this path; "-" is standard output (refused when --salida is "-" too).
  std::optional<std::string> revision;

  // conexion: the options window's fields. The password is never an
  // argument: it is read from standard input.
  std::optional<std::string> tipoConexion;  // "jet" or "sql", any case
  std::optional<std::string> ubicacion;     // data directory (jet)
  std::optional<std::string> servidor;      // server name (sql)
  std::optional<std::string> base;
  std::optional<std::string> usuario;
};

struct Lectura {
  Argumentos argumentos;
  std::string error;  // empty when the line was understood
  bool Valida() const { return error.empty(); }
};

// Reads the arguments after the program name. Never throws for any input.
Lectura LeeArgumentos(const std::vector<std::string>& args);

// The usage text, in Spanish.
std::string Uso();

// A line that was not understood: the problem and where the help is, on one line.
std::string ErrorDeUso(const std::string& problema);

}  // namespace velorina::cli
