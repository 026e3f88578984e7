#!/bin/sh
# 'cmake --install' into a temporary root, then the thumbnailer test on what was installed.
#   installed_thumbnailer.sh BUILD_DIR SOURCE_DIR
set -eu
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$1" --prefix "$root/usr" > /dev/null
for file in usr/bin/kivo usr/include/kivo.h usr/share/thumbnailers/kivo.thumbnailer \
            usr/share/man/man1/kivo.1.gz usr/share/doc/kivo/copyright usr/share/doc/libkivo0/copyright; do
  [ -e "$root/$file" ] || { echo "FAILED: cmake --install did not install $file"; exit 1; }
done
ls "$root"/usr/lib/*/libkivo.so.0 > /dev/null 2>&1 ||
  { echo "FAILED: cmake --install did not install libkivo.so.0 into a multiarch folder"; exit 1; }
"$(dirname "$0")/thumbnailer.sh" "$root" "$2"
