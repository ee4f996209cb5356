#!/usr/bin/env bash
# Builds everything and runs every test: first the normal build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer (set QX_SKIP_SANITIZE=1 to skip).
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)
if [[ "${QX_SKIP_SANITIZE:-0}" != "1" ]]; then
  scripts/build.sh build-asan -DQX_SANITIZE=ON -DQX_BENCH=OFF
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure -j "$(nproc)" --timeout 900)
fi
