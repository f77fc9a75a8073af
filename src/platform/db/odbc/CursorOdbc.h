// A statement on an ODBC connection: its parameters bound, its rows read in
// blocks into bound arrays, ahead on a thread of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../Proveedor.h"
#include "EnlaceOdbc.h"

namespace velorina::odbc {

// Runs `sql` with `parametros` on the connection, positioned on its first row.
std::unique_ptr<CursorProveedor> CursorOdbc(std::shared_ptr<Enlace> enlace, const std::string& sql,
                                            const std::vector<Valor>& parametros);

}  // namespace velorina::odbc
