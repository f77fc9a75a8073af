// The output file of an export: lines of Unicode text written as
// Windows-1252 bytes, each followed by CR LF.
//
// The lines go to a temporary file beside the target, ".NOMBRE.XXXXXX.parcial"
// (hidden, six random letters or digits), which takes the target's place only
// when the run closes it: until then an existing file stays as it was, and a
// run that ends otherwise removes the temporary file. Where the folder refuses
// a new file but the target exists and can be written, the target itself is
// emptied and written, as a plain open for output does; so is a device or a
// pipe.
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
  // Not closed: a temporary file is removed; written in place (or to a
  // descriptor), the lines accepted so far stay. Errors are not reported.
  ~ArchivoSalida();

  // Opens the file for `ruta`. Errors as the classic file errors naming
  // `ruta` (a folder at the path is 75).
  void Abre(const std::string& ruta);
  // Writes to `fd` instead (standard output), which stays open; `nombre`
  // stands for it in messages.
  void AbreDescriptor(int fd, const std::string& nombre);
  // Accepts one line. Either the whole line is accepted or, when writing
  // the lines before it fails, none of it: a retry does not repeat it.
  void EscribeLinea(std::string_view utf8);
  // Writes what is pending, closes and puts the file in the target's place.
  // On an error the step can be retried: it goes on where it stopped.
  void Cierra();
  bool Abierto() const { return fd_.Abierto() || ajeno_ >= 0; }
  // The temporary file while the run writes; empty in place or after Cierra.
  const std::string& temporal() const { return temporal_; }

 private:
  int Fd() const { return ajeno_ >= 0 ? ajeno_ : fd_.fd(); }
  void Vacia();
  void Descarta() noexcept;

  static constexpr std::size_t kTamano = 64 * 1024;
  Descriptor fd_;
  int ajeno_ = -1;            // the caller's descriptor, never closed here
  std::string ruta_;          // the target, as messages name it
  std::string destino_;       // the file the temporary one replaces (a link's target)
  std::string temporal_;      // until it is renamed over the target
  std::string pendiente_;     // bytes not yet written
  std::size_t escritos_ = 0;  // of pendiente_, already in the file
};

// The temporary file's name for `ruta`, with `sufijo` in place of XXXXXX.
std::string NombreTemporal(const std::string& ruta, std::string_view sufijo);

}  // namespace velorina
