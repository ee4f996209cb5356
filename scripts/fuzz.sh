#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them for a while.
# Usage: scripts/fuzz.sh <target> [seconds] [corpus-dir]
#   e.g. scripts/fuzz.sh basekit_BlockReaderFuzz 120
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang libclang-rt-14-dev
TARGET=${1:?target name}
SECONDS_TO_RUN=${2:-60}
CORPUS=${3:-}
cmake -S . -B fuzz-build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON -DQX_BENCH=OFF >/dev/null
cmake --build fuzz-build --target "$TARGET" -j "$(nproc)"
EXE=$(find fuzz-build -type f -name "$TARGET" -perm -u+x | head -n 1)
mkdir -p fuzz-build/corpus/"$TARGET"
args=(fuzz-build/corpus/"$TARGET")
if [[ -n "$CORPUS" ]]; then args+=("$CORPUS"); fi
"$EXE" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=4096 -timeout=10 "${args[@]}"
