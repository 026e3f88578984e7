#!/bin/sh
# The kivo command as a user meets it: help, and clear one-line errors for files it cannot read.
set -u
kivo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

"$kivo" --help > "$dir/help" 2>&1 || fail "--help exits with non-zero status"
for option in --output --format --info --json --verbose --jobs --console --frame --press-from --thumbnail --size \
              --skip-existing --gallery --picture; do
  grep -q -- "$option" "$dir/help" || fail "--help does not document $option"
done

printf 'just some notes, not a cartridge at all\n' > "$dir/notes.txt"
"$kivo" "$dir/notes.txt" > "$dir/out" 2> "$dir/err"; status=$?
[ "$status" -eq 1 ] || fail "a text file exits with $status, not 1"
[ "$(wc -l < "$dir/err")" -eq 1 ] || fail "a text file gives more than one line: $(cat "$dir/err")"
grep -q "not a cartridge" "$dir/err" || fail "the error does not say why: $(cat "$dir/err")"

"$kivo" "$dir/missing.nes" 2> "$dir/err"; status=$?
[ "$status" -eq 1 ] || fail "a missing file exits with $status"
grep -q "cannot open" "$dir/err" || fail "missing file: $(cat "$dir/err")"

head -c 16 /dev/zero > "$dir/short.pce"
"$kivo" "$dir/short.pce" 2> "$dir/err"; status=$?
[ "$status" -eq 1 ] || fail "a 16-byte card exits with $status"
grep -q "failed to start" "$dir/err" || fail "short card: $(cat "$dir/err")"

"$kivo" --json "$dir/notes.txt" "$dir/missing.nes" > "$dir/json" 2>/dev/null; status=$?
[ "$status" -eq 1 ] || fail "a failing batch exits with $status"
[ "$(grep -c '"ok":false' "$dir/json")" -eq 2 ] || fail "--json: $(cat "$dir/json")"

# Out of descriptors for a worker's pipe: with no worker running to free one, each job fails
# with the reason instead of the batch waiting for ever (4: the standard three and one more).
# The sanitizers' runtime needs descriptors of its own, so this runs on plain builds only.
if ! ldd "$kivo" 2>/dev/null | grep -q "libasan\|libubsan\|libtsan"; then
  root=$(cd "$(dirname "$0")/../.." && pwd)
  cp "$root/demo/famicom/demo.nes" "$root/demo/pce/demo.pce" "$dir/"
  # Descriptors a caller left open (ctest's among them) are closed first.
  timeout 20 sh -c 'exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n 4; exec "$@"' sh \
    "$kivo" -j 2 -o "$dir/few" "$dir/demo.nes" "$dir/demo.pce" 2> "$dir/err"; status=$?
  [ "$status" -eq 1 ] || fail "a batch without descriptors for its workers exits with $status, not 1"
  grep -q "cannot start a worker process" "$dir/err" || fail "no descriptors: $(cat "$dir/err")"
fi

exit $failed
