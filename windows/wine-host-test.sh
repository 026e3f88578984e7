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
mkdir -p "$out/wine" "$out/native"
out=$(cd "$out" && pwd)

# Wine's drive Z: is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
windows_cartridges=()
for cart in ${cartridges[@]+"${cartridges[@]}"}; do windows_cartridges+=("$(windows_path "$cart")"); done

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
"$here/run-wine.sh" "$bits" "$host" ${threads[@]+"${threads[@]}"} "$(windows_path "$out/wine")" ${windows_cartridges[@]+"${windows_cartridges[@]}"}
"$native" "$out/native" ${cartridges[@]+"${cartridges[@]}"}

failed=0
for ((i = 1; i <= ${#cartridges[@]}; ++i)); do
  for kind in plain progress; do
    if ! cmp "$out/wine/$i-$kind.bmp" "$out/native/$i-$kind.bmp"; then
      echo "FAILED: ${cartridges[i - 1]} ($kind): $module and libkivo.so disagree" >&2
      failed=1
    fi
  done
done
if [ ${#cartridges[@]} -eq 0 ]; then
  echo "FAILED: no demo cartridges under $source_dir/demo: nothing to compare" >&2
  exit 1
fi
echo "pictures of ${#cartridges[@]} cartridges agree between $module and libkivo.so"
exit $failed
