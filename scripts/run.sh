#!/usr/bin/env bash
# Installs what is missing, builds, writes the sample data directory (Jet 4
# files) and a movi.ini for it beside the program, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR
scripts/build.sh -DVELORINA_TESTS=OFF
BIN="$PWD/$BUILD_DIR/bin"
if [ ! -x "$BIN/velorina" ]; then
  echo "El programa de escritorio aún no está construido." >&2
  exit 1
fi
if [ -x "$BIN/velorina-muestra" ]; then
  "$BIN/velorina-muestra" --dir "$BIN/datos" --lineas 200 --anio "$(date +%Y)" >/dev/null
  printf '{TYPE}=JET\r\n{SERVER}=%s/\r\n{DBNAME}=dbcon%s.mdb\r\n{USERNAME}=\r\n{PASSWORD}=\r\n' \
    "$BIN/datos" "$(date +%y)" > "$BIN/movi.ini"
  chmod 600 "$BIN/movi.ini"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No hay pantalla: ejecute bajo una pantalla virtual, por ejemplo:" >&2
  echo "  xvfb-run -a bash scripts/run.sh" >&2
  exit 2
fi
exec "$BIN/velorina"
