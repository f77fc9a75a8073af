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

# The same sample rows ($2 lines) in three forms under folder $1: s (the
# SQLite stand-in), j4 (Jet 4 files), j3 (Jet 3), each with its settings
# file $1/s.ini, $1/j4.ini, $1/j3.ini.
tres_formas() {
  local d f
  for d in s j4 j3; do
    mkdir -p "$1/$d"
    case $d in
      s) f=(--sqlite) ;; j4) f=() ;; j3) f=(--formato jet3) ;;
    esac
    "$BIN/velorina-muestra" --dir "$1/$d" "${f[@]}" --lineas "$2" --anio "$ANIO" --semilla 1 >/dev/null
    ini_jet "$1/$d" "$1/$d.ini"
  done
}

# A settings file ($2) naming the data folder $1 as Access files.
ini_jet() { printf '{TYPE}=JET\r\n{SERVER}=%s/\r\n{DBNAME}=\r\n{USERNAME}=\r\n{PASSWORD}=\r\n' "$1" >"$2"; }

# The stand-in data of LINEAS movement lines in $TRABAJO/datos ($DATOS), and
# $TRABAJO/movi.ini naming it. Needs $TRABAJO.
prepara_datos() {
  DATOS="$TRABAJO/datos"
  mkdir -p "$DATOS"
  echo "Generando $LINEAS líneas de movimiento..."
  "$BIN/velorina-muestra" --dir "$DATOS" --sqlite --lineas "$LINEAS" --anio "$ANIO" --semilla 1 >/dev/null
  ini_jet "$DATOS" "$TRABAJO/movi.ini"
}

lineas() { tr -cd '\n' <"$1" | wc -c; }
razon() { awk -v x="$1" -v y="$2" 'BEGIN { if (y > 0) printf "%.2f", x / y; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

# REPETICIONES rounds over the commands whose letters are given, each round
# running every one once (the command of letter x is the array CMD_x); fills
# MEJOR[x] with "wall CPU peak" as mide does, and RONDAS[x] with the wall
# time of each round. Needs $TRABAJO.
declare -A MEJOR RONDAS
mide_rondas() {
  local x salida="$TRABAJO/time.txt"
  MEJOR=()
  RONDAS=()
  for _ in $(seq 1 "$REPETICIONES"); do
    for x in "$@"; do
      local -n orden="CMD_$x"
      /usr/bin/time -f '%e %U %S %M' -o "$salida" "${orden[@]}" >/dev/null
      MEJOR[$x]=$(mejor_de "${MEJOR[$x]:-}" "$salida")
      RONDAS[$x]="${RONDAS[$x]:-} $(awk 'END { print $1 }' "$salida")"
      unset -n orden
    done
  done
}

# The median over the rounds of mide_rondas of x's wall time over y's, each
# pair from one round: on a machine whose speed moves from one minute to the
# next, steadier than one best time over another.
razon_rondas() {
  local -a x y
  local i
  read -ra x <<<"${RONDAS[$1]}"
  read -ra y <<<"${RONDAS[$2]}"
  for i in "${!x[@]}"; do
    awk -v a="${x[$i]}" -v b="${y[$i]:-0}" 'BEGIN { if (b > 0) print a / b }'
  done | sort -g | awk '{ r[NR] = $1 }
    END { if (!NR) { print "-"; exit }
      printf "%.2f", (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'
}
