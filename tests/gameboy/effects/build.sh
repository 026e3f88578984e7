#!/usr/bin/env bash
# Assembles the GAMEBOY effect cartridges of the full picture's golden tests with the demos'
# assembler. The images are committed, so the tests need no assembler.
set -euo pipefail
cd "$(dirname "$0")"
for name in midbgp window objects logo probe; do
  python3 ../../../demo/gameboy/gbasm.py "$name.asm" "$name.gb"
done
