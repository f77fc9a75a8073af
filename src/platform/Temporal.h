// Temporary files that take another file's place whole: the export files
// and movi.ini. A file is written to a temporary one beside it, its bytes
// are synced, and a rename puts it in place; the folder is synced after.
#pragma once

#include <string>
#include <string_view>

namespace velorina {

// The temporary file's name for `ruta`, with `sufijo` in place of XXXXXX:
// ".NOMBRE.XXXXXX.parcial" in the same folder (hidden, six random letters
// or digits).
std::string NombreTemporal(const std::string& ruta, std::string_view sufijo);

// A new temporary file for `ruta` (O_CREAT | O_EXCL added to `flags`), its
// name in `temporal`. The descriptor, or -1 with errno set and `temporal`
// empty.
int CreaTemporal(const std::string& ruta, int flags, unsigned modo, std::string& temporal);

// The folder that holds `ruta`, with its final separator; "" for a bare name.
std::string CarpetaDe(const std::string& ruta);

// The folder refuses a new file (its permissions or a read-only file
// system); the file itself may still be written in place.
bool CarpetaNoDejaCrear(int errnum);

}  // namespace velorina
