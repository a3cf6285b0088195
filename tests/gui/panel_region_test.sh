#!/usr/bin/env bash
# The preview region dragged off the picture computes no preview (the view shows the
# unprocessed picture), and a region drag whose button is released over the panel
# ends there: the region does not follow the mouse back over the picture.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
blurred=$ARTIFACTS/blurred.png
convert "$top/samples/camera.png" -blur 0x2 "$blurred"

start_main_window
open_picture "$blurred"
open_correction $FOCUS_BUTTON

# Zoom out (toolbar button) until the picture is at most 60 % large, so that a drag
# within the image area can carry the 300-pixel region off the picture.
readonly ZOOM_OUT_BUTTON="581 23"
zoom_percent() { probe combo main $CMD_ZOOM_COMBO | awk '{ print int($2) }'; }
for _ in 1 2 3 4 5 6; do
  [ "$(zoom_percent)" -le 60 ] && break
  # shellcheck disable=SC2086
  click_client $ZOOM_OUT_BUTTON
  sleep 0.5
done
[ "$(zoom_percent)" -le 60 ] || fail "could not zoom out: $(probe combo main $CMD_ZOOM_COMBO)"
read -r l t r b < <(probe rect panel)
xdotool mousemove $(((l + r) / 2)) $((b - 8))
sleep 1

read -r cx cy < <(image_area_centre)
grab_patch "$ARTIFACTS/middle_before.png" "$cx" "$cy" 60
middle_changed() {
  grab_patch "$ARTIFACTS/middle_now.png" "$cx" "$cy" 60
  [ "$(pixels_differing "$ARTIFACTS/middle_before.png" "$ARTIFACTS/middle_now.png")" -gt 50 ]
}
middle_unprocessed() { ! middle_changed; }

click_panel_control $IDC_PREVIEW
wait_until 30 middle_changed || fail "the preview did not show"

# Drag the region (under the middle) 250 pixels to the left: off the picture.
xdotool mousemove "$cx" "$cy"
sleep 0.5
xdotool mousedown 1
for dx in 50 100 150 200 250; do
  xdotool mousemove $((cx - dx)) "$cy"
  sleep 0.1
done
xdotool mouseup 1
wait_until 30 middle_unprocessed || fail "the picture keeps a preview with the region off it"
screenshot panel_region_off
panel_open || fail "the panel closed"

# Grab the region again and release the button over the panel.
xdotool mousemove $((cx - 250)) "$cy"
sleep 0.5
xdotool mousedown 1
for x in $((cx - 200)) $((cx - 100)) "$cx" $((cx + 100)); do
  xdotool mousemove "$x" "$cy"
  sleep 0.1
done
xdotool mousemove $(((l + r) / 2)) $((b - 8))
sleep 0.3
xdotool mouseup 1
sleep 0.5
# Back over the picture with no button held: the drag is over, nothing follows.
xdotool mousemove "$cx" $((cy + 60))
sleep 2
# A preview of the region's last place may still be on its way on a slow machine.
wait_screen_settled region_settled 60 "400x400+$((cx - 200))+$((cy - 200))" ||
  fail "the view did not settle after the drag"
grab_patch "$ARTIFACTS/view_1.png" "$cx" "$cy" 400
for y in 80 100 120; do
  xdotool mousemove $((cx - 60)) $((cy + y))
  sleep 0.3
done
sleep 1
grab_patch "$ARTIFACTS/view_2.png" "$cx" "$cy" 400
n=$(pixels_differing "$ARTIFACTS/view_1.png" "$ARTIFACTS/view_2.png")
[ "$n" -eq 0 ] || fail "the region followed the mouse after its button was released ($n pixels)"

click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"
xdotool key --window "$main_window" alt+F4
wait_tarnwick_exit 30 || fail "program did not end"
echo "preview region ok"
