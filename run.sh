#!/usr/bin/env bash
# Builds the suite and runs its main job on the bundled examples.
# The batch solve does not exist yet; until it does, this runs the furthest step of its
# road that works: each example's simulation data is read into the design managers in the
# solve's order, validated (every message printed with its text and numbers, a summary per
# design), the values each sweep will solve are listed, and the design is written back through
# the managers and checked to be unchanged. Then the engine program is started through the RPC
# layer, asked whether it is alive, runs one start against the frame's check loop (progress
# only) and is stopped cleanly.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh build
# Status 3 means validation reported errors in an example (see the README's list of what the
# system does not do yet): they are printed and the run goes on; anything else stops it.
status=0
build/tools/qxsimdata/qxsimdata --check examples/*.txt || status=$?
if [[ $status -ne 0 && $status -ne 3 ]]; then
  exit "$status"
fi
build/engines/quexcomengine/EngineApp/qxenginerun
