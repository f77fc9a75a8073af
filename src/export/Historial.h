// The history of exports: one line appended for each file written, kept
// with the user's data, not with the settings file (--ini never moves it):
// $XDG_DATA_HOME/velorina/historial.txt (by default
// ~/.local/share/velorina/historial.txt); %LOCALAPPDATA%\velorina\historial.txt.
//
// Use:
//   after a file is written:  std::string e = historial::Anota(entrada);
//                             (e not empty: one line more in the summary; the export stands)
//   before an export:         if (auto h = historial::UltimaQueSolapa(exp, tipo, desde, hasta))
//                               aviso = historial::TextoYaExportado(*h);
//   velorina-export historial: std::cout << historial::Listado();
//
// The file: UTF-8 text, one export a line ended by "\n" (a "\r" before it
// is taken as part of the end). Thirteen fields separated by tabs:
//
//   v1  cuando  exportacion  tipo  desde  hasta  zona  origen  ruta  registros  debitos  creditos  sha256
//
// "v1" names this layout; cuando is "AAAA-MM-DD HH:MM:SS", local time;
// exportacion is "comprobantes" or "creditos"; tipo the voucher kind 0..4 as
// the windows list them (empty for creditos); desde and hasta "AAAA-MM-DD";
// registros a whole number; debitos and creditos amounts in plain text
// ("-12.5"); sha256 64 lowercase hex digits, or empty. Inside the text
// fields a backslash, a tab, a line feed and a carriage return are written
// "\\", "\t", "\n", "\r". A line that does not read as all this (a torn or
// edited one) is skipped, the others still count.
//
// Each entry is appended with one write to the file opened for appending,
// made owner-only (0600) in a folder made owner-only (0700) when missing. A
// last line left without its end by an earlier failure gets one first, so
// that it does not take the new line down with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/Fecha.h"
#include "../platform/Moneda.h"

namespace velorina::historial {

enum class Exportacion { Comprobantes, Creditos };

struct Entrada {
  std::string cuando;  // "AAAA-MM-DD HH:MM:SS", local time (Ahora())
  Exportacion exportacion = Exportacion::Comprobantes;
  int tipo = 4;        // voucher kind 0..4 (comprobantes); -1 for creditos
  Fecha desde{}, hasta{};
  std::string zona;    // the zone filter as the user sees it ("zona 03", "subzona 7"); "" for none
  std::string origen;  // the data source's label
  std::string ruta;    // the file written
  long registros = 0;
  Moneda debitos{};    // as in the run's summary (creditos: the net total)
  Moneda creditos{};
  std::string sha256;  // of the file's bytes, hex
};

// The history file, "" when the system names no folder for the user's data.
std::string Ruta();
// Now, local time, as `cuando` holds it.
std::string Ahora();

// One entry as a line of the file (without its "\n"), and back; nullopt for
// a line that is not one.
std::string Linea(const Entrada& e);
std::optional<Entrada> LeeLinea(std::string_view linea);

// Appends the entry. "" when it was written; otherwise the line for the
// summary: "No se pudo anotar la exportación en el historial: …". Never throws.
std::string Anota(const Entrada& e, const std::string& ruta = Ruta());
// Every entry that reads, oldest first; none when the file is missing.
// Errors reading it as the classic file errors naming it.
std::vector<Entrada> Lee(const std::string& ruta = Ruta());
// The last export of the same kind whose days overlap [desde, hasta]: the
// same export and, for comprobantes, the same voucher kind or either one
// "Todos" (4), since that holds every kind. nullopt when none, and when the
// history cannot be read (it never stops an export).
std::optional<Entrada> UltimaQueSolapa(Exportacion exp, int tipo, Fecha desde, Fecha hasta,
                                       const std::string& ruta = Ruta());
// "Ya exportado: 01/03/2026–31/03/2026 el 02/04/2026 10:14 — con-marzo.txt"
// (the file's name only).
std::string TextoYaExportado(const Entrada& e);
// The history for `velorina-export historial`: one line per export, oldest
// first, each ending in "\n"; a line that says so when there is none.
// Errors as Lee.
std::string Listado(const std::string& ruta = Ruta());

}  // namespace velorina::historial
