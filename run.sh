#!/usr/bin/env bash
# Installs what is missing, builds the program alone (the library, forestry-host and the
# staged application folder; no tests), creates a demo project from the template when there
# is none, and opens forestry-host on it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build-run"
"$here/tools/setup.sh" "$build" RelWithDebInfo OFF OFF forestry-host forestry_data
app="$build/app/"
project="$HOME/forestry-demo/"
mkdir -p "$project"
if [ ! -f "${project}forestry.db" ] && [ -f "${app}template/forestry_template.db" ]; then
  cp "${app}template/forestry_template.db" "${project}forestry.db"
fi
exec "$build/host/forestry-host" --app "$app" --project "$project" "$@"
