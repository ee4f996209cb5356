#!/usr/bin/env bash
# qxsimdata's command line: exit statuses, --out through a temporary file, inputs never
# overwritten unless asked, damaged values reported with their text.
# Usage: qxsimdata_test.sh <qxsimdata> <examples-dir>
set -uo pipefail
tool=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
expect() { # expect <what> <wanted status list> <status>
  if [[ " $2 " != *" $3 "* ]]; then
    echo "FAIL: $1: status $3, wanted one of: $2"
    fail=1
  fi
}

mkdir -p "$work/in" "$work/out"
cp "$examples/waveguide_driven.txt" "$work/in/design.txt"
before=$(sha256sum < "$work/in/design.txt")

"$tool" >/dev/null 2>&1
expect "no file" "2" $?
"$tool" --bogus "$work/in/design.txt" >/dev/null 2>&1
expect "unknown option" "2" $?

# The input's own folder as --out: refused before anything is written.
"$tool" --check --out "$work/in" "$work/in/design.txt" >/dev/null 2>&1
expect "--out onto the input" "2" $?
[[ "$(sha256sum < "$work/in/design.txt")" == "$before" ]] || { echo "FAIL: the input was changed"; fail=1; }

# A fresh folder: the design written through the managers, no temporary file left.
"$tool" --check --out "$work/out" "$work/in/design.txt" >/dev/null 2>&1
expect "--out to a new folder" "0 3" $?
cmp -s "$work/in/design.txt" "$work/out/design.txt" || { echo "FAIL: written design differs"; fail=1; }
[[ -z "$(ls "$work/out" | grep -v '^design.txt$')" ]] || { echo "FAIL: files left in --out"; fail=1; }

# Overwriting an input when asked.
"$tool" --check --out "$work/in" --overwrite "$work/in/design.txt" >/dev/null 2>&1
expect "--overwrite" "0 3" $?
[[ "$(sha256sum < "$work/in/design.txt")" == "$before" ]] || { echo "FAIL: overwrite changed the text"; fail=1; }

# A damaged value: reported with its text, the file fails.
sed "s/StopValue='12GHz'/StopValue='12GHzz'/" "$work/in/design.txt" > "$work/in/damaged.txt"
out=$("$tool" "$work/in/damaged.txt" 2>&1)
expect "damaged value" "1" $?
grep -q "StopValue' cannot be read: 12GHzz" <<<"$out" || { echo "FAIL: no message naming the value"; echo "$out"; fail=1; }
grep -q "^summary: " <<<"$out" || { echo "FAIL: no summary"; fail=1; }

exit $fail
