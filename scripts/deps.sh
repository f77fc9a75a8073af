#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not there yet.
set -euo pipefail
paquetes=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n librsvg2-bin
  libgtest-dev googletest
  libsqlite3-dev sqlite3
  libmdb3 mdbtools-dev mdbtools
  unixodbc unixodbc-dev odbc-postgresql tdsodbc
  postgresql
  clang libclang-rt-14-dev
  xvfb xauth
  fonts-wine
  time strace
  file desktop-file-utils lintian
)
faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done
if [ ${#faltan[@]} -gt 0 ]; then
  echo "Instalando: ${faltan[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi
