#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VELMOR_BUILD_DIR:-build}
start=$SECONDS
scripts/install-dependencies.sh
scripts/build.sh "$@"
built=$SECONDS
echo "== Running the tests"
status=0
# Tests never reach a display or a user's files: the test main isolates HOME and the XDG folders.
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" || status=$?
echo "== Install and build: $((built - start)) s, tests: $((SECONDS - built)) s"
exit $status
