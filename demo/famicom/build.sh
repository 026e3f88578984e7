#!/usr/bin/env bash
# Builds demo.nes from demo.s and the character drawings in make_chr.py (cc65's ca65/ld65).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 make_chr.py "$work/chr.bin"
ca65 -o "$work/demo.o" --bin-include-dir "$work" demo.s
ld65 -C demo.cfg -o demo.nes "$work/demo.o"
echo "built demo.nes"
