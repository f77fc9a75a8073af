// The data directory's files: each one is recognised by its first bytes,
// never by its name.
#pragma once

#include <string>
#include <string_view>

namespace velorina {

enum class FormaArchivo {
  Sqlite,
  Jet4,  // Access 2000-2003
  Jet3,  // Access 97
};

// The form of the file at `ruta`. Anything that is neither a SQLite 3 nor a
// plain Jet 4 or Jet 3 database (an .accdb, an encoded Jet file, Jet 3 text
// in a code page not read, a file too short to tell) throws ErrorEjecucion
// with a description in Spanish. For a Jet file, `clave` gets its database
// password ("" when it has none); for a Jet 3 one, `codigoPagina` the
// Windows code page of its text.
FormaArchivo FormaDeArchivo(const std::string& ruta, std::string* clave = nullptr, int* codigoPagina = nullptr);
// The same, from the file's first bytes (up to its first page).
FormaArchivo FormaDeCabecera(std::string_view cabecera, const std::string& ruta, std::string* clave = nullptr,
                             int* codigoPagina = nullptr);

}  // namespace velorina
