#!/usr/bin/env bash
# The Windows half of './kivo.sh test': cross-builds KIVO.SPI (32-bit) and KIVO.SPH (64-bit)
# with their test hosts, checks each DLL's export and import tables, and runs each host under
# Wine against libkivo.so. A machine that lacks any of it fails here, loudly: it never skips.
set -euo pipefail
cd "$(dirname "$0")/.."
. windows/wine-env.sh

missing=()
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-objdump x86_64-w64-mingw32-g++ \
            x86_64-w64-mingw32-objdump wine wineserver; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "windows/run-tests.sh: missing ${missing[*]}: run './kivo.sh setup' as root" >&2
  exit 1
fi

# The native half of the picture comparison.
cmake --preset release >/dev/null
cmake --build --preset release --target kivo kivo_native_pictures
for bits in 32 64; do
  cmake --preset "win$bits" >/dev/null
  cmake --build --preset "win$bits"
done

# Each prefix is made here, once and under a time limit, so that no test waits on Wine's first
# start. Subshells keep the two environments apart.
for bits in 32 64; do
  (kivo_wine_env "$bits" && kivo_wine_prefix_ready)
done
for bits in 32 64; do
  ctest --preset "win$bits"
done
