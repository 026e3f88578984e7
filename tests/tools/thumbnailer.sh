#!/usr/bin/env bash
# The installed thumbnailer run exactly as a file manager runs it: the Exec line of
# ROOT/usr/share/thumbnailers/kivo.thumbnailer with %s, %i and %o substituted, and the kivo of
# ROOT/usr/bin found through PATH. Every demo cartridge gets thumbnails at the usual sizes;
# the failure paths are checked as well.
#   thumbnailer.sh ROOT SOURCE_DIR
set -u
root=$1 source_dir=$2
entry="$root/usr/share/thumbnailers/kivo.thumbnailer"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }
export PATH="$root/usr/bin:$PATH"

[ -f "$entry" ] || { echo "FAILED: no $entry"; exit 1; }
exec_line=$(sed -n 's/^Exec=//p' "$entry")
try_exec=$(sed -n 's/^TryExec=//p' "$entry")
[ "$(command -v "$try_exec")" = "$root/usr/bin/kivo" ] || fail "TryExec $try_exec is not the installed kivo"
for type in application/x-nes-rom application/x-gameboy-rom application/x-gameboy-color-rom \
            application/vnd.nintendo.snes.rom application/zip application/x-7z-compressed application/gzip \
            application/x-snes-rom application/x-pc-engine-rom; do
  grep -q "^MimeType=.*$type;" "$entry" || fail "$type is not registered"
done

# Runs the Exec line for INPUT at SIZE into OUTPUT; its words are split before substitution,
# as the desktop-entry rules have it, so a path with blanks stays one argument.
thumbnail() {
  local size=$1 input=$2 output=$3 words=() word
  read -r -a words <<< "$exec_line"
  local argv=()
  for word in "${words[@]}"; do
    case $word in
      %s) argv+=("$size") ;;
      %i) argv+=("$input") ;;
      %o) argv+=("$output") ;;
      *) argv+=("$word") ;;
    esac
  done
  "${argv[@]}" 2> "$work/stderr"
}

# Width and height from a PNG's IHDR chunk; empty when the file is no PNG.
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || return 0
  od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}

# Failure paths: a file that is no cartridge and a missing file give a non-zero status and
# leave no thumbnail behind.
printf 'not a cartridge\n' > "$work/notes with blanks.nes"
for input in "$work/notes with blanks.nes" "$work/missing.gb"; do
  rm -f "$work/fail.png"
  thumbnail 128 "$input" "$work/fail.png"; status=$?
  [ $status -ne 0 ] || fail "$input: exit status 0 without a picture"
  [ ! -e "$work/fail.png" ] || fail "$input: a thumbnail was left behind"
  [ -s "$work/stderr" ] || fail "$input: no reason given on standard error"
done

shopt -s nullglob nocaseglob
cartridges=("$source_dir"/demo/*/*.{pce,nes,gb,gbc,sgb,cgb,smc,smd,sfc})
shopt -u nocaseglob
for cart in ${cartridges[@]+"${cartridges[@]}"}; do
  # The thumbnailer draws the SUPER FAMICOM's full picture; the other consoles ignore the option.
  kivo --picture full "$cart" -o "$work/full.png" 2> "$work/stderr" || { fail "$cart: no picture: $(cat "$work/stderr")"; continue; }
  read -r width height <<< "$(png_size "$work/full.png")"
  longer=$(( width > height ? width : height ))
  for size in 128 256 512 1024; do
    rm -f "$work/thumb.png"
    thumbnail "$size" "$cart" "$work/thumb.png" || { fail "$cart at $size: $(cat "$work/stderr")"; continue; }
    read -r w h <<< "$(png_size "$work/thumb.png")"
    [ -n "${w:-}" ] || { fail "$cart at $size: not a PNG"; continue; }
    expected_longer=$(( size < longer ? size : longer ))
    [ $(( w > h ? w : h )) -eq $expected_longer ] ||
      fail "$cart at $size: ${w}x${h} does not fill $expected_longer (picture ${width}x${height})"
    # The aspect ratio holds to within the rounding of one pixel.
    [ $(( (w * height - h * width) ** 2 )) -le $(( longer * longer )) ] ||
      fail "$cart at $size: ${w}x${h} distorts ${width}x${height}"
    if [ "$size" -ge "$longer" ]; then
      cmp -s "$work/thumb.png" "$work/full.png" || fail "$cart at $size: a fitting picture was altered"
    fi
  done
  # A write that fails part-way leaves nothing behind (the file size limit makes it fail).
  rm -f "$work/thumb.png"
  ( trap '' XFSZ; ulimit -f 0; thumbnail 128 "$cart" "$work/thumb.png" ); status=$?
  [ $status -ne 0 ] || fail "$cart: a failed write exits with status 0"
  [ ! -e "$work/thumb.png" ] || fail "$cart: a failed write left a file behind"
done

if [ ${#cartridges[@]} -eq 0 ]; then
  fail "no demo cartridges found: the thumbnails were not checked"
else
  echo "thumbnails of ${#cartridges[@]} cartridges checked"
fi
exit $failed
