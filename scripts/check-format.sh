#!/usr/bin/env bash
# Checks that every C++ source of the tree (platform/, lib/, engines/, tools/) is laid out as
# .clang-format says. Prints the differences and exits non-zero when a file differs.
# Usage: scripts/check-format.sh            check
#        scripts/check-format.sh --fix      rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z "$FORMAT" ]]; then
  scripts/install-deps.sh clang-format
  FORMAT=$(command -v clang-format-14 || command -v clang-format)
fi

# The files git knows and the new ones it does not ignore.
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
  'platform/*.cpp' 'platform/*.h' 'lib/*.cpp' 'lib/*.h' 'tools/*.cpp' 'tools/*.h' 'engines/*.cpp' 'engines/*.h')
if ((${#files[@]} == 0)); then
  exit 0
fi

if [[ "${1:-}" == "--fix" ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$FORMAT" -i --style=file
  exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$FORMAT" --dry-run -Werror --style=file
