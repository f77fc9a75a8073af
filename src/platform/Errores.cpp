#include "Errores.h"

#include <cerrno>

namespace velorina {

const char* DescripcionClasica(int numero) {
  switch (numero) {
    case ErrLlamadaInvalida: return "Invalid procedure call or argument";
    case ErrDesbordamiento: return "Overflow";
    case ErrSinMemoria: return "Out of memory";
    case ErrTiposIncompatibles: return "Type mismatch";
    case ErrInterno: return "Internal error";
    case ErrArchivoNoEncontrado: return "File not found";
    case ErrDispositivoES: return "Device I/O error";
    case ErrDiscoLleno: return "Disk full";
    case ErrPermisoDenegado: return "Permission denied";
    case ErrAccesoArchivo: return "Path/File access error";
    case ErrRutaNoEncontrada: return "Path not found";
    case ErrUsoInvalidoNull: return "Invalid use of Null";
    default: return "Application-defined or object-defined error";
  }
}

ErrorEjecucion ErrorClasico(int numero) { return ErrorEjecucion(numero, DescripcionClasica(numero)); }

ErrorEjecucion ErrorDeArchivo(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR: return ErrorClasico(ErrRutaNoEncontrada);
    case EACCES:
    case EPERM:
    case EROFS: return ErrorClasico(ErrPermisoDenegado);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorClasico(ErrDiscoLleno);
    case EIO: return ErrorClasico(ErrDispositivoES);
    case ENOMEM: return ErrorClasico(ErrSinMemoria);
    default: return ErrorClasico(ErrAccesoArchivo);  // EISDIR and the rest
  }
}

}  // namespace velorina
