#!/bin/sh
# The progress line of a batch: on a terminal one line redrawn in place with done/total,
# pictures per second, time left and failures so far; nothing of it in a file or with --json.
# The terminal is a pseudo-terminal from script(1).
#   progress.sh KIVO SOURCE_DIR
set -u
kivo=$1 demo=$2/demo
. "$(dirname "$0")/test_lib.sh"
command -v script > /dev/null || { echo "FAILED: script(1) is missing (util-linux)"; exit 1; }
mkdir "$work/roms"
cp "$demo/famicom/demo.nes" "$demo/gameboy/demo.gb" "$demo/pce/demo.pce" "$work/roms/"
head -c 16 /dev/zero > "$work/roms/short.pce"  # fails: one failure to count

# On a terminal: redrawn with a carriage return; the last drawing counts everything.
on_terminal() {
  script -qec "$*" /dev/null < /dev/null > "$work/terminal" 2>&1
  tr '\r' '\n' < "$work/terminal" > "$work/lines"
}
on_terminal "'$kivo' '$work/roms' -o '$work/out'"
grep -q "$(printf '\r')" "$work/terminal" || fail "no line redrawn in place on a terminal"
grep -Eq '\[[1-4]/4\] [0-9]+\.[0-9] pictures/s, ([0-9]+:[0-9]{2}|--:--) left, [01] failed' "$work/lines" ||
  fail "no progress line: $(head -c 400 "$work/lines")"
grep -Eq '\[4/4\] .* left, 1 failed' "$work/lines" || fail "the last line does not count all: $(grep -a '/4\]' "$work/lines")"

# Standard error to a file, or --json: no progress at all.
"$kivo" "$work/roms" -o "$work/out" > /dev/null 2> "$work/err"
! grep -q "pictures/s\|$(printf '\r')" "$work/err" || fail "progress written to a file: $(cat "$work/err")"
on_terminal "'$kivo' --json '$work/roms' -o '$work/out'"
! grep -q "pictures/s" "$work/terminal" || fail "progress shown with --json"
[ "$(grep -c '"file"' "$work/terminal")" -eq 4 ] || fail "--json on a terminal: $(cat "$work/terminal")"
exit $failed
