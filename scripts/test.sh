#!/usr/bin/env bash
# Installs what is missing, builds, starts a PostgreSQL server on loopback
# for the server-path tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR
scripts/build.sh "$@"

# The test server lives under the build tree and is stopped on every way out.
if [ -f scripts/pg-server.sh ]; then
  # shellcheck source=/dev/null
  source scripts/pg-server.sh
  trap pg_detener EXIT
  pg_iniciar "$PWD/$BUILD_DIR/pg"
fi

export QT_QPA_PLATFORM=offscreen
# The tests never read or write the settings of whoever runs them.
export XDG_CONFIG_HOME="$PWD/$BUILD_DIR/xdg-pruebas"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2
