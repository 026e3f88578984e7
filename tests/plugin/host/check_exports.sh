#!/bin/sh
# libkivo.so exports exactly the eight plug-in functions, the four local-memory calls and its
# two calls for thumbnailers.
set -eu
expected="GetArchiveInfo GetFile GetFileInfo GetPicture GetPictureInfo GetPluginInfo GetPreview IsSupported KivoGetFullPicture KivoIsCartridge LocalFree LocalLock LocalSize LocalUnlock"
actual=$(nm -D --defined-only "$1" | awk '$2 ~ /^[TtWwDdBbRr]$/ {print $3}' | grep -v '^_' | sort | tr '\n' ' ' | sed 's/ $//')
all=$(nm -D --defined-only "$1" | awk 'NF == 3 {print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$all" != "$expected" ]; then
  echo "libkivo.so exports: $all"
  echo "expected:           $expected"
  exit 1
fi
echo "exports: $actual"
