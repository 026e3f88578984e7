#!/usr/bin/env bash
# Measures every console and writes bench/RESULTS.md: milliseconds per picture on the demo
# cartridges, emulated frames per second on the CPU-heavy fixtures (drawing skipped), host
# instructions per emulated instruction (callgrind: instruction counts stay stable on a busy
# machine) on the fixtures and on the busy programs of bench/busy, and the peak resident memory
# of one picture.
#
#   bench/run.sh [BASELINE_BUILD NAME]
# With KIVO_PEERBENCH set to the folder of the peer benchmark's compare.sh, the busy programs
# are also timed against the reference emulators.
# With the Release build folder of an earlier commit and a name for it (its commit, say), both
# builds are measured in the same run and each figure of the table shows the earlier one beside
# it, so that the two were taken under the same conditions.
set -euo pipefail
cd "$(dirname "$0")/.."
results=bench/RESULTS.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {
  local build=$1 out=$2
  mkdir -p "$out"
  "$build/bench/kivo_bench" --benchmark_format=json --benchmark_min_time=0.3 \
    > "$out/bench.json" 2> "$out/bench.err" || { cat "$out/bench.err"; exit 1; }

  # Host instructions per emulated instruction: two runs of different length, so that loading
  # and setting up cancel out.
  : > "$out/callgrind.txt"
  local console frames per_frame counts
  for console in "PC-Engine" "FAMICOM" "GAMEBOY" "SUPER FAMICOM"; do
    counts=()
    for frames in 20 120; do
      if per_frame=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg.$frames" \
          "$build/bench/kivo_bench_frames" "$console" "$frames" 2>/dev/null); then
        counts+=("$(callgrind_annotate "$out/cg.$frames" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')")
      fi
    done
    if [ ${#counts[@]} -eq 2 ]; then
      echo "$console	${counts[0]}	${counts[1]}	$per_frame" >> "$out/callgrind.txt"
    fi
  done

  # The same for the busy programs (bench/busy), whose emulated instructions callgrind counts.
  : > "$out/busy.txt"
  local cart figures
  for cart in bench/busy/busy.pce bench/busy/busy.nes; do
    figures=()
    for frames in 20 120; do
      if valgrind --tool=callgrind --callgrind-out-file="$out/cg.$frames" \
          "$build/bench/kivo_bench_frames" "$cart" "$frames" >/dev/null 2>&1; then
        figures+=("$(callgrind_annotate "$out/cg.$frames" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')")
        figures+=("$(python3 bench/handler_calls.py "$out/cg.$frames")")
      fi
    done
    if [ ${#figures[@]} -eq 4 ]; then
      echo "$cart	${figures[*]}" | tr ' ' '\t' >> "$out/busy.txt"
    fi
  done

  # Peak resident memory of one picture through the kivo command, per demo cartridge.
  : > "$out/memory.txt"
  local kb
  for cart in demo/*/*.pce demo/*/*.nes demo/*/*.gb demo/*/*.gbc demo/*/*.sgb demo/*/*.smc; do
    [ -f "$cart" ] || continue
    /usr/bin/time -f '%M' -o "$out/rss" "$build/kivo" "$cart" -o "$out/x.png" >/dev/null 2>&1
    kb=$(tail -n 1 "$out/rss")
    echo "$cart	$kb" >> "$out/memory.txt"
  done
}

measure build/release "$work/now"
if [ $# -ge 2 ]; then
  measure "$1" "$work/before"
  python3 bench/report.py "$work/now" "$work/before" "$2" > "$results"
else
  python3 bench/report.py "$work/now" > "$results"
fi
# The breakdown of the host instructions, written by hand from callgrind's figures.
{ echo; cat bench/breakdown.md; } >> "$results"

# Against the reference emulators on the busy programs, when the peer benchmark is at hand
# (KIVO_PEERBENCH: the folder of its compare.sh).
if [ -n "${KIVO_PEERBENCH:-}" ]; then
  {
    echo
    echo "The busy programs against the reference emulators (\`compare.sh\` of the peer benchmark, medians of 5 fresh processes, ratio = the reference's time over ours):"
    echo
    echo '```'
    "$KIVO_PEERBENCH/compare.sh" build/release/libkivo.so -r 5 bench/busy/busy.pce bench/busy/busy.nes
    echo '```'
  } >> "$results"
fi
cat "$results"
