#!/bin/sh
# Thumbnails made by KDE's own preview machinery (KIO::PreviewJob, through the thumbnail worker
# of kio-extras) with the kivo-kde and libkivo0 packages installed on this machine, since KIO
# finds thumbnail plug-ins only in Qt's plug-in folders. Needs root, as './kivo.sh test' has in
# CI; the packages this test installs are removed again.
#   kde_thumbnails.sh BUILD_DIR SOURCE_DIR PREVIEW_PROGRAM KIVO
set -u
build=$1 demo=$2/demo previews=$3 kivo=$4
work=$(mktemp -d)
installed_here=""
cleanup() {
  # The plug-in's package first: it depends on the library's.
  [ -z "$installed_here" ] || dpkg --remove $installed_here > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
[ "$(id -u)" -eq 0 ] || { echo "FAILED: installs the kivo-kde package, so it needs root"; exit 1; }
[ -e "$(dpkg -L kio-extras 2> /dev/null | grep '/kio/thumbnail\.so$' | head -n 1)" ] ||
  { echo "FAILED: KIO's thumbnail worker (kio-extras) is missing: run './kivo.sh setup'"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
for package in kivo-kde libkivo0; do
  dpkg -s "$package" > /dev/null 2>&1 || installed_here="$installed_here $package"
done
apt-get install -y -o DPkg::Lock::Timeout=300 "$(ls "$work"/out/libkivo0_*.deb)" \
  "$(ls "$work"/out/kivo-kde_*.deb)" > "$work/apt.log" 2>&1 ||
  { tail -5 "$work/apt.log"; echo "FAILED: cannot install the kivo-kde and libkivo0 packages"; exit 1; }

# The GNOME test's collection, each picture compared with the one kivo --thumbnail writes; then
# files with a cartridge's ending that hold none.
. "$(dirname "$0")/demo_collection.sh"
mkdir "$work/roms" && demo_collection "$demo" "$work/roms" || exit 1
set --
for cart in "$work"/roms/*; do
  reference="$work/$(basename "$cart").png"
  "$kivo" --thumbnail -s 128 "$cart" "$reference" ||
    { echo "FAILED: kivo --thumbnail $cart, the picture to compare with"; exit 1; }
  set -- "$@" "$cart" "$reference"
done
head -c 100 "$demo/famicom/demo.nes" > "$work/roms/truncated.nes"
yes kivo | head -c 300 > "$work/roms/garbage.sfc"
printf 'PK\003\004not a zip' > "$work/roms/broken.zip"
for broken in truncated.nes garbage.sfc broken.zip; do set -- "$@" "$work/roms/$broken" -; done

# KIO's settings, cache and worker sockets go into folders of the test's own.
mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
  "$previews" 128 "$@"
