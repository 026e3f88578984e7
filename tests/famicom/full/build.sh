#!/usr/bin/env bash
# Builds the effect cartridges (*.nes) from their sources with cc65's ca65/ld65; the images are
# committed, so the tests need no assembler.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for source in *.s; do
  name=${source%.s}
  ca65 -o "$work/$name.o" "$source"
  config=cartridge.cfg
  [ -f "$name.cfg" ] && config=$name.cfg
  ld65 -C "$config" -o "$name.nes" "$work/$name.o"
done
