#!/usr/bin/env bash
# A one-million-line accounting export through velorina-export:
#  - with the normal build, peak memory must stay flat: under 64 MB, and
#    within 16 MB of a run ten times smaller;
#  - with the sanitizer build (scripts/sanitizers.sh), LeakSanitizer must
#    find nothing at exit, for both exports.
# Builds that are missing are built first.
#
#   scripts/memoria.sh      BUILD_DIR (build), SAN_BUILD_DIR (build-san), MEM_LINEAS (1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SAN_BUILD_DIR=${SAN_BUILD_DIR:-build-san}
LINEAS=${MEM_LINEAS:-1000000}
ANIO=2026
for d in "$BUILD_DIR" "$SAN_BUILD_DIR"; do
  [ -f "$d/build.ninja" ] || { echo "memoria: falta la compilación $d" >&2; exit 1; }
  cmake --build "$d" -j"${JOBS:-2}" --target velorina-export velorina-muestra >/dev/null
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The runs here are no exports of whoever measures.
export XDG_DATA_HOME="$tmp/historial"
datos() {  # datos DIR LINEAS: a data directory and its movi.ini
  "$BUILD_DIR/bin/velorina-muestra" --dir "$1" --lineas "$2" --anio "$ANIO" >/dev/null
  printf '{TYPE}=JET\r\n{SERVER}=%s/\r\n{DBNAME}=dbcon%s.mdb\r\n{USERNAME}=\r\n{PASSWORD}=\r\n' \
    "$1" "${ANIO:2:2}" >"$1/movi.ini"
}
exporta() {  # exporta BIN DIR ORDEN [opciones]: prints the peak memory in KB
  local bin=$1 dir=$2 orden=$3
  shift 3
  local extra=()
  [ "$orden" = comprobantes ] && extra=(--tipo 4)
  /usr/bin/time -f '%M' -o "$tmp/pico" "$bin/velorina-export" "$orden" --desde "01-01-$ANIO" --hasta "31-12-$ANIO" \
    "${extra[@]}" --salida "$tmp/salida.txt" --reemplazar --ini "$dir/movi.ini" "$@" >"$tmp/log" 2>&1 || {
    cat "$tmp/log" >&2
    return 1
  }
  cat "$tmp/pico"
}

datos "$tmp/grande" "$LINEAS"
datos "$tmp/chico" "$((LINEAS / 10))"

pico_chico=$(exporta "$BUILD_DIR/bin" "$tmp/chico" comprobantes)
pico=$(exporta "$BUILD_DIR/bin" "$tmp/grande" comprobantes)
escritas=$(grep -o '^[0-9]* líneas' "$tmp/log" | cut -d' ' -f1)
pico_cred=$(exporta "$BUILD_DIR/bin" "$tmp/grande" creditos)
echo "memoria: $LINEAS movimientos -> ${escritas:-?} líneas, pico $((pico / 1024)) MB" \
  "($((LINEAS / 10)): $((pico_chico / 1024)) MB; créditos: $((pico_cred / 1024)) MB)"
fallo=0
if [ "$pico" -gt $((64 * 1024)) ] || [ "$pico_cred" -gt $((64 * 1024)) ]; then
  echo "memoria: FALLA, el pico pasa de 64 MB" >&2
  fallo=1
fi
if [ "$pico" -gt $((pico_chico + 16 * 1024)) ]; then
  echo "memoria: FALLA, la memoria crece con las filas" >&2
  fallo=1
fi

# LeakSanitizer reports at exit and makes the status non-zero.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for orden in comprobantes creditos; do
  if exporta "$SAN_BUILD_DIR/bin" "$tmp/grande" "$orden" >/dev/null && exporta "$SAN_BUILD_DIR/bin" "$tmp/grande" "$orden" --zona 01 >/dev/null; then
    echo "memoria: $orden bajo AddressSanitizer/LeakSanitizer: limpio"
  else
    echo "memoria: FALLA, $orden bajo AddressSanitizer/LeakSanitizer" >&2
    fallo=1
  fi
done
exit $fallo
