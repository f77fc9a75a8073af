// The output file of an export: lines of Unicode text written as
// Windows-1252 bytes, each followed by CR LF.
//
// The lines go to a temporary file beside the target, ".NOMBRE.XXXXXX.parcial"
// (hidden, six random letters or digits), which takes the target's place only
// when the run closes it: until then an existing file stays as it was, and a
// run that ends otherwise removes the temporary file. Closing syncs the
// temporary file's bytes to the disk (fdatasync; FlushFileBuffers on Windows)
// before the rename puts it in the target's place (rename; MoveFileExW with
// write-through on Windows), and on Linux syncs the folder after it: a power
// cut at any moment leaves either the old file or the whole new one, never
// an empty or short one. Where the folder refuses a new file but the target
// exists and can be written, the temporary file is made in the system's
// temporary folder ($TMPDIR) instead and copied over the target when the run
// closes it, so that the old file stays as it was until then too; the target
// is synced before the temporary copy is removed. Where not even that can be
// made, the target can only be written in place (emptied, then written): Abre
// says so and the caller decides. A device or a pipe is written as it is, and
// so is a descriptor (standard output): none of them is synced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "../platform/Archivo.h"
#include "../platform/Temporal.h"

namespace velorina {

class ArchivoSalida {
 public:
  ArchivoSalida() = default;
  ArchivoSalida(const ArchivoSalida&) = delete;
  ArchivoSalida& operator=(const ArchivoSalida&) = delete;
  ~ArchivoSalida() { Descarta(); }

  // Opens the file for `ruta`. False when the target could only be written
  // in place, without a copy of the old one: nothing is changed yet, and
  // AbreEnSitio goes on that way. Errors as the classic file errors naming
  // `ruta` (a folder at the path is 75).
  bool Abre(const std::string& ruta);
  // After Abre said false: the target itself, emptied, takes the lines.
  void AbreEnSitio();
  // Writes to `fd` instead (standard output), which stays open; `nombre`
  // stands for it in messages.
  void AbreDescriptor(int fd, const std::string& nombre);
  // Accepts one line. Either the whole line is accepted or, when writing
  // the lines before it fails, none of it: a retry does not repeat it.
  void EscribeLinea(std::string_view utf8);
  // Writes what is pending, closes and puts the file in the target's place.
  // On an error the step can be retried: it goes on where it stopped.
  void Cierra();
  // Not closed: a temporary file is removed and the target stays as it was;
  // written in place (or to a descriptor), the lines accepted so far stay.
  // Errors are not reported.
  void Descarta() noexcept;
  bool Abierto() const { return fd_.Abierto() || ajeno_ >= 0; }
  // The temporary file while the run writes; empty in place or after Cierra.
  const std::string& temporal() const { return temporal_; }
  // Whether the target was changed (or written to a device or descriptor)
  // since Abre: false means it is as it was.
  bool Tocado() const { return tocado_; }

 private:
  // Where the lines go until Cierra.
  enum class Modo { Ninguno, Aparte, Copia, EnSitio, Directo };
  int Fd() const { return ajeno_ >= 0 ? ajeno_ : fd_.fd(); }
  void Vacia();
  // A temporary file in the system's temporary folder; false when none can be made.
  bool TemporalEnTmp();
  // The complete temporary file copied over the target, which is then cut to its length.
  void CopiaSobreDestino();

  static constexpr std::size_t kTamano = 64 * 1024;
  Descriptor fd_;
  Descriptor destinoFd_;      // the target, open for writing, while it waits for the copy
  int ajeno_ = -1;            // the caller's descriptor, never closed here
  Modo modo_ = Modo::Ninguno;
  bool tocado_ = false;
  std::string ruta_;          // the target, as messages name it
  std::string destino_;       // the file the temporary one replaces (a link's target)
  std::string temporal_;      // until it is renamed or copied over the target
  std::string pendiente_;     // bytes not yet written
  std::size_t escritos_ = 0;  // of pendiente_, already in the file
};

}  // namespace velorina
