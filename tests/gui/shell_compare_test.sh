#!/usr/bin/env bash
# Before and after: while the right button is held the view shows the opened
# picture, and releasing it shows the result again (here a preview of the
# out-of-focus correction, which changes a region of the result).
. "$(dirname "$0")/lib.sh" "$@"

work=$ARTIFACTS/files
rm -rf "$work"
mkdir -p "$work"
convert "$(dirname "$0")/../../samples/camera.png" -blur 0x2 "$work/blurred.png"

# The image area of the screen, as a crop geometry.
view_geometry() {
  local cl ct cr cb tb dl
  read -r cl ct cr cb <<<"$(probe rect client)"
  read -r _ _ _ _ tb _ dl <<<"$(probe layout)"
  echo "$((dl - 10))x$((cb - ct - tb - 40))+$cl+$((ct + tb + 10))"
}
differing_pixels() {
  compare -metric AE "$ARTIFACTS/$1.png[$3]" "$ARTIFACTS/$2.png[$3]" null: 2>&1 || true
}

win=$(start_tarnwick_fresh) || fail "no main window"
open_picture "$win" "$work/blurred.png"
wait_probe "enabled" 60 button $CMD_OUT_OF_FOCUS || fail "picture not opened"
probe command $CMD_OUT_OF_FOCUS >/dev/null  # Out of Focus Correction
wait_probe "Out of Focus Correction" 30 text panel || fail "no deblur panel"
geometry=$(view_geometry)
screenshot plain
read -r left top right bottom <<<"$(probe rect panel $IDC_PREVIEW)"
xdotool mousemove $((left + 6)) $(((top + bottom) / 2)) click 1
# Wait until the preview has changed the view and the view has settled.
end=$((SECONDS + 90))
while :; do
  [ $SECONDS -lt $end ] || fail "the preview did not change the view"
  sleep 0.5
  screenshot result
  [ "$(differing_pixels plain result "$geometry")" -gt 1000 ] || continue
  sleep 0.5
  screenshot settled
  [ "$(differing_pixels result settled "$geometry")" = 0 ] && break
done
read -r cl ct cr cb <<<"$(probe rect client)"
# Takes screenshot NAME until it differs from (or, with "same", equals) shot OTHER.
wait_view() {
  local name=$1 how=$2 other=$3 end=$((SECONDS + 20)) n
  while [ $SECONDS -lt $end ]; do
    screenshot "$name"
    n=$(differing_pixels "$other" "$name" "$geometry")
    if [ "$how" = same ]; then [ "$n" = 0 ] && return 0; else [ "$n" -gt 1000 ] && return 0; fi
    sleep 0.3
  done
  return 1
}
xdotool mousemove $((cl + 60)) $((cb - 60)) mousedown 3
wait_view opened differs result || fail "the right button did not show the opened picture"
xdotool mouseup 3
wait_view result-again same result || fail "releasing the right button did not show the result"

probe command 2 panel >/dev/null  # Cancel
wait_probe "enabled" 30 button $CMD_OPEN || fail "panel did not close"
close_tarnwick 30 || fail "program did not end"
echo "before and after ok"
