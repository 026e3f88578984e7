#!/usr/bin/env bash
# The Windows half of './kivo.sh test': cross-builds KIVO.SPI and the test host with MinGW-w64,
# checks the DLL's export and import tables, and runs the host under Wine against libkivo.so.
# A machine that lacks any of it fails here, loudly: it never skips.
set -euo pipefail
cd "$(dirname "$0")/.."
. windows/wine-env.sh

missing=()
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-objdump wine; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "windows/run-tests.sh: missing ${missing[*]}: run './kivo.sh setup' as root" >&2
  exit 1
fi
kivo_wine_env

# The native half of the picture comparison.
cmake --preset release >/dev/null
cmake --build --preset release --target kivo kivo_native_pictures
cmake --preset win32 >/dev/null
cmake --build --preset win32
ctest --preset win32
