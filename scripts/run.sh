#!/usr/bin/env bash
# Installs the dependencies, builds everything and starts Velmor Duvire. Without a display
# (no DISPLAY or WAYLAND_DISPLAY) the program runs headless on Qt's offscreen platform; it then
# runs until Ctrl+C (SIGINT) or SIGTERM, which end it in order.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VELMOR_BUILD_DIR:-build}
scripts/install-dependencies.sh
scripts/build.sh "$@"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  echo "== No display: running headless (QT_QPA_PLATFORM=offscreen)"
fi
echo "== Starting $build_dir/app/velmor-duvire"
exec "$build_dir/app/velmor-duvire"
