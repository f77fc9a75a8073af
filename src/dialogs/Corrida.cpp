#include "Corrida.h"

#include <QMetaObject>
#include <exception>
#include <new>

#include "../platform/Errores.h"

namespace velorina {

Corrida::Corrida(Parametros p, Conexion* CnnPar, Interlocutor& gui, QObject* contexto,
                 std::function<void()> alTerminar)
    : p_(std::move(p)), enHilo_(gui) {
  hilo_ = std::thread([this, CnnPar, contexto, fin = std::move(alTerminar)]() mutable {
    Ejecuta(CnnPar, contexto, std::move(fin));
  });
}

Corrida::~Corrida() {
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
    // Without a connection (activation stopped early) the look-ups fail on a closed one.
    Conexion cerrada;
    ContextoExportacion ctx{p_.cfg, CnnPar ? *CnnPar : cerrada, p_.filtro, enHilo_};
    ctx.cancelar = &cancelar_;
    ctx.avance = [this](long n) { lineas_.store(n, std::memory_order_relaxed); };
    Guardia g(enHilo_);
    try {
      g.Paso([&] {
        try {
          completa_ = p_.tipo ? GeneraContable(ctx, *p_.tipo, p_.ruta, p_.desde, p_.hasta)
                              : GeneraCreditos(ctx, p_.ruta, p_.desde, p_.hasta);
        } catch (const ErrorEjecucion&) {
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
    lineas_.store(ctx.lineas);
    resumen_ = ctx.resumen;
  }
  // Dropped when the context object goes before the call is delivered.
  QMetaObject::invokeMethod(contexto, std::move(alTerminar), Qt::QueuedConnection);
}

}  // namespace velorina
