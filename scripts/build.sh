#!/usr/bin/env bash
# Configures and builds everything into ./build (or $VELMOR_BUILD_DIR).
# Extra arguments go to CMake, e.g. -DVELMOR_SANITIZE=address.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VELMOR_BUILD_DIR:-build}
echo "== Configuring into $build_dir"
cmake -S . -B "$build_dir" -G Ninja "$@"
echo "== Building"
cmake --build "$build_dir"
