#!/usr/bin/env bash
# Installs what is missing, builds, stages the application folder, creates a demo project
# from the template when there is none, and opens forestry-host on it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build-run"
"$here/tools/setup.sh" "$build" RelWithDebInfo OFF
app="$build/app/"
project="$HOME/forestry-demo/"
mkdir -p "$project"
if [ ! -f "${project}forestry.db" ] && [ -f "${app}template/forestry_template.db" ]; then
  cp "${app}template/forestry_template.db" "${project}forestry.db"
fi
if [ -x "$build/host/forestry-host" ]; then
  exec "$build/host/forestry-host" --app "$app" --project "$project" "$@"
fi
echo "Built in $build; the host program is not part of this build yet."
