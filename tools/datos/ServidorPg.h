// The PostgreSQL test server that scripts/pg-server.sh starts, as its
// environment variables describe it.
#pragma once

#include <optional>
#include <string>

namespace velorina::datos {

struct ServidorPg {
  std::string host;         // VELORINA_PG_HOST
  std::string puerto;       // VELORINA_PG_PUERTO
  std::string dsn;          // VELORINA_PG_DSN: the ODBC data source the client opens
  std::string lector;       // VELORINA_PG_USUARIO: read-only role
  std::string claveLector;  // VELORINA_PG_CLAVE
  std::string dueno;        // VELORINA_PG_DUENO: owner of the databases, for loading
  std::string claveDueno;   // VELORINA_PG_DUENO_CLAVE
  std::string psql;         // VELORINA_PG_PSQL, or "psql"
};

// The server when the variables are set; nullopt otherwise.
std::optional<ServidorPg> ServidorPgDelEntorno();
// VELORINA_PG_REQUIRED=1: the test run started the server, so its absence is a failure.
bool ServidorPgObligatorio();

// Runs SQL through psql in one database as the owner; throws on failure.
void EjecutaPsql(const ServidorPg& s, const std::string& base, const std::string& sql);

}  // namespace velorina::datos
