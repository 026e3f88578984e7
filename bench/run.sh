#!/usr/bin/env bash
# Measures every console and writes bench/RESULTS.md: milliseconds per picture on the demo
# cartridges, emulated frames per second on the CPU-heavy fixtures (drawing skipped), host
# instructions per emulated instruction (callgrind: instruction counts stay stable on a busy
# machine), and the peak resident memory of one picture.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
results=bench/RESULTS.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/kivo_bench" --benchmark_format=json --benchmark_min_time=0.3 \
  > "$work/bench.json" 2> "$work/bench.err" || { cat "$work/bench.err"; exit 1; }

# Host instructions per emulated instruction: two runs of different length, so that loading
# and setting up cancel out.
: > "$work/callgrind.txt"
for console in "PC-Engine" "FAMICOM" "GAMEBOY" "SUPER FAMICOM"; do
  counts=()
  for frames in 20 120; do
    out="$work/cg.$frames"
    if per_frame=$(valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$build/bench/kivo_bench_frames" "$console" "$frames" 2>/dev/null); then
      counts+=("$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')")
    fi
  done
  if [ ${#counts[@]} -eq 2 ]; then
    echo "$console	${counts[0]}	${counts[1]}	$per_frame" >> "$work/callgrind.txt"
  fi
done

# Peak resident memory of one picture through the kivo command, per demo cartridge.
: > "$work/memory.txt"
for cart in demo/*/*.pce demo/*/*.nes demo/*/*.gb demo/*/*.gbc demo/*/*.sgb demo/*/*.smc; do
  [ -f "$cart" ] || continue
  /usr/bin/time -f '%M' -o "$work/rss" "$build/kivo" "$cart" -o "$work/x.png" >/dev/null 2>&1
  kb=$(tail -n 1 "$work/rss")
  echo "$cart	$kb" >> "$work/memory.txt"
done

python3 bench/report.py "$work/bench.json" "$work/callgrind.txt" "$work/memory.txt" > "$results"
cat "$results"
