#!/usr/bin/env bash
# Configures and builds the tree. Usage: scripts/build.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
shift || true
"$(pwd)/scripts/install-deps.sh"
launcher=()
# Let ccache share results between clones of the tree (CI builds a fresh clone elsewhere).
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
