#!/usr/bin/env bash
# Runs every test binary of a built tree with its tests in shuffled order, once per seed given
# (1 and 2 without one), with the environment test.sh sets: a test that reads what another left
# behind fails here. tools/shuffled.sh [BUILD_DIR] [SEED...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
shift || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
for seed in "${seeds[@]}"; do
  echo "Seed $seed"
  GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
done
