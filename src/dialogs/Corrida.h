// One export run of a window, on a thread of its own, so that the window
// stays responsive: the run asks its questions on the GUI thread (modal, as
// before), counts its lines for the progress bar and stops at the next
// record once cancelled.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "../export/Exportacion.h"
#include "../platform/qt/InterlocutorEnHilo.h"

namespace velorina {

// The run's questions as the GUI thread answers them, timed there: the
// progress clock stands still while a question waits for its answer (the
// summary tells that wait apart). Called on the GUI thread only.
class PausaEnPreguntas : public Interlocutor {
 public:
  explicit PausaEnPreguntas(Interlocutor& otro) : otro_(otro) {}
  Respuesta AvisoError(int numero, const std::string& descripcion) override;
  bool PreguntaSiNo(const std::string& titulo, const std::string& texto) override;
  // Time spent on the answers up to `ahora`, the one still awaited included.
  std::chrono::steady_clock::duration Esperado(std::chrono::steady_clock::time_point ahora) const;

 private:
  template <class F>
  auto Mide(F&& pregunta);

  Interlocutor& otro_;
  std::chrono::steady_clock::duration esperado_{};
  std::optional<std::chrono::steady_clock::time_point> desde_;
};

class Corrida {
 public:
  // What the run exports: read on the GUI thread before it starts, so that
  // nothing the window or the options change meanwhile reaches it.
  struct Parametros {
    MdMovi cfg;
    Pedido pedido;
  };

  // Starts the run. `CnnPar` (the window's connection) serves the run alone
  // until it ends; `alTerminar` runs on the GUI thread, in `contexto`'s
  // thread, once it has ended, unless `contexto` is gone by then. `contexto`
  // outlives the thread: it destroys this object before it goes.
  Corrida(Parametros p, Conexion* CnnPar, Interlocutor& gui, QObject* contexto, std::function<void()> alTerminar);
  // Cancels a run still going, answers a question still open, and waits.
  ~Corrida();
  Corrida(const Corrida&) = delete;
  Corrida& operator=(const Corrida&) = delete;

  // Stops the run before its next record, as after Abort.
  void Cancela();
  bool Cancelada() const { return cancelar_.load(); }
  // Lines written so far (in steps of kLineasPorAvance while it runs).
  long Lineas() const { return lineas_.load(std::memory_order_relaxed); }
  // The run's time so far, without the time its questions waited (GUI thread).
  std::chrono::steady_clock::duration Transcurrido() const {
    const auto ahora = std::chrono::steady_clock::now();
    return ahora - inicio_ - pausa_.Esperado(ahora);
  }

  // Waits for the thread; at once after alTerminar was called.
  void Espera();
  // Once waited for: whether the file was written whole, the run's summary,
  // and all it left (its review, the history's word).
  bool Completa() const { return resultado_.escrito; }
  const Resumen& resumen() const { return resultado_.resumen; }
  const Resultado& resultado() const { return resultado_; }
  bool Contable() const { return p_.pedido.Contable(); }

 private:
  void Ejecuta(Conexion* CnnPar, QObject* contexto, std::function<void()> alTerminar);

  Parametros p_;
  PausaEnPreguntas pausa_;
  InterlocutorEnHilo enHilo_;
  std::atomic<bool> cancelar_{false};
  std::atomic<long> lineas_{0};
  const std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
  Resultado resultado_;
  std::thread hilo_;  // last: started once everything above exists
};

}  // namespace velorina
