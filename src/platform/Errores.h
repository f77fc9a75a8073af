// Run-time errors: a number and a description, as the error prompt shows them.
#pragma once

#include <stdexcept>
#include <string>

namespace velorina {

// Numbers that users of the classic runtime know.
enum NumeroError : int {
  ErrLlamadaInvalida = 5,       // Invalid procedure call or argument
  ErrDesbordamiento = 6,        // Overflow
  ErrSinMemoria = 7,            // Out of memory
  ErrTiposIncompatibles = 13,   // Type mismatch
  ErrInterno = 51,              // Internal error
  ErrNombreArchivo = 52,        // Bad file name or number
  ErrArchivoNoEncontrado = 53,  // File not found
  ErrDispositivoES = 57,        // Device I/O error
  ErrDiscoLleno = 61,           // Disk full
  ErrPermisoDenegado = 70,      // Permission denied
  ErrAccesoArchivo = 75,        // Path/File access error
  ErrRutaNoEncontrada = 76,     // Path not found
  ErrUsoInvalidoNull = 94,      // Invalid use of Null
};

class ErrorEjecucion : public std::runtime_error {
 public:
  ErrorEjecucion(int numero, std::string descripcion)
      : std::runtime_error(descripcion), numero_(numero), descripcion_(std::move(descripcion)) {}
  int numero() const noexcept { return numero_; }
  const std::string& descripcion() const noexcept { return descripcion_; }

 private:
  int numero_;
  std::string descripcion_;
};

// The classic description of a runtime error number ("Invalid use of Null" for 94).
const char* DescripcionClasica(int numero);
// An error with its classic description.
ErrorEjecucion ErrorClasico(int numero);
// The classic error for a failed file operation, from errno.
ErrorEjecucion ErrorDeArchivo(int errnum);
// Same, for opening `ruta`: a missing file in an existing folder is 53
// "File not found"; a missing folder stays 76 "Path not found".
ErrorEjecucion ErrorDeArchivo(int errnum, const std::string& ruta);

}  // namespace velorina
