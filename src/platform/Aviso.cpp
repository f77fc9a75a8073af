/*
 * Runs one guarded step, prompting on ErrorEjecucion and bad_alloc and looping while the answer is
 * Retry; Pregunta keeps the Ignore answers per step and error.
 */
#include "Aviso.h"

namespace velorina {

bool Guardia::Ejecuta(void (*llama)(void*), void* paso, bool recuerda) {
  for (;;) {
    try {
      llama(paso);
      return true;
    } catch (const ErrorEjecucion& e) {
      if (Pregunta(llama, recuerda, e.numero(), e.descripcion())) continue;
      return false;
    } catch (const std::bad_alloc&) {
      if (Pregunta(llama, recuerda, ErrSinMemoria, DescripcionClasica(ErrSinMemoria))) continue;
      return false;
    }
  }
}

bool Guardia::Pregunta(void (*llama)(void*), bool recuerda, int numero, const std::string& descripcion) {
  // A remembered Ignore skips the step silently, without asking the Interlocutor.
  for (const Omitido& o : omitidos_)
    if (recuerda && o.llama == llama && o.numero == numero && o.descripcion == descripcion) return false;
  switch (interlocutor_.AvisoError(numero, descripcion)) {
    case Respuesta::Reintentar: return true;
    case Respuesta::Ignorar:
      if (recuerda && omitidos_.size() < kTopeOmitidos) omitidos_.push_back({llama, numero, descripcion});
      return false;
    case Respuesta::Abortar: break;
  }
  throw Abortado{};
}

}  // namespace velorina
