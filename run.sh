#!/usr/bin/env bash
# Builds the suite and runs its main job on the bundled examples.
# The batch solve of an example project does not exist yet; until it does, this runs the
# furthest step of that road that works: reading, validating and writing back each design.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh build
# The batch solve does not exist yet: run the furthest step of its road on every example,
# reading each design's simulation data into the design managers, validating them, listing
# the values every sweep solves and checking that the blocks write back unchanged.
build/tools/qxsimdata/qxsimdata --check examples/*.txt
