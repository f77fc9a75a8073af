/*
 * Implements the Interlocutor prompts with CajaMensaje boxes, converting each std::string to
 * QString and returning the box's answer as it is.
 */
#include "AvisoError.h"

#include <QString>

#include "../platform/qt/CajaMensaje.h"

namespace velorina {

Respuesta AvisoVentana::AvisoError(int numero, const std::string& descripcion) {
  return CajaMensaje::Error(numero, QString::fromStdString(descripcion));
}

bool AvisoVentana::PreguntaSiNo(const std::string& titulo, const std::string& texto) {
  return CajaMensaje::PreguntaSiNo(QString::fromStdString(titulo), QString::fromStdString(texto));
}

}  // namespace velorina
