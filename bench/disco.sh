#!/usr/bin/env bash
# The commands and their times are reached by name (mide_rondas, read -r "t_$x"):
# shellcheck disable=SC2034,SC2154
# What reaching the disk costs, and memory on text columns without a length.
#
#   bench/disco.sh [LINEAS]     (default 1000000 movement lines)
#
# (1) On the SQLite stand-in, in rounds: (s) comprobantes written to
# standard output redirected to a file (no temporary file, no sync, no
# rename), the reference; (r) the same export to a file replacing the one
# before (its bytes synced, the rename, the folder synced). The ratio
# within each round is the cost of replacing safely; strace -T gives the
# sync calls' own time. (2) On a PostgreSQL server of its own, every text
# column made unbounded (varchar, and text for the details): the peak
# memory of comprobantes (and first with the lengths the loader declares),
# and of ANTES (another build's velorina-export,
# e.g. main's) when given. Needs what bench/servidor.sh needs, and strace.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/comun.sh
source bench/comun.sh "${1:-}"
exige "$BIN/velorina-export" "$BIN/velorina-muestra" /usr/bin/time strace

TRABAJO=$(mktemp -d)
trap 'rm -rf "$TRABAJO"' EXIT
export XDG_DATA_HOME="$TRABAJO/historial"  # the runs here are no exports of whoever measures
prepara_datos
cat "$DATOS"/*.mdb >/dev/null

X=("$BIN/velorina-export" comprobantes --ini "$TRABAJO/movi.ini" --desde "$DESDE" --hasta "$HASTA" --tipo 4)
# shellcheck disable=SC2016
CMD_s=(sh -c '"$@" > "$0"' "$TRABAJO/salida-estandar.txt" "${X[@]}" --salida -)
CMD_r=("${X[@]}" --salida "$TRABAJO/con.txt" --reemplazar)
"${CMD_r[@]}" >/dev/null  # the file each round then replaces
mide_rondas s r
for x in s r; do read -r "t_$x" "c_$x" "m_$x" <<<"${MEJOR[$x]}"; done
cmp -s "$TRABAJO/con.txt" "$TRABAJO/salida-estandar.txt" && iguales="sí" || iguales="NO"
strace -f -qq -T -e trace=fdatasync,fsync,rename -o "$TRABAJO/traza" "${CMD_r[@]}" >/dev/null
sincronia=$(awk -F'<' '/^[0-9]+ +(fdatasync|fsync|rename)\(/ { sub(">", "", $NF); s += $NF } END { printf "%.3f", s }' "$TRABAJO/traza")
echo
printf '%-52s %8s %8s %9s\n' "" "real s" "CPU s" "líneas"
printf '%-52s %8s %8s %9s\n' "(s) comprobantes a la salida estándar (referencia)" "$t_s" "$c_s" "$(lineas "$TRABAJO/salida-estandar.txt")"
printf '%-52s %8s %8s %9s\n' "(r) comprobantes reemplazando el archivo" "$t_r" "$c_r" "$(lineas "$TRABAJO/con.txt")"
echo "(r)/(s) $(razon "$t_r" "$t_s"), por ronda $(razon_rondas r s); los mismos bytes: $iguales"
echo "fdatasync + rename + fsync de la carpeta (strace -T): $sincronia s"

# ---- (2) the server, every text column without a length.
if [ "${SERVIDOR:-1}" = 1 ] && ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  # shellcheck source=scripts/pg-server.sh
  source scripts/pg-server.sh
  trap 'pg_detener; rm -rf "$TRABAJO"' EXIT
  pg_iniciar "$TRABAJO/pg" >/dev/null
  echo
  echo "Cargando $LINEAS líneas de movimiento en el servidor..."
  "$BIN/velorina-muestra" --pg --lineas "$LINEAS" --anio "$ANIO" --semilla 1 >/dev/null
  umask 077
  printf '{TYPE}=SQL\r\n{SERVER}=%s\r\n{DBNAME}=dbcon\r\n{USERNAME}=%s\r\n{PASSWORD}=%s\r\n' \
    "$VELORINA_PG_DSN" "$VELORINA_PG_USUARIO" "$VELORINA_PG_CLAVE" >"$TRABAJO/movi-pg.ini"
  S=(comprobantes --ini "$TRABAJO/movi-pg.ini" --desde "$DESDE" --hasta "$HASTA" --tipo 4 --reemplazar)
  CMD_b=("$BIN/velorina-export" "${S[@]}" --salida "$TRABAJO/pg.txt")
  letras=(b)
  if [ -n "${ANTES:-}" ]; then
    CMD_a=("$ANTES" "${S[@]}" --salida "$TRABAJO/pg-antes.txt")
    letras=(a b)
  fi
  # The peak of each, as the loader declares the texts, then without a length.
  picos() {
    mide_rondas "${letras[@]}"
    echo "$1, $(lineas "$TRABAJO/pg.txt") registros:"
    for x in "${letras[@]}"; do
      read -r t c m <<<"${MEJOR[$x]}"
      printf '  (%s) %-8s %8s s %8s s CPU   pico %s\n' "$x" "$([ "$x" = a ] && echo antes || echo esta)" "$t" "$c" "$(mb "$m")"
    done
    if [ -n "${ANTES:-}" ]; then
      # Within a voucher the SQL leaves the order open.
      cmp -s <(sort "$TRABAJO/pg.txt") <(sort "$TRABAJO/pg-antes.txt") && echo "  las mismas líneas: sí" || echo "  las mismas líneas: NO"
    fi
  }
  picos "textos con largo declarado (varchar(n))"
  for base in dbpar dbcon dbmov; do
    pg_superusuario "$base" >/dev/null <<'SQL'
DO $$DECLARE c record; BEGIN
  FOR c IN SELECT table_name, column_name FROM information_schema.columns
           WHERE table_schema = 'public' AND data_type = 'character varying' LOOP
    EXECUTE format('ALTER TABLE public.%I ALTER COLUMN %I TYPE %s', c.table_name, c.column_name,
                   CASE WHEN c.column_name LIKE '%\_det' THEN 'text' ELSE 'varchar' END);
  END LOOP;
END$$;
SQL
  done
  picos "textos sin largo declarado (varchar, text)"
  echo "objetivo: pico < 64 MB"
fi
