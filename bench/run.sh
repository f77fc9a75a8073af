#!/usr/bin/env bash
# Times velorina-export on a generated data directory against the sqlite3
# shell running the same first query, and reports the exports' peak memory.
# The same rows written as real Jet 4 files are exported too, against the
# sqlite3 shell running both accounting queries on the stand-in and against
# mdb-export dumping MOVIMIENTO and EGRESOS; and as Access 97 (Jet 3) files,
# against the same sqlite3 run; then the server path against psql and
# against a bare ODBC client on the same driver
# (bench/servidor.sh). Figures and how to read them: bench/README.md.
#
#   bench/run.sh [LINEAS]        (default 1000000 movement lines)
#
# Needs a build with the exporter and the sample generator in
# ${BUILD_DIR:-build}/bin (or: cmake --build build --target bench). Not part
# of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/comun.sh
source bench/comun.sh "${1:-}"
ZONA=${ZONA:-01}

exige "$BIN/velorina-export" "$BIN/velorina-muestra" sqlite3 mdb-export /usr/bin/time

TRABAJO=$(mktemp -d)
trap 'rm -rf "$TRABAJO"' EXIT
export XDG_DATA_HOME="$TRABAJO/historial"  # the runs here are no exports of whoever measures
prepara_datos
# The same rows as Jet 4 files.
JET="$TRABAJO/jet"
"$BIN/velorina-muestra" --dir "$JET" --lineas "$LINEAS" --anio "$ANIO" --semilla 1 >/dev/null
ini_jet "$JET" "$TRABAJO/movi-jet.ini"
# And as Jet 3 (Access 97) files.
JET3="$TRABAJO/jet3"
"$BIN/velorina-muestra" --dir "$JET3" --formato jet3 --lineas "$LINEAS" --anio "$ANIO" --semilla 1 >/dev/null
ini_jet "$JET3" "$TRABAJO/movi-jet3.ini"

AA=${ANIO:2:2}
# The first query of the accounting export for "Todos" and of the credits
# export, with the Access date literals in SQLite's form.
SQL_CONTABLE="SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,MOV_TDC,MOV_CDC,MOV_AGE FROM MOVIMIENTO WHERE MOV_CIA IN ('01','05') AND ( MOV_TDC IN ('REC','CNS','ODB','DVC','NCR','CEC','DCE') OR MOV_TIP='DEG') AND MOV_FEC BETWEEN '$ANIO-01-01' AND '$ANIO-12-31' ORDER BY MOV_TIP,MOV_NUM,MOV_CIA"
# The payments pass of "Todos": part of (b) and (c), timed alone to show its share.
SQL_PAGOS="SELECT MOV_TIP,MOV_NUM,MOV_CIA,MOV_FEC,MOV_CUE,MOV_DOC,MOV_DET,MOV_NIT,MOV_DEB,MOV_CRE,MOV_TDC,MOV_AGE,EGR_NIT FROM MOVIMIENTO INNER JOIN EGRESOS ON MOVIMIENTO.MOV_TIP=EGRESOS.EGR_TIP AND MOVIMIENTO.MOV_NUM=EGRESOS.EGR_NUM AND MOVIMIENTO.MOV_CIA=EGRESOS.EGR_CIA WHERE MOV_CIA IN ('01','05') AND MOV_FEC BETWEEN '$ANIO-01-01' AND '$ANIO-12-31' ORDER BY MOV_TIP,MOV_NUM,MOV_CIA"
SQL_CREDITOS="SELECT FAC_NUM,FAC_CIA,FAC_FEC,FAC_CLI,FAC_AGE,FAC_NET FROM FACTURAS INNER JOIN INFDOC ON FACTURAS.FAC_TIP=INFDOC.DOC_TIP AND FACTURAS.FAC_NUM=INFDOC.DOC_NUM AND FACTURAS.FAC_CIA=INFDOC.DOC_CIA WHERE FAC_TIP='FCR' AND FAC_CIA IN ('01','05') AND DOC_DEV=0 AND FAC_FEC BETWEEN '$ANIO-01-01' AND '$ANIO-12-31' ORDER BY FAC_CIA,FAC_NUM"

# Warm the page cache so every timing reads the same way.
cat "$DATOS"/*.mdb "$JET"/*.mdb "$JET3"/*.mdb >/dev/null

# Each command, by its letter in the report below (mide_rondas reads them by name).
# shellcheck disable=SC2034,SC2016
X=("$BIN/velorina-export")
CMD_a=(sqlite3 -readonly "$DATOS/dbcon$AA.mdb" "$SQL_CONTABLE")
CMD_p=(sqlite3 -readonly "$DATOS/dbcon$AA.mdb" "$SQL_PAGOS")
CMD_b=("${X[@]}" comprobantes --ini "$TRABAJO/movi.ini" --desde "$DESDE" --hasta "$HASTA" --tipo 4
  --salida "$TRABAJO/con.txt" --reemplazar)
CMD_c=("${X[@]}" comprobantes --ini "$TRABAJO/movi.ini" --desde "$DESDE" --hasta "$HASTA" --tipo 4 --zona "$ZONA"
  --salida "$TRABAJO/conzona.txt" --reemplazar)
CMD_q=(sqlite3 -readonly "$DATOS/dbmov$AA.mdb" "$SQL_CREDITOS")
CMD_d=("${X[@]}" creditos --ini "$TRABAJO/movi.ini" --desde "$DESDE" --hasta "$HASTA" --salida "$TRABAJO/cre.txt"
  --reemplazar)
# Jet 4 files: (e) both accounting queries in one sqlite3 run on the stand-in,
# (m) mdb-export dumping the two tables they read, (j) the export.
CMD_e=(sqlite3 -readonly "$DATOS/dbcon$AA.mdb" "$SQL_CONTABLE; $SQL_PAGOS")
CMD_m=(sh -c 'mdb-export "$1" MOVIMIENTO && mdb-export "$1" EGRESOS' sh "$JET/dbcon$AA.mdb")
CMD_j=("${X[@]}" comprobantes --ini "$TRABAJO/movi-jet.ini" --desde "$DESDE" --hasta "$HASTA" --tipo 4
  --salida "$TRABAJO/con-jet.txt" --reemplazar)
CMD_k=("${X[@]}" creditos --ini "$TRABAJO/movi-jet.ini" --desde "$DESDE" --hasta "$HASTA"
  --salida "$TRABAJO/cre-jet.txt" --reemplazar)
# Jet 3 files: (g) the accounting export, (h) the credits export.
CMD_g=("${X[@]}" comprobantes --ini "$TRABAJO/movi-jet3.ini" --desde "$DESDE" --hasta "$HASTA" --tipo 4
  --salida "$TRABAJO/con-jet3.txt" --reemplazar)
CMD_h=("${X[@]}" creditos --ini "$TRABAJO/movi-jet3.ini" --desde "$DESDE" --hasta "$HASTA"
  --salida "$TRABAJO/cre-jet3.txt" --reemplazar)

# A month, as an accountant exports it: (f) both accounting queries for
# March on the stand-in, (l) the export on the Jet 4 files, (n) on Jet 3.
SQL_MES="${SQL_CONTABLE//$ANIO-12-31/$ANIO-03-31}; ${SQL_PAGOS//$ANIO-12-31/$ANIO-03-31}"
SQL_MES=${SQL_MES//$ANIO-01-01/$ANIO-03-01}
CMD_f=(sqlite3 -readonly "$DATOS/dbcon$AA.mdb" "$SQL_MES")
CMD_l=("${X[@]}" comprobantes --ini "$TRABAJO/movi-jet.ini" --desde "01-03-$ANIO" --hasta "31-03-$ANIO" --tipo 4
  --salida "$TRABAJO/mes-jet.txt" --reemplazar)
CMD_n=("${X[@]}" comprobantes --ini "$TRABAJO/movi-jet3.ini" --desde "01-03-$ANIO" --hasta "31-03-$ANIO" --tipo 4
  --salida "$TRABAJO/mes-jet3.txt" --reemplazar)

# REPETICIONES rounds, each running every command once, so that a machine
# that is slower for a while slows every command alike; each keeps its best.
mide_rondas a p b c q d e m j k g h f l n
for x in a p b c q d e m j k g h f l n; do
  read -r "t_$x" "c_$x" "m_$x" <<<"${MEJOR[$x]}"
done
# The same lines (within a voucher the SQL leaves the order open).
cmp -s <(sort "$TRABAJO/con.txt") <(sort "$TRABAJO/con-jet.txt") && cmp -s "$TRABAJO/cre.txt" "$TRABAJO/cre-jet.txt" \
  && iguales="sí" || iguales="NO"
cmp -s <(sort "$TRABAJO/con.txt") <(sort "$TRABAJO/con-jet3.txt") && cmp -s "$TRABAJO/cre.txt" "$TRABAJO/cre-jet3.txt" \
  && iguales3="sí" || iguales3="NO"


echo
printf '%-44s %8s %8s %9s %s\n' "" "real s" "CPU s" "líneas" "pico"
printf '%-44s %8s %8s\n' "(a) sqlite3, primera consulta de comprobantes" "$t_a" "$c_a"
printf '%-44s %8s %8s\n' "(p) sqlite3, consulta de pagos (parte de b, c)" "$t_p" "$c_p"
printf '%-44s %8s %8s %9s %s\n' "(b) comprobantes --tipo 4" "$t_b" "$c_b" "$(lineas "$TRABAJO/con.txt")" "$(mb "$m_b")"
printf '%-44s %8s %8s %9s %s\n' "(c) comprobantes --tipo 4 --zona $ZONA" "$t_c" "$c_c" "$(lineas "$TRABAJO/conzona.txt")" "$(mb "$m_c")"
printf '%-44s %8s %8s\n' "(q) sqlite3, consulta de créditos" "$t_q" "$c_q"
printf '%-44s %8s %8s %9s %s\n' "(d) creditos" "$t_d" "$c_d" "$(lineas "$TRABAJO/cre.txt")" "$(mb "$m_d")"
printf '%-44s %8s %8s\n' "(e) sqlite3, las dos consultas contables" "$t_e" "$c_e"
printf '%-44s %8s %8s\n' "(m) mdb-export MOVIMIENTO y EGRESOS" "$t_m" "$c_m"
printf '%-44s %8s %8s %9s %s\n' "(j) comprobantes --tipo 4, archivos Jet" "$t_j" "$c_j" "$(lineas "$TRABAJO/con-jet.txt")" "$(mb "$m_j")"
printf '%-44s %8s %8s %9s %s\n' "(k) creditos, archivos Jet" "$t_k" "$c_k" "$(lineas "$TRABAJO/cre-jet.txt")" "$(mb "$m_k")"
printf '%-44s %8s %8s %9s %s\n' "(g) comprobantes --tipo 4, archivos Jet 3" "$t_g" "$c_g" "$(lineas "$TRABAJO/con-jet3.txt")" "$(mb "$m_g")"
printf '%-44s %8s %8s %9s %s\n' "(h) creditos, archivos Jet 3" "$t_h" "$c_h" "$(lineas "$TRABAJO/cre-jet3.txt")" "$(mb "$m_h")"
printf '%-44s %8s %8s\n' "(f) sqlite3, las dos consultas, marzo" "$t_f" "$c_f"
printf '%-44s %8s %8s %9s %s\n' "(l) comprobantes de marzo, archivos Jet" "$t_l" "$c_l" "$(lineas "$TRABAJO/mes-jet.txt")" "$(mb "$m_l")"
printf '%-44s %8s %8s %9s %s\n' "(n) comprobantes de marzo, archivos Jet 3" "$t_n" "$c_n" "$(lineas "$TRABAJO/mes-jet3.txt")" "$(mb "$m_n")"
echo
echo "                 real    CPU    objetivo"
echo "(b)/(a)         $(razon "$t_b" "$t_a")   $(razon "$c_b" "$c_a")   <= 1.5"
echo "((a)+(p))/(a)   $(razon "$(awk -v x="$t_a" -v y="$t_p" 'BEGIN{print x+y}')" "$t_a")   $(razon "$(awk -v x="$c_a" -v y="$c_p" 'BEGIN{print x+y}')" "$c_a")   (las dos consultas solas)"
echo "(c)/(a)         $(razon "$t_c" "$t_a")   $(razon "$c_c" "$c_a")   <= 2"
echo "(d)/(q)         $(razon "$t_d" "$t_q")   $(razon "$c_d" "$c_q")   <= 1.2"
echo "(j)/(e)         $(razon "$t_j" "$t_e")   $(razon "$c_j" "$c_e")   <= 1.5"
echo "(j)/(m)         $(razon "$t_j" "$t_m")   $(razon "$c_j" "$c_m")   < 1"
echo "(g)/(e)         $(razon "$t_g" "$t_e")   $(razon "$c_g" "$c_e")   <= 1.0"
echo "(l)/(f)         $(razon "$t_l" "$t_f")   $(razon "$c_l" "$c_f")   (un mes, Jet 4)"
echo "(n)/(f)         $(razon "$t_n" "$t_f")   $(razon "$c_n" "$c_f")   (un mes, Jet 3)"
echo "archivos Jet iguales a los de la forma SQLite: $iguales"
echo "archivos Jet 3 iguales a los de la forma SQLite: $iguales3"
echo "memoria pico de las exportaciones: objetivo < 64 MB"

# ---- INSTRUCCIONES=1: the instructions (callgrind) of (e), (j), (g), (q) and (d) on a
# tenth of the lines: the same on any machine, however busy.
if [ "${INSTRUCCIONES:-0}" = 1 ]; then
  exige valgrind
  n=$((LINEAS / 10))
  tres_formas "$TRABAJO/i" "$n"
  instrucciones() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/refs:/ { gsub(",", "", $NF); print $NF }'
  }
  i_e=$(instrucciones sqlite3 -readonly "$TRABAJO/i/s/dbcon$AA.mdb" "$SQL_CONTABLE; $SQL_PAGOS")
  i_f=$(instrucciones sqlite3 -readonly "$TRABAJO/i/s/dbcon$AA.mdb" "$SQL_MES")
  exporta() { instrucciones "${X[@]}" comprobantes --ini "$TRABAJO/i/$1.ini" --desde "$2" --hasta "$3" --tipo 4 \
    --salida "$TRABAJO/i/$1.txt" --reemplazar; }
  i_q=$(instrucciones sqlite3 -readonly "$TRABAJO/i/s/dbmov$AA.mdb" "$SQL_CREDITOS")
  i_d=$(instrucciones "${X[@]}" creditos --ini "$TRABAJO/i/s.ini" --desde "$DESDE" --hasta "$HASTA" \
    --salida "$TRABAJO/i/cre.txt" --reemplazar)
  i_j=$(exporta j4 "$DESDE" "$HASTA")
  i_g=$(exporta j3 "$DESDE" "$HASTA")
  i_l=$(exporta j4 "01-03-$ANIO" "31-03-$ANIO")
  i_n=$(exporta j3 "01-03-$ANIO" "31-03-$ANIO")
  echo
  echo "instrucciones con $n líneas: (e) $i_e, (j) $i_j, (g) $i_g; un mes: (f) $i_f, (l) $i_l, (n) $i_n"
  echo "créditos: (q) $i_q, (d) $i_d; (d)/(q) $(razon "$i_d" "$i_q")   objetivo <= 1.2"
  echo "(j)/(e) $(razon "$i_j" "$i_e")   (g)/(e) $(razon "$i_g" "$i_e")   (l)/(f) $(razon "$i_l" "$i_f")   (n)/(f) $(razon "$i_n" "$i_f")"
fi

# ---- The server path: bench/servidor.sh, on a PostgreSQL server of its own
# (SERVIDOR=0 leaves it out).
if [ "${SERVIDOR:-1}" = 1 ] && ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  echo
  bash bench/servidor.sh "$LINEAS"
fi
