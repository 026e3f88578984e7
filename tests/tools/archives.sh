#!/bin/sh
# Cartridges inside archives, as collections keep them: .zip, .7z, .tar, .tar.gz and a lone
# .gz give the same pictures as the plain files, named after the archive or, for several
# cartridges, in a folder named after it; battery files beside an entry are read; bad archives
# and bad entries are refused with one line each and leave nothing behind.
#   archives.sh KIVO MAKE_ARCHIVE SOURCE_DIR
set -u
kivo=$1 make=$2 demo=$3/demo
. "$(dirname "$0")/test_lib.sh"
nes=$demo/famicom/demo.nes gb=$demo/gameboy/demo.gb pce=$demo/pce/demo.pce
# Extracted entries go below here, so the test sees whether they are removed afterwards.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/plain" "$work/a"
"$kivo" "$nes" -o "$work/plain/nes.png" > /dev/null && "$kivo" "$gb" -o "$work/plain/gb.png" > /dev/null &&
  "$kivo" "$pce" -o "$work/plain/pce.png" > /dev/null || { echo "FAILED: plain pictures"; exit 1; }

# One cartridge per archive, every kind: NAME.png, the same picture as the plain file's.
"$make" zip "$work/a/zipped.zip" game.nes="$nes" readme.txt="$0" &&
  "$make" 7z "$work/a/seven.7z" game.gb="$gb" &&
  "$make" tar "$work/a/tarred.tar" dir/game.pce="$pce" &&
  "$make" tar.gz "$work/a/tgz.tar.gz" game.nes="$nes" &&
  "$make" gz "$work/a/lone.gb.gz" x="$gb" || { echo "FAILED: cannot make the archives"; exit 1; }
# A cartridge found by its content, under a name no rule knows.
"$make" zip "$work/a/content.zip" GAME.BIN="$nes" || exit 1
"$kivo" "$work/a" -o "$work/out" > "$work/log" 2>&1 || fail "one-cartridge archives: $(cat "$work/log")"
for pair in zipped:nes seven:gb tarred:pce tgz:nes lone:gb content:nes; do
  name=${pair%%:*} plain=${pair#*:}
  cmp -s "$work/out/$name.png" "$work/plain/$plain.png" ||
    fail "$name: not the plain file's picture: $(ls "$work/out")"
done

# Several cartridges: one picture each under NAME/, keeping the archive's folders.
"$make" 7z "$work/set.7z" nes/game.nes="$nes" gb/game.gb="$gb" game.pce="$pce" notes.txt="$0" || exit 1
"$kivo" "$work/set.7z" -o "$work/set-out" > "$work/log" 2>&1 || fail "several: $(cat "$work/log")"
for pair in nes/game:nes gb/game:gb game:pce; do
  cmp -s "$work/set-out/set/${pair%%:*}.png" "$work/plain/${pair#*:}.png" || fail "set.7z: ${pair%%:*}.png"
done
[ "$(find "$work/set-out" -type f | wc -l)" -eq 3 ] || fail "set.7z: $(find "$work/set-out" -type f)"
"$kivo" --info "$work/set.7z" > "$work/log" 2>&1 && grep -q "set.7z:gb/game.gb: GAMEBOY, 160 x 144" "$work/log" ||
  fail "--info on an archive: $(cat "$work/log")"

# Battery files: the one beside the entry in the archive is read, one in another folder not.
# A PC-Engine card reads 8 KB from its .sav and fails to load on a shorter one.
head -c 8192 /dev/zero > "$work/good.sav"
printf 'short' > "$work/short.sav"
"$make" zip "$work/battery.zip" other/game.sav="$work/short.sav" carts/game.pce="$pce" \
  carts/game.sav="$work/good.sav" carts/notes.txt="$0" || exit 1
"$kivo" -v "$work/battery.zip" -o "$work/battery.png" > /dev/null 2> "$work/log" ||
  fail "battery.zip: $(grep -v '^ ' "$work/log" | tail -2)"
grep -q "Reading .*/game\.sav$" "$work/log" || fail "battery.zip: game.sav not read: $(grep Reading "$work/log")"

# The thumbnailer reads an archive's first cartridge.
"$kivo" --thumbnail -s 64 "$work/set.7z" "$work/thumb.png" && [ -s "$work/thumb.png" ] ||
  fail "--thumbnail on an archive"

# Refusals: archive | what the message says. Each fails alone, with one line naming it.
"$make" zip "$work/escape.zip" ../escape.nes="$nes" || exit 1
"$make" tar "$work/absolute.tar" /tmp/absolute.nes="$nes" || exit 1
"$make" zip "$work/locked.zip" --passphrase secret game.nes="$nes" || exit 1
"$make" zip "$work/big.zip" big.nes=zeros:67108865 || exit 1
"$make" gz "$work/big.nes.gz" x=zeros:67108865 || exit 1
"$make" tar "$work/nothing.tar" || exit 1
"$make" zip "$work/no-cartridge.zip" readme.txt="$0" || exit 1
: > "$work/zero.zip"
head -c 300 "$work/a/zipped.zip" > "$work/cut.zip"
cp "$0" "$work/text.7z"
printf 'plain text' > "$work/text.gz"
while IFS='|' read -r archive reason; do
  rm -rf "$work/refused"
  "$kivo" "$work/$archive" -o "$work/refused/" > "$work/out.txt" 2> "$work/err.txt"; status=$?
  [ $status -eq 1 ] || fail "$archive: exit status $status, not 1"
  [ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "$archive: not one line: $(cat "$work/err.txt")"
  grep -q "$archive.*$reason" "$work/err.txt" || fail "$archive: the line does not say '$reason': $(cat "$work/err.txt")"
  [ -z "$(find "$work/refused" -type f 2> /dev/null)" ] || fail "$archive: wrote $(find "$work/refused" -type f)"
done <<'TABLE'
escape.zip|:../escape.nes: unsafe name
absolute.tar|:/tmp/absolute.nes: unsafe name
locked.zip|:game.nes: encrypted
big.zip|:big.nes: larger than 64 MB
big.nes.gz|larger than 64 MB
nothing.tar|empty archive
zero.zip|empty archive
no-cartridge.zip|no cartridge inside
cut.zip|corrupt
text.7z|cannot read the archive
text.gz|not a gzip file
TABLE
[ ! -e "$work/escape.nes" ] && [ ! -e "$work/escape.png" ] && [ ! -e /tmp/absolute.png ] ||
  fail "a path-escaping entry was written outside the output folder"
# A refused entry does not stop the good ones of the same run.
"$kivo" "$work/escape.zip" "$work/a/zipped.zip" -o "$work/mixed" > /dev/null 2>&1; status=$?
[ $status -eq 1 ] && [ -f "$work/mixed/zipped.png" ] || fail "a refused entry stopped the others"
[ -z "$(ls -A "$TMPDIR")" ] || fail "extracted files were left in TMPDIR: $(ls -A "$TMPDIR")"
# No usable temporary folder: a clear failure, and no copy in the working folder instead.
(cd "$work" && TMPDIR="$work/a/zipped.zip" "$kivo" a/zipped.zip -o no-tmp.png > /dev/null 2> err.txt); status=$?
[ $status -eq 1 ] && grep -q "TMPDIR" "$work/err.txt" || fail "an unusable TMPDIR: $status $(cat "$work/err.txt")"
[ -z "$(find "$work" -maxdepth 1 -name 'kivo-*')" ] || fail "an entry was copied into the working folder"
exit $failed
