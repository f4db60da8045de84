#!/usr/bin/env bash
# Pictures of the dialogs for a person to look at: runs the tests (those that look at a window
# check what a person would see wrong and save each window they look at) with
# FORESTRY_SCREENSHOTS naming build/screenshots/. CTest runs each test binary as one entry, so
# every binary runs. Builds the test build first when asked:
#   tools/screenshots.sh [--build]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
if [ "${1:-}" = --build ] || [ ! -d "$build" ]; then
  "$here/tools/setup.sh" "$build" Debug ON
fi
shots="$build/screenshots"
mkdir -p "$shots"
export FORESTRY_SCREENSHOTS="$shots"
. "$here/tools/test_env.sh"
ctest --test-dir "$build" --output-on-failure -j 4
echo "Pictures in $shots"
