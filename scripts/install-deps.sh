#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# Idempotent: a machine that already has everything runs no apt-get at all.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build ccache clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  liblapack-dev libopenblas-dev
  libboost-dev libssl-dev
  python3 python3-numpy python3-scikit-rf
  libocct-data-exchange-dev libtbb-dev libgmsh-dev libmumps-seq-dev getdp libarpack2-dev
  # locale sources: the decimal-comma locale test builds de_DE.UTF-8 from them with localedef
  locales
  # peers the benchmarks compare with (benchmark build only, never linked into the product)
  rapidjson-dev libmuparser-dev
)

# Optional extras a caller may ask for (e.g. the fuzz build): install-deps.sh clang libclang-rt-14-dev
PACKAGES+=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
