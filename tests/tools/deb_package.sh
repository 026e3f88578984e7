#!/bin/sh
# The Debian package as CPack builds it, checked without installing it: its control fields
# and file list, then its contents unpacked into a temporary root where the thumbnailer test
# runs the packaged kivo.
#   deb_package.sh BUILD_DIR SOURCE_DIR
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

cpack --config "$1/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
set -- "$work"/out/kivo_*.deb "$2"
[ -f "$1" ] || { echo "FAILED: no kivo_*.deb was built"; exit 1; }
deb=$1 source_dir=$2

dpkg-deb -f "$deb" Package | grep -qx kivo || fail "package name"
dpkg-deb -f "$deb" Version | grep -qx '0\.21' || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q 'libpng16-16' || fail "Depends lacks libpng: $depends"
echo "$depends" | grep -q 'libc6' || fail "Depends lacks libc6: $depends"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files"
for file in /usr/bin/kivo /usr/include/kivo.h /usr/share/thumbnailers/kivo.thumbnailer \
            /usr/share/man/man1/kivo.1.gz; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -q '/libkivo\.so\.0' "$work/files" || fail "the package lacks libkivo.so.0"
outside=$(grep -Ev '^/$|^/usr/?$|^/usr/(bin|include|lib|share)(/|$)' "$work/files" | tr '\n' ' ')
[ -z "$outside" ] || fail "files outside /usr/{bin,include,lib,share}: $outside"


# apt resolves the dependencies on this system as it would for 'apt-get install ./kivo_*.deb'.
if command -v apt-get > /dev/null; then
  apt-get install --simulate "$deb" > "$work/apt.log" 2>&1 ||
    fail "apt-get cannot install the package: $(tail -3 "$work/apt.log")"
fi

dpkg-deb -x "$deb" "$work/root"
"$(dirname "$0")/thumbnailer.sh" "$work/root" "$source_dir" || failed=1
exit $failed
