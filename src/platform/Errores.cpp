#include "Errores.h"

#include <cerrno>

#include <sys/stat.h>

namespace velorina {

const char* DescripcionClasica(int numero) {
  switch (numero) {
    case ErrLlamadaInvalida: return "Invalid procedure call or argument";
    case ErrDesbordamiento: return "Overflow";
    case ErrSinMemoria: return "Out of memory";
    case ErrTiposIncompatibles: return "Type mismatch";
    case ErrInterno: return "Internal error";
    case ErrNombreArchivo: return "Bad file name or number";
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

ErrorEjecucion ErrorDeArchivo(int errnum, const std::string& ruta) {
  if (errnum == ENOENT) {
    std::string::size_type p = ruta.find_last_of('/');
    std::string carpeta = p == std::string::npos ? std::string(".") : ruta.substr(0, p + 1);
    struct stat st;
    if (::stat(carpeta.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ErrorClasico(ErrArchivoNoEncontrado);
  }
  return ErrorDeArchivo(errnum);
}

}  // namespace velorina
