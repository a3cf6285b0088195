#!/usr/bin/env bash
# A preview region dragged and released outside the main window: the drag ends there
# and the preview is recomputed once where the region was left, without the mouse
# coming back over the picture.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
blurred=$ARTIFACTS/blurred.png
convert "$top/samples/camera.png" -blur 0x2 "$blurred"

start_main_window
open_picture "$blurred"
open_correction $FOCUS_BUTTON

read -r cx cy < <(image_area_centre)
grab_patch "$ARTIFACTS/left_before.png" $((cx - 125)) "$cy" 30
grab_patch "$ARTIFACTS/right_before.png" $((cx + 190)) "$cy" 30
patch_changed() {  # name x y side: the patch differs from its "before" picture
  grab_patch "$ARTIFACTS/$1_now.png" "$2" "$3" "$4"
  [ "$(pixels_differing "$ARTIFACTS/$1_before.png" "$ARTIFACTS/$1_now.png")" -gt 50 ]
}
patch_same() { ! patch_changed "$@"; }

click_panel_control $IDC_PREVIEW
wait_until 30 patch_changed left $((cx - 125)) "$cy" 30 || fail "the first preview did not show"
patch_same right $((cx + 190)) "$cy" 30 || fail "the preview reaches beyond its region"

# Drag the region 80 pixels to the right, then down out of the window, and release
# the button there.
read -r _ _ _ wb < <(probe rect main)
xdotool mousemove "$cx" "$cy"
sleep 0.5
xdotool mousedown 1
for dx in 10 20 30 40 50 60 70 80; do
  xdotool mousemove $((cx + dx)) "$cy"
  sleep 0.1
done
for y in $((cy + 100)) $((wb - 10)) $((wb + 20)) $((wb + 40)); do
  xdotool mousemove $((cx + 80)) "$y"
  sleep 0.1
done
xdotool mouseup 1
wait_until 30 patch_changed right $((cx + 190)) "$cy" 30 ||
  fail "released outside the window, the preview did not move with the region"
wait_until 10 patch_same left $((cx - 125)) "$cy" 30 || fail "the old preview place kept its preview"
screenshot released_outside

# Back over the picture with no button held: the region stays where it was dropped.
xdotool mousemove $((cx - 60)) $((cy + 80))
sleep 1
patch_same left $((cx - 125)) "$cy" 30 || fail "the region followed the mouse after the release"

click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"
close_tarnwick 30 || fail "program did not end"
echo "region released outside ok"
