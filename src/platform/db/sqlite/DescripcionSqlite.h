// SQLite's errors in Spanish, as the error prompt shows them.
#pragma once

#include <string>
#include <string_view>

namespace velorina {

// The description of a SQLite error, `codigo` its (extended) result code and
// `mensaje` SQLite's English message: the common messages keep their detail
// ("No se encuentra la columna 'X'"), any other takes its primary code's
// meaning. Messages our Access module writes are Spanish already and stay.
std::string DescripcionSqlite(int codigo, std::string_view mensaje);

}  // namespace velorina
