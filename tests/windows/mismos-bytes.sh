#!/usr/bin/env bash
# Whatever the Linux build exports, the Windows build (under Wine) exports
# byte for byte: the same data in every form (the SQLite stand-in, Jet 4 and
# Jet 3 files, the PostgreSQL test server when its variables are set), every
# kind (comprobantes of each tipo, with and without zona and sub-zona;
# creditos likewise), each pair compared with cmp.
#   mismos-bytes.sh LINUX_BIN WINDOWS_BIN TRABAJO
# LINUX_BIN holds velorina-export and velorina-muestra (they make the data);
# WINDOWS_BIN velorina-export.exe. WINEPREFIX and the like come from outside.
set -euo pipefail
trap 'echo "mismos-bytes: falló (estado $?): $BASH_COMMAND" >&2' ERR
linux=${1:?LINUX_BIN} windows=${2:?WINDOWS_BIN} trabajo=${3:?TRABAJO}
# Wine reads the names on its command line in the locale's encoding (the
# work folder's name holds "ñ").
export LC_ALL=C.UTF-8
exe="$windows/velorina-export.exe"
rm -rf "$trabajo"
mkdir -p "$trabajo"
anio=2026 lineas=${VELORINA_MISMOS_BYTES_LINEAS:-3000}
desde=01-01-$anio hasta=31-12-$anio

# The name Wine gives a host path: the new prefix maps Z: to "/". Worked out
# here rather than by winepath, which starts a Wine process for every name
# and, when it failed, handed the program an empty name in silence.
ventana() {
  case "$1" in /*) ;; *) echo "mismos-bytes: ruta relativa: $1" >&2; return 1 ;; esac
  printf 'Z:%s\n' "${1//\//\\}"
}

# Two settings files per form, each written by its own program's conexion.
formas=(sqlite jet4 jet3)
for f in "${formas[@]}"; do
  "$linux/velorina-muestra" --dir "$trabajo/datos-$f" --formato "$f" --lineas "$lineas" --anio "$anio" >/dev/null
  "$linux/velorina-export" conexion --tipo jet --ubicacion "$trabajo/datos-$f" --ini "$trabajo/$f.linux.ini" \
    </dev/null >/dev/null
  wine "$exe" conexion --tipo jet --ubicacion "$(ventana "$trabajo/datos-$f")" \
    --ini "$(ventana "$trabajo/$f.windows.ini")" </dev/null >/dev/null
done
if [ -n "${VELORINA_PG_DSN:-}" ]; then
  esquema=mismosbytes$$
  "$linux/velorina-muestra" --pg --esquema "$esquema" --lineas "$lineas" --anio "$anio" >/dev/null
  for lado in linux windows; do
    if [ "$lado" = linux ]; then
      "$linux/velorina-export" conexion --tipo sql --servidor "$VELORINA_PG_DSN" --usuario "l$esquema" \
        --ini "$trabajo/pg.linux.ini" <<<"$VELORINA_PG_CLAVE" >/dev/null
    else
      wine "$exe" conexion --tipo sql --servidor "$VELORINA_PG_DSN" --usuario "l$esquema" \
        --ini "$(ventana "$trabajo/pg.windows.ini")" <<<"$VELORINA_PG_CLAVE" >/dev/null
    fi
  done
  formas+=(pg)
elif [ "${VELORINA_PG_REQUIRED:-}" = 1 ]; then
  echo "mismos-bytes: VELORINA_PG_REQUIRED=1 pero no hay servidor PostgreSQL de prueba" >&2
  exit 1
else
  echo "mismos-bytes: sin servidor PostgreSQL de prueba (VELORINA_PG_DSN): solo los archivos de datos"
fi

# A zone and a sub-zone that have clients, from the SQLite stand-in.
zona=$(sqlite3 "$trabajo/datos-sqlite/dbpar.mdb" "SELECT ZON_COD FROM ZONAS ORDER BY ZON_COD LIMIT 1")
subzona=$(sqlite3 "$trabajo/datos-sqlite/dbpar.mdb" "SELECT SBZ_COD FROM SUBZONAS ORDER BY SBZ_COD LIMIT 1")
casos=()
for tipo in 0 1 2 3 4; do casos+=("comprobantes --tipo $tipo"); done
casos+=("comprobantes --zona $zona" "comprobantes --subzona $subzona" "comprobantes --zona $zona --subzona $subzona")
casos+=("creditos" "creditos --zona $zona" "creditos --subzona $subzona")

fallas=0 comparados=0
for f in "${formas[@]}"; do
  for i in "${!casos[@]}"; do
    read -r -a caso <<<"${casos[$i]}"
    l="$trabajo/$f.$i.linux.txt" w="$trabajo/$f.$i.windows.txt"
    "$linux/velorina-export" "${caso[@]}" --desde "$desde" --hasta "$hasta" --ini "$trabajo/$f.linux.ini" \
      --salida "$l" >/dev/null
    wine "$exe" "${caso[@]}" --desde "$desde" --hasta "$hasta" --ini "$(ventana "$trabajo/$f.windows.ini")" \
      --salida "$(ventana "$w")" >/dev/null
    comparados=$((comparados + 1))
    if [ ! -s "$l" ]; then
      echo "FALLA $f ${casos[$i]}: la exportación de Linux está vacía" >&2
      fallas=$((fallas + 1))
    elif ! cmp "$l" "$w"; then
      echo "FALLA $f ${casos[$i]}: distintos" >&2
      fallas=$((fallas + 1))
    fi
  done
done
echo "mismos-bytes: $comparados pares (${formas[*]}), $fallas distintos"
[ "$fallas" -eq 0 ]
