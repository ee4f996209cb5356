#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh build
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
