#!/usr/bin/env bash
# KIVO.SPI (32) or KIVO.SPH (64) in a Windows process under Wine, compared with libkivo.so on
# the same cartridges.
#   wine-host-test.sh 32|64 SOURCE_DIR KIVO_HOST_EXE KIVO_NATIVE_PICTURES OUTDIR
# Every demo cartridge that exists at test time is pictured by both builds and the bitmaps
# must agree byte for byte; the checks that need no cartridge run in any case.
set -euo pipefail
bits=$1 source_dir=$2 host=$3 native=$4 out=$5
module=KIVO.SPI
[ "$bits" = 32 ] || module=KIVO.SPH
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ ! -x "$native" ]; then
  echo "FAILED: the native half $native is missing: build the release preset first" >&2
  exit 1
fi

shopt -s nullglob nocaseglob
cartridges=()
for cart in "$source_dir"/demo/*/*.{pce,nes,gb,gbc,sgb,cgb,smc,smd,snd}; do
  cartridges+=("$(cd "$(dirname "$cart")" && pwd)/$(basename "$cart")")
done
shopt -u nocaseglob
mapfile -t cartridges < <(printf '%s\n' ${cartridges[@]+"${cartridges[@]}"} | sort -u | sed '/^$/d')

rm -rf "$out"
mkdir -p "$out/wine" "$out/native" "$out/named" "$out/native-named"
out=$(cd "$out" && pwd)

# Cartridges named outside ASCII: Latin (which fits the usual ANSI code page), Japanese with a
# battery file beside it, and Cyrillic. The wide twins of KIVO.SPH must open all three; the
# eight exports those that fit the code page.
named=()
name_copy() {  # DEMO_FILE NEW_NAME
  if [ -f "$source_dir/demo/$1" ]; then
    cp "$source_dir/demo/$1" "$out/named/$2"
    named+=("$out/named/$2")
  fi
}
name_copy famicom/demo.nes "Ñandú.nes"
name_copy pce/demo.pce "ゲーム.pce"
head -c 8192 /dev/zero > "$out/named/ゲーム.sav"
name_copy gameboy/color.gbc "игра.gbc"

# Wine's drive Z: is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
windows_cartridges=()
for cart in ${cartridges[@]+"${cartridges[@]}"}; do windows_cartridges+=("$(windows_path "$cart")"); done
windows_named=()
for cart in ${named[@]+"${named[@]}"}; do windows_named+=("$(windows_path "$cart")"); done

# The host also pictures the cartridges from two threads at once, except in 32-bit Wine under
# qemu-i386: qemu's user mode loses Wine processes that run two threads at a time (a program of
# two threads that only add numbers crashes there about every second run), so that proof comes
# from the 64-bit host, which runs natively.
. "$here/wine-env.sh"
threads=(--threads)
if [ "$bits" = 32 ] && kivo_wine_under_qemu; then
  threads=()
  echo "32-bit Wine runs under qemu-i386 here: the two-thread check is left to the 64-bit host"
fi

cd "$(dirname "$host")"
"$here/run-wine.sh" "$bits" "$host" ${threads[@]+"${threads[@]}"} "$(windows_path "$out/wine")" \
  ${windows_cartridges[@]+"${windows_cartridges[@]}"} --named ${windows_named[@]+"${windows_named[@]}"} |
  tee "$out/host.log"
"$native" "$out/native" ${cartridges[@]+"${cartridges[@]}"}
"$native" "$out/native-named" ${named[@]+"${named[@]}"}

failed=0
for ((i = 1; i <= ${#cartridges[@]}; ++i)); do
  for kind in plain progress; do
    if ! cmp "$out/wine/$i-$kind.bmp" "$out/native/$i-$kind.bmp"; then
      echo "FAILED: ${cartridges[i - 1]} ($kind): $module and libkivo.so disagree" >&2
      failed=1
    fi
  done
done
# A named cartridge's picture by the wide twins (KIVO.SPH) and by the eight exports (when the
# name fits the code page) agrees with libkivo.so's of the same file; the wide twins and, for
# the Latin name, the eight exports must have made one.
for ((i = 1; i <= ${#named[@]}; ++i)); do
  for made in "$out/wine/named-$i"-*-plain.bmp "$out/wine/named-$i"-*-progress.bmp; do
    kind=${made##*-}
    if ! cmp "$made" "$out/native-named/$i-$kind"; then
      echo "FAILED: ${named[i - 1]} ($(basename "$made")): $module and libkivo.so disagree" >&2
      failed=1
    fi
  done
  want=()
  [ "$bits" = 32 ] || want+=("$out/wine/named-$i-wide-plain.bmp")
  [ "$i" -ne 1 ] || want+=("$out/wine/named-1-ansi-plain.bmp")
  for made in ${want[@]+"${want[@]}"}; do
    [ -f "$made" ] || { echo "FAILED: ${named[i - 1]}: $module made no $(basename "$made")" >&2; failed=1; }
  done
done
if [ "$bits" = 64 ] && ! grep -qF "Reading $(windows_path "$out/named/ゲーム.sav")" "$out/host.log"; then
  echo "FAILED: $module did not read the battery file beside ゲーム.pce by its wide name" >&2
  failed=1
fi
# KIVO.INI beside the DLL: "picture=full" turns the SUPER FAMICOM's picture into its whole
# screen, 24-bit and equal to the kivo tool's full picture, and leaves the PC-Engine's, which
# has no whole screen of its own, as it was;
# a value it does not know leaves the usual picture with a line in the log.
settings="$(dirname "$host")/KIVO.INI"
trap 'rm -f "$settings"' EXIT
tool="$(dirname "$native")/kivo"
screen_run() {  # VALUE OUTDIR CARTRIDGE...
  local value=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  printf '[kivo]\r\npicture=%s\r\n' "$value" > "$settings"
  local windows=() cart
  for cart in "$@"; do windows+=("$(windows_path "$cart")"); done
  "$here/run-wine.sh" "$bits" "$host" "$(windows_path "$dir")" "${windows[@]}" | tee "$dir/host.log"
  rm -f "$settings"
}
pixels() { tail -c +"$(($(od -An -tu4 -j10 -N4 "$1") + 1))" "$1"; }  # a BMP's rows
# The plain picture libkivo.so made of a demo cartridge in the first comparison.
native_picture() {
  local i
  for ((i = 1; i <= ${#cartridges[@]}; ++i)); do
    [ "${cartridges[i - 1]}" != "$1" ] || { echo "$out/native/$i-plain.bmp"; return; }
  done
}
sfc=$(cd "$source_dir/demo" && pwd)/superfamicom/demo.smc pce=$(cd "$source_dir/demo" && pwd)/pce/demo.pce
if [ -f "$sfc" ] && [ -f "$pce" ]; then
  screen_run full "$out/screen" "$sfc" "$pce"
  "$tool" --picture full "$sfc" -o "$out/screen/tool.bmp"
  if ! cmp <(pixels "$out/screen/1-plain.bmp") <(pixels "$out/screen/tool.bmp") ||
     [ "$(od -An -tu2 -j28 -N2 "$out/screen/1-plain.bmp" | tr -d ' ')" != 24 ]; then
    echo "FAILED: with picture=full, $module's picture of $sfc is not the tool's full picture" >&2
    failed=1
  fi
  if ! cmp "$out/screen/2-plain.bmp" "$(native_picture "$pce")"; then
    echo "FAILED: with picture=full, $module changed the picture of $pce" >&2
    failed=1
  fi
fi
# The same code reads the file in both DLLs; under qemu every Wine run more is a chance more of a
# hang, so the 32-bit host leaves this one out.
if [ -f "$sfc" ] && [ "$bits" = 64 ]; then
  screen_run sometimes "$out/unknown" "$sfc"
  if ! cmp "$out/unknown/1-plain.bmp" "$(native_picture "$sfc")" ||
     ! grep -q 'KIVO.INI: no "picture=full" or "picture=plugin"' "$out/unknown/host.log"; then
    echo "FAILED: with picture=sometimes, $module did not keep the usual picture and say so" >&2
    failed=1
  fi
fi
if [ ${#cartridges[@]} -eq 0 ]; then
  echo "FAILED: no demo cartridges under $source_dir/demo: nothing to compare" >&2
  exit 1
fi
echo "pictures of ${#cartridges[@]} cartridges agree between $module and libkivo.so"
exit $failed
