/*
 * Puts each question from a worker thread to the wrapped Interlocutor through a queued call on the
 * GUI thread, then blocks on a condition variable until the answer comes or Suelta releases it.
 * Estado is held by shared_ptr and captured by the queued lambda, so its mutex and flag stay valid
 * for a call that runs after the worker stopped waiting.
 */
#include "InterlocutorEnHilo.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace velorina {

struct InterlocutorEnHilo::Estado {
  std::mutex m;
  std::condition_variable cv;
  bool suelto = false;
};

namespace {

// One question on its way: shared by the worker and the queued call, which
// may run after the worker stopped waiting.
template <class R>
struct Pedido {
  bool listo = false;
  R valor{};
};

// Asks on the GUI thread and waits; `siSuelto` once released.
template <class R>
R Pregunta(const std::shared_ptr<InterlocutorEnHilo::Estado>& estado, std::function<R()> preguntar, R siSuelto) {
  QCoreApplication* app = QCoreApplication::instance();
  // With no application, or already on the GUI thread, the question is asked directly: queuing it
  // and waiting would block the very loop that must run it.
  if (!app || QThread::currentThread() == app->thread()) return preguntar();
  auto pedido = std::make_shared<Pedido<R>>();
  {
    std::lock_guard<std::mutex> l(estado->m);
    // A released run posts no call at all.
    if (estado->suelto) return siSuelto;
  }
  QMetaObject::invokeMethod(
      app,
      [estado, pedido, preguntar = std::move(preguntar)] {
        {
          std::lock_guard<std::mutex> l(estado->m);
          // Released while queued: the worker has already returned `siSuelto`, so no box is shown.
          if (estado->suelto) return;
        }
        const R r = preguntar();
        {
          std::lock_guard<std::mutex> l(estado->m);
          pedido->valor = r;
          pedido->listo = true;
        }
        estado->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> l(estado->m);
  // The predicate also wakes on a release, so Suelta frees a worker whose answer never comes.
  estado->cv.wait(l, [&] { return pedido->listo || estado->suelto; });
  return pedido->listo ? pedido->valor : siSuelto;
}

}  // namespace

InterlocutorEnHilo::InterlocutorEnHilo(Interlocutor& gui) : gui_(gui), estado_(std::make_shared<Estado>()) {}

Respuesta InterlocutorEnHilo::AvisoError(int numero, const std::string& descripcion) {
  Interlocutor* gui = &gui_;
  return Pregunta<Respuesta>(
      estado_, [gui, numero, descripcion] { return gui->AvisoError(numero, descripcion); }, Respuesta::Abortar);
}

bool InterlocutorEnHilo::PreguntaSiNo(const std::string& titulo, const std::string& texto) {
  Interlocutor* gui = &gui_;
  return Pregunta<bool>(
      estado_, [gui, titulo, texto] { return gui->PreguntaSiNo(titulo, texto); }, false);
}

void InterlocutorEnHilo::Suelta() {
  {
    std::lock_guard<std::mutex> l(estado_->m);
    // Set under the mutex so it cannot fall between a waiter's predicate check and its sleep.
    estado_->suelto = true;
  }
  estado_->cv.notify_all();
}

}  // namespace velorina
