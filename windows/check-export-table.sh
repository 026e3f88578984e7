#!/bin/sh
# The export and import tables of KIVO.SPI as a viewer's loader sees them: a 32-bit DLL named
# KIVO.SPI that exports exactly the eight plug-in functions, undecorated, with ordinals 1..8 in
# alphabetical order, and imports only DLLs that every Windows system has. KIVO.SPH, the 64-bit
# build, is checked the same way, with the five twins for wide-character names after the eight.
set -eu
dll=$1
module=$(basename "$dll")
# Listed as objdump prints the name table: sorted by name, each with its ordinal - 1.
expected='[   0] GetArchiveInfo
[   1] GetFile
[   2] GetFileInfo
[   3] GetPicture
[   4] GetPictureInfo
[   5] GetPluginInfo
[   6] GetPreview
[   7] IsSupported'
count=8
case $module in
  KIVO.SPH)
    format=pei-x86-64 objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump} count=13
    # The eight, then the twins for wide-character names at ordinals 9 to 13.
    expected='[   0] GetArchiveInfo
[   1] GetFile
[   2] GetFileInfo
[   3] GetPicture
[   4] GetPictureInfo
[  10] GetPictureInfoW
[  11] GetPictureW
[   5] GetPluginInfo
[   8] GetPluginInfoW
[   6] GetPreview
[  12] GetPreviewW
[   7] IsSupported
[   9] IsSupportedW'
    ;;
  *) format=pei-i386 objdump=${OBJDUMP:-i686-w64-mingw32-objdump} ;;
esac
dump=$(mktemp)
trap 'rm -f "$dump"' EXIT
"$objdump" -p "$dll" > "$dump"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

grep -q "file format $format\$" "$dump" || fail "not a $format file"
grep -Eq "^Name[[:space:]]+[0-9a-f]+ $module\$" "$dump" || fail "module name is not $module"
grep -Eq '^Ordinal Base[[:space:]]+1$' "$dump" || fail "ordinals do not start at 1"
addresses=$(sed -n '/^Export Address Table -- /,/^$/p' "$dump" | grep -c 'Export RVA' || true)
[ "$addresses" -eq $count ] || fail "$addresses exported addresses, not $count"
names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$dump" | sed -n 's/^[[:space:]]\{1,\}\(\[.*\)$/\1/p')
[ "$names" = "$expected" ] || fail "exported names and ordinals (ordinal - 1, name):
$names"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$dump")
[ -n "$imports" ] || fail "no imports found"
for dll_name in $imports; do
  case $(echo "$dll_name" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll) ;;
    *) fail "imports $dll_name, which a Windows system does not provide" ;;
  esac
done
[ $failed -eq 0 ] && echo "$module: $count exports 1..$count, imports $(echo $imports)"
exit $failed
