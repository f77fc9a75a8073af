#!/usr/bin/env bash
# Compares two builds of velorina-export on the same generated data: every
# export byte for byte, and the instructions each runs (callgrind: the same
# on any machine, however busy). For a change that must leave the files and
# the speed as they were.
#
#   bench/comparar.sh DIR_REFERENCIA DIR_NUEVO [LINEAS]   (default 100000)
#
# Each DIR is a build folder holding bin/velorina-export; the data comes from
# the new one's velorina-muestra. Prints one line per export: both counts,
# their ratio, and whether the files are equal. Fails when any file differs.
set -euo pipefail
cd "$(dirname "$0")/.."
REF=$1
NUEVO=$2
BUILD_DIR=$NUEVO
# shellcheck source=bench/comun.sh
source bench/comun.sh "${3:-100000}"
exige valgrind cmp
TRABAJO=$(mktemp -d)
trap 'rm -rf "$TRABAJO"' EXIT
export XDG_DATA_HOME="$TRABAJO/historial"  # the runs here are no exports of whoever measures

tres_formas "$TRABAJO" "$LINEAS"

instrucciones() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}

distintos=0
# Each export: its name, then its arguments after the program and --ini.
compara() {
  local nombre=$1 datos=$2
  shift 2
  local i_r i_n
  i_r=$(instrucciones "$REF/bin/velorina-export" "$@" --ini "$TRABAJO/$datos.ini" --salida "$TRABAJO/r-$nombre.txt")
  i_n=$(instrucciones "$NUEVO/bin/velorina-export" "$@" --ini "$TRABAJO/$datos.ini" --salida "$TRABAJO/n-$nombre.txt")
  local igual=iguales
  cmp -s "$TRABAJO/r-$nombre.txt" "$TRABAJO/n-$nombre.txt" || { igual=DISTINTOS; distintos=1; }
  printf '%-28s %14s %14s  %s  %s (%s bytes)\n' "$nombre" "$i_r" "$i_n" "$(awk -v a="$i_n" -v b="$i_r" \
    'BEGIN { printf "%+.2f %%", (a - b) * 100 / b }')" "$igual" "$(wc -c <"$TRABAJO/n-$nombre.txt")"
}
printf '%-28s %14s %14s\n' "exportación ($LINEAS líneas)" referencia nuevo
for d in s j4 j3; do
  compara "comprobantes-todos-$d" "$d" comprobantes --tipo 4 --desde "$DESDE" --hasta "$HASTA"
  compara "comprobantes-recibos-$d" "$d" comprobantes --tipo 0 --desde "01-03-$ANIO" --hasta "31-03-$ANIO" --zona 01
  compara "creditos-$d" "$d" creditos --desde "$DESDE" --hasta "$HASTA"
  compara "creditos-zona-$d" "$d" creditos --desde "$DESDE" --hasta "$HASTA" --subzona 0101
done
exit $distintos
