#!/usr/bin/env bash
# The point menu of a motion path opened with the right button over a point, then
# closed: the view shows the preview (the result) again, not the unprocessed picture
# of the before/after comparison that the same press would start.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
blurred=$ARTIFACTS/motion_blurred.png
convert "$top/samples/camera.png" -define convolve:scale='!' -morphology Convolve Rectangle:17x1 "$blurred"

start_main_window
open_picture "$blurred"
open_correction $MOTION_BUTTON
read -r cx cy < <(image_area_centre)
area="300x300+$((cx - 150))+$((cy - 150))"
ctrl_click() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool keydown ctrl
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool keyup ctrl
  sleep 0.2
}
ctrl_click $((cx - 8)) "$cy"
ctrl_click $((cx + 8)) "$cy"
wait_until 10 marker_at $((cx + 8)) "$cy" || fail "no path marker"
screenshot unprocessed
click_panel_control $IDC_PREVIEW
wait_until 20 panel_has $IDC_PREVIEW check 1 || fail "Preview did not check"
xdotool mousemove $((cx + 100)) $((cy + 100))
wait_screen_settled preview 60 "$area" || fail "the preview did not settle"
n=$(pixels_differing "$ARTIFACTS/unprocessed.png[$area]" "$ARTIFACTS/preview.png[$area]")
[ "$n" -gt 1000 ] || fail "the preview did not change the view ($n pixels)"

# The menu over the second point, closed with Escape.
xdotool mousemove $((cx + 8)) "$cy"
sleep 0.5
xdotool click 3
wait_popup '#32768' 20 || fail "no point menu"
sleep 0.3
xdotool key Escape
wait_popup_gone '#32768' 20 || fail "the point menu stayed open"
# The mouse stays on the point (moving off it would redraw the view for the hover
# colours). The markers are drawn in their hover colours: only pixels away from them
# count.
crop="200x120+$((cx - 100))+$((cy + 20))"
wait_screen_settled after_menu 30 "$crop" || fail "the view did not settle after the menu"
n=$(pixels_differing "$ARTIFACTS/preview.png[$crop]" "$ARTIFACTS/after_menu.png[$crop]")
[ "$n" -eq 0 ] || fail "after the point menu the view no longer shows the preview ($n pixels differ)"

click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"
close_tarnwick 30 || fail "program did not end"
echo "point menu ok"
