// The output file of an export: lines of Unicode text written as
// Windows-1252 bytes, each followed by CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "../platform/Archivo.h"

namespace velorina {

class ArchivoSalida {
 public:
  ArchivoSalida() = default;
  ArchivoSalida(const ArchivoSalida&) = delete;
  ArchivoSalida& operator=(const ArchivoSalida&) = delete;
  // Lines accepted so far go to the file; errors are not reported here.
  ~ArchivoSalida();

  // Creates the file or empties it. Errors as the classic file errors
  // (a folder at the path is 75).
  void Abre(const std::string& ruta);
  // Accepts one line. Either the whole line is accepted or, when writing
  // the lines before it fails, none of it: a retry does not repeat it.
  void EscribeLinea(std::string_view utf8);
  // Writes what is pending and closes. On an error while writing, the file
  // stays open and a retry goes on where the write stopped.
  void Cierra();
  bool Abierto() const { return fd_.Abierto(); }

 private:
  void Vacia();
  void CierraCallado() noexcept;

  static constexpr std::size_t kTamano = 64 * 1024;
  Descriptor fd_;
  std::string pendiente_;   // bytes not yet written
  std::size_t escritos_ = 0;  // of pendiente_, already in the file
};

}  // namespace velorina
