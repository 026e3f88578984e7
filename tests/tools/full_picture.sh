#!/bin/sh
# kivo --picture full: the FAMICOM's, the GAMEBOY's and the SUPER FAMICOM's own screens in 24-bit
# colour; the plug-in's picture for the PC-Engine and by default.
#   full_picture.sh KIVO SOURCE_DIR
set -u
kivo=$1
demo=$2/demo
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }
# Byte N (from 0) of a file, as a decimal number.
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

"$kivo" --picture full "$demo/superfamicom/demo.smc" -o "$dir/full.png" 2>/dev/null ||
  fail "--picture full gives no picture"
[ "$(byte "$dir/full.png" 25)" = 2 ] || fail "the full picture's PNG is not RGB"
[ "$(byte "$dir/full.png" 22)$(byte "$dir/full.png" 23)" = 0224 ] ||
  fail "the full picture is not 224 lines high without the overscan bit"

"$kivo" "$demo/superfamicom/demo.smc" -o "$dir/plugin.png" 2>/dev/null || fail "no plug-in picture"
[ "$(byte "$dir/plugin.png" 25)" = 3 ] || fail "the default is not the plug-in's indexed picture"

# The demo's background uses many colours; the backdrop alone would be one.
"$kivo" --picture full "$demo/superfamicom/demo.smc" -o "$dir/full.bmp" 2>/dev/null ||
  fail "--picture full gives no BMP"
[ "$(byte "$dir/full.bmp" 28)" = 24 ] || fail "the full picture's BMP is not 24-bit"
colours=$(tail -c +55 "$dir/full.bmp" | od -An -v -tx1 -w3 | sort -u | wc -l)
[ "$colours" -gt 16 ] || fail "the full picture shows $colours colours, not the background"

# The GAMEBOY's screen is its own 160 x 144, also in a Super GAMEBOY cartridge, whose plug-in
# picture has the 256 x 224 frame.
for cart in "$demo/gameboy/demo.gb" "$demo/gameboy/super.sgb"; do
  "$kivo" --picture full "$cart" -o "$dir/gb-full.png" 2>/dev/null || fail "$cart: no full picture"
  [ "$(byte "$dir/gb-full.png" 25)" = 2 ] || fail "$cart: the full picture's PNG is not RGB"
  [ "$(byte "$dir/gb-full.png" 18)$(byte "$dir/gb-full.png" 19)$(byte "$dir/gb-full.png" 23)" = 0160144 ] ||
    fail "$cart: the full picture is not 160 x 144"
done

"$kivo" --picture full "$demo/famicom/demo.nes" -o "$dir/famicom.png" 2>/dev/null ||
  fail "--picture full gives no FAMICOM picture"
[ "$(byte "$dir/famicom.png" 25)" = 2 ] || fail "the FAMICOM's full picture's PNG is not RGB"
[ "$(byte "$dir/famicom.png" 22)$(byte "$dir/famicom.png" 23)" = 0240 ] ||
  fail "the FAMICOM's full picture is not 240 lines high"

for cart in "$demo/pce/demo.pce"; do
  "$kivo" --picture full "$cart" -o "$dir/other-full.png" 2>/dev/null
  "$kivo" "$cart" -o "$dir/other.png" 2>/dev/null
  cmp -s "$dir/other-full.png" "$dir/other.png" || fail "$cart: --picture full changed its picture"
done
exit $failed
