#!/usr/bin/env bash
# The plain C++ part (no Qt) cross-built for 64-bit Windows with MinGW-w64
# and tested under Wine:
#   bash scripts/mingw.sh [--solo-preparar] [--sin-pruebas] [cmake arguments]
# Installs what is missing (the toolchain, wine, Debian's source of sqlite3),
# builds SQLite for Windows once into a cache outside the work tree
# (${XDG_CACHE_HOME:-$HOME/.cache}/velorina-windows, one folder per source
# version), then configures and builds into ${BUILD_DIR:-build-mingw} and runs
# ctest there under Wine. The Linux build in ${BUILD_LINUX:-build} (built when
# missing) gives the byte comparison its reference program.
#   --solo-preparar  only the packages and SQLite; prints the SQLite prefix
#   --sin-pruebas    build without running the tests
# Sourced (`source scripts/mingw.sh`), it only defines the functions:
#   mingw_instala, mingw_sqlite (prints the prefix), mingw_configura DIR ARGS…,
#   mingw_wine_prefijo DIR (a private WINEPREFIX, exported).

MINGW_RAIZ=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MINGW_CACHE=${VELORINA_CACHE_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/velorina-windows}
MINGW_TRIPLETE=x86_64-w64-mingw32

_mingw_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# A deb-src line for every Debian source the machine installs from, when
# none is there yet (apt-get source needs them).
_mingw_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 1
  fi
  local f
  local lista=/etc/apt/sources.list.d/velorina-deb-src.sources
  : | _mingw_root tee "$lista" >/dev/null
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$lista" ] && continue
    grep -q 'debian' "$f" || continue
    # deb822: each stanza again with Types: deb-src.
    sed -e 's/^Types:.*/Types: deb-src/' "$f" | _mingw_root tee -a "$lista" >/dev/null
    echo | _mingw_root tee -a "$lista" >/dev/null
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list | _mingw_root tee -a "$lista" >/dev/null
  fi
  return 0
}

mingw_instala() {
  local paquetes=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 dpkg-dev tcl googletest
                  cmake ninja-build diffutils python3)
  local faltan=() p
  for p in "${paquetes[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
  done
  local actualizar=0
  _mingw_deb_src && actualizar=1
  if [ ${#faltan[@]} -gt 0 ] || [ "$actualizar" -eq 1 ]; then
    echo "mingw.sh: instalando ${faltan[*]:-(fuentes deb-src)}"
    _mingw_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    if [ ${#faltan[@]} -gt 0 ]; then
      DEBIAN_FRONTEND=noninteractive _mingw_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${faltan[@]}"
    fi
  fi
}

# Builds SQLite for Windows from Debian's source package (its patches
# applied) unless the cache has this version; prints the install prefix
# (include/sqlite3.h, lib/libsqlite3.a).
mingw_sqlite() (
  set -euo pipefail
  local version
  version=$(apt-cache showsrc sqlite3 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
  if [ -z "$version" ]; then
    # A deb-src entry whose lists were never fetched.
    _mingw_root apt-get -o DPkg::Lock::Timeout=900 update -qq >&2
    version=$(apt-cache showsrc sqlite3 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
  fi
  [ -n "$version" ] || { echo "mingw.sh: sin fuente de sqlite3 (¿falta deb-src?)" >&2; return 1; }
  local prefijo="$MINGW_CACHE/sqlite-$version"
  if [ -f "$prefijo/lib/libsqlite3.a" ] && [ -f "$prefijo/include/sqlite3.h" ]; then
    echo "$prefijo"
    return 0
  fi
  local obra="$MINGW_CACHE/obra-sqlite-$version"
  rm -rf "$obra" "$prefijo"
  mkdir -p "$obra"
  (
    cd "$obra"
    # apt-get source runs as the calling user; a root run needs no sandbox user.
    apt-get source -qq -o APT::Sandbox::User=root "sqlite3=$version" >&2
    cd "$(find . -maxdepth 1 -mindepth 1 -type d -name 'sqlite3-*' | head -1)"
    # The amalgamation is made on the host (it needs tclsh and a host compiler).
    mkdir -p anfitrion && cd anfitrion
    ../configure --quiet >&2
    make -s sqlite3.c sqlite3.h >&2
    # The same features the program uses on Linux: threads, the column
    # metadata calls, no extension loading.
    "$MINGW_TRIPLETE-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA=1 \
      -DSQLITE_OMIT_LOAD_EXTENSION=1 -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -c sqlite3.c -o sqlite3.o
    "$MINGW_TRIPLETE-ar" rcs libsqlite3.a sqlite3.o
    mkdir -p "$prefijo/include" "$prefijo/lib"
    cp sqlite3.h sqlite3ext.h "$prefijo/include/" 2>/dev/null || cp sqlite3.h "$prefijo/include/"
    cp libsqlite3.a "$prefijo/lib/"
  )
  rm -rf "$obra"
  echo "$prefijo"
)

# A Wine prefix of its own under `dir`, quiet and without a display.
mingw_wine_prefijo() {
  export WINEPREFIX="$1/wine"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1
    wineserver -w
  fi
}

# Configures `dir` for Windows; further arguments go to cmake (Qt's prefix in
# CMAKE_PREFIX_PATH, say: SQLite is named by its two paths).
mingw_configura() {
  local dir=$1
  shift
  local sqlite
  sqlite=$(mingw_sqlite)
  cmake -S "$MINGW_RAIZ" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$MINGW_RAIZ/cmake/mingw-w64.cmake" \
    -DSQLite3_INCLUDE_DIR="$sqlite/include" -DSQLite3_LIBRARY="$sqlite/lib/libsqlite3.a" \
    -DVELORINA_GUI=OFF "$@"
}

_mingw_principal() {
  local preparar=0 pruebas=1
  local args=()
  local a
  for a in "$@"; do
    case "$a" in
      --solo-preparar) preparar=1 ;;
      --sin-pruebas) pruebas=0 ;;
      *) args+=("$a") ;;
    esac
  done
  cd "$MINGW_RAIZ"
  mingw_instala
  if [ "$preparar" -eq 1 ]; then
    mingw_sqlite
    return 0
  fi
  local dir=${BUILD_DIR:-build-mingw}
  local linux=${BUILD_LINUX:-build}
  # The Linux programs the Windows tests compare with and take data from.
  if [ "$pruebas" -eq 1 ] && [ ! -x "$linux/bin/velorina-export" ]; then
    BUILD_DIR="$linux" bash scripts/build.sh -DVELORINA_GUI=OFF
  fi
  mingw_configura "$dir" -DVELORINA_LINUX_BIN="$PWD/$linux/bin" "${args[@]}"
  cmake --build "$dir" -j"$(nproc)"
  [ "$pruebas" -eq 1 ] || return 0
  mingw_wine_prefijo "$PWD/$dir"
  # shellcheck source=/dev/null
  source scripts/pg-server.sh
  trap pg_detener EXIT
  pg_iniciar "$PWD/$dir/pg"
  export XDG_CONFIG_HOME="$PWD/$dir/xdg-pruebas"
  export XDG_DATA_HOME="$PWD/$dir/xdg-datos-pruebas"
  local estado=0
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 || estado=$?
  wineserver -k 2>/dev/null || true
  return $estado
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  _mingw_principal "$@"
fi
