# The start every tool test shares, sourced: a private work folder, removed on exit, and
# fail, which reports a check that failed and makes the test fail when it ends (exit $failed).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }
