// ODBC's text and errors: UTF-8 to the driver manager's UTF-16 and back,
// and the driver's number and message, without secrets.
#pragma once

#include "Odbc.h"

#include <string>
#include <string_view>
#include <vector>

#include "../../Errores.h"

namespace velorina::odbc {

using TextoW = std::basic_string<SQLWCHAR>;

TextoW AUtf16(std::string_view s);
void AgregaUtf8(const SQLWCHAR* w, std::size_t n, std::string& d);
std::string AUtf8(const SQLWCHAR* w, std::size_t n);
// A terminated text.
std::string AUtf8(const SQLWCHAR* w);

inline bool Bien(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// A table or view the server does not have, its name as the driver quotes
// it. The provider, which knows the query and the database, turns it into
// the missing-table message every provider gives.
struct TablaQueFaltaOdbc : ErrorEjecucion {
  explicit TablaQueFaltaOdbc(std::string nombre);
  std::string tabla;
};

// Throws ErrorEjecucion with the handle's first diagnostic, the secrets
// taken out of its text; TablaQueFaltaOdbc for a missing table.
[[noreturn]] void ErrorOdbc(SQLSMALLINT tipo, SQLHANDLE h, const std::vector<std::string>& secretos,
                            const std::string& contexto = {});

}  // namespace velorina::odbc
