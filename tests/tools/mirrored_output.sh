#!/bin/sh
# A folder's pictures keep the folder's layout, no picture of a run overwrites another, and
# --skip-existing keeps pictures of an earlier run while a plain run replaces them.
#   mirrored_output.sh KIVO SOURCE_DIR
set -u
kivo=$1 demo=$2/demo
. "$(dirname "$0")/test_lib.sh"
nes=$demo/famicom/demo.nes gb=$demo/gameboy/demo.gb
"$kivo" "$nes" -o "$work/nes.png" > /dev/null && "$kivo" "$gb" -o "$work/gb.png" > /dev/null ||
  { echo "FAILED: plain pictures"; exit 1; }

# Same names in different subfolders (region folders); same stems side by side.
mkdir -p "$work/roms/Europe" "$work/roms/Japan/deep" "$work/roms/mixed"
cp "$nes" "$work/roms/Europe/game.nes"
cp "$gb" "$work/roms/Japan/deep/game.gb"
cp "$nes" "$work/roms/mixed/game.nes"
cp "$gb" "$work/roms/mixed/game.gb"
"$kivo" "$work/roms" -o "$work/out" -j 2 > "$work/log" 2>&1 || fail "folder run: $(cat "$work/log")"
for pair in Europe/game:nes Japan/deep/game:gb mixed/game.nes:nes mixed/game.gb:gb; do
  cmp -s "$work/out/${pair%%:*}.png" "$work/${pair#*:}.png" || fail "out/${pair%%:*}.png is missing or wrong"
done
[ "$(find "$work/out" -type f | wc -l)" -eq 4 ] || fail "not 4 pictures: $(find "$work/out" -type f)"
[ "$(grep -c ' -> ' "$work/log")" -eq 4 ] || fail "not 4 report lines: $(cat "$work/log")"

# Two folders whose cartridges map to one picture: an error line for each, nothing written.
mkdir -p "$work/second/Europe"
cp "$gb" "$work/second/Europe/game.nes"
rm -rf "$work/out"
"$kivo" "$work/roms" "$work/second" -o "$work/out" > "$work/log" 2>&1; status=$?
[ $status -eq 1 ] || fail "a clash exits with $status, not 1"
[ "$(grep -c 'clashes with' "$work/log")" -eq 2 ] || fail "not one line per clashing input: $(cat "$work/log")"
grep -q "roms/Europe/game.nes: .*clashes with .*second/Europe/game.nes" "$work/log" ||
  fail "the line does not name the other input: $(cat "$work/log")"
[ ! -e "$work/out/Europe/game.png" ] || fail "a clashing picture was written"
cmp -s "$work/out/mixed/game.gb.png" "$work/gb.png" || fail "a clash stopped the other pictures"

# An earlier run's picture: kept with --skip-existing, replaced without.
mkdir -p "$work/out/Europe" && cp "$work/gb.png" "$work/out/Europe/game.png"
"$kivo" "$work/roms" -o "$work/out" --skip-existing > "$work/log" 2>&1 || fail "--skip-existing: $(cat "$work/log")"
cmp -s "$work/out/Europe/game.png" "$work/gb.png" || fail "--skip-existing replaced a picture"
grep -q "Europe/game.nes -> .*kept" "$work/log" || fail "--skip-existing does not say what it kept: $(cat "$work/log")"
"$kivo" "$work/roms" -o "$work/out" > /dev/null 2>&1 || fail "second run failed"
cmp -s "$work/out/Europe/game.png" "$work/nes.png" || fail "a plain run kept an old picture"
# A picture cut short (a run that was stopped) is no picture to keep.
head -c 12 "$work/gb.png" > "$work/out/Europe/game.png"
"$kivo" "$work/roms" -o "$work/out" --skip-existing > /dev/null 2>&1 || fail "--skip-existing over a cut picture"
cmp -s "$work/out/Europe/game.png" "$work/nes.png" || fail "--skip-existing kept a cut picture"
[ -z "$(find "$work/out" -name '.*')" ] || fail "hidden files left behind: $(find "$work/out" -name '.*')"
exit $failed
