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
. "$here/tools/test_env.sh"
for seed in "${seeds[@]}"; do
  echo "Seed $seed"
  GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
done
