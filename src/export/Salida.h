// The run's output file before a line is written: a device name refused, the
// question before a file is replaced, and the one before a file is written
// in place without a copy of the old one.
#pragma once

#include <string>

#include "../platform/Aviso.h"
#include "../platform/Sistema.h"
#include "Escritor.h"
#include "Exportadores.h"

namespace velorina::motor {

// A name the system keeps for a device (Windows' "con.txt") is no output
// file: Error 52 naming the file and why.
void ExigeNombreValido(const std::string& ruta);
// A file nobody may write (Windows' R attribute; no write permission at all).
bool EsSoloLectura(const sistema::Info& info);
// Before a file is replaced the user is asked, told when it is read-only;
// any answer but Yes ends the run, cancelled. A device name is refused
// first. Nothing is asked for a descriptor.
void AceptaReemplazo(Guardia& g, const ContextoExportacion& ctx, const std::string& titulo, const std::string& ruta);

// Opens the run's output: the path, or the context's descriptor. Where the
// file could only be written in place, without a copy of the old one, the
// user is asked first, and the run ends cancelled unless the answer is Yes.
void AbreSalida(Guardia& g, ArchivoSalida& archivo, const ContextoExportacion& ctx, const std::string& titulo,
                const std::string& ruta);

}  // namespace velorina::motor
