#!/usr/bin/env bash
# Assembles the GAMEBOY demo cartridges with our own assembler (Debian has none for this
# processor). The images are committed, so rendering the demos needs no assembler.
set -euo pipefail
cd "$(dirname "$0")"
python3 gbasm.py demo.asm demo.gb
python3 gbasm.py color.asm color.gbc
python3 gbasm.py super.asm super.sgb
