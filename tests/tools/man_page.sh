#!/bin/sh
# The manual page renders without warnings and documents every option kivo --help lists.
#   man_page.sh KIVO SOURCE_DIR
set -u
kivo=$1 page="$2/data/kivo.1"
failed=0
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l --warnings=all "$page" 2>&1 > /dev/null)
[ -z "$warnings" ] || { echo "FAILED: man warns: $warnings"; failed=1; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2> /dev/null | col -b)
[ -n "$text" ] || { echo "FAILED: man renders nothing"; exit 1; }
options=$("$kivo" --help | grep -Eo -- '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u)
[ -n "$options" ] || { echo "FAILED: no options found in kivo --help"; exit 1; }
for option in $options; do
  printf '%s\n' "$text" | grep -Eq -- "(^|[ ,])$option([ ,]|$)" ||
    { echo "FAILED: the manual does not document $option"; failed=1; }
done
exit $failed
