#!/usr/bin/env bash
# Installs what is missing, builds, starts a PostgreSQL server on loopback
# for the server-path tests, and runs every test. Skipped tests are listed
# with their reasons, each reason once; under CI=true a skip fails the run
# unless its reason starts with one of SALTOS_ADMITIDOS.
set -euo pipefail
cd "$(dirname "$0")/.."

# Skips that depend on who runs the tests, not on what the machine lacks.
SALTOS_ADMITIDOS=(
  "hace falta root"                            # a check that needs root, run by another user
  "root y no se puede montar un tmpfs aquí"    # root in a container that may not mount
)

scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR
scripts/build.sh "$@"

# The test server lives under the build tree and is stopped on every way out.
# shellcheck source=/dev/null
source scripts/pg-server.sh
trap pg_detener EXIT
pg_iniciar "$PWD/$BUILD_DIR/pg"

export QT_QPA_PLATFORM=offscreen
# The tests never read or write the settings of whoever runs them.
export XDG_CONFIG_HOME="$PWD/$BUILD_DIR/xdg-pruebas"
# Nor their history of exports.
export XDG_DATA_HOME="$PWD/$BUILD_DIR/xdg-datos-pruebas"
resultados="$PWD/$BUILD_DIR/ctest-resultados.xml"
rm -f "$resultados"
estado=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j2 --output-junit "$resultados" || estado=$?
[ -f "$resultados" ] || { echo "test.sh: ctest no dejó $resultados" >&2; exit 1; }

# "test<TAB>reason" for each skipped test, from ctest's JUnit file: the
# reason is what GoogleTest prints between "…: Skipped" and "[  SKIPPED ]".
saltadas() {
  awk '
    function limpia(t) {
      gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); gsub(/&quot;/, "\"", t); gsub(/&apos;/, "\047", t)
      gsub(/&amp;/, "\\&", t)
      return t
    }
    /<testcase / { nombre = $0; sub(/.*<testcase name="/, "", nombre); sub(/".*/, "", nombre)
                   salto = 0; en = 0; razon = "" }
    /<skipped/ { salto = 1 }
    salto && en && /\[  SKIPPED \] / { en = 0 }
    salto && en { razon = razon (razon == "" ? "" : " ") $0 }
    salto && /: Skipped$/ { en = 1 }
    salto && /<\/testcase>/ { print limpia(nombre) "\t" (razon == "" ? "(sin razón)" : limpia(razon)); salto = 0 }
  ' "$resultados"
}
lista=$(saltadas)
if [ -n "$lista" ]; then
  echo "Pruebas saltadas: $(printf '%s\n' "$lista" | wc -l), por razón:"
  printf '%s\n' "$lista" | cut -f2 | sort | uniq -c | sed 's/^ */  /'
  if [ "${CI:-}" = true ]; then
    no_admitidas=$(printf '%s\n' "$lista" | ADMITIDAS="$(printf '%s\n' "${SALTOS_ADMITIDOS[@]}")" awk -F'\t' '
      BEGIN { n = split(ENVIRON["ADMITIDAS"], a, "\n") }
      { ok = 0; for (i = 1; i <= n; i++) if (a[i] != "" && index($2, a[i]) == 1) ok = 1
        if (!ok) print "  " $1 }')
    if [ -n "$no_admitidas" ]; then
      echo "FALLA: con CI=true no se admite saltar estas pruebas:" >&2
      printf '%s\n' "$no_admitidas" >&2
      estado=1
    fi
  fi
fi
exit $estado
