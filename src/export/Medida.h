// How a run ends and how long it took: the ways it stops before its end,
// the time its questions waited kept apart, and the summary's count, time
// and totals set however it ended.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "../platform/Aviso.h"
#include "../platform/Fecha.h"
#include "../platform/Moneda.h"
#include "Escritor.h"
#include "Exportadores.h"
#include "Textos.h"

namespace velorina::motor {

// How a run stops before its end, besides Abortado: the outcome it ends in
// (a question answered other than Yes, or a step that the run cannot do
// without, skipped after Omitir).
struct Detenida {
  Desenlace desenlace;
  bool sinCopia = false;
};

// A step the run cannot go on without (opening a connection, a query or the
// output, putting the file in place): skipped after Omitir, the run ends as
// not written. One prompt, never a cascade of errors on what did not open.
template <class F>
void Imprescindible(Guardia& g, F&& paso) {
  if (!g.Paso(std::forward<F>(paso))) throw Detenida{Desenlace::NoEscrito};
}

// A move to the next row: skipped after Omitir, the run could only go round
// the same row again, so it ends as not written.
template <class F>
void Avanza(Guardia& g, F&& paso) {
  if (!g.Avanza(std::forward<F>(paso))) throw Detenida{Desenlace::NoEscrito};
}

// The user's answers, timed: the time spent waiting on them is not the
// export's.
class InterlocutorMedido : public Interlocutor {
 public:
  explicit InterlocutorMedido(Interlocutor& otro) : otro_(otro) {}
  Respuesta AvisoError(int numero, const std::string& descripcion) override;
  bool PreguntaSiNo(const std::string& titulo, const std::string& texto) override;
  bool PreguntaEnSitio(const std::string& titulo, const std::string& texto) override;
  double segundos() const { return std::chrono::duration<double>(espera_).count(); }

 private:
  template <class F>
  auto Mide(F&& pregunta) {
    const auto inicio = std::chrono::steady_clock::now();
    struct Suma {
      std::chrono::steady_clock::duration& espera;
      std::chrono::steady_clock::time_point inicio;
      ~Suma() { espera += std::chrono::steady_clock::now() - inicio; }
    } suma{espera_, inicio};
    return pregunta();
  }

  Interlocutor& otro_;
  std::chrono::steady_clock::duration espera_{};
};

// The summary of one run, kept as it goes: from its construction (which
// starts ctx.resumen and the count afresh) to its destruction (which sets
// the count and the time, however the run ended). The run asks through
// interlocutor(), so that the time spent waiting is kept apart.
class Medida {
 public:
  Medida(ContextoExportacion& ctx, const std::string& ruta, const Fecha& FecIni, const Fecha& FecFin);
  ~Medida();
  Medida(const Medida&) = delete;
  Medida& operator=(const Medida&) = delete;

  Interlocutor& interlocutor() { return medido_; }
  // Runs the export's work and records how it ended: written when it comes
  // to its end (the file is then in place); otherwise the output is
  // discarded and the summary tells whether the old file is as it was.
  void Corre(ArchivoSalida& archivo, const std::function<void()>& trabajo);

 private:
  ContextoExportacion& ctx_;
  InterlocutorMedido medido_;
  std::chrono::steady_clock::time_point inicio_;
};

// Adds an amount written to one of the summary's totals (exact; beyond the
// range of currency the summary says so).
void Suma(Resumen& r, Moneda& total, Moneda monto);

}  // namespace velorina::motor
