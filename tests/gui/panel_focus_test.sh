#!/usr/bin/env bash
# Out of Focus Correction from the interface, end to end: open a blurred photo, open
# the panel, turn Preview on (the region under the middle of the view changes, the
# rest of the picture does not), press OK, wait for the panel to close, save the
# result, and check that it is sharper than the input against the sharp original.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
sharp=$ARTIFACTS/sharp.png
blurred=$ARTIFACTS/blurred.png
result=$ARTIFACTS/result.png
convert "$top/samples/camera.png" "$sharp"
convert "$sharp" -blur 0x2 "$blurred"

start_main_window
open_picture "$blurred"
open_correction $FOCUS_BUTTON

# The out-of-focus layout: the level slider at 12, no motion instruction, Preview
# unchecked, no progress bar or Abort, the noise list off for "Progressive".
[ "$(probe text panel)" = "Out of Focus Correction" ] || fail "panel title: $(probe text panel)"
panel_has $IDC_DETAIL_SLIDER visible 1 || fail "no level slider"
panel_has $IDC_DETAIL_SLIDER pos 12 || fail "the level does not start at 12"
[ "$(probe text panel $IDC_DETAIL_VALUE)" = "12" ] || fail "the level is not shown as 12"
panel_has $IDC_MOTION_HINT visible 0 || fail "the motion instruction shows in out-of-focus mode"
panel_has $IDC_PREVIEW check 0 || fail "Preview starts checked"
panel_has $IDC_PROGRESS visible 0 || fail "the progress bar shows before a run"
panel_has $IDC_ABORT visible 0 || fail "Abort shows before a run"
panel_has $IDC_NOISE enabled 0 || fail "the noise list is enabled for Progressive"
panel_has $IDC_DROP_PSF enabled 0 || fail "X is enabled without an imported PSF"
[ "$(probe button $CMD_OPEN)" = disabled ] || fail "Open stays enabled while the panel is open"
screenshot panel_focus_open

# A blur of 2 pixels wants a level of about 20: eight clicks on the channel beside the
# thumb, each of which moves the level by exactly one. (The trackbar pages only on
# clicks inside its thin channel, 7 pixels below the control's top.)
read -r _ st sr _ < <(probe rect panel $IDC_DETAIL_SLIDER)
for _ in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((sr - 20)) $((st + 7)) click 1
  sleep 0.3
done
wait_until 10 panel_has $IDC_DETAIL_SLIDER pos 20 || fail "eight clicks did not give level 20: $(panel_control $IDC_DETAIL_SLIDER)"
[ "$(probe text panel $IDC_DETAIL_VALUE)" = "20" ] || fail "the level shows $(probe text panel $IDC_DETAIL_VALUE)"

# Preview: the middle changes, a place far outside the 300 x 300 region does not.
read -r cx cy < <(image_area_centre)
grab_patch "$ARTIFACTS/middle_before.png" "$cx" "$cy"
grab_patch "$ARTIFACTS/corner_before.png" $((cx - 215)) $((cy - 215)) 24
click_panel_control $IDC_PREVIEW
wait_until 20 panel_has $IDC_PREVIEW check 1 || fail "Preview did not check"
changed() {
  grab_patch "$ARTIFACTS/middle_after.png" "$cx" "$cy"
  [ "$(pixels_differing "$ARTIFACTS/middle_before.png" "$ARTIFACTS/middle_after.png")" -gt 200 ]
}
wait_until 30 changed || fail "the preview region did not change"
grab_patch "$ARTIFACTS/corner_after.png" $((cx - 215)) $((cy - 215)) 24
n=$(pixels_differing "$ARTIFACTS/corner_before.png" "$ARTIFACTS/corner_after.png")
[ "$n" -eq 0 ] || fail "$n pixels outside the preview region changed"
screenshot panel_focus_preview

# OK: the run starts on the worker, the panel closes when it completes.
click_panel_control 1
wait_until 120 panel_closed || fail "the panel did not close after OK"
[ "$(probe button $CMD_OPEN)" = enabled ] || fail "Open stays disabled after the run"
screenshot panel_focus_done

save_and_check_sharper "$result" "$blurred" "$sharp"

# The saved result is not unsaved any more: the window closes without asking.
xdotool key --window "$main_window" alt+F4
wait_tarnwick_exit 30 || fail "program did not end"
echo "out-of-focus correction ok"
