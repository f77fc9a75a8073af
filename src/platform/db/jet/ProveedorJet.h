// The Access-file provider on real Jet 4 files: the tables are read by our
// own page reader and the queries run by SQLite over them.
#pragma once

#include <memory>
#include <string>

#include "../Proveedor.h"

namespace velorina {

// Opens the Jet 4 file at `ruta` for reading.
std::unique_ptr<Proveedor> AbreJet(const std::string& ruta);

}  // namespace velorina
