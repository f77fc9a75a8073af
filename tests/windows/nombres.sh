#!/usr/bin/env bash
# The Windows programs (under Wine) on a Spanish desk's names: "ñ", accents
# and spaces in every path the programs take or make, each compared with
# what the Linux build writes from the same data.
#   nombres.sh LINUX_BIN WINDOWS_BIN TRABAJO
# TRABAJO itself is named so ("…/Contabilidad Año 2026"). Covers the data
# directory (Access files and the SQLite stand-in, written by the Windows
# velorina-muestra), movi.ini through --ini and through %APPDATA% for an
# installed copy, --salida into a folder and a file so named, %TEMP%, the
# existing file (status 3, then --reemplazar), a read-only one (kept
# read-only), and a device name ("con.txt") refused before the run.
set -euo pipefail
trap 'echo "nombres: falló (estado $?): $BASH_COMMAND" >&2' ERR
linux=${1:?LINUX_BIN} windows=${2:?WINDOWS_BIN} trabajo=${3:?TRABAJO}
# Wine reads the names on its command line in the locale's encoding.
export LC_ALL=C.UTF-8
rm -rf "$trabajo"
mkdir -p "$trabajo"
anio=2026 lineas=${VELORINA_NOMBRES_LINEAS:-500}
ventana() {
  case "$1" in /*) ;; *) echo "nombres: ruta relativa: $1" >&2; return 1 ;; esac
  printf 'Z:%s\n' "${1//\//\\}"
}
fallas=0
falla() {
  echo "FALLA: $*" >&2
  fallas=$((fallas + 1))
}

# A copy of the programs in a folder of such a name, as a user unzips the
# portable folder; the same copy "installed" (the uninstaller beside it).
programas="$trabajo/Programas José/Velorina"
instalado="$trabajo/Archivos de programa Año/Velorina"
mkdir -p "$programas" "$instalado" "$trabajo/Datos de programa Ñandú" "$trabajo/Temporal Año"
cp "$windows"/*.exe "$programas/"
cp "$windows"/*.exe "$instalado/"
find "$windows" -maxdepth 1 -name '*.dll' -exec cp {} "$programas/" \; -exec cp {} "$instalado/" \;
: >"$instalado/desinstalar.exe.tmp" && mv "$instalado/desinstalar.exe.tmp" "$instalado/desinstalar.exe"
exe="$programas/velorina-export.exe"

# %APPDATA% and %TEMP% as cmd sets them for the program (Wine's own values
# come from its registry, whatever the environment says). Each word goes as
# one argument: Wine quotes those with blanks for cmd.
con_entorno() {
  local programa temp
  programa=$(ventana "$1")
  shift
  temp=$(ventana "$trabajo/Temporal Año")
  wine cmd /c set "APPDATA=$(ventana "$trabajo/Datos de programa Ñandú")" '&&' set "TEMP=$temp" '&&' \
    set "TMP=$temp" '&&' "$programa" "$@"
}

for forma in sqlite jet4; do
  datos="$trabajo/Contabilidad Año 2026/José ñ/datos $forma"
  mkdir -p "$datos"
  # The Windows sample writer makes the data in that folder itself.
  wine "$programas/velorina-muestra.exe" --dir "$(ventana "$datos")" --formato "$forma" --lineas "$lineas" \
    --anio "$anio" >/dev/null
  [ -s "$datos/dbpar.mdb" ] || falla "$forma: velorina-muestra.exe no escribió $datos/dbpar.mdb"
  ini="$trabajo/Contabilidad Año 2026/movi $forma.ini"
  wine "$exe" conexion --tipo jet --ubicacion "$(ventana "$datos")" --ini "$(ventana "$ini")" </dev/null >/dev/null
  "$linux/velorina-export" conexion --tipo jet --ubicacion "$datos" --ini "$trabajo/linux-$forma.ini" \
    </dev/null >/dev/null
  salidas="$trabajo/Contabilidad Año 2026/salidas ñ"
  mkdir -p "$salidas"
  for orden in comprobantes creditos; do
    w="$salidas/$orden Año $forma.txt" l="$trabajo/linux-$orden-$forma.txt"
    "$linux/velorina-export" "$orden" --desde 01-01-$anio --hasta 31-12-$anio --ini "$trabajo/linux-$forma.ini" \
      --salida "$l" >/dev/null
    con_entorno "$exe" "$orden" --desde 01-01-$anio --hasta 31-12-$anio --ini "$(ventana "$ini")" \
      --salida "$(ventana "$w")" >/dev/null
    if [ ! -s "$l" ] || ! cmp -s "$l" "$w"; then falla "$forma $orden: distinto de Linux"; fi
  done
done

# The existing file: refused (status 3), then replaced with --reemplazar.
w="$salidas/comprobantes Año jet4.txt"
ini=$(ventana "$trabajo/Contabilidad Año 2026/movi jet4.ini")
args=(comprobantes --desde 01-01-$anio --hasta 31-12-$anio --ini "$ini" --salida "$(ventana "$w")")
estado=0
wine "$exe" "${args[@]}" >/dev/null 2>"$trabajo/err" || estado=$?
[ "$estado" -eq 3 ] || falla "archivo existente: estado $estado, no 3"
grep -q "' existe ! Use --reemplazar" "$trabajo/err" || falla "archivo existente: $(cat "$trabajo/err")"

# Read-only (attrib +r): said so, refused; with --reemplazar replaced and
# still read-only.
wine cmd /c attrib +r "$(ventana "$w")"
estado=0
wine "$exe" "${args[@]}" >/dev/null 2>"$trabajo/err" || estado=$?
[ "$estado" -eq 3 ] || falla "sólo lectura: estado $estado, no 3"
grep -q "existe y es de sólo lectura ! Use --reemplazar" "$trabajo/err" || falla "sólo lectura: $(cat "$trabajo/err")"
printf 'viejo\r\n' >"$trabajo/viejo"
wine cmd /c attrib -r "$(ventana "$w")"
cp "$trabajo/viejo" "$w"
wine cmd /c attrib +r "$(ventana "$w")"
wine "$exe" "${args[@]}" --reemplazar >/dev/null
cmp -s "$w" "$trabajo/linux-comprobantes-jet4.txt" || falla "sólo lectura: no se reemplazó"
wine cmd /c attrib "$(ventana "$w")" | tr -d '\r' >"$trabajo/attrib"
grep -qE '^ *[A-Z ]*R[A-Z ]* +[A-Z]:' "$trabajo/attrib" || falla "sólo lectura: perdió la marca: $(cat "$trabajo/attrib")"
wine cmd /c attrib -r "$(ventana "$w")"

# A device name: refused before the run, naming the file; nothing written.
for nombre in con.txt Con lpt1.dat; do
  estado=0
  wine "$exe" comprobantes --desde 01-01-$anio --hasta 31-12-$anio --ini "$ini" --reemplazar \
    --salida "$(ventana "$salidas/$nombre")" >"$trabajo/out" 2>"$trabajo/err" || estado=$?
  [ "$estado" -eq 1 ] || falla "$nombre: estado $estado, no 1"
  grep -q "Error No.52: .*$nombre': .* es el nombre de un dispositivo de Windows" "$trabajo/err" ||
    falla "$nombre: $(cat "$trabajo/err")"
  [ ! -s "$trabajo/out" ] || falla "$nombre: escribió $(cat "$trabajo/out")"
done

# movi.ini of a portable copy: beside it, its folder taking files. Of an
# installed copy: in %APPDATA%\velorina, never beside the program, even
# though Wine lets it write there.
datos=$(ventana "$trabajo/Contabilidad Año 2026/José ñ/datos jet4")
con_entorno "$exe" conexion --tipo jet --ubicacion "$datos" </dev/null >/dev/null
[ -s "$programas/movi.ini" ] || falla "portátil: sin movi.ini junto al programa"
[ ! -e "$trabajo/Datos de programa Ñandú/velorina" ] || falla "portátil: movi.ini en %APPDATA%"
con_entorno "$instalado/velorina-export.exe" conexion --tipo jet --ubicacion "$datos" </dev/null |
  tr -d '\r' >"$trabajo/out"
esperado="Conexión guardada en $(ventana "$trabajo/Datos de programa Ñandú")\\velorina\\movi.ini"
[ "$(cat "$trabajo/out")" = "$esperado" ] || falla "instalado: '$(cat "$trabajo/out")', no '$esperado'"
[ -s "$trabajo/Datos de programa Ñandú/velorina/movi.ini" ] || falla "instalado: sin movi.ini en %APPDATA%"
[ ! -e "$instalado/movi.ini" ] || falla "instalado: movi.ini junto al programa"
con_entorno "$instalado/velorina-export.exe" comprobantes --desde 01-01-$anio --hasta 31-12-$anio \
  --salida "$(ventana "$salidas/desde appdata.txt")" >/dev/null
cmp -s "$salidas/desde appdata.txt" "$trabajo/linux-comprobantes-jet4.txt" || falla "instalado: distinto de Linux"

# %TEMP% and the copy through it: an output folder that takes no new file
# (mounted read-only) over a file that can be written (a mount of its own):
# only a temporary file in %TEMP% ("Temporal Año") copied over the file can
# write it (otherwise status 4). Wine's server opens the files, so it runs
# in the same mount namespace, started afresh there.
copia="$salidas/copia"
mkdir -p "$copia"
cp "$trabajo/viejo" "$copia/Con Año.txt"
if unshare -m true 2>/dev/null; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  export trabajo exe anio ini copia
  export -f ventana con_entorno
  estado=0
  unshare -m bash -c '
    set -e
    mount --bind "$copia/Con Año.txt" "$copia/Con Año.txt"
    mount --rbind "$copia" "$copia"
    mount -o remount,bind,ro "$copia"
    if touch "$copia/nuevo" 2>/dev/null; then echo "la carpeta acepta archivos" >&2; exit 9; fi
    e=0
    con_entorno "$exe" comprobantes --desde 01-01-$anio --hasta 31-12-$anio --ini "$ini" --reemplazar \
      --salida "$(ventana "$copia/Con Año.txt")" >/dev/null || e=$?
    wineserver -w 2>/dev/null || true
    exit $e' || estado=$?
  [ "$estado" -eq 0 ] || falla "copia por %TEMP%: estado $estado"
  cmp -s "$copia/Con Año.txt" "$trabajo/linux-comprobantes-jet4.txt" || falla "copia por %TEMP%: distinto de Linux"
  [ -z "$(ls -A "$trabajo/Temporal Año")" ] || falla "copia por %TEMP%: quedó $(ls -A "$trabajo/Temporal Año")"
else
  falla "copia por %TEMP%: no hay espacio de montaje propio (unshare -m) para probarla"
fi

echo "nombres: $fallas fallas"
[ "$fallas" -eq 0 ]
