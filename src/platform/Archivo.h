// Plain files for the settings file and the export files: an owned
// descriptor and whole writes. Failures raise the classic file errors.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velorina {

// An open file descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Descriptor& operator=(Descriptor&& o) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { CierraCallado(); }

  int fd() const { return fd_; }
  bool Abierto() const { return fd_ >= 0; }
  // Closes; the descriptor is gone even when close reports an error, which
  // names `ruta` when given.
  void Cierra(const std::string& ruta = {});
  void CierraCallado() noexcept;

 private:
  int fd_ = -1;
};

// open(2) with the <fcntl.h> flags, as sistema::Abre opens; errors as
// ErrorDeArchivo(errno, ruta).
Descriptor AbreArchivo(const std::string& ruta, int flags, unsigned modo = 0);

// Writes datos[hecho..] to the end. `hecho` counts what reached the file, so
// that a retry after an error goes on where the failed write stopped. Errors
// name `ruta` when given.
void EscribeTodo(int fd, std::string_view datos, std::size_t& hecho, const std::string& ruta = {});

// Reads up to `n` bytes; 0 at the end of the file. Errors name `ruta` when given.
std::size_t LeeAlgo(int fd, char* destino, std::size_t n, const std::string& ruta = {});

// A file size limit must come back as EFBIG from write, not kill the process.
void IgnoraSenalTamano();

}  // namespace velorina
