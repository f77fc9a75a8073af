// Reading a query's rows: a column's position found once, and a value's text
// without a copy when it already is text.
#pragma once

#include <string>
#include <string_view>

#include "../platform/Aviso.h"
#include "../platform/Valor.h"
#include "../platform/db/Conexion.h"

namespace velorina::motor {

// Text of a column value without a copy when it already is text. Null and
// unreadable values raise as ComoTexto does.
std::string_view VistaTexto(const Valor& v, std::string& auxiliar);

// Column position of a query, looked up once; -1 when the step was ignored
// (reading at -1 then raises the recordset's own error).
int Columna(Guardia& g, Recordset& rs, std::string_view nombre);

}  // namespace velorina::motor
