// The Access-file provider on real Jet files (Access 97 to 2003): the tables
// are read by our own page reader and the queries run by SQLite over them.
#pragma once

#include <memory>
#include <string>

#include "../Proveedor.h"
#include "Decodificador.h"

namespace velorina {

// Opens the Jet file at `ruta` for reading, its pages and rows decoded by
// `formato` (the file's version).
std::unique_ptr<Proveedor> AbreJet(const std::string& ruta, const jet::Decodificador& formato);

}  // namespace velorina
