#!/bin/sh
# Assembles the PC-Engine demo card: demo.s -> demo.pce (one 8 KB bank, no header).
set -eu
cd "$(dirname "$0")"
ca65 --cpu HuC6280 -o demo.o demo.s
ld65 -C demo.cfg -o demo.pce demo.o
rm -f demo.o
