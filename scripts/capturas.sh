#!/usr/bin/env bash
# Takes the pictures of docs/escritorio.md again. The GUI tests draw them
# (offscreen into $BUILD_DIR/screenshots, on a virtual X display into
# $BUILD_DIR/screenshots/xcb), each one the guide shows under the name the
# guide gives it; this copies those into docs/capturas, the X display's
# picture where there is one. A picture the guide names that no test drew
# fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR
scripts/build.sh
capturas="$PWD/$BUILD_DIR/screenshots"
rm -rf "$capturas"
# The tests never read or write the settings of whoever runs them.
export XDG_CONFIG_HOME="$PWD/$BUILD_DIR/xdg-pruebas"
# Nor their history of exports.
export XDG_DATA_HOME="$PWD/$BUILD_DIR/xdg-datos-pruebas"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" -R '^gui\.' --output-on-failure -j2
falta=0
for nombre in $(grep -o '(capturas/[^)]*\.png)' docs/escritorio.md | sed 's|^(capturas/||; s|)$||' | sort -u); do
  if [ -f "$capturas/xcb/$nombre" ]; then
    cp "$capturas/xcb/$nombre" "docs/capturas/$nombre"
  elif [ -f "$capturas/$nombre" ]; then
    cp "$capturas/$nombre" "docs/capturas/$nombre"
  else
    echo "capturas.sh: ninguna prueba dibujó $nombre" >&2
    falta=1
  fi
done
exit "$falta"
