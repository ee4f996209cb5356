#!/usr/bin/env bash
# Builds everything and runs every test, in stages:
#   build, test        the normal build (warnings are errors) and all its tests (labels unit,
#                      heavy, sanitize)
#   build-asan,        the same code under AddressSanitizer and UndefinedBehaviorSanitizer,
#   test-asan          running the tests labelled unit and sanitize (QX_SKIP_SANITIZE=1 skips)
#   format             scripts/check-format.sh, where it exists
# A stage that fails stops the run with a non-zero status and names the stage; the time of
# every stage is printed at the end. A skipped test fails the run unless QX_ALLOW_SKIP=1.
set -uo pipefail
cd "$(dirname "$0")"

stages=()
times=()
report() {
  echo
  echo "== stage times"
  for i in "${!stages[@]}"; do printf '   %-12s %6ss\n' "${stages[$i]}" "${times[$i]}"; done
}
run_stage() {
  local name=$1
  shift
  echo "== stage $name"
  local start=$SECONDS
  "$@"
  local rc=$?
  stages+=("$name")
  times+=($((SECONDS - start)))
  if ((rc != 0)); then
    report
    echo "test.sh: stage '$name' failed (exit $rc)" >&2
    exit "$rc"
  fi
}

# Runs ctest in a build folder and fails when any test was skipped (unless allowed).
run_ctest() {
  local dir=$1
  shift
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)" "$@") 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  if ((rc == 0)) && [[ "${QX_ALLOW_SKIP:-0}" != "1" ]] && grep -q '\*\*\*Skipped\|Not Run' "$log"; then
    echo "test.sh: tests were skipped (set QX_ALLOW_SKIP=1 to allow):" >&2
    grep '\*\*\*Skipped\|Not Run' "$log" >&2
    rc=1
  fi
  rm -f "$log"
  return "$rc"
}

run_stage build scripts/build.sh build -DQX_WERROR=ON
run_stage test run_ctest build --timeout 600
if [[ "${QX_SKIP_SANITIZE:-0}" != "1" ]]; then
  run_stage build-asan scripts/build.sh build-asan -DQX_SANITIZE=ON -DQX_SHARED_LIBS=ON -DQX_BENCH=OFF \
    -DQX_HEAVY_TESTS=OFF
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  run_stage test-asan run_ctest build-asan -L 'unit|sanitize' --timeout 900
fi
if [[ -x scripts/check-format.sh ]]; then
  run_stage format scripts/check-format.sh
fi
report
