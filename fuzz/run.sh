#!/usr/bin/env bash
# Longer fuzzing: every fuzzer for SECONDS each, JOBS of them at once (default 1), keeping each
# corpus in build/fuzz-corpus/ and whatever they find in build/fuzz-findings/. Each run adds a
# table (executions, findings) to fuzz/RESULTS.md, so the record keeps earlier runs.
# Usage: fuzz/run.sh SECONDS [JOBS [FUZZER...]]   (all fuzzers when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [JOBS [FUZZER...]]}
jobs=${2:-1}
shift $(($# < 2 ? $# : 2))
started="$(date -u '+%Y-%m-%d %H:%M') UTC, commit $(git rev-parse --short HEAD)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
results=fuzz/RESULTS.md
rows=$(mktemp -d)
trap 'rm -rf "$rows"' EXIT
mkdir -p build/fuzz-corpus build/fuzz-findings

# One fuzzer's run; prints its table row into $rows. A single input that runs longer than
# 30 s counts as a finding (a hang), as does any crash, leak or sanitizer report.
run_one() {
  local fuzzer=$1 rows=$2 seconds=$3
  local name corpus seeds log status=0 runs findings began=$SECONDS
  name=$(basename "$fuzzer")
  corpus=build/fuzz-corpus/$name
  seeds=$(mktemp -d)
  log=$(mktemp)
  mkdir -p "$corpus"
  case "$name" in
    fuzz_cartridge_*)
      cp demo/"${name#fuzz_cartridge_}"/*.{pce,nes,gb,gbc,sgb,smc} "$seeds/" 2>/dev/null || true ;;
  esac
  KIVO_FUZZ_SEED_DIR="$seeds" "$fuzzer" -max_total_time="$seconds" -timeout=30 \
    -max_len=1100000 -rss_limit_mb=4096 -dict=fuzz/kivo.dict \
    -artifact_prefix="build/fuzz-findings/$name-" "$corpus" "$seeds" > "$log" 2>&1 || status=$?
  runs=$(grep -o 'Done [0-9]* runs' "$log" | awk '{print $2}' | tail -n 1)
  if [ "$status" -eq 0 ]; then
    findings=none
  else
    findings="yes (exit $status): see build/fuzz-findings/$name-*"
    cp "$log" "build/fuzz-findings/$name.log"
  fi
  echo "| $name | $((SECONDS - began)) | ${runs:-?} | $findings |" > "$rows/$name"
  rm -rf "$seeds" "$log"
}
export -f run_one

if [ $# -eq 0 ]; then set -- build/fuzz/fuzz/fuzz_*; else set -- "${@/#/build/fuzz/fuzz/}"; fi
for fuzzer in "$@"; do
  [ -x "$fuzzer" ] || { echo "fuzz/run.sh: no fuzzer $fuzzer; the fuzzers are: $(ls build/fuzz/fuzz | grep '^fuzz_' | tr '\n' ' ')" >&2; exit 2; }
done
printf '%s\n' "$@" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2" "$3"' _ {} "$rows" "$seconds"

[ -f "$results" ] || printf '# Fuzzing record\n\nEach table is one run of `fuzz/run.sh`.\n' > "$results"
{
  echo
  echo "## $started, $seconds s per fuzzer, $jobs at once"
  echo
  echo "| fuzzer | seconds run | executions | findings |"
  echo "|---|---|---|---|"
  cat "$rows"/*
} >> "$results"
tail -n $(($# + 5)) "$results"
