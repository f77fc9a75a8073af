#!/usr/bin/env bash
# Builds the Debian package (cpack) into ${BUILD_DIR:-build} and checks it
# with lintian; its errors fail, its warnings are shown.
#
# --prueba (as root, on a machine where the package may be installed): the
# package as a user meets it. Installed with apt-get, then, as the
# unprivileged user nobody with a home of its own: the versions, sample data,
# the connection saved in the user's settings folder, one export of each
# kind, the desktop program started from /usr/bin and closed; the desktop
# entry validated; and after apt-get remove nothing of ours is left in /usr.
set -euo pipefail
cd "$(dirname "$0")/.."
prueba=false
case "${1:-}" in
  --prueba) prueba=true ;;
  "") ;;
  *) echo "uso: scripts/paquete.sh [--prueba]" >&2; exit 2 ;;
esac
if $prueba && [ "$(id -u)" -ne 0 ]; then
  echo "scripts/paquete.sh --prueba instala el paquete: ejecútelo como root." >&2
  exit 2
fi

scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR
# A build folder of its own needs no tests; one that exists keeps its settings.
extra=()
[ -f "$BUILD_DIR/CMakeCache.txt" ] || extra=(-DVELORINA_TESTS=OFF)
scripts/build.sh "${extra[@]}"
rm -f "$BUILD_DIR"/velorina_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(ls "$PWD/$BUILD_DIR"/velorina_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "Paquete: $deb"
dpkg-deb -f "$deb" Depends Recommends
lintian --fail-on error "$deb"
$prueba || exit 0

# The user's half of the test, run as nobody in its own home.
como_usuario() {
  set -euo pipefail
  falla() { echo "FALLA: $*" >&2; exit 1; }
  cd "$HOME"
  [ "$(velorina-export --version)" = "velorina-export $VERSION" ] || falla "velorina-export --version"
  [ "$(velorina-muestra --version)" = "velorina-muestra $VERSION" ] || falla "velorina-muestra --version"
  local anio
  anio=$(date +%Y)
  velorina-muestra --dir "$HOME/datos" --lineas 300 --anio "$anio"
  local ini="$HOME/.config/velorina/movi.ini"
  [ "$(velorina-export conexion --tipo jet --ubicacion "$HOME/datos" </dev/null)" = "Conexión guardada en $ini" ] ||
    falla "conexion no escribió $ini"
  [ "$(stat -c %a "$HOME/.config/velorina")" = 700 ] || falla "la carpeta de ajustes no es 0700"
  [ "$(stat -c %a "$ini")" = 600 ] || falla "movi.ini no es 0600"
  velorina-export comprobantes --desde "01-01-$anio" --hasta "31-12-$anio" --salida "$HOME/con.txt"
  velorina-export creditos --desde "01-01-$anio" --hasta "31-12-$anio" --salida "$HOME/cre.txt"
  # Records of 120 and 61 bytes with CR LF (shorter where a value is blank,
  # as the layout allows).
  local archivo largo
  for par in con.txt:120 cre.txt:61; do
    archivo=${par%%:*}
    largo=${par##*:}
    [ -s "$archivo" ] || falla "$archivo vacío"
    LC_ALL=C awk -v n="$largo" '!/\r$/ || length($0) > n + 1 { mal = 1; exit }
      length($0) == n + 1 { llenas++ } END { exit mal || llenas == 0 }' "$archivo" || falla "$archivo: registros de otro largo o sin CR LF"
  done
  # The same settings as a Linux editor saves them: UTF-8, LF, a data
  # directory named "Año". The export finds it and writes the same file.
  mv "$HOME/datos" "$HOME/Año"
  printf '{TYPE}=JET\n{SERVER}=%s/\n{DBNAME}=\n' "$HOME/Año" > "$ini"
  velorina-export creditos --desde "01-01-$anio" --hasta "31-12-$anio" --salida "$HOME/cre-utf8.txt" >/dev/null
  cmp -s "$HOME/cre.txt" "$HOME/cre-utf8.txt" || falla "movi.ini en UTF-8: otra exportación"
  # The desktop program, from the menu's command: up for two seconds, then
  # closed as a session closes it.
  QT_QPA_PLATFORM=offscreen /usr/bin/velorina &
  local pid=$!
  sleep 2
  kill -0 "$pid" 2>/dev/null || falla "velorina terminó antes de tiempo"
  kill -TERM "$pid"
  wait "$pid" || falla "velorina no cerró limpio (estado $?)"
  echo "Como usuario: bien"
}

instalado=false
limpia() {
  if $instalado; then DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velorina >/dev/null || true; fi
  [ -z "${casa:-}" ] || rm -rf "$casa"
}
trap limpia EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
instalado=true
desktop-file-validate /usr/share/applications/velorina.desktop
# Qt's Spanish texts, which the program loads from Qt's folder at run time.
[ -f /usr/share/qt6/translations/qtbase_es.qm ] || { echo "FALLA: sin qtbase_es.qm" >&2; exit 1; }

casa=$(mktemp -d)
chown nobody:nogroup "$casa"
install -d -o nobody -m 700 "$casa/run"
runuser -u nobody -- env -i HOME="$casa" XDG_RUNTIME_DIR="$casa/run" PATH=/usr/bin:/bin LANG=C.UTF-8 VERSION="$version" \
  bash -c "$(declare -f como_usuario); como_usuario"

# Root too keeps its settings in its home, never in /usr/bin.
env -i HOME="$casa/root" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  velorina-export conexion --tipo sql --servidor contab01 --usuario tarnix </dev/null
[ -f "$casa/root/.config/velorina/movi.ini" ] || { echo "FALLA: root no guardó en su carpeta" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velorina >/dev/null
instalado=false
# Every file of the package, and its documentation folder, gone.
quedan=()
while read -r ruta; do
  [ -e "/$ruta" ] && quedan+=("/$ruta")
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '/$')
for ruta in /usr/share/doc/velorina /usr/bin/movi.ini; do
  [ -e "$ruta" ] && quedan+=("$ruta")
done
if [ ${#quedan[@]} -gt 0 ]; then
  echo "FALLA: quedan tras apt-get remove: ${quedan[*]}" >&2
  exit 1
fi
echo "Paquete probado: $deb"
