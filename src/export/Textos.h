// How a run ended and how far it got, in the words both front ends use: the
// export windows and velorina-export show the same lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "../platform/Moneda.h"

namespace velorina {

// How a run ended. Exactly one, told by the engine and shown by both front
// ends: written (the file now holds the records), cancelled (Cancelar, an
// interrupt, or a question answered other than Yes), abandoned (Anular at
// an error prompt), or not written (an error kept the file from being
// written, whatever the answers).
enum class Desenlace { Escrito, Cancelado, Anulado, NoEscrito };

// What a run leaves behind for its summary line.
struct Resumen {
  std::string ruta;        // the file written
  long registros = 0;      // lines written
  long omitidos = 0;       // records skipped after Omitir
  Moneda debitos{};        // accounting: debit amounts written; credits: the net total
  Moneda creditos{};       // accounting: credit amounts written
  bool fueraDeRango = false;  // a total went beyond what currency holds
  double segundos = 0;     // length of the run, without the time spent waiting on a question
  std::string aviso;       // what the user should know besides (a year not read, ...)
  Desenlace desenlace = Desenlace::NoEscrito;
  double espera = 0;       // seconds spent waiting on the user's answers
  bool existia = false;    // a file was at the path when the run started
  bool intacto = true;     // the file at the path is as it was before the run
  // Cancelled because the file could only be written in place, without a
  // copy of the old one, and that was not agreed to.
  bool sinCopia = false;
};

// "Archivo de Contabilidad" or "Archivo de Créditos": the title of the
// export's questions, messages and summary.
const char* TituloExportacion(bool contable);

// Digits of a whole number with "." every three from the right: "886.302".
std::string Miles(std::uint64_t n);
// An amount as the summary writes it, always with the four decimals that
// currency holds: "1.234,5000".
std::string ImporteResumen(Moneda m);

// The summary line of a written file, as the window shows it and the
// command line prints it: "Archivo de Contabilidad: 886.302 registros, ...".
std::string TextoResumen(const Resumen& r, bool contable);
// The line that says how any run ended: the summary for a written file;
// otherwise what became of the file, with no count or total.
std::string TextoDesenlace(const Resumen& r, bool contable);

// "1234 líneas escritas, 0:07": the progress of a run, with the time since
// its start as minutes and seconds (hours too, from the first hour on).
std::string TextoAvance(long lineas, std::chrono::steady_clock::duration transcurrido);

}  // namespace velorina
