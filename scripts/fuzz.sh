#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) and runs each one for a bounded time from its seed corpus.
# Fails when a target crashes, hangs, leaks or breaks one of its properties;
# the input that did it is left in $BUILD_DIR/fuzz-hallazgos/<target>/.
#
#   scripts/fuzz.sh [target ...]     FUZZ_SECONDS (60), FUZZ_JOBS (cores), FUZZ_BUILD_DIR (build-fuzz),
#                                    VELORINA_COMPARTIDO (../shared: Access files as seeds)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SEGUNDOS=${FUZZ_SECONDS:-60}
PARALELOS=${FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORINA_FUZZ=ON -DVELORINA_GUI=OFF -DVELORINA_TESTS=OFF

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
# One target: its seeds, its growing corpus, its findings; returns non-zero
# when it fails.
corre() {
  local o=$1
  local semillas="fuzz/corpus/$o"
  local trabajo="$BUILD_DIR/fuzz-corpus/$o"      # grows run after run; the repo keeps only the seeds
  local hallazgos="$BUILD_DIR/fuzz-hallazgos/$o"
  local registro="$BUILD_DIR/fuzz-$o.log"
  mkdir -p "$trabajo" "$hallazgos"
  [ -d "$semillas" ] || { echo "fuzz-$o: falta $semillas" >&2; return 1; }
  local largo=4096
  local otras=()
  if [ "$o" = archivo_jet ]; then
    # Whole Access files: room for their pages, and the files Access saved as seeds too.
    largo=65536
    local compartido=${VELORINA_COMPARTIDO:-../shared}
    if [ -d "$compartido/jet" ]; then
      otras+=("$compartido/jet")
    elif [ "${CI:-}" = true ]; then
      echo "fuzz-$o: falta $compartido/jet (los archivos que guardó Access, semillas obligatorias con CI=true)" >&2
      return 1
    else
      echo "fuzz-$o: sin $compartido/jet (los archivos que guardó Access): solo las semillas de $semillas"
    fi
  fi
  if "$BUILD_DIR/bin/fuzz-$o" -max_total_time="$SEGUNDOS" -timeout=10 -rss_limit_mb=2048 -max_len="$largo" \
      -print_final_stats=1 -artifact_prefix="$hallazgos/" "$trabajo" "$semillas" "${otras[@]}" >"$registro" 2>&1; then
    local ejec cob
    ejec=$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro")
    cob=$(grep -o 'cov: [0-9]*' "$registro" | tail -1)
    echo "fuzz-$o: bien, ${SEGUNDOS}s, ${ejec:-?} entradas, $cob, corpus $(ls "$trabajo" | wc -l)"
  else
    echo "fuzz-$o: FALLA (registro en $registro, entrada en $hallazgos)" >&2
    grep -m20 -E 'ERROR|no se cumple|runtime error|SUMMARY|Test unit written' "$registro" >&2 || tail -30 "$registro" >&2
    return 1
  fi
}

# Each target runs on one core: FUZZ_JOBS of them at a time, each for its
# full time. A target that fails leaves its name in $fallidos.
fallidos="$BUILD_DIR/fuzz-fallidos"
rm -rf "$fallidos"
mkdir -p "$fallidos"
for o in "${objetivos[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PARALELOS" ]; do wait -n || true; done
  { corre "$o" || touch "$fallidos/$o"; } &
done
wait
[ -z "$(ls "$fallidos")" ]
