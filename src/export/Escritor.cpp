#include "Escritor.h"

#include <fcntl.h>

#include "../platform/Errores.h"
#include "../platform/Texto.h"

namespace velorina {

ArchivoSalida::~ArchivoSalida() { CierraCallado(); }

void ArchivoSalida::Abre(const std::string& ruta) {
  IgnoraSenalTamano();
  CierraCallado();
  fd_ = AbreArchivo(ruta, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  pendiente_.clear();
  pendiente_.reserve(kTamano + 256);
  escritos_ = 0;
}

void ArchivoSalida::Vacia() {
  EscribeTodo(fd_.fd(), pendiente_, escritos_);
  pendiente_.clear();
  escritos_ = 0;
}

void ArchivoSalida::EscribeLinea(std::string_view utf8) {
  if (!Abierto()) throw ErrorClasico(ErrNombreArchivo);
  // Windows-1252 never takes more bytes than UTF-8.
  if (!pendiente_.empty() && pendiente_.size() + utf8.size() + 2 > kTamano) Vacia();
  const std::size_t antes = pendiente_.size();
  try {
    // Most lines are plain ASCII: the same bytes in both encodings.
    const std::size_t ascii = PrefijoAscii(utf8);
    pendiente_.append(utf8.data(), ascii);
    if (ascii < utf8.size()) AgregaCp1252(utf8.substr(ascii), pendiente_);
    pendiente_ += "\r\n";
  } catch (...) {
    pendiente_.resize(antes);
    throw;
  }
}

void ArchivoSalida::Cierra() {
  if (!Abierto()) return;
  Vacia();
  fd_.Cierra();
}

void ArchivoSalida::CierraCallado() noexcept {
  if (!Abierto()) return;
  try {
    Vacia();
  } catch (...) {
  }
  fd_.CierraCallado();
  pendiente_.clear();
  escritos_ = 0;
}

}  // namespace velorina
