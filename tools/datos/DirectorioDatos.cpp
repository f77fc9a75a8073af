// Where the data writers put their files: every name through the seam, so
// that a folder "Año" is the same folder on Windows.
#include <cerrno>
#include <stdexcept>

#include "Destino.h"
#include "platform/Sistema.h"
#include "platform/Texto.h"

namespace velorina::datos {

namespace {

// The folder and the ones above it, as mkdir -p makes them.
void CreaCarpetas(const std::string& directorio) {
  for (std::string::size_type fin = 0; fin != std::string::npos;) {
    fin = directorio.find_first_of(SEPARADORES, fin + 1);
    const std::string parte = directorio.substr(0, fin);
    sistema::Info info;
    if (parte.empty() || parte.back() == ':' || sistema::Consulta(parte, info) == 0) continue;
    if (sistema::CreaCarpeta(parte, 0755) != 0 && errno != EEXIST)
      throw std::runtime_error("no se pudo crear la carpeta " + parte);
  }
}

}  // namespace

std::string ArchivoNuevo(const std::string& directorio, BaseDatos b, int anio) {
  CreaCarpetas(directorio);
  std::string ruta = directorio;
  if (!ruta.empty() && ruta.find_last_of(SEPARADORES) != ruta.size() - 1) ruta += SEP;
  ruta += NombreArchivo(b, anio);
  if (sistema::Borra(ruta) != 0 && errno != ENOENT) throw std::runtime_error("no se pudo borrar " + ruta);
  return ruta;
}

}  // namespace velorina::datos
