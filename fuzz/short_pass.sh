#!/bin/sh
# The CI pass of one fuzzer: a fixed number of runs from the seeds, failing on any finding.
# Usage: short_pass.sh FUZZER NAME SOURCE_DIR [RUNS]
set -eu
fuzzer=$1 name=$2 root=$3 runs=${4:-400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/seeds"
case "$name" in
  fuzz_cartridge_pce) seeds="$root/demo/pce" ;;
  fuzz_cartridge_famicom) seeds="$root/demo/famicom" ;;
  fuzz_cartridge_gameboy) seeds="$root/demo/gameboy" ;;
  fuzz_cartridge_superfamicom) seeds="$root/demo/superfamicom" ;;
  *) seeds="$work/seeds" ;;
esac
# Only the images are seeds, not the assembly sources beside them.
for file in "$seeds"/*; do
  case "$file" in *.pce|*.nes|*.gb|*.gbc|*.sgb|*.smc|*.sta|*.snd) cp "$file" "$work/seeds/" ;; esac
done
KIVO_FUZZ_SEED_DIR="$work/seeds" "$fuzzer" -runs="$runs" -max_len=1100000 -rss_limit_mb=4096 \
  -dict="$root/fuzz/kivo.dict" -artifact_prefix="$work/" "$work/corpus" "$work/seeds"
