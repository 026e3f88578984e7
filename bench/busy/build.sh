#!/bin/sh
# Builds the busy fixture for both consoles with cc65 (Debian's package cc65); the built images
# are committed, so the benchmark needs no compiler.
set -eu
cd "$(dirname "$0")"
cl65 -t pce -O -o busy.pce busy.c
cl65 -t nes -O -o busy.nes busy.c
rm -f busy.o
