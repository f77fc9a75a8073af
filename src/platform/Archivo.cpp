/*
 * Wraps a file descriptor in the move-only Descriptor, which owns it and closes it when destroyed,
 * and turns failed open, close, write and read calls into classic run-time errors through
 * ErrorDeArchivo, naming the path when one is given.
 */
#include "Archivo.h"

#include <cerrno>

#include "Errores.h"
#include "Sistema.h"

namespace velorina {

Descriptor& Descriptor::operator=(Descriptor&& o) noexcept {
  // Self-move guard: without it CierraCallado would close the very descriptor about to be taken
  // over.
  if (this != &o) {
    CierraCallado();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

void Descriptor::Cierra(const std::string& ruta) {
  if (fd_ < 0) throw ErrorClasico(ErrNombreArchivo, ruta);
  int fd = fd_;
  // fd_ is cleared before the close, so a throw still leaves the object closed and the destructor
  // does not close the number again.
  fd_ = -1;
  // On Linux the descriptor is released even when close fails (EINTR included).
  if (sistema::Cierra(fd) != 0 && errno != EINTR) throw ErrorDeArchivo(errno, ruta);
}

void Descriptor::CierraCallado() noexcept {
  if (fd_ >= 0) sistema::Cierra(fd_);
  fd_ = -1;
}

Descriptor AbreArchivo(const std::string& ruta, int flags, unsigned modo) {
  const int fd = sistema::Abre(ruta, flags, modo);
  if (fd < 0) throw ErrorDeArchivo(errno, ruta);
  return Descriptor(fd);
}

// Interrupted writes are retried; a write of zero bytes is reported as ENOSPC (error 61) so the
// loop cannot spin for ever.
void EscribeTodo(int fd, std::string_view datos, std::size_t& hecho, const std::string& ruta) {
  if (fd < 0) throw ErrorClasico(ErrNombreArchivo, ruta);
  while (hecho < datos.size()) {
    const long long n = sistema::Escribe(fd, datos.data() + hecho, datos.size() - hecho);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ErrorDeArchivo(errno, ruta);
    }
    if (n == 0) throw ErrorDeArchivo(ENOSPC, ruta);
    hecho += static_cast<std::size_t>(n);
  }
}

std::size_t LeeAlgo(int fd, char* destino, std::size_t n, const std::string& ruta) {
  if (fd < 0) throw ErrorClasico(ErrNombreArchivo, ruta);
  for (;;) {
    const long long r = sistema::Lee(fd, destino, n);
    // A short read is returned as is; callers loop until 0.
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno != EINTR) throw ErrorDeArchivo(errno, ruta);
  }
}

void IgnoraSenalTamano() { sistema::IgnoraSenalTamano(); }

}  // namespace velorina
