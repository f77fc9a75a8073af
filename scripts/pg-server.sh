# shellcheck shell=bash
# A PostgreSQL server on loopback for the tests of the server path, meant to
# be sourced:  source scripts/pg-server.sh; pg_iniciar DIR; ...; pg_detener
#
# pg_iniciar DIR  creates a fresh cluster in DIR (replacing an old one),
#                 starts it on 127.0.0.1 on a free port, creates the roles and
#                 the databases dbpar, dbcon, dbmov with a "text + text"
#                 operator, registers an ODBC data source in DIR and exports
#                 what the tests need (VELORINA_PG_*, ODBCSYSINI, ODBCINI).
# pg_detener      stops it; harmless when nothing runs.
# pg_superusuario BASE  runs psql as the server's superuser in database BASE,
#                 SQL from standard input (for the benchmarks' set-up).

_pg_como_postgres() {
  # initdb refuses root: the server runs as the postgres user.
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

_pg_clave() {
  od -An -tx1 -N16 /dev/urandom | tr -d ' \n'
}

_pg_puerto_libre() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

pg_detener() {
  if [ -n "${_VELORINA_PG_DATOS:-}" ] && [ -f "$_VELORINA_PG_DATOS/postmaster.pid" ]; then
    _pg_como_postgres "$_VELORINA_PG_BIN/pg_ctl" -D "$_VELORINA_PG_DATOS" -m fast -w stop >/dev/null 2>&1 || true
  fi
  # Directories made under /tmp for this server go with it.
  local d
  for d in ${_VELORINA_PG_TEMPORALES:-}; do rm -rf "$d"; done
  _VELORINA_PG_TEMPORALES=""
  return 0
}

pg_superusuario() {
  _pg_como_postgres "$_VELORINA_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$_VELORINA_PG_SOCK" \
    -p "$VELORINA_PG_PUERTO" -U postgres -d "${1:?pg_superusuario BASE}"
}

pg_iniciar() {
  local dir=${1:?pg_iniciar DIR}
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "pg-server: PostgreSQL no está instalado (scripts/deps.sh)" >&2
    return 1
  fi
  local driver
  driver=$(find /usr/lib -name psqlodbcw.so 2>/dev/null | head -n 1)
  if [ -z "$driver" ]; then
    echo "pg-server: falta el controlador ODBC de PostgreSQL (odbc-postgresql)" >&2
    return 1
  fi

  # A server left by an earlier run in the same place goes first.
  _VELORINA_PG_BIN=$bin
  if [ -f "$dir/cluster" ]; then _VELORINA_PG_DATOS=$(cat "$dir/cluster"); else _VELORINA_PG_DATOS="$dir/data"; fi
  pg_detener
  case "$_VELORINA_PG_DATOS" in /tmp/velorina-pg.*) rm -rf "$_VELORINA_PG_DATOS" ;; esac
  rm -rf "$dir"
  mkdir -p "$dir/data"

  # The cluster lives in DIR when the postgres user can reach it, otherwise
  # under /tmp; the socket always under /tmp, whose path is short enough.
  local cluster="$dir/data" sock
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$dir/data"
    if ! runuser -u postgres -- test -w "$dir/data"; then
      cluster=$(mktemp -d /tmp/velorina-pg.XXXXXX)
      chown postgres:postgres "$cluster"
      _VELORINA_PG_TEMPORALES="$cluster"
    fi
  fi
  sock=$(mktemp -d /tmp/velorina-sock.XXXXXX)
  chmod 700 "$sock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$sock"; fi
  _VELORINA_PG_TEMPORALES="${_VELORINA_PG_TEMPORALES:-} $sock"
  _VELORINA_PG_SOCK=$sock
  _VELORINA_PG_DATOS="$cluster"
  echo "$cluster" >"$dir/cluster"

  # Trust only on the private socket directory; passwords over TCP.
  _pg_como_postgres "$bin/initdb" -D "$cluster" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    return 1
  }

  local puerto intento
  for intento in 1 2 3 4 5; do
    puerto=$(_pg_puerto_libre) || break
    if _pg_como_postgres "$bin/pg_ctl" -D "$cluster" -l "$cluster/servidor.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -c port=$puerto -c unix_socket_directories=$sock -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null 2>&1; then
      break
    fi
    puerto=""
    echo "pg-server: intento $intento de arranque fallido" >&2
  done
  if [ -z "$puerto" ]; then
    tail -n 20 "$cluster/servidor.log" >&2 || true
    return 1
  fi

  local clave dueno_clave
  clave=$(_pg_clave)
  dueno_clave=$(_pg_clave)
  local psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$puerto" -U postgres)

  # The owner loads the data; the reader is what the program logs on as.
  _pg_como_postgres "${psql[@]}" -d postgres >/dev/null <<SQL || return 1
CREATE ROLE velorina LOGIN CREATEROLE PASSWORD '$dueno_clave';
CREATE ROLE velorina_lee LOGIN PASSWORD '$clave';
ALTER ROLE velorina_lee SET default_transaction_read_only = on;
CREATE DATABASE dbpar OWNER velorina;
CREATE DATABASE dbcon OWNER velorina;
CREATE DATABASE dbmov OWNER velorina;
SQL
  local base
  for base in dbpar dbcon dbmov; do
    # The SQL Server "+" that joins texts, so the programs' SQL runs unchanged;
    # varchar columns and quoted literals resolve to it.
    _pg_como_postgres "${psql[@]}" -d "$base" >/dev/null <<'SQL' || return 1
CREATE OPERATOR public.+ (LEFTARG = text, RIGHTARG = text, FUNCTION = textcat);
CREATE TEMP TABLE prueba_mas (a varchar(10), b varchar(10));
INSERT INTO prueba_mas VALUES ('Norte', 'Centro');
DO $$BEGIN
  IF (SELECT a+' ('+b+')' FROM prueba_mas) IS DISTINCT FROM 'Norte (Centro)' THEN
    RAISE EXCEPTION 'el operador + no une textos';
  END IF;
END$$;
SQL
  done

  cat >"$dir/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode)
Driver=$driver
INI
  # The SQL Server driver, when installed, for the path without a data source.
  local tds
  tds=$(find /usr/lib -name libtdsodbc.so 2>/dev/null | head -n 1)
  if [ -n "$tds" ]; then
    printf '\n[FreeTDS]\nDescription=FreeTDS (SQL Server)\nDriver=%s\n' "$tds" >>"$dir/odbcinst.ini"
  fi
  # Server-side cursors (UseDeclareFetch) keep the client's memory flat.
  cat >"$dir/odbc.ini" <<INI
[velorina_pg]
Description=Servidor PostgreSQL de prueba de Interface Velorina
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$puerto
Database=dbpar
SSLMode=disable
UseDeclareFetch=1
Fetch=2000
INI

  export ODBCSYSINI="$dir"
  export ODBCINI="$dir/odbc.ini"
  export VELORINA_PG_DIR="$dir"
  export VELORINA_PG_HOST=127.0.0.1
  export VELORINA_PG_PUERTO="$puerto"
  export VELORINA_PG_DSN=velorina_pg
  export VELORINA_PG_USUARIO=velorina_lee
  export VELORINA_PG_CLAVE="$clave"
  export VELORINA_PG_DUENO=velorina
  export VELORINA_PG_DUENO_CLAVE="$dueno_clave"
  export VELORINA_PG_PSQL="$bin/psql"
  export VELORINA_PG_REQUIRED=1
  echo "pg-server: PostgreSQL en 127.0.0.1:$puerto (datos en $dir)"
}
