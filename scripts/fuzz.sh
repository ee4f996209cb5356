#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them for a while.
# Usage: scripts/fuzz.sh <target> [seconds] [corpus-dir]
#   e.g. scripts/fuzz.sh basekit_BlockReaderFuzz 120
# Settings (environment):
#   QX_JOBS           build parallelism (default 4)
#   QX_FUZZ_JOBS      fuzzing jobs run side by side, each a libFuzzer worker (default 1)
#   QX_FUZZ_MAX_LEN   largest input in bytes (default 65536: a 4,096-port header fits)
#   QX_FUZZ_RSS_MB    memory limit per job in MB (default 4096)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang libclang-rt-14-dev
TARGET=${1:?target name}
SECONDS_TO_RUN=${2:-60}
CORPUS=${3:-}
BUILD_JOBS=${QX_JOBS:-4}
FUZZ_JOBS=${QX_FUZZ_JOBS:-1}
MAX_LEN=${QX_FUZZ_MAX_LEN:-65536}
RSS_MB=${QX_FUZZ_RSS_MB:-4096}
for n in "$BUILD_JOBS" "$FUZZ_JOBS" "$MAX_LEN" "$RSS_MB"; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: settings must be positive whole numbers" >&2; exit 2; }
done
cmake -S . -B fuzz-build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON -DQX_BENCH=OFF >/dev/null
cmake --build fuzz-build --target "$TARGET" -j "$BUILD_JOBS"
EXE=$(find fuzz-build -type f -name "$TARGET" -perm -u+x | head -n 1)
mkdir -p fuzz-build/corpus/"$TARGET"
args=(fuzz-build/corpus/"$TARGET")
if [[ -n "$CORPUS" ]]; then args+=("$CORPUS"); fi
"$EXE" -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb="$RSS_MB" -timeout=10 -max_len="$MAX_LEN" \
  -jobs="$FUZZ_JOBS" -workers="$FUZZ_JOBS" "${args[@]}"
