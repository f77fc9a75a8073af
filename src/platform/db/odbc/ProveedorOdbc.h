// The SQL Server path: ODBC through the driver manager, by data source name
// or through an installed SQL Server driver.
#pragma once

#include <memory>

#include "../CadenaConexion.h"
#include "../Proveedor.h"

namespace velorina {

std::unique_ptr<Proveedor> AbreOdbc(const CadenaConexion& cadena);

}  // namespace velorina
