// The Access-file stand-in: the data directory's files in SQLite form.
#pragma once

#include <memory>

#include "CadenaConexion.h"
#include "Proveedor.h"

namespace velorina {

// Opens "Data Source" read-only; never creates it.
std::unique_ptr<Proveedor> AbreSqlite(const CadenaConexion& cadena);

}  // namespace velorina
