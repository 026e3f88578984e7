#!/bin/sh
# The Debian packages as CPack builds them, checked without installing them: lintian finds
# nothing; the library, its development files and the command are split as Debian asks for a
# shared library, and KDE's plug-in, where it is built, has a package of its own; then the
# command's package is unpacked into a temporary root where the thumbnailer test runs the
# packaged kivo.
#   deb_package.sh BUILD_DIR SOURCE_DIR
set -eu
. "$(dirname "$0")/test_lib.sh"

cpack --config "$1/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
source_dir=$2
tool=$(ls "$work"/out/kivo_0.21_*.deb) library=$(ls "$work"/out/libkivo0_0.21_*.deb) \
  development=$(ls "$work"/out/libkivo-dev_0.21_*.deb) ||
  { echo "FAILED: not the three packages: $(ls "$work/out")"; exit 1; }
# Built only where KIO's development files are; where they are, its package must be there too.
kde=""
if [ -e "$1/tools/kde/kivothumbnail.so" ]; then
  kde=$(ls "$work"/out/kivo-kde_0.21_*.deb) || { echo "FAILED: no kivo-kde package: $(ls "$work/out")"; exit 1; }
fi

command -v lintian > /dev/null || { echo "FAILED: lintian is missing: run './kivo.sh setup' as root"; exit 1; }
lintian "$tool" "$library" "$development" $kde > "$work/lintian" 2>&1 || true
! grep -E '^[EW]: ' "$work/lintian" || fail "lintian findings (above)"

files() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
has() { files "$1" | grep -qx "$2" || fail "$(basename "$1") lacks $2"; }
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2> /dev/null || echo x86_64-linux-gnu)
for package in "$tool" "$library" "$development" $kde; do
  name=$(dpkg-deb -f "$package" Package)
  has "$package" "/usr/share/doc/$name/copyright"
  has "$package" "/usr/share/doc/$name/changelog.gz"
  outside=$(files "$package" | grep -Ev '^/$|^/usr/?$|^/usr/(bin|include|lib|share)(/|$)' | tr '\n' ' ')
  [ -z "$outside" ] || fail "$name: files outside /usr/{bin,include,lib,share}: $outside"
done

# The runtime library: named after its SONAME, in the multiarch folder, ldconfig by trigger.
for file in /usr/lib/$multiarch/libkivo.so.0 /usr/lib/$multiarch/libkivo.so.0.21; do has "$library" "$file"; done
dpkg-deb -x "$library" "$work/library"
readelf -d "$work/library/usr/lib/$multiarch/libkivo.so.0.21" | grep -q 'SONAME.*\[libkivo\.so\.0\]' ||
  fail "the library's SONAME is not libkivo.so.0"
dpkg-deb -e "$library" "$work/control"
grep -qx 'activate-noawait ldconfig' "$work/control/triggers" 2> /dev/null || fail "libkivo0 has no ldconfig trigger"
[ ! -e "$work/control/postinst" ] && [ ! -e "$work/control/postrm" ] ||
  fail "libkivo0 has maintainer scripts: $(cat "$work/control/postinst" "$work/control/postrm" 2> /dev/null)"
grep -qx 'libkivo 0 libkivo0 (>= 0.21)' "$work/control/shlibs" || fail "shlibs: $(cat "$work/control/shlibs")"

# The development files: the header and the link, bound to this very library.
has "$development" /usr/include/kivo.h
dpkg-deb -c "$development" | grep -q "/usr/lib/$multiarch/libkivo.so -> libkivo.so.0$" ||
  fail "libkivo-dev lacks the libkivo.so link"
dpkg-deb -f "$development" Depends | grep -qx 'libkivo0 (= 0.21)' || fail "libkivo-dev Depends: $(dpkg-deb -f "$development" Depends)"

# The command.
for file in /usr/bin/kivo /usr/share/thumbnailers/kivo.thumbnailer /usr/share/man/man1/kivo.1.gz; do
  has "$tool" "$file"
done
! files "$tool" | grep -q 'libkivo\|kivo\.h' || fail "the kivo package holds library files"
depends=$(dpkg-deb -f "$tool" Depends)
for library_package in libpng16-16 libarchive13 libc6; do
  echo "$depends" | grep -q "$library_package" || fail "kivo's Depends lacks $library_package: $depends"
done

# KDE's plug-in: in Qt's plug-in folder where KIO looks for thumbnailers, bound to this very
# library and to KIO's by shlibdeps.
if [ -n "$kde" ]; then
  files "$kde" | grep -qx "/usr/lib/$multiarch/qt5/plugins/kf5/thumbcreator/kivothumbnail.so" ||
    fail "kivo-kde lacks the plug-in in Qt's kf5/thumbcreator folder: $(files "$kde" | tr '\n' ' ')"
  depends=$(dpkg-deb -f "$kde" Depends)
  for needed in 'libkivo0 (= 0.21)' libkf5kiogui5 libqt5gui5; do
    echo "$depends" | grep -qF "$needed" || fail "kivo-kde's Depends lacks $needed: $depends"
  done
fi

# apt resolves the dependencies on this system as it would for 'apt-get install ./*.deb'.
if command -v apt-get > /dev/null; then
  apt-get install --simulate "$tool" "$library" "$development" $kde > "$work/apt.log" 2>&1 ||
    fail "apt-get cannot install the packages: $(tail -3 "$work/apt.log")"
fi

dpkg-deb -x "$tool" "$work/root"
"$(dirname "$0")/thumbnailer.sh" "$work/root" "$source_dir" || failed=1
exit $failed
