#!/usr/bin/env bash
# Motion Correction from the interface: three Ctrl+clicked points, a drag of one of
# them, "Duplicate" and "Delete" from the point menu, then OK; the panel closes when
# the run completes. The edited path is a straight horizontal line of 16 pixels, the
# same movement as the photo's blur, so the result must come closer to the original.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
sharp=$ARTIFACTS/sharp.png
blurred=$ARTIFACTS/motion_blurred.png
result=$ARTIFACTS/result.png
convert "$top/samples/camera.png" "$sharp"
# A horizontal movement of 16 pixels: the average of 17 neighbouring pixels in a row.
convert "$sharp" -define convolve:scale='!' -morphology Convolve Rectangle:17x1 "$blurred"

start_main_window
open_picture "$blurred"
open_correction $MOTION_BUTTON

[ "$(probe text panel)" = "Motion correction" ] || fail "panel title: $(probe text panel)"
panel_has $IDC_MOTION_HINT visible 1 || fail "no motion instruction"
panel_has $IDC_DETAIL_SLIDER visible 0 || fail "the level slider shows in motion mode"
panel_has $IDC_DETAIL_LABEL visible 0 || fail "the level label shows in motion mode"
screenshot panel_motion_open

# Three points with Ctrl+click (more than 100 ms apart), the middle one off the line.
read -r cx cy < <(image_area_centre)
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
points=("$((cx - 8)) $cy" "$cx $((cy + 10))" "$((cx + 8)) $cy")
# OK with a single point: no motion PSF can be built; the panel stays as it is.
# shellcheck disable=SC2086
ctrl_click ${points[0]}
click_panel_control 1
dismiss_warning "Cannot generate deconvolution kernel!"
for id in 1 2 $IDC_PREVIEW $IDC_IMPORT_PSF $IDC_METHOD $IDC_POWER; do
  panel_has $id enabled 1 || fail "control $id is disabled after the refused OK"
done
panel_has $IDC_ABORT visible 0 || fail "Abort shows after the refused OK"
for p in "${points[@]:1}"; do
  # shellcheck disable=SC2086
  ctrl_click $p
done
for p in "${points[@]}"; do
  # shellcheck disable=SC2086
  wait_until 10 marker_at $p || fail "no path marker at $p"
done
screenshot panel_motion_points

# Drag the middle point onto the line: hover it (the hand), press, move, release.
xdotool mousemove "$cx" $((cy + 10))
sleep 0.5
xdotool mousedown 1
for dy in 8 6 4 2 0; do
  xdotool mousemove "$cx" $((cy + dy))
  sleep 0.1
done
xdotool mouseup 1
wait_until 10 marker_at "$cx" "$cy" || fail "the dragged point is not at its new place"
marker_at "$cx" $((cy + 10)) && fail "a marker stays at the dragged point's old place"

# Duplicate the last point: a new last point 10 pixels beyond it, away from the one
# before.
xdotool mousemove $((cx + 8)) "$cy"
sleep 0.5
xdotool click 3
wait_popup '#32768' 20 || fail "no point menu"
sleep 0.3
screenshot panel_motion_menu
xdotool key Down Return
wait_until 10 marker_at $((cx + 18)) "$cy" || fail "Duplicate made no new end point"
marker_at $((cx + 8)) "$cy" || fail "the duplicated point itself is gone"

# Delete the new end point from its menu: the three points on the line remain.
xdotool mousemove $((cx + 18)) "$cy"
sleep 0.5
xdotool click 3
wait_popup '#32768' 20 || fail "no point menu"
sleep 0.3
xdotool key Down Down Return
no_marker_at() { ! marker_at "$@"; }
wait_until 10 no_marker_at $((cx + 18)) "$cy" || fail "Delete left the point in place"
for p in "$((cx - 8)) $cy" "$cx $cy" "$((cx + 8)) $cy"; do
  # shellcheck disable=SC2086
  marker_at $p || fail "Delete removed the point at $p"
done
xdotool mousemove $((cx + 100)) $((cy + 100))
sleep 0.5
screenshot panel_motion_edited

click_panel_control 1
wait_until 300 panel_closed || fail "the panel did not close after OK"
screenshot panel_motion_done
save_and_check_sharper "$result" "$blurred" "$sharp"

xdotool key --window "$main_window" alt+F4
wait_tarnwick_exit 30 || fail "program did not end"
echo "motion correction ok"
