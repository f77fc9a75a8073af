#!/usr/bin/env bash
# Windows build of the three programs, from Debian 12: a portable folder, its .zip and the installer.
#   bash scripts/windows.sh [--sin-pruebas]   everything; installs what is missing on a fresh machine
#   bash scripts/windows.sh qt                only Qt for Windows, into the cache
#   bash scripts/windows.sh --si-hay-qt       everything, but only with Qt for Windows at hand (in
#                                             the cache, or the shared copy below); without it, one
#                                             line naming both keys, and a failure (CI: building Qt
#                                             takes ~45 min)
#   bash scripts/windows.sh --con-captura     everything, then the capture below, its picture kept
#                                             in the output folder
#   bash scripts/windows.sh captura           the desktop program under Wine in Xvfb: one export,
#                                             a screenshot in docs/capturas/windows-exportacion.png,
#                                             the exported file compared with the Linux build's
# The toolchain and SQLite come from scripts/mingw.sh. Qt (Debian's qt6-base source) is
# cross-built once into ${VELORINA_CACHE_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/velorina-windows}
# and reused while its inputs (source version, configure options, compilers) stay the same.
# A Qt built once that way and kept beside the repository, in ../shared/qt-windows/ as
# qt-6.4.2-mingw-KEY.tar.xz, is unpacked into the cache instead when KEY is this machine's
# clave_qt and its sha256 is the one its README (or a KEY.tar.xz.sha256 beside it) gives.
# Output in ${VELORINA_WINDOWS_BUILD:-build-windows}: Velorina/ (runs as it is),
# velorina-VERSION-portatil.zip and velorina-VERSION-setup.exe. Unless --sin-pruebas, the
# programs' resources are read back (tests/windows/recursos.sh) and the installer is tested
# under Wine: silent install, velorina-export --version from the installed place, the
# uninstall entry's version and publisher, silent uninstall, nothing of ours left.
set -euo pipefail

RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/mingw.sh
source "$RAIZ/scripts/mingw.sh"
CACHE="$MINGW_CACHE"
SALIDA="${VELORINA_WINDOWS_BUILD:-$RAIZ/build-windows}"
QT_VERSION_DEB="6.4.2+dfsg-10"
QT_PREFIJO="$CACHE/qt-6.4.2-mingw"
QT_COMPARTIDO="${VELORINA_QT_COMPARTIDO:-$(dirname "$RAIZ")/shared/qt-windows}"
TRIPLETE="$MINGW_TRIPLETE"
TRABAJOS="${TRABAJOS:-2}"
MULTIARCH="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)"

paso() { printf '\n== %s\n' "$*"; }
como_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
falla() { echo "windows.sh: $*" >&2; exit 1; }

# --- Paquetes del sistema -----------------------------------------------------------------
# Beyond scripts/mingw.sh's: the host Qt tools (moc, uic, rcc), Qt's Spanish texts, the
# installer, the icon, the .zip, and Xvfb, xdotool and netpbm for the screenshot.
PAQUETES=(qt6-base-dev qt6-base-dev-tools qt6-translations-l10n nsis zip icoutils librsvg2-bin
          fonts-wine xvfb xauth xdotool x11-apps netpbm)

instalar_paquetes() {
  local faltan=()
  for p in "${PAQUETES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || faltan+=("$p")
  done
  if [ ${#faltan[@]} -gt 0 ]; then
    paso "Instalando: ${faltan[*]}"
    como_root apt-get -o DPkg::Lock::Timeout=900 update -q
    como_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
      --no-install-recommends "${faltan[@]}"
  fi
}

# --- Qt para MinGW ------------------------------------------------------------------------
QT_OPCIONES=(
  -release -shared -opensource -confirm-license
  -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-feature-vulkan
  -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
  -no-feature-printsupport
  # Debian's tarball drops src/3rdparty/wintab, which the tablet support needs.
  -no-feature-tabletevent
  -no-feature-jpeg -no-feature-gif
  -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre
)

escribir_cadena_qt() {
  cat >"$1" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $TRIPLETE-gcc-posix)
set(CMAKE_CXX_COMPILER $TRIPLETE-g++-posix)
set(CMAKE_RC_COMPILER $TRIPLETE-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$TRIPLETE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

clave_qt() {
  { echo "$QT_VERSION_DEB"; printf '%s\n' "${QT_OPCIONES[@]}"; $TRIPLETE-g++-posix --version | head -1
    dpkg-query -W -f='${Version}\n' qt6-base-dev-tools; } | sha256sum | cut -c1-16
}

# Platform plug-ins the programs never load: not built (a quarter of an hour).
QT_SIN_PLATAFORMAS="direct2d minimal offscreen"

# What Qt builds by default, less those plug-ins.
objetivos_qt() {
  local excluir; excluir="$(sed 's/ /|/g' <<<"q$QT_SIN_PLATAFORMAS" | sed 's/|/|q/g')"
  expande() {
    local t
    for t in $(ninja -C "$1" -t query "$2" | sed -n '/input:/,/outputs:/{/input:\|outputs:/d;s/^[ |]*//;p}'); do
      case "$t" in */all) expande "$1" "$t" ;; *) echo "$t" ;; esac
    done
  }
  expande "$1" all | sort -u | grep -vE "plugins/platforms/($excluir)\.dll"
}

qt_hecho() {
  [ -f "$QT_PREFIJO/.velorina-clave" ] && [ "$(cat "$QT_PREFIJO/.velorina-clave")" = "$(clave_qt 2>/dev/null)" ]
}

# The keys of the Qt copies in the shared folder, from their names.
claves_compartidas() {
  local f
  for f in "$QT_COMPARTIDO"/"$(basename "$QT_PREFIJO")"-*.tar.xz; do
    [ -f "$f" ] || continue
    f="$(basename "$f" .tar.xz)"; echo "${f##*-}"
  done
}

# The sha256 a shared tarball must have: its .sha256 file, else the README's
# "sha256 HEX" line (the one naming the file, when there are several).
sha_compartido() {
  local tar=$1 linea
  if [ -f "$tar.sha256" ]; then cut -d' ' -f1 "$tar.sha256"; return; fi
  linea="$(grep -E '^sha256[[:space:]]+[0-9a-f]{64}' "$QT_COMPARTIDO/README.md" 2>/dev/null \
           | grep -F "$(basename "$tar")" | head -1 || true)"
  [ -n "$linea" ] || linea="$(grep -E '^sha256[[:space:]]+[0-9a-f]{64}' "$QT_COMPARTIDO/README.md" 2>/dev/null | head -1 || true)"
  awk '{print $2}' <<<"$linea"
}

# Unpacks the shared Qt whose key is this machine's into the cache; false when there is none.
qt_desde_compartido() {
  local clave tar esperado tmp
  clave="$(clave_qt)"
  tar="$QT_COMPARTIDO/$(basename "$QT_PREFIJO")-$clave.tar.xz"
  [ -f "$tar" ] || return 1
  esperado="$(sha_compartido "$tar")"
  [ -n "$esperado" ] || falla "$tar: ni su README ni un .sha256 dan su sha256"
  [ "$(sha256sum "$tar" | cut -d' ' -f1)" = "$esperado" ] || falla "$tar: el sha256 no es el que da su README"
  paso "Qt para Windows desde $tar"
  mkdir -p "$CACHE"
  tmp="$(mktemp -d "$CACHE/desempaque.XXXXXX")"
  tar -xJf "$tar" -C "$tmp" || { rm -rf "$tmp"; falla "no se pudo desempaquetar $tar"; }
  rm -rf "$QT_PREFIJO"
  mv "$tmp/$(basename "$QT_PREFIJO")" "$QT_PREFIJO"
  rm -rf "$tmp"
  qt_hecho || falla "$tar: su .velorina-clave no es $clave"
  echo "Qt para Windows listo en $QT_PREFIJO"
}

# Without Qt at hand: one line with this machine's key and the shared ones.
sin_qt() {
  local compartidas; compartidas="$(claves_compartidas | paste -sd, - | sed 's/,/, /g')"
  echo "windows.sh: falta Qt para Windows: clave de esta máquina $(clave_qt), clave en $QT_COMPARTIDO ${compartidas:-ninguna}; ninguna coincide (bash scripts/windows.sh qt lo construye en ~45 min)" >&2
  exit 1
}

construir_qt() {
  local clave; clave="$(clave_qt)"
  if qt_hecho; then
    echo "Qt para Windows ya está en $QT_PREFIJO"
    return
  fi
  qt_desde_compartido && return
  local fuentes="$CACHE/fuentes" obra="$CACHE/qt-obra"
  local src="$fuentes/qt6-base-${QT_VERSION_DEB%-*}"
  if [ ! -x "$src/configure" ]; then
    paso "Descargando las fuentes de qt6-base $QT_VERSION_DEB"
    rm -rf "$fuentes"; mkdir -p "$fuentes"
    (cd "$fuentes" && apt-get source -q -o APT::Sandbox::User=root "qt6-base=$QT_VERSION_DEB")
  fi
  rm -rf "$QT_PREFIJO"
  # A build cut short with the same inputs goes on where it stopped.
  if [ ! -f "$obra/.velorina-clave" ] || [ "$(cat "$obra/.velorina-clave")" != "$clave" ]; then
    rm -rf "$obra"; mkdir -p "$obra"
    escribir_cadena_qt "$obra/mingw.cmake"
    paso "Configurando Qt para Windows (registro: $obra/configure.log)"
    (cd "$obra" && "$src/configure" -prefix "$QT_PREFIJO" "${QT_OPCIONES[@]}" -- \
        -DCMAKE_TOOLCHAIN_FILE="$obra/mingw.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$MULTIARCH/cmake") >"$obra/configure.log" 2>&1 \
      || { tail -40 "$obra/configure.log"; falla "la configuración de Qt falló"; }
    echo "$clave" >"$obra/.velorina-clave"
  fi
  paso "Compilando Qt para Windows (35-40 min con 2 núcleos libres; registro: $obra/build.log)"
  local inicio=$SECONDS objetivos
  mapfile -t objetivos < <(objetivos_qt "$obra")
  nice -n "${VELORINA_QT_NICE:-15}" cmake --build "$obra" --parallel "$TRABAJOS" --target "${objetivos[@]}" \
    >>"$obra/build.log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 20
    printf '\r  Qt: %s  (%d min)   ' "$(grep -oE '^\[[0-9]+/[0-9]+\]' "$obra/build.log" | tail -1)" \
      $(((SECONDS - inicio) / 60))
  done
  echo
  wait "$pid" || { tail -40 "$obra/build.log"; falla "la compilación de Qt falló"; }
  local p
  for p in $QT_SIN_PLATAFORMAS; do : >"$obra/src/plugins/platforms/$p/cmake_install.cmake"; done
  cmake --install "$obra" >"$obra/install.log" 2>&1 || { tail -40 "$obra/install.log"; falla "instalar Qt falló"; }
  echo "$clave" >"$QT_PREFIJO/.velorina-clave"
  rm -rf "$obra"
  echo "Qt para Windows listo en $QT_PREFIJO ($(((SECONDS - inicio) / 60)) min)"
}

# --- El proyecto ----------------------------------------------------------------------------
OBRA="$SALIDA/obra"
PORTATIL="$SALIDA/Velorina"

construir_proyecto() {
  paso "Compilando los tres programas para Windows ($OBRA)"
  mingw_configura "$OBRA" -DVELORINA_GUI=ON -DVELORINA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DQt6_DIR="$QT_PREFIJO/lib/cmake/Qt6" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$MULTIARCH/cmake" >"$SALIDA/configura.log" 2>&1 \
    || { tail -30 "$SALIDA/configura.log"; falla "la configuración falló"; }
  nice -n 10 cmake --build "$OBRA" --parallel "$TRABAJOS" \
    --target velorina velorina-export velorina-muestra
}

version_proyecto() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$OBRA/CMakeCache.txt"
}

# The DLLs a Windows program or library imports, by name.
importa() { "$TRIPLETE-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# Copies into the folder of $1 every DLL it needs that is not Windows' own,
# looking in Qt's and MinGW's folders, and what those need in turn.
copia_dlls() {
  local gcc_dir; gcc_dir="$(dirname "$("$TRIPLETE-g++-posix" -print-libgcc-file-name)")"
  local buscar=("$QT_PREFIJO/bin" "$gcc_dir" "/usr/$TRIPLETE/lib" "/usr/$TRIPLETE/bin")
  local pendientes=("$@") hecho=" " f dll hallado
  while [ ${#pendientes[@]} -gt 0 ]; do
    f="${pendientes[0]}"; pendientes=("${pendientes[@]:1}")
    for dll in $(importa "$f"); do
      case "$hecho" in *" ${dll,,} "*) continue ;; esac
      hecho+="${dll,,} "
      hallado="$(find "${buscar[@]}" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null || true)"
      [ -n "$hallado" ] || continue
      cp "$hallado" "$PORTATIL/"
      pendientes+=("$PORTATIL/$(basename "$hallado")")
    done
  done
}

armar_portatil() {
  paso "Carpeta portátil $PORTATIL"
  rm -rf "$PORTATIL"; mkdir -p "$PORTATIL/platforms" "$PORTATIL/styles" "$PORTATIL/traducciones"
  local p
  for p in velorina velorina-export velorina-muestra; do
    "$TRIPLETE-strip" -o "$PORTATIL/$p.exe" "$OBRA/bin/$p.exe"
  done
  cp "$QT_PREFIJO/plugins/platforms/qwindows.dll" "$PORTATIL/platforms/"
  cp "$QT_PREFIJO/plugins/styles/qwindowsvistastyle.dll" "$PORTATIL/styles/"
  copia_dlls "$PORTATIL"/*.exe "$PORTATIL/platforms/qwindows.dll" "$PORTATIL/styles/qwindowsvistastyle.dll"
  # Qt looks for its plugins and translations where qt.conf says, beside the program;
  # the program loads qtbase_es.qm from there as it does from Qt's folder on Linux.
  cp "/usr/share/qt6/translations/qtbase_es.qm" "$PORTATIL/traducciones/"
  printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = traducciones\r\n' >"$PORTATIL/qt.conf"
  sed 's/$/\r/' "$RAIZ/LICENSE" >"$PORTATIL/LICENCIA.txt"
  local lgpl="$CACHE/fuentes/qt6-base-${QT_VERSION_DEB%-*}/LICENSES/LGPL-3.0-only.txt"
  [ -f "$lgpl" ] && sed 's/$/\r/' "$lgpl" >"$PORTATIL/Qt-LGPL-3.0.txt"
  ls -R "$PORTATIL" | sed 's/^/  /'
}

comprimir_portatil() {
  local zip="$SALIDA/velorina-$VERSION-portatil.zip"
  rm -f "$zip"
  (cd "$SALIDA" && zip -qr -X "$zip" "$(basename "$PORTATIL")")
  echo "  $zip"
}

# --- Instalador -------------------------------------------------------------------------------
# One "File" line per file of the portable folder, by folder, and the matching "Delete" lines,
# each folder's RMDir after its files (not /r: the user's files stay).
listas_nsis() {
  local archivos="$SALIDA/nsis-archivos.nsh" borrar="$SALIDA/nsis-borrar.nsh" dir f rel
  : >"$archivos"; : >"$borrar"
  while IFS= read -r dir; do
    rel="${dir#"$PORTATIL"}"; rel="${rel#/}"
    printf 'SetOutPath "$INSTDIR%s"\n' "${rel:+\\${rel//\//\\}}" >>"$archivos"
    while IFS= read -r f; do
      printf 'File "%s"\n' "$f" >>"$archivos"
      rel="${f#"$PORTATIL"/}"
      printf 'Delete "$INSTDIR\\%s"\n' "${rel//\//\\}" >>"$borrar"
    done < <(find "$dir" -maxdepth 1 -type f | sort)
  done < <(find "$PORTATIL" -type d | sort)
  while IFS= read -r dir; do
    rel="${dir#"$PORTATIL"/}"
    printf 'RMDir "$INSTDIR\\%s"\n' "${rel//\//\\}" >>"$borrar"
  done < <(find "$PORTATIL" -mindepth 1 -type d | sort -r)
}

hacer_instalador() {
  paso "Instalador"
  listas_nsis
  local v4="$VERSION"
  while [ "$(tr -cd . <<<"$v4" | wc -c)" -lt 3 ]; do v4+=".0"; done
  INSTALADOR="$SALIDA/velorina-$VERSION-setup.exe"
  # The lists name files by their UTF-8 paths (an output folder named with "Año", say).
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DVERSION_4="$v4" -DORIGEN="$PORTATIL" \
    -DARCHIVOS="$SALIDA/nsis-archivos.nsh" -DBORRAR="$SALIDA/nsis-borrar.nsh" \
    -DICONO="$OBRA/icono/velorina.ico" -DLICENCIA="$PORTATIL/LICENCIA.txt" -DSALIDA="$INSTALADOR" \
    "$RAIZ/paquete/windows/velorina.nsi"
  echo "  $INSTALADOR"
}

# --- Pruebas bajo Wine --------------------------------------------------------------------------
comprueba() { if "$@"; then return 0; fi; echo "FALLA: $*" >&2; FALLAS=$((FALLAS + 1)); }
contiene() { grep -qF -- "$2" <<<"$1"; }

probar_portatil() {
  paso "Prueba de la carpeta portátil bajo Wine"
  mingw_wine_prefijo "$SALIDA/prueba-portatil"
  local p salida
  for p in velorina-export velorina-muestra; do
    salida="$(wine "$PORTATIL/$p.exe" --version 2>&1 | tr -d '\r')"
    echo "  $p --version: $salida"
    comprueba contiene "$salida" "$VERSION"
  done
  wineserver -k 2>/dev/null || true
}

probar_instalador() {
  paso "Prueba del instalador bajo Wine: /S, velorina-export --version, desinstalar, nada queda"
  rm -rf "$SALIDA/prueba-instalador"
  mingw_wine_prefijo "$SALIDA/prueba-instalador"
  local c="$WINEPREFIX/drive_c" clave='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velorina'
  local dir="$c/Program Files/Velorina"
  local acceso="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Interface Velorina.lnk"
  wine "$INSTALADOR" /S; wineserver -w
  comprueba test -f "$dir/velorina.exe"
  comprueba test -f "$dir/platforms/qwindows.dll"
  # Qt's Spanish texts, where qt.conf sends Qt to look for them.
  comprueba test -f "$dir/traducciones/qtbase_es.qm"
  comprueba grep -q '^Translations = traducciones' "$dir/qt.conf"
  comprueba test -f "$dir/desinstalar.exe"
  comprueba test -f "$acceso"
  comprueba wine reg query "$clave" /v UninstallString >/dev/null 2>&1
  local valor v
  for v in "DisplayVersion=$VERSION" "Publisher=Los autores de Interface Velorina"; do
    valor="$(wine reg query "$clave" /v "${v%%=*}" 2>/dev/null | tr -d '\r' | sed -n "s/.*${v%%=*}[[:space:]]*REG_SZ[[:space:]]*//p")"
    echo "  ${v%%=*}: $valor"
    comprueba test "$valor" = "${v#*=}"
  done
  local salida
  salida="$(wine 'C:\Program Files\Velorina\velorina-export.exe' --version 2>&1 | tr -d '\r')"
  echo "  instalado, velorina-export --version: $salida"
  comprueba contiene "$salida" "$VERSION"
  # What the user left in the program's folder stays; a movi.ini there is ours (an older
  # version, or a run as administrator, wrote it), with a password in it: it goes.
  printf '{TYPE}=JET\r\n' >"$dir/movi.ini"
  printf 'exportado\r\n' >"$dir/Con20260331.txt"
  wine 'C:\Program Files\Velorina\desinstalar.exe' /S; wineserver -w
  local queda; queda="$(cd "$dir" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ')"
  echo "  tras desinstalar queda en Program Files\\Velorina: $queda"
  comprueba test "$queda" = "./Con20260331.txt "
  comprueba test ! -e "$acceso"
  comprueba eval "! wine reg query '$clave' >/dev/null 2>&1"
  wineserver -w
  # Nothing else of ours anywhere in the prefix: no file, no folder, no registry entry.
  local otros
  otros="$(find "$c" -iname '*velorina*' ! -path "$dir" | tr '\n' ' ')$(grep -il velorina "$WINEPREFIX"/*.reg || true)"
  echo "  otros rastros: ${otros:-ninguno}"
  comprueba test -z "$otros"
}

# --- Captura: el programa de escritorio bajo Wine en Xvfb -------------------------------------
CAPTURA="$RAIZ/docs/capturas/windows-exportacion.png"
# The Linux build the capture compares with (BUILD_LINUX as in scripts/mingw.sh: a folder of the
# repository, or an absolute path).
LINUX_EXPORT="$(cd "$RAIZ" && realpath -m "${BUILD_LINUX:-build}")/bin/velorina-export"

# Windows' name of a host path (Wine's Z: drive).
ruta_windows() { printf 'Z:%s' "${1//\//\\}"; }

espera_ventana() {
  local i
  for i in $(seq 1 "${2:-60}"); do
    xdotool search --name "$1" 2>/dev/null | head -1 | grep . && return 0
    sleep 1
  done
  return 1
}

captura() {
  paso "El programa de escritorio bajo Wine en Xvfb: una exportación y su captura"
  local d="$SALIDA/captura"
  rm -rf "$d"; mkdir -p "$d"
  cp -r "$PORTATIL" "$d/Velorina"
  mingw_wine_prefijo "$d"
  local anio; anio="$(date +%Y)"
  wine "$d/Velorina/velorina-muestra.exe" --dir "$(ruta_windows "$d/datos")" --lineas 200 --anio "$anio" >/dev/null
  # Where the folder's name has "ñ", a narrow file call would have written elsewhere.
  [ -f "$d/datos/dbcon${anio:2}.mdb" ] || falla "velorina-muestra no escribió los datos en $d/datos"
  printf '{TYPE}=JET\r\n{SERVER}=%s\\\r\n{DBNAME}=dbcon%s.mdb\r\n{USERNAME}=\r\n{PASSWORD}=\r\n' \
    "$(ruta_windows "$d/datos")" "${anio:2}" >"$d/Velorina/movi.ini"
  local n=97
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$d/xvfb.log" 2>&1 &
  local xvfb=$!
  # Whatever way the capture ends, its display and its Wine go with it.
  trap "wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true" EXIT
  export DISPLAY=":$n"
  sleep 2
  wine "$d/Velorina/velorina.exe" >"$d/velorina.log" 2>&1 &
  local programa=$!
  local ventana
  ventana="$(espera_ventana "Interface Velorina" 90)" || falla "la ventana no apareció"
  xdotool windowactivate --sync "$ventana" 2>/dev/null || xdotool windowfocus "$ventana"
  sleep 2
  # Opciones > Exportar Comprobantes; from the folder field, Tab to the two dates (the whole
  # sample year), then Aceptar.
  xdotool key alt+o; sleep 1; xdotool key m; sleep 4
  xdotool key Tab Tab Tab Home; xdotool type --delay 80 "0101$anio"
  xdotool key Tab Home; xdotool type --delay 80 "3112$anio"
  sleep 1; xdotool key alt+a; sleep "${CAPTURA_ESPERA:-10}"
  mkdir -p "$(dirname "$CAPTURA")"
  xwd -root -silent -display ":$n" | xwdtopnm 2>/dev/null | pnmtopng >"$CAPTURA"
  echo "  $CAPTURA"
  # The file the window wrote is the Linux build's, byte for byte (when that build is there).
  local salida="$d/Velorina/Con0101$anio-3112$anio" linux="$LINUX_EXPORT"
  [ -f "$salida" ] || falla "la exportación no escribió $salida"
  # In CI the comparison is the point: without the Linux build it fails.
  [ -x "$linux" ] || [ "${CI:-}" != true ] || falla "falta $linux para comparar los bytes"
  if [ -x "$linux" ]; then
    printf '{TYPE}=JET\r\n{SERVER}=%s/\r\n{DBNAME}=dbcon%s.mdb\r\n{USERNAME}=\r\n{PASSWORD}=\r\n' \
      "$d/datos" "${anio:2}" >"$d/movi-linux.ini"
    "$linux" comprobantes --ini "$d/movi-linux.ini" --desde "01-01-$anio" --hasta "31-12-$anio" \
      --salida "$d/linux.txt" >/dev/null
    cmp "$d/linux.txt" "$salida" || falla "la exportación de Windows difiere de la de Linux"
    echo "  $(basename "$salida"): los mismos bytes que velorina-export de Linux ($(wc -c <"$salida") bytes)"
  fi
  # Salir in the window, then Opciones > Salir: the program ends as a user ends it.
  xdotool key alt+s; sleep 1; xdotool key alt+o; sleep 1; xdotool key s; sleep 3
  wineserver -k 2>/dev/null || true
  wait "$programa" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  trap - EXIT
}

# --- Principal ----------------------------------------------------------------------------------
principal() {
  local pruebas=1 orden=todo si_hay_qt=0 con_captura=0 a
  for a in "$@"; do
    case "$a" in
      --sin-pruebas) pruebas=0 ;;
      --si-hay-qt) si_hay_qt=1 ;;
      --con-captura) con_captura=1 ;;
      qt|captura) orden="$a" ;;
      *) falla "opción desconocida: $a" ;;
    esac
  done
  local inicio=$SECONDS
  # The key needs the compilers and the host Qt: installed before it is read.
  mingw_instala
  instalar_paquetes
  if [ "$si_hay_qt" -eq 1 ] && ! qt_hecho && ! qt_desde_compartido; then sin_qt; fi
  construir_qt
  [ "$orden" = qt ] && return 0
  mkdir -p "$SALIDA"
  if [ "$orden" = captura ]; then
    [ -x "$PORTATIL/velorina.exe" ] || falla "falta $PORTATIL: ejecute antes bash scripts/windows.sh"
    captura
    return 0
  fi
  construir_proyecto
  VERSION="$(version_proyecto)"
  armar_portatil
  comprimir_portatil
  hacer_instalador
  FALLAS=0
  if [ "$pruebas" -eq 1 ]; then
    paso "Recursos de los tres programas: manifiesto, versión, icono"
    comprueba bash "$RAIZ/tests/windows/recursos.sh" "$VERSION" \
      "$PORTATIL/velorina.exe" "$PORTATIL/velorina-export.exe" "$PORTATIL/velorina-muestra.exe"
    probar_portatil
    probar_instalador
  fi
  if [ "$con_captura" -eq 1 ]; then
    CAPTURA="$SALIDA/windows-exportacion.png"
    captura
  fi
  paso "Listo en $(((SECONDS - inicio) / 60)) min $(((SECONDS - inicio) % 60)) s: $SALIDA"
  [ "$FALLAS" -eq 0 ] || falla "$FALLAS comprobaciones fallaron"
}

principal "$@"
