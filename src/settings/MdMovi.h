// The connection settings and movi.ini.
#pragma once

#include <string>

#include "../platform/Aviso.h"

namespace velorina {

// The settings of one run. The program owns one object and hands it to
// whoever reads the connection.
struct MdMovi {
  std::string RutaApp;       // the executable's directory, ending in the separator
  std::string RutaConfig;    // movi.ini as UbicaIni chose it; empty: beside the executable
  bool CnnCargada = false;   // movi.ini read (or the options saved)
  std::string CnnTipo;       // "SQL" or "JET"
  std::string CnnServidor;   // server name, or the data directory ending in the separator
  std::string CnnBase;       // shown only
  std::string CnnUsuario;
  std::string CnnClave;
};

enum class TipoConexion { SQL, JET };

// RutaApp for an executable directory: the separator appended when missing.
std::string RutaAplicacion(const std::string& directorio);
// The settings file of the run: RutaConfig, or movi.ini in RutaApp.
std::string RutaIni(const MdMovi& m);
// The user's own settings file: $XDG_CONFIG_HOME/velorina/movi.ini, by
// default ~/.config/velorina/movi.ini. Empty when there is no home folder.
std::string RutaIniUsuario();
// The folder an export window offers first: RutaApp, or the user's home
// folder when the program's folder cannot be written (an installed program).
std::string CarpetaSalida(const MdMovi& m);
// Chooses the settings file from RutaApp into RutaConfig: movi.ini beside the
// executable when it is there (a portable copy) and the folder is not an
// installed one (under /usr, Program Files), else the user's one when it is
// there, else beside the executable when that folder can be written (and is
// not an installed one), else the user's one: an installed program.
void UbicaIni(MdMovi& m);

// Reads the settings file (RutaIni) into the settings and sets CnnCargada.
// Bytes are Windows-1252, except a file that is valid UTF-8 with a character
// beyond ASCII (what Linux editors save), read as UTF-8 with its BOM dropped.
// Every step runs under the prompt, and every error names the file; false when the user answered Abort (the file
// is closed; at start-up the program then ends).
bool LeeConexion(MdMovi& m, Interlocutor& interlocutor);
// Same, from a given file (the command-line exporter's --ini).
bool LeeConexionDe(const std::string& ruta, MdMovi& m, Interlocutor& interlocutor);

// Writes the settings file (RutaIni) and makes the values current;
// CnnCargada becomes true. A new file is owner-only, and so is an existing
// one of ours; one that another user owns keeps its mode. The user's own
// file gets its folder made, owner-only, when it is missing. The file is
// written whole beside the old one and synced before it takes its place: a
// failure answered Ignore or Abort leaves the old file byte for byte (only
// where the folder takes no new file, or the file is another user's, is it
// written in place). False when the user answered Abort: the values in
// memory are then unchanged.
bool GrabaConexion(MdMovi& m, TipoConexion tipo, const std::string& servidor, const std::string& base,
                   const std::string& usuario, const std::string& clave, Interlocutor& interlocutor);
// Same, into a given file (the command-line exporter's --ini).
bool GrabaConexionEn(const std::string& ruta, MdMovi& m, TipoConexion tipo, const std::string& servidor,
                     const std::string& base, const std::string& usuario, const std::string& clave,
                     Interlocutor& interlocutor);

// CnnTipo upper-cased and trimmed equals "JET".
bool EsJet(const MdMovi& m);

// The connection string for a database (server catalog or Access file name).
std::string ArmaConexion(const MdMovi& m, const std::string& base);

struct RutaSeparada {
  std::string RutaDir;     // the directory with its final separator, or empty
  std::string RutaNombre;  // the file name
};
RutaSeparada SeparaRuta(const std::string& ruta);

}  // namespace velorina
