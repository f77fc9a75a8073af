#include "Aviso.h"

namespace velorina {

bool Guardia::Ejecuta(void (*llama)(void*), void* paso) {
  for (;;) {
    try {
      llama(paso);
      return true;
    } catch (const ErrorEjecucion& e) {
      if (Pregunta(e.numero(), e.descripcion())) continue;
      return false;
    } catch (const std::bad_alloc&) {
      if (Pregunta(ErrSinMemoria, DescripcionClasica(ErrSinMemoria))) continue;
      return false;
    }
  }
}

}  // namespace velorina
