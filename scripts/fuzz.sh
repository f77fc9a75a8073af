#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) and runs each one for a bounded time from its seed corpus.
# Fails when a target crashes, hangs, leaks or breaks one of its properties;
# the input that did it is left in $BUILD_DIR/fuzz-hallazgos/<target>/.
#
#   scripts/fuzz.sh [target ...]     FUZZ_SECONDS (60), FUZZ_BUILD_DIR (build-fuzz),
#                                    VELORINA_COMPARTIDO (../shared: Access files as seeds)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SEGUNDOS=${FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORINA_FUZZ=ON -DVELORINA_GUI=OFF -DVELORINA_TESTS=OFF >/dev/null

if [ $# -gt 0 ]; then
  objetivos=("$@")
else
  mapfile -t objetivos < <(grep -v '^$' "$BUILD_DIR/fuzz-targets.txt" | sed 's/^fuzz-//')
fi
if [ ${#objetivos[@]} -eq 0 ]; then
  echo "fuzz: no hay objetivos" >&2
  exit 1
fi
cmake --build "$BUILD_DIR" -j"${JOBS:-2}" --target "${objetivos[@]/#/fuzz-}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fallos=0
for o in "${objetivos[@]}"; do
  semillas="fuzz/corpus/$o"
  trabajo="$BUILD_DIR/fuzz-corpus/$o"      # grows run after run; the repo keeps only the seeds
  hallazgos="$BUILD_DIR/fuzz-hallazgos/$o"
  registro="$BUILD_DIR/fuzz-$o.log"
  mkdir -p "$trabajo" "$hallazgos"
  [ -d "$semillas" ] || { echo "fuzz-$o: falta $semillas" >&2; fallos=1; continue; }
  largo=4096
  otras=()
  if [ "$o" = archivo_jet ]; then
    # Whole Access files: room for their pages, and the files Access saved as seeds too.
    largo=65536
    compartido=${VELORINA_COMPARTIDO:-../shared}
    [ -d "$compartido/jet" ] && otras+=("$compartido/jet")
  fi
  if "$BUILD_DIR/bin/fuzz-$o" -max_total_time="$SEGUNDOS" -timeout=10 -rss_limit_mb=2048 -max_len="$largo" \
      -print_final_stats=1 -artifact_prefix="$hallazgos/" "$trabajo" "$semillas" "${otras[@]}" >"$registro" 2>&1; then
    ejec=$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro")
    cob=$(grep -o 'cov: [0-9]*' "$registro" | tail -1)
    echo "fuzz-$o: bien, ${SEGUNDOS}s, ${ejec:-?} entradas, $cob, corpus $(ls "$trabajo" | wc -l)"
  else
    echo "fuzz-$o: FALLA (registro en $registro, entrada en $hallazgos)" >&2
    grep -m20 -E 'ERROR|no se cumple|runtime error|SUMMARY|Test unit written' "$registro" >&2 || tail -30 "$registro" >&2
    fallos=1
  fi
done
exit $fallos
