# What the benchmark scripts share, sourced from the project's top folder
# with the line count as $1: where the programs are, the year measured, and
# the timing helpers.
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in
  /*) BIN="$BUILD_DIR/bin" ;;
  *) BIN="$PWD/$BUILD_DIR/bin" ;;
esac
LINEAS=${1:-1000000}
ANIO=2026
DESDE=01-01-$ANIO
HASTA=31-12-$ANIO
REPETICIONES=${REPETICIONES:-3}

# Stops when a program the run needs is not there.
exige() {
  local herramienta
  for herramienta in "$@"; do
    command -v "$herramienta" >/dev/null || { echo "falta $herramienta" >&2; exit 1; }
  done
}

# "wall CPU peak" kept so far ($1, empty at first) with one more run, as GNU
# time wrote it in $2: the lowest times, the highest peak.
mejor_de() {
  awk -v m="$1" '{ cpu = $2 + $3; if (m == "") { print $1, cpu, $4; exit }
    split(m, v, " "); w = ($1 < v[1]) ? $1 : v[1]; c = (cpu < v[2]) ? cpu : v[2]; k = ($4 > v[3]) ? $4 : v[3];
    print w, c, k }' "$2"
}

# Best of REPETICIONES runs of one command, from GNU time: wall seconds, CPU
# seconds (user + system) and peak resident kilobytes (the highest seen).
# CPU time is the steadier figure on a busy machine. Needs $TRABAJO.
mide() {
  local salida="$TRABAJO/time.txt" mejor=""
  for _ in $(seq 1 "$REPETICIONES"); do
    /usr/bin/time -f '%e %U %S %M' -o "$salida" "$@" >/dev/null
    mejor=$(mejor_de "$mejor" "$salida")
  done
  echo "$mejor"
}

lineas() { tr -cd '\n' <"$1" | wc -c; }
razon() { awk -v x="$1" -v y="$2" 'BEGIN { if (y > 0) printf "%.2f", x / y; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

# REPETICIONES rounds over the commands whose letters are given, each round
# running every one once (the command of letter x is the array CMD_x); fills
# MEJOR[x] with "wall CPU peak" as mide does. Needs $TRABAJO.
declare -A MEJOR
mide_rondas() {
  local x salida="$TRABAJO/time.txt"
  MEJOR=()
  for _ in $(seq 1 "$REPETICIONES"); do
    for x in "$@"; do
      local -n orden="CMD_$x"
      /usr/bin/time -f '%e %U %S %M' -o "$salida" "${orden[@]}" >/dev/null
      MEJOR[$x]=$(mejor_de "${MEJOR[$x]:-}" "$salida")
      unset -n orden
    done
  done
}
