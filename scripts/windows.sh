#!/usr/bin/env bash
# Windows build of the three programs, from Debian 12: portable folder, .zip and installer.
#   bash scripts/windows.sh            everything (installs what it needs on a fresh machine)
#   bash scripts/windows.sh qt         only Qt for MinGW, into the cache
# Qt (Debian's qt6-base source) is cross-built once into
# ${VELORINA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velorina-windows} and reused while
# its inputs (source version, configure options, compiler) stay the same.
set -euo pipefail

RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${VELORINA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velorina-windows}"
SALIDA="${VELORINA_WINDOWS_BUILD:-$RAIZ/build-windows}"
QT_VERSION_DEB="6.4.2+dfsg-10"
QT_PREFIJO="$CACHE/qt-6.4.2-mingw"
TRIPLETE=x86_64-w64-mingw32
TRABAJOS="${TRABAJOS:-2}"

paso() { printf '\n== %s\n' "$*"; }
como_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# --- Paquetes del sistema -----------------------------------------------------------------
PAQUETES=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis zip icoutils xvfb xdotool
          dpkg-dev cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-translations-l10n)

instalar_paquetes() {
  local faltan=()
  for p in "${PAQUETES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || faltan+=("$p")
  done
  if [ ${#faltan[@]} -gt 0 ]; then
    paso "Instalando: ${faltan[*]}"
    como_root apt-get update -q
    como_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltan[@]}"
  fi
}

# apt-get source needs a deb-src line; Debian 12 ships none.
asegurar_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  paso "Añadiendo las fuentes de Debian (deb-src)"
  como_root tee /etc/apt/sources.list.d/velorina-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  como_root apt-get update -q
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

construir_qt() {
  local clave; clave="$(clave_qt)"
  if [ -f "$QT_PREFIJO/.velorina-clave" ] && [ "$(cat "$QT_PREFIJO/.velorina-clave")" = "$clave" ]; then
    echo "Qt para Windows ya está en $QT_PREFIJO"
    return
  fi
  asegurar_deb_src
  local fuentes="$CACHE/fuentes" obra="$CACHE/qt-obra"
  local src="$fuentes/qt6-base-${QT_VERSION_DEB%-*}"
  if [ ! -x "$src/configure" ]; then
    paso "Descargando las fuentes de qt6-base $QT_VERSION_DEB"
    rm -rf "$fuentes"; mkdir -p "$fuentes"
    (cd "$fuentes" && apt-get source -q "qt6-base=$QT_VERSION_DEB")
  fi
  rm -rf "$obra" "$QT_PREFIJO"; mkdir -p "$obra"
  escribir_cadena_qt "$obra/mingw.cmake"
  paso "Configurando Qt para Windows (registro: $obra/configure.log)"
  (cd "$obra" && "$src/configure" -prefix "$QT_PREFIJO" "${QT_OPCIONES[@]}" -- \
      -DCMAKE_TOOLCHAIN_FILE="$obra/mingw.cmake" \
      -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake") >"$obra/configure.log" 2>&1 \
    || { tail -40 "$obra/configure.log"; exit 1; }
  paso "Compilando Qt para Windows (35-40 min con 2 núcleos; registro: $obra/build.log)"
  local inicio=$SECONDS
  nice -n 15 cmake --build "$obra" --parallel "$TRABAJOS" >"$obra/build.log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 30
    printf '\r  Qt: %s  (%d min)   ' "$(grep -oE '^\[[0-9]+/[0-9]+\]' "$obra/build.log" | tail -1)" \
      $(((SECONDS - inicio) / 60))
  done
  echo
  wait "$pid" || { tail -40 "$obra/build.log"; exit 1; }
  cmake --install "$obra" >"$obra/install.log" 2>&1 || { tail -40 "$obra/install.log"; exit 1; }
  echo "$clave" >"$QT_PREFIJO/.velorina-clave"
  rm -rf "$obra"
  echo "Qt para Windows listo en $QT_PREFIJO ($(((SECONDS - inicio) / 60)) min)"
}

instalar_paquetes
construir_qt
[ "${1:-}" = qt ] && exit 0
