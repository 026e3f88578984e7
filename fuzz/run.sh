#!/usr/bin/env bash
# Longer fuzzing: every fuzzer for SECONDS each, keeping its corpus in build/fuzz-corpus/, and a
# record of the runs (executions, findings) in fuzz/RESULTS.md.
# Usage: fuzz/run.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
results=fuzz/RESULTS.md
{
  echo "# Fuzzing record"
  echo
  echo "Produced by \`fuzz/run.sh $seconds\` on $(date -u +%Y-%m-%d)."
  echo
  echo "| fuzzer | seconds | executions | findings |"
  echo "|---|---|---|---|"
} > "$results"
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  name=$(basename "$fuzzer")
  corpus=build/fuzz-corpus/$name
  seeds=$(mktemp -d)
  mkdir -p "$corpus" build/fuzz-findings
  case "$name" in
    fuzz_cartridge_*) cp demo/"${name#fuzz_cartridge_}"/*.{pce,nes,gb,gbc,sgb,smc} "$seeds/" 2>/dev/null || true ;;
  esac
  log=$(mktemp)
  status=0
  KIVO_FUZZ_SEED_DIR="$seeds" "$fuzzer" -max_total_time="$seconds" -max_len=1100000 \
    -rss_limit_mb=4096 -dict=fuzz/kivo.dict -artifact_prefix="build/fuzz-findings/$name-" \
    "$corpus" "$seeds" > "$log" 2>&1 || status=$?
  runs=$(grep -o 'Done [0-9]* runs' "$log" | awk '{print $2}' | tail -n 1)
  findings=$([ "$status" -eq 0 ] && echo none || echo "yes: see build/fuzz-findings/")
  echo "| $name | $seconds | ${runs:-?} | $findings |" >> "$results"
  rm -rf "$seeds" "$log"
done
cat "$results"
