/*
 * Builds psql's command line and environment for the owner role, and quotes SQL text literals.
 */
#include "PsqlComun.h"

namespace velorina::datos {

std::vector<std::string> ArgumentosPsql(const ServidorPg& s, const std::string& base) {
  // ON_ERROR_STOP=1 makes psql exit nonzero on the first failing statement.
  return {s.psql, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", s.host, "-p", s.puerto, "-U", s.dueno, "-d", base};
}

std::vector<std::string> EntornoPsql(const ServidorPg& s) {
  return {"PGPASSWORD=" + s.claveDueno, "PGCLIENTENCODING=UTF8", "PGOPTIONS=-c client_min_messages=warning"};
}

std::string LiteralSql(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) {
    // O'Brien becomes 'O''Brien'; backslashes pass unchanged.
    if (c == '\'') r += '\'';
    r += c;
  }
  return r + "'";
}

}  // namespace velorina::datos
