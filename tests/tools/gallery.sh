#!/bin/sh
# --gallery as a person meets it: OUT/index.html opened in headless Chromium, where every
# picture must load, with one tile per picture grouped by console, the failures with their
# reasons, and nothing fetched from outside OUT. A screenshot of the page is kept in
# SHOT (tests/tools/gallery-screenshot.png is one that was looked at).
#   gallery.sh KIVO SOURCE_DIR SHOT
set -u
kivo=$1 demo=$2/demo shot=$3
. "$(dirname "$0")/test_lib.sh"
browser=$(command -v chromium || command -v chromium-browser) ||
  { echo "FAILED: chromium is missing: run './kivo.sh setup' as root"; exit 1; }

mkdir -p "$work/roms/Japan" "$work/roms/USA & Europe"
cp "$demo/famicom/demo.nes" "$demo/pce/demo.pce" "$work/roms/Japan/"
cp "$demo/gameboy/demo.gb" "$demo/gameboy/color.gbc" "$demo/gameboy/super.sgb" "$work/roms/USA & Europe/"
cp "$demo/superfamicom/demo.smc" "$work/roms/USA & Europe/<b>odd\"name.smc"
head -c 16 /dev/zero > "$work/roms/Japan/broken.pce"
"$kivo" "$work/roms" -o "$work/out" -j 2 --gallery > /dev/null 2>&1; status=$?
[ $status -eq 1 ] || fail "a run with one failure exits with $status"
page=$work/out/index.html
[ -f "$page" ] || { echo "FAILED: no index.html"; exit 1; }

# The page itself: one tile per picture, sections in console order, the failure and why.
[ "$(grep -c '<figure' "$page")" -eq 6 ] || fail "not 6 tiles: $(grep -c '<figure' "$page")"
sections=$(grep -o '<h2>[^<]*</h2>' "$page" | sed 's/<[^>]*>//g' | tr '\n' '|')
[ "$sections" = "PC-Engine|FAMICOM|GAMEBOY|SUPER FAMICOM|Failed|" ] || fail "sections: $sections"
grep -q 'broken.pce: <span class="reason">the console failed to start' "$page" || fail "the failure is not listed with its reason"
grep -q "<b>USA &amp; Europe/&lt;b&gt;odd&quot;name.smc</b>" "$page" || fail "a file name is not escaped"
! grep -Eiq '(src|href)="?(https?:|//)|@import|url\(' "$page" || fail "the page refers to an outside resource"
grep -q 'image-rendering: pixelated' "$page" || fail "pictures are not drawn with crisp pixels"

# In the browser: a checker page beside OUT frames the gallery and writes what it found.
cat > "$work/check.html" <<'HTML'
<!DOCTYPE html><html><body><iframe id="g" src="out/index.html" width="1200" height="800"></iframe>
<script>
document.getElementById('g').onload = function () {
  var images = this.contentDocument.images, good = 0, bad = [];
  for (var i = 0; i < images.length; i++) {
    if (images[i].complete && images[i].naturalWidth > 0) good++; else bad.push(images[i].getAttribute('src'));
  }
  document.body.setAttribute('data-result', 'loaded ' + good + ' of ' + images.length + ' broken [' + bad.join(' ') + ']');
};
</script></body></html>
HTML
chrome() {
  timeout 60 "$browser" --headless --no-sandbox --disable-gpu --allow-file-access-from-files \
    --user-data-dir="$work/profile" --no-first-run --hide-scrollbars "$@" 2> "$work/chromium.log"
}
chrome --virtual-time-budget=5000 --dump-dom "file://$work/check.html" > "$work/dom"
result=$(grep -o 'data-result="[^"]*"' "$work/dom")
[ "$result" = 'data-result="loaded 6 of 6 broken []"' ] ||
  fail "in Chromium: ${result:-no result} $(tail -3 "$work/chromium.log")"

chrome --window-size=1280,2600 --screenshot="$shot" "file://$page" > /dev/null
[ "$(head -c 8 "$shot" 2> /dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "no screenshot: $(tail -3 "$work/chromium.log")"
exit $failed
