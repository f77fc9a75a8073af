#!/usr/bin/env bash
# The code that runs threads (blocks read ahead on the server path, look-up
# tables read while the main query opens) under ThreadSanitizer: its own
# build folder without the windows, then the database, engine, fault and
# command-line tests against the PostgreSQL test server. Any report fails the
# run. Not part of CI (too slow for its budget); run it after touching that
# code.
#
#   scripts/tsan.sh        TSAN_BUILD_DIR (build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
export BUILD_DIR
scripts/build.sh -DVELORINA_SANITIZE=thread -DVELORINA_GUI=OFF "$@"

# shellcheck source=/dev/null
source scripts/pg-server.sh
trap pg_detener EXIT
pg_iniciar "$PWD/$BUILD_DIR/pg"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}
export VELORINA_PG_REQUIRED=1
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 -R '^(platform\.db|export|cli)\.'
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 -L fallos
