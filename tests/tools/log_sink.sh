#!/bin/sh
# Where the diagnostics go. libkivo.so lives in other programs and keeps quiet on their
# standard output unless KIVO_LOG asks for stderr, stdout or a file; the kivo command shows
# them on standard error with --verbose only.
#   log_sink.sh LOG_HOST KIVO SOURCE_DIR
set -u
host=$1 kivo=$2 cart=$3/demo/famicom/demo.nes
. "$(dirname "$0")/test_lib.sh"
host_line='host: GetPicture returned 0'
diagnostic='Check ROM'

# Runs the host with KIVO_LOG set to $1 (unset when empty); output in $work/out and $work/err.
run_host() {
  if [ -n "$1" ]; then KIVO_LOG=$1 "$host" "$cart" > "$work/out" 2> "$work/err"
  else env -u KIVO_LOG "$host" "$cart" > "$work/out" 2> "$work/err"; fi ||
    fail "KIVO_LOG='$1': the host's picture failed: $(cat "$work/out" "$work/err")"
}

run_host ""
[ "$(cat "$work/out")" = "$host_line" ] || fail "unset KIVO_LOG: stdout holds more than the host's line: $(head -3 "$work/out")"
[ ! -s "$work/err" ] || fail "unset KIVO_LOG: the library wrote on stderr: $(head -3 "$work/err")"

run_host stderr
[ "$(cat "$work/out")" = "$host_line" ] || fail "KIVO_LOG=stderr: stdout holds more than the host's line"
grep -q "^$diagnostic" "$work/err" || fail "KIVO_LOG=stderr: no diagnostics on stderr"

run_host stdout
grep -q "^$diagnostic" "$work/out" || fail "KIVO_LOG=stdout: no diagnostics on stdout"
[ ! -s "$work/err" ] || fail "KIVO_LOG=stdout: the library wrote on stderr"

# A file: created private, appended to by every process, never on the standard streams.
run_host "$work/kivo.log"
run_host "$work/kivo.log"
[ "$(cat "$work/out")" = "$host_line" ] && [ ! -s "$work/err" ] ||
  fail "KIVO_LOG=FILE: the library wrote on the standard streams"
[ "$(grep -c "^$diagnostic" "$work/kivo.log" 2> /dev/null)" = 2 ] ||
  fail "KIVO_LOG=FILE: two runs did not append two logs: $(head -3 "$work/kivo.log" 2>&1)"
[ "$(stat -c %a "$work/kivo.log")" = 600 ] || fail "KIVO_LOG=FILE: mode $(stat -c %a "$work/kivo.log"), not 600"

# A file that cannot be opened: no log, and the picture still comes.
run_host "$work/no such folder/kivo.log"
[ "$(cat "$work/out")" = "$host_line" ] && [ ! -s "$work/err" ] ||
  fail "KIVO_LOG=unwritable path: output on the standard streams"

# The command: silent by default whatever KIVO_LOG says, diagnostics on stderr with -v.
KIVO_LOG=stdout "$kivo" "$cart" -o "$work/a.png" > "$work/out" 2> "$work/err" || fail "kivo failed"
! grep -q "$diagnostic" "$work/out" "$work/err" || fail "kivo without -v shows diagnostics"
"$kivo" -v "$cart" -o "$work/a.png" > "$work/out" 2> "$work/err" || fail "kivo -v failed"
grep -q "^$diagnostic" "$work/err" || fail "kivo -v: no diagnostics on stderr"
! grep -q "$diagnostic" "$work/out" || fail "kivo -v: diagnostics on stdout"
exit $failed
