/*
 * Runs the checks and questions that come before the run's output file is opened. AceptaReemplazo
 * refuses a device name and asks before an existing file is replaced. AbreSalida opens either the
 * path or the context's descriptor, and asks before a write in place. Each step that can fail runs
 * inside Imprescindible with the Guardia. A question answered other than Yes throws Detenida with
 * Desenlace::Cancelado.
 */
#include "Salida.h"

#include <cerrno>

#include "../platform/Errores.h"
#include "Medida.h"

namespace velorina::motor {

// An empty result from sistema::NombreDispositivo means the path names no device; otherwise the
// error text joins the classic description, the path and the device name.
void ExigeNombreValido(const std::string& ruta) {
  const std::string dispositivo = sistema::NombreDispositivo(ruta);
  if (dispositivo.empty()) return;
  throw ErrorEjecucion(ErrNombreArchivo, std::string(DescripcionClasica(ErrNombreArchivo)) + ": '" + ruta + "': " +
                                             dispositivo +
                                             " es el nombre de un dispositivo de Windows, no puede ser un "
                                             "archivo. Elija otro nombre.");
}

void AceptaReemplazo(Guardia& g, const ContextoExportacion& ctx, const std::string& titulo, const std::string& ruta) {
  // With a descriptor (0 or above), nothing is checked and nothing is asked.
  if (ctx.descriptor >= 0) return;
  // Refused before anything is read: a device would take every line and fail at the end.
  Imprescindible(g, [&] { ExigeNombreValido(ruta); });
  bool existe = false;
  sistema::Info info;
  // Not knowing whether a file would be replaced, the run does not go on.
  Imprescindible(g, [&] {
    existe = sistema::Consulta(ruta, info) == 0;
    // ENOENT or ENOTDIR means there is nothing to replace; any other errno becomes a file error
    // naming the path.
    if (!existe && errno != ENOENT && errno != ENOTDIR) throw ErrorDeArchivo(errno, ruta);
  });
  if (!existe) return;
  // A read-only file is said so: replaced, it stays read-only.
  const std::string como = EsSoloLectura(info) ? "' existe y es de sólo lectura !" : "' existe !";
  if (!g.interlocutor().PreguntaSiNo(titulo, "El archivo '" + ruta + como + "\r\n" + " ¿ Desea reemplazarlo ?"))
    throw Detenida{Desenlace::Cancelado};
}

// Only a regular file counts, and only when none of the three write bits in 0222 (owner, group,
// others) is set.
bool EsSoloLectura(const sistema::Info& info) { return info.normal && (info.modo & 0222) == 0; }

void AbreSalida(Guardia& g, ArchivoSalida& archivo, const ContextoExportacion& ctx, const std::string& titulo,
                const std::string& ruta) {
  // Starts true because the descriptor branch never sets it, so a descriptor never leads to the
  // in-place question.
  bool aparte = true;
  Imprescindible(g, [&] {
    if (ctx.descriptor >= 0) archivo.AbreDescriptor(ctx.descriptor, ruta);
    else aparte = archivo.Abre(ruta);
  });
  if (aparte) return;
  if (!g.interlocutor().PreguntaEnSitio(titulo, "El archivo '" + ruta +
                                                    "' solo puede escribirse en su lugar: si la exportación no "
                                                    "termina, quedará incompleto." +
                                                    "\r\n" + " ¿ Desea reemplazarlo sin copia de seguridad ?"))
    throw Detenida{Desenlace::Cancelado, true};
  Imprescindible(g, [&] { archivo.AbreEnSitio(); });
}

}  // namespace velorina::motor
