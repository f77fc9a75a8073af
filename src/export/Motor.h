// The life cycle every export engine shares, written once: the summary kept
// from start to end, the replace question, the engine's databases and
// queries, the output opened, the rows, the file put in place; and the tail
// of each line: written and added up, or counted as left out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "../platform/Aviso.h"
#include "../platform/Fecha.h"
#include "../platform/Moneda.h"
#include "Escritor.h"
#include "Exportadores.h"
#include "LecturaAdelantada.h"
#include "Medida.h"

namespace velorina::motor {

class Motor {
 public:
  virtual ~Motor() = default;
  Motor(const Motor&) = delete;
  Motor& operator=(const Motor&) = delete;

  // Runs the export. True only when the file was written
  // (ctx.resumen.desenlace says how the run ended).
  bool Genera();

 protected:
  // `titulo` heads the run's questions ("Archivo de Contabilidad").
  Motor(ContextoExportacion& ctx, const char* titulo, std::string ruta, const Fecha& FecIni, const Fecha& FecFin);

  // The engine's databases and its first query, opened before the output;
  // the look-up tables it needs are started with Adelanta.
  virtual void Abre() = 0;
  // The rows, each line through Escribe; then the engine's queries and
  // databases closed. The look-up tables are read by then.
  virtual void Recorre() = 0;

  // Reads look-up tables on another thread while Abre goes on (one work per run).
  void Adelanta(std::function<void()> lecturas);
  // Writes one line. A write skipped after Omitir is counted as left out,
  // and its amount is not added; otherwise `monto` is added to `total`, one
  // of the summary's totals. True when written.
  bool Escribe(const std::string& linea, Moneda& total, Moneda monto);

  ContextoExportacion& ctx_;
  Medida medida_;  // first: it starts the summary, and sets its time last
  Guardia g_;
  ArchivoSalida archivo_;
  const std::string ruta_;
  const Fecha FecIni_, FecFin_;

 private:
  const char* titulo_;
  std::optional<Precarga> precarga_;
};

// An export's entry point: its engine made for the run, and run.
template <class M, class... Argumentos>
bool Genera(ContextoExportacion& ctx, Argumentos&&... a) {
  M motor(ctx, std::forward<Argumentos>(a)...);
  return motor.Genera();
}

}  // namespace velorina::motor
