/*
 * Runs one export on a thread of its own, started by the constructor, and reports back on the Qt
 * thread of `contexto`. Every question the engine asks goes through `enHilo_` and then
 * `PausaEnPreguntas`, which times how long each waits for an answer. Lines written go to `lineas_`
 * as the run advances. When the run ends, `resultado_` is stored and `alTerminar` is queued. The
 * destructor cancels the run, calls `Suelta` on `enHilo_` and joins the thread.
 */
#include "Corrida.h"

#include <QMetaObject>
#include <exception>
#include <new>

#include "../platform/Errores.h"

namespace velorina {

template <class F>
auto PausaEnPreguntas::Mide(F&& pregunta) {
  const auto inicio = std::chrono::steady_clock::now();
  desde_ = inicio;
  // Suma's destructor adds the wait and clears `desde_` even when the question throws (Abortado),
  // so a finished question never keeps counting.
  struct Suma {
    PausaEnPreguntas& p;
    std::chrono::steady_clock::time_point inicio;
    ~Suma() {
      p.esperado_ += std::chrono::steady_clock::now() - inicio;
      p.desde_.reset();
    }
  } suma{*this, inicio};
  return pregunta();
}

Respuesta PausaEnPreguntas::AvisoError(int numero, const std::string& descripcion) {
  return Mide([&] { return otro_.AvisoError(numero, descripcion); });
}

bool PausaEnPreguntas::PreguntaSiNo(const std::string& titulo, const std::string& texto) {
  return Mide([&] { return otro_.PreguntaSiNo(titulo, texto); });
}

// Past waits plus the question still open: 2 s counted and one asked 0.5 s before `ahora` gives
// 2.5 s.
std::chrono::steady_clock::duration PausaEnPreguntas::Esperado(std::chrono::steady_clock::time_point ahora) const {
  return esperado_ + (desde_ ? ahora - *desde_ : std::chrono::steady_clock::duration{});
}

Corrida::Corrida(Parametros p, Conexion* CnnPar, Interlocutor& gui, QObject* contexto,
                 std::function<void()> alTerminar)
    : p_(std::move(p)), pausa_(gui), enHilo_(pausa_) {
  hilo_ = std::thread([this, CnnPar, contexto, fin = std::move(alTerminar)]() mutable {
    Ejecuta(CnnPar, contexto, std::move(fin));
  });
}

Corrida::~Corrida() {
  // Cancel first, so the join waits only until the run's next check instead of the whole export.
  Cancela();
  enHilo_.Suelta();
  Espera();
}

void Corrida::Espera() {
  if (hilo_.joinable()) hilo_.join();
}

void Corrida::Cancela() { cancelar_.store(true); }

void Corrida::Ejecuta(Conexion* CnnPar, QObject* contexto, std::function<void()> alTerminar) {
  {
    Exportacion exportacion(p_.cfg, p_.pedido);
    // Without a connection (activation stopped early) the look-ups fail on a closed one.
    Conexion cerrada;
    Enganches enganches{enHilo_};
    enganches.cancelar = &cancelar_;
    enganches.avance = [this](long n) { lineas_.store(n, std::memory_order_relaxed); };
    Guardia g(enHilo_);
    try {
      exportacion.Abre(g, CnnPar ? CnnPar : &cerrada);
      g.Paso([&] {
        try {
          exportacion.Ejecuta(enganches);
        } catch (const ErrorEjecucion&) {
          // Ours and out-of-memory pass through unchanged; only other standard exceptions become
          // ErrInterno.
          throw;
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::exception&) {
          // A library's own exception would end the program from this
          // thread: the prompt says "Error interno" instead.
          throw ErrorClasico(ErrInterno);
        }
      });
    } catch (const Abortado&) {
    }
    // Reached whether the run ended or was aborted: `lineas_` ends on the final count.
    resultado_ = exportacion.resultado();
    lineas_.store(resultado_.lineas);
  }
  // Dropped when the context object goes before the call is delivered.
  QMetaObject::invokeMethod(contexto, std::move(alTerminar), Qt::QueuedConnection);
}

}  // namespace velorina
