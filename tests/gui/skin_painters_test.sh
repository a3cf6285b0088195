#!/usr/bin/env bash
# The skin's painters on real controls: the Winelib program tarnwick-skin-paint-harness
# creates a status bar, check boxes, a group box, combo boxes, trackbars, a tab control,
# a report list with its header, a toolbar, a scroll bar and statics under the skin, has
# each paint itself into a bitmap and checks the pixels where the painter puts its
# edges, glyphs, arrows, thumbs, grid lines and captions.
. "$(dirname "$0")/lib.sh" "$@"

out=$ARTIFACTS/harness.txt
if ! (cd "$BIN_DIR" && timeout 120 wine ./tarnwick-skin-paint-harness.exe.so) >"$out" 2>&1; then
  tr -d '\r' <"$out" >&2
  fail "the skin's painters failed checks"
fi
tr -d '\r' <"$out"
grep -q "^passed" "$out" || fail "the painter harness did not finish"
echo "skin painters ok"
