// The person at the keyboard, answered through real message boxes: the
// error prompt (stop icon, Abort/Retry/Ignore, Abort the default) and the
// question before a file is replaced.
#pragma once

#include "../platform/Aviso.h"

namespace velorina {

class AvisoVentana : public Interlocutor {
 public:
  Respuesta AvisoError(int numero, const std::string& descripcion) override;
  bool PreguntaSiNo(const std::string& titulo, const std::string& texto) override;
};

}  // namespace velorina
