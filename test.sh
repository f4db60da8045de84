#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. A sanitizer report fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build"
"$here/tools/setup.sh" "$build" Debug ON
. "$here/tools/test_env.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
