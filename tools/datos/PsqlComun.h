// How psql is started against the test server as the owner role.
#pragma once

#include <string>
#include <vector>

#include "ServidorPg.h"

namespace velorina::datos {

std::vector<std::string> ArgumentosPsql(const ServidorPg& s, const std::string& base);
// The password travels in the child's environment, never on its command line.
std::vector<std::string> EntornoPsql(const ServidorPg& s);
// A text as an SQL literal, quotes doubled.
std::string LiteralSql(const std::string& texto);

}  // namespace velorina::datos
