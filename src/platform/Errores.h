// Run-time errors: a number and a description, as the error prompt shows them.
#pragma once

#include <stdexcept>
#include <string>

namespace velorina {

// Numbers that users of the classic runtime know.
enum NumeroError : int {
  ErrLlamadaInvalida = 5,       // Argumento o llamada a procedimiento no válida
  ErrDesbordamiento = 6,        // Desbordamiento
  ErrSinMemoria = 7,            // Memoria insuficiente
  ErrTiposIncompatibles = 13,   // No coinciden los tipos
  ErrInterno = 51,              // Error interno
  ErrNombreArchivo = 52,        // Nombre o número de archivo incorrecto
  ErrArchivoNoEncontrado = 53,  // No se encontró el archivo
  ErrDispositivoES = 57,        // Error de E/S en el dispositivo
  ErrDiscoLleno = 61,           // Disco lleno
  ErrPermisoDenegado = 70,      // Permiso denegado
  ErrAccesoArchivo = 75,        // Error de acceso a la ruta o el archivo
  ErrRutaNoEncontrada = 76,     // No se encontró la ruta de acceso
  ErrVariableObjeto = 91,       // Variable de objeto o de bloque With no establecida
  ErrUsoInvalidoNull = 94,      // Uso no válido de Null
  // The data access objects' own.
  ErrSinRegistroActual = 3021,      // no current row
  ErrItemNoEncontrado = 3265,       // no column of that name or position
  ErrObjetoCerrado = 3704,          // a closed object used
  ErrProveedorNoEncontrado = 3706,  // no such provider
  ErrConexionNoValida = 3709,       // a query on a closed connection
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

// The description of a run-time error number in the Spanish run time's words
// ("Uso no válido de Null" for 94).
const char* DescripcionClasica(int numero);
// An error with its classic description.
ErrorEjecucion ErrorClasico(int numero);
// Same, followed by the path it concerns: "Permiso denegado: '/ruta/archivo.txt'".
ErrorEjecucion ErrorClasico(int numero, const std::string& ruta);
// The classic error for a failed file operation, from errno.
ErrorEjecucion ErrorDeArchivo(int errnum);
// Same, naming `ruta` (none when empty). For opening: a missing file in an
// existing folder is 53 "No se encontró el archivo"; a missing folder stays
// 76 "No se encontró la ruta de acceso".
ErrorEjecucion ErrorDeArchivo(int errnum, const std::string& ruta);

}  // namespace velorina
