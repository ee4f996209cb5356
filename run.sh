#!/usr/bin/env bash
# Builds the suite and runs its main job on a bundled example.
# The batch solve of an example project does not exist yet; until it does, this runs the
# furthest step of that road that works: building the platform and checking it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh build
echo "run.sh: the batch solve is not built yet; running the platform self-checks instead."
cd build
ctest --output-on-failure -j "$(nproc)" -L basekit
