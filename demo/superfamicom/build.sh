#!/usr/bin/env bash
# Builds demo.smc (LoROM, 32 KB) and hirom.smc (HiROM, 64 KB) from demo.s, and layers.smc
# (LoROM, 32 KB: what the full picture draws) from layers.s, with ca65/ld65.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ca65 --cpu 65816 -D ROMSIZE=5 -o "$work/lorom.o" demo.s
ld65 -C lorom.cfg -o demo.smc "$work/lorom.o"
ca65 --cpu 65816 -D ROMSIZE=6 -D HIROM=1 -o "$work/hirom.o" demo.s
ld65 -C hirom.cfg -o hirom.smc "$work/hirom.o"
ca65 --cpu 65816 -D ROMSIZE=5 -o "$work/layers.o" layers.s
ld65 -C lorom.cfg -o layers.smc "$work/layers.o"
