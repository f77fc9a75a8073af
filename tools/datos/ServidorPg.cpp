/*
 * Reads the test server's description from environment variables and runs SQL against it by piping
 * a script into psql as the owner role. EjecutaPsql starts a Proceso, writes the whole script,
 * then waits for psql's exit status.
 */
#include "ServidorPg.h"

#include <cstdlib>
#include <stdexcept>

#include "Proceso.h"
#include "PsqlComun.h"

namespace velorina::datos {

namespace {
std::string Variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  // An unset variable and an empty one both give "".
  return v ? v : "";
}
}  // namespace

std::optional<ServidorPg> ServidorPgDelEntorno() {
  ServidorPg s;
  s.host = Variable("VELORINA_PG_HOST");
  s.puerto = Variable("VELORINA_PG_PUERTO");
  s.dsn = Variable("VELORINA_PG_DSN");
  s.lector = Variable("VELORINA_PG_USUARIO");
  s.claveLector = Variable("VELORINA_PG_CLAVE");
  s.dueno = Variable("VELORINA_PG_DUENO");
  s.claveDueno = Variable("VELORINA_PG_DUENO_CLAVE");
  s.psql = Variable("VELORINA_PG_PSQL");
  if (s.psql.empty()) s.psql = "psql";
  // Both passwords may be empty; only these five are required.
  if (s.host.empty() || s.puerto.empty() || s.dsn.empty() || s.lector.empty() || s.dueno.empty())
    return std::nullopt;
  return s;
}

bool ServidorPgObligatorio() { return Variable("VELORINA_PG_REQUIRED") == "1"; }

void EjecutaPsql(const ServidorPg& s, const std::string& base, const std::string& sql) {
  Proceso p(ArgumentosPsql(s, base), EntornoPsql(s));
  std::fputs(sql.c_str(), p.entrada());
  // Termina closes the input first, so psql reaches the end of the script before the wait.
  if (!p.Termina()) throw std::runtime_error("psql terminó con error en la base " + base);
}

}  // namespace velorina::datos
