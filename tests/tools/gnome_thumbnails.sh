#!/bin/sh
# Thumbnails made by GNOME's own thumbnail factory (python3-gi, GnomeDesktop 3.0) with the
# kivo package installed on this machine, since the factory runs thumbnailers in a sandbox
# that sees only the system's /usr. Needs root, as './kivo.sh test' has in CI; a kivo
# package this test installs is removed again.
#   gnome_thumbnails.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 demo=$2/demo
work=$(mktemp -d)
installed_here=0
cleanup() {
  [ $installed_here -eq 0 ] || dpkg --remove kivo > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
[ "$(id -u)" -eq 0 ] || { echo "FAILED: installs the kivo package, so it needs root"; exit 1; }
/usr/bin/python3 -c 'import gi; gi.require_version("GnomeDesktop", "3.0")' 2> /dev/null ||
  { echo "FAILED: python3-gi and gir1.2-gnomedesktop-3.0 are missing: run './kivo.sh setup'"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
dpkg -s kivo > /dev/null 2>&1 || installed_here=1
apt-get install -y -o DPkg::Lock::Timeout=300 "$(ls "$work"/out/kivo_*.deb)" > "$work/apt.log" 2>&1 ||
  { tail -5 "$work/apt.log"; echo "FAILED: cannot install the kivo package"; exit 1; }

. "$(dirname "$0")/demo_collection.sh"
mkdir "$work/roms" && demo_collection "$demo" "$work/roms" || exit 1
/usr/bin/python3 "$(dirname "$0")/gnome_thumbnails.py" /usr/share/thumbnailers/kivo.thumbnailer "$work"/roms/*
