/*
 * Maps run-time error numbers to the Spanish runtime's descriptions and errno values to those
 * numbers, building ErrorEjecucion values that can end with the path concerned. ErrorDeArchivo
 * with a path looks at the containing folder to tell a missing file from a missing path.
 */
#include "Errores.h"

#include <cerrno>

#include "Sistema.h"
#include "Texto.h"

namespace velorina {

const char* DescripcionClasica(int numero) {
  switch (numero) {
    case ErrLlamadaInvalida: return "Argumento o llamada a procedimiento no válida";
    case ErrDesbordamiento: return "Desbordamiento";
    case ErrSinMemoria: return "Memoria insuficiente";
    case ErrTiposIncompatibles: return "No coinciden los tipos";
    case ErrInterno: return "Error interno";
    case ErrNombreArchivo: return "Nombre o número de archivo incorrecto";
    case ErrArchivoNoEncontrado: return "No se encontró el archivo";
    case ErrDispositivoES: return "Error de E/S en el dispositivo";
    case ErrDiscoLleno: return "Disco lleno";
    case ErrPermisoDenegado: return "Permiso denegado";
    case ErrAccesoArchivo: return "Error de acceso a la ruta o el archivo";
    case ErrRutaNoEncontrada: return "No se encontró la ruta de acceso";
    case ErrVariableObjeto: return "Variable de objeto o de bloque With no establecida";
    case ErrUsoInvalidoNull: return "Uso no válido de Null";
    case ErrSinRegistroActual:
      return "BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro "
             "actual.";
    case ErrItemNoEncontrado:
      return "No se encontró el elemento en la colección que corresponde al nombre o al ordinal solicitado.";
    case ErrObjetoCerrado: return "No se permite realizar esta operación si el objeto está cerrado.";
    case ErrProveedorNoEncontrado:
      return "No se encontró el proveedor. Es posible que no esté instalado correctamente.";
    case ErrConexionNoValida:
      return "No se puede usar la conexión para realizar esta operación. Está cerrada o no es válida en este "
             "contexto.";
    // Any number without its own case, the application's own numbers included, gets this generic
    // text.
    default: return "Error definido por la aplicación o el objeto";
  }
}

ErrorEjecucion ErrorClasico(int numero) { return ErrorEjecucion(numero, DescripcionClasica(numero)); }

ErrorEjecucion ErrorClasico(int numero, const std::string& ruta) {
  // An empty path gives the bare description, without a trailing ": ''".
  if (ruta.empty()) return ErrorClasico(numero);
  return ErrorEjecucion(numero, std::string(DescripcionClasica(numero)) + ": '" + ruta + "'");
}

namespace {

int NumeroDeArchivo(int errnum) {
  // The platform's quota error is disk full like ENOSPC; it is tested before the switch, apart
  // from the errno cases.
  if (errnum == sistema::kErrCuota) return ErrDiscoLleno;
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return ErrRutaNoEncontrada;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return ErrPermisoDenegado;
    case ENOSPC:
    case EFBIG: return ErrDiscoLleno;
    case EIO:
    case EPIPE: return ErrDispositivoES;
    case ENOMEM: return ErrSinMemoria;
    case EBADF: return ErrNombreArchivo;
    default: return ErrAccesoArchivo;  // EISDIR and the rest
  }
}

}  // namespace

ErrorEjecucion ErrorDeArchivo(int errnum) { return ErrorClasico(NumeroDeArchivo(errnum)); }

ErrorEjecucion ErrorDeArchivo(int errnum, const std::string& ruta) {
  // Only ENOENT with a path is refined; every other errno goes straight to NumeroDeArchivo.
  if (errnum == ENOENT && !ruta.empty()) {
    std::string::size_type p = ruta.find_last_of(SEPARADORES);
    // The folder keeps its trailing separator: "/datos/par.mdb" gives "/datos/"; a bare name
    // "par.mdb" gives ".", the current folder.
    std::string carpeta = p == std::string::npos ? std::string(".") : ruta.substr(0, p + 1);
    sistema::Info info;
    // Error 53 only when the folder can be queried and is a folder; if the query fails or finds
    // something else, ENOENT falls through to 76.
    if (sistema::Consulta(carpeta, info) == 0 && info.carpeta) return ErrorClasico(ErrArchivoNoEncontrado, ruta);
  }
  return ErrorClasico(NumeroDeArchivo(errnum), ruta);
}

}  // namespace velorina
