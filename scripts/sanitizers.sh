#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# into its own folder and runs every test, against the PostgreSQL test server
# as scripts/test.sh does (a skip fails it under CI=true there too). Any
# report fails the run. scripts/lsan.supp names, function by function, the
# memory third-party code keeps until exit; the project's code never.
#
#   scripts/sanitizers.sh        SAN_BUILD_DIR (build-san)
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${SAN_BUILD_DIR:-build-san}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
bash scripts/test.sh -DVELORINA_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo
