#!/usr/bin/env bash
# Configures and builds the tree. Usage: scripts/build.sh [build-dir] [extra cmake args...]
#
# Debug information: full (-g) in a developer's build, line tables only (-g1) when CI is set
# or QX_DEBUG_LEVEL=1; QX_DEBUG_LEVEL=0|1|2 chooses it explicitly.
# Build parallelism: QX_JOBS (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
shift || true
"$(pwd)/scripts/install-deps.sh"

if [[ -n "${QX_DEBUG_LEVEL:-}" ]]; then
  debug_level=$QX_DEBUG_LEVEL
elif [[ -n "${CI:-}" && "${CI}" != "false" ]]; then
  debug_level=1
else
  debug_level=2
fi
case "$debug_level" in 0|1) g="-g$debug_level" ;; *) g="-g" ;; esac

launcher=()
if command -v ccache >/dev/null 2>&1; then
  # One compiler cache for every clone of the tree (CI builds a fresh clone elsewhere),
  # capped in size; the precompiled test headers need the pch sloppiness.
  export CCACHE_BASEDIR="$(pwd)"
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-6G}
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 $g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 $g" \
  "${launcher[@]}" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "${QX_JOBS:-$(nproc)}"
