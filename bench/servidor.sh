#!/usr/bin/env bash
# The commands and their times are reached by name (mide_rondas, read -r "t_$x"):
# shellcheck disable=SC2034,SC2154
# The server path: velorina-export against a PostgreSQL server of its own
# (scripts/pg-server.sh) beside psql's \copy of the same SQL and beside the
# floor, a bare ODBC client fetching the same rows (velorina-piso), once with the
# planner's statistics (ANALYZE, as the sample generator leaves them) and
# once with them removed, as right after a bulk load.
#
#   bench/servidor.sh [LINEAS]     (default 1000000 movement lines)
#
# Needs velorina-export, velorina-muestra and velorina-piso in ${BUILD_DIR:-build}/bin,
# PostgreSQL and psqlODBC (scripts/deps.sh). Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/comun.sh
source bench/comun.sh "${1:-}"

exige "$BIN/velorina-export" "$BIN/velorina-muestra" "$BIN/velorina-piso" /usr/bin/time

TRABAJO=$(mktemp -d)
# shellcheck source=scripts/pg-server.sh
source scripts/pg-server.sh
trap 'pg_detener; rm -rf "$TRABAJO"' EXIT
export XDG_DATA_HOME="$TRABAJO/historial"  # the runs here are no exports of whoever measures
pg_iniciar "$TRABAJO/pg" >/dev/null
# Statistics only where the benchmark says: no analyze behind its back.
echo "ALTER SYSTEM SET autovacuum = off; SELECT pg_reload_conf();" | pg_superusuario postgres >/dev/null

echo "Cargando $LINEAS líneas de movimiento en el servidor..."
"$BIN/velorina-muestra" --pg --lineas "$LINEAS" --anio "$ANIO" --semilla 1 >/dev/null

# The settings file holds the reader's password, as movi.ini does.
umask 077
printf '{TYPE}=SQL\r\n{SERVER}=%s\r\n{DBNAME}=dbcon\r\n{USERNAME}=%s\r\n{PASSWORD}=%s\r\n' \
  "$VELORINA_PG_DSN" "$VELORINA_PG_USUARIO" "$VELORINA_PG_CLAVE" >"$TRABAJO/movi.ini"

# The SQL the exports send for the whole year (server date literals).
FECHAS="BETWEEN '${ANIO}0101' AND '${ANIO}1231'"
SQL_CONTABLE="SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,MOV_TDC,MOV_CDC,MOV_AGE FROM MOVIMIENTO WHERE MOV_CIA IN ('01','05') AND ( MOV_TDC IN ('REC','CNS','ODB','DVC','NCR','CEC','DCE') OR MOV_TIP='DEG') AND MOV_FEC $FECHAS ORDER BY MOV_TIP,MOV_NUM,MOV_CIA"
SQL_PAGOS="SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,MOV_TDC,MOV_AGE,EGR_NIT FROM MOVIMIENTO INNER JOIN EGRESOS ON MOVIMIENTO.MOV_TIP=EGRESOS.EGR_TIP AND MOVIMIENTO.MOV_NUM=EGRESOS.EGR_NUM AND MOVIMIENTO.MOV_CIA=EGRESOS.EGR_CIA WHERE MOV_CIA IN ('01','05') AND MOV_FEC $FECHAS ORDER BY MOV_TIP,MOV_NUM,MOV_CIA"
SQL_CREDITOS="SELECT FAC_NUM,FAC_CIA,FAC_FEC,FAC_CLI,FAC_AGE,FAC_NET FROM FACTURAS INNER JOIN INFDOC ON FACTURAS.FAC_TIP=INFDOC.DOC_TIP AND FACTURAS.FAC_NUM=INFDOC.DOC_NUM AND FACTURAS.FAC_CIA=INFDOC.DOC_CIA WHERE FAC_TIP='FCR' AND FAC_CIA IN ('01','05') AND DOC_DEV=0 AND FAC_FEC $FECHAS ORDER BY FAC_CIA,FAC_NUM"
printf '\\copy (%s) to /dev/null\n\\copy (%s) to /dev/null\n' "$SQL_CONTABLE" "$SQL_PAGOS" >"$TRABAJO/contable.sql"
printf '\\copy (%s) to /dev/null\n' "$SQL_CREDITOS" >"$TRABAJO/creditos.sql"

# psql as the exporter logs on: the reader, over TCP, with its password.
psql_lector() {
  PGPASSWORD=$VELORINA_PG_CLAVE "$VELORINA_PG_PSQL" -X -q -v ON_ERROR_STOP=1 -h "$VELORINA_PG_HOST" \
    -p "$VELORINA_PG_PUERTO" -U "$VELORINA_PG_USUARIO" -d "$1" -f "$2"
}
export -f psql_lector
export VELORINA_PG_CLAVE VELORINA_PG_PSQL VELORINA_PG_HOST VELORINA_PG_PUERTO VELORINA_PG_USUARIO


# The floor: a bare ODBC client (bench/piso.cpp) with the provider's keys,
# session and block size, running every query the export runs, each on a
# connection of its own, all at once: both exports also read the agencies'
# table from dbpar while their own queries run.
export VELORINA_PISO_CLAVE=$VELORINA_PG_CLAVE
PISO=("$BIN/velorina-piso" "$VELORINA_PG_DSN" "$VELORINA_PG_USUARIO")
SQL_AGENCIAS="SELECT AGE_COD,AGE_NIT,AGE_NOM FROM AGENCIAS"

# shellcheck disable=SC2016
CMD_a=(bash -c 'psql_lector dbcon "$0"' "$TRABAJO/contable.sql")
CMD_p=("${PISO[@]}" dbcon "$SQL_CONTABLE" dbcon "$SQL_PAGOS" dbpar "$SQL_AGENCIAS")
# The same with each query's blocks handed to a second thread that copies
# every value out (velorina-piso --entrega), as the provider's reader does.
CMD_h=("$BIN/velorina-piso" --entrega "${PISO[@]:1}" dbcon "$SQL_CONTABLE" dbcon "$SQL_PAGOS" dbpar "$SQL_AGENCIAS")
CMD_b=("$BIN/velorina-export" comprobantes --ini "$TRABAJO/movi.ini" --desde "$DESDE" --hasta "$HASTA" --tipo 4
  --salida "$TRABAJO/con.txt" --reemplazar)
# shellcheck disable=SC2016
CMD_q=(bash -c 'psql_lector dbmov "$0"' "$TRABAJO/creditos.sql")
CMD_r=("${PISO[@]}" dbmov "$SQL_CREDITOS" dbpar "$SQL_AGENCIAS")
CMD_s=("$BIN/velorina-piso" --entrega "${PISO[@]:1}" dbmov "$SQL_CREDITOS" dbpar "$SQL_AGENCIAS")
CMD_d=("$BIN/velorina-export" creditos --ini "$TRABAJO/movi.ini" --desde "$DESDE" --hasta "$HASTA"
  --salida "$TRABAJO/cre.txt" --reemplazar)

# One measure: psql, the floor and the exporter for each export, in rounds
# (mide_rondas), the ratios and goals.
ronda() {
  local titulo=$1 meta=$2 x
  mide_rondas a p h b q r s d
  for x in a p h b q r s d; do
    read -r "t_$x" "c_$x" "m_$x" <<<"${MEJOR[$x]}"
  done
  echo
  echo "$titulo"
  printf '%-46s %8s %8s %9s %s\n' "" "real s" "CPU s" "líneas" "pico"
  printf '%-46s %8s\n' "(a) psql, consultas de comprobantes y pagos" "$t_a"
  printf '%-46s %8s %8s %9s %s\n' "(p) piso ODBC, sus tres consultas a la vez" "$t_p" "$c_p" "" "$(mb "$m_p")"
  printf '%-46s %8s %8s %9s %s\n' "(h) el mismo piso, bloques a un segundo hilo" "$t_h" "$c_h" "" "$(mb "$m_h")"
  printf '%-46s %8s %8s %9s %s\n' "(b) comprobantes --tipo 4" "$t_b" "$c_b" "$(lineas "$TRABAJO/con.txt")" "$(mb "$m_b")"
  printf '%-46s %8s\n' "(q) psql, consulta de créditos" "$t_q"
  printf '%-46s %8s %8s %9s %s\n' "(r) piso ODBC, créditos y agencias a la vez" "$t_r" "$c_r" "" "$(mb "$m_r")"
  printf '%-46s %8s %8s %9s %s\n' "(s) el mismo piso, bloques a un segundo hilo" "$t_s" "$c_s" "" "$(mb "$m_s")"
  printf '%-46s %8s %8s %9s %s\n' "(d) creditos" "$t_d" "$c_d" "$(lineas "$TRABAJO/cre.txt")" "$(mb "$m_d")"
  echo "(b)/(a) $(razon "$t_b" "$t_a")   (d)/(q) $(razon "$t_d" "$t_q")   objetivo <= $meta"
  echo "(b)/(p) $(razon "$t_b" "$t_p")   (d)/(r) $(razon "$t_d" "$t_r")   objetivo <= 1.1 (CPU: $(razon "$c_b" "$c_p"), $(razon "$c_d" "$c_r")); memoria pico < 64 MB"
  echo "(h)/(p) $(razon "$t_h" "$t_p")   (s)/(r) $(razon "$t_s" "$t_r")   (b)/(h) $(razon "$t_b" "$t_h")   (d)/(s) $(razon "$t_d" "$t_s")"
  echo "mediana por ronda: (b)/(p) $(razon_rondas b p)   (d)/(r) $(razon_rondas d r)   (h)/(p) $(razon_rondas h p)   (b)/(h) $(razon_rondas b h)   (d)/(s) $(razon_rondas d s)"
}

ronda "Con estadísticas (ANALYZE tras la carga)" 1.5

# As right after a bulk load: the planner without column statistics.
for base in dbpar dbcon dbmov; do
  pg_superusuario "$base" >/dev/null <<'SQL'
DELETE FROM pg_statistic WHERE starelid IN
  (SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public');
SQL
done
ronda "Sin estadísticas (recién cargado, sin ANALYZE)" 2
