#!/usr/bin/env bash
# Pictures of the dialogs for a person to look at: runs the tests that look at every window
# (they check what a person would see wrong and save each window they look at) with
# FORESTRY_SCREENSHOTS naming build/screenshots/. Builds the test build first when asked:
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
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$build" --output-on-failure -j 4 \
  -R 'Screenshot|TheSecondHeaderBlockGoesBesideTheFirst|FederalForm.*PrintShowsThePreview'
echo "Pictures in $shots"
