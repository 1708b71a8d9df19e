#!/usr/bin/env bash
# Installs the dependencies, builds everything and starts Velmor Duvire.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VELMOR_BUILD_DIR:-build}
scripts/install-dependencies.sh
scripts/build.sh "$@"
app="$build_dir/app/velmor-duvire"
if [ -x "$app" ]; then
  echo "== Starting $app"
  exec "$app"
fi
echo "== Built the libraries. The Velmor Duvire program itself does not exist yet: there is nothing to start."
