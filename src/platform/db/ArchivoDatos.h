// The data directory's files: each one is recognised by its first bytes,
// never by its name.
#pragma once

#include <string>
#include <string_view>

namespace velorina {

enum class FormaArchivo { Sqlite, Jet4 };

// The form of the file at `ruta`. Anything that is neither a SQLite 3 nor a
// plain Jet 4 database (Jet 3, an .accdb, an encoded Jet file, a file too
// short to tell) throws ErrorEjecucion with a description in Spanish. For a
// Jet 4 file, `clave` gets its database password ("" when it has none).
FormaArchivo FormaDeArchivo(const std::string& ruta, std::string* clave = nullptr);
// The same, from the file's first bytes (up to its first page).
FormaArchivo FormaDeCabecera(std::string_view cabecera, const std::string& ruta, std::string* clave = nullptr);

}  // namespace velorina
