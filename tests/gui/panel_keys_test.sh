#!/usr/bin/env bash
# The deblur panel by keyboard: Home, End, Page Up and Page Down on the level slider
# recompute the preview for the level they show; Tab moves between the panel's
# controls, Escape is Cancel and Enter is OK.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
blurred=$ARTIFACTS/blurred.png
convert "$top/samples/camera.png" -blur 0x2 "$blurred"

start_main_window
open_picture "$blurred"
open_correction $FOCUS_BUTTON
read -r cx cy < <(image_area_centre)
area="300x300+$((cx - 150))+$((cy - 150))"

# Preview on (the click also gives the check box the focus); Shift+Tab goes back to
# the slider before it.
click_panel_control $IDC_PREVIEW
wait_until 20 panel_has $IDC_PREVIEW check 1 || fail "Preview did not check"
wait_screen_settled level12 60 "$area" || fail "the first preview did not settle"
xdotool key shift+Tab

# Each key moves the level, and the preview follows it: the view changes and settles.
last=level12
for step in "Home 1" "End 50" "Page_Up 49" "Page_Down 50"; do
  read -r key level <<<"$step"
  xdotool key "$key"
  wait_until 10 panel_has $IDC_DETAIL_SLIDER pos "$level" || fail "$key did not move the level to $level: $(panel_control $IDC_DETAIL_SLIDER)"
  [ "$(probe text panel $IDC_DETAIL_VALUE)" = "$level" ] || fail "$key: the level shows $(probe text panel $IDC_DETAIL_VALUE)"
  changed_from_last() {
    screenshot "$key-now"
    [ "$(pixels_differing "$ARTIFACTS/$last.png[$area]" "$ARTIFACTS/$key-now.png[$area]")" -gt 0 ]
  }
  wait_until 30 changed_from_last || fail "$key: the preview was not recomputed for level $level"
  wait_screen_settled "level-$key" 60 "$area" || fail "$key: the preview did not settle"
  last=level-$key
done

# Tab from the slider: Preview, "Import my own PSF", then the method list (the
# disabled "X" is skipped); Down there chooses "Smoothing".
xdotool key Tab Tab Tab Down
wait_until 10 panel_has $IDC_METHOD sel 1 || fail "Tab and Down did not reach the method list: $(panel_control $IDC_METHOD)"
panel_has $IDC_NOISE enabled 1 || fail "the noise list stays disabled for Smoothing"

# Escape is Cancel: the panel closes and the picture is unprocessed again.
xdotool key Escape
wait_until 30 panel_closed || fail "Escape did not close the panel"

# Enter is OK: the run starts and the panel closes when it is done.
open_correction $FOCUS_BUTTON
click_panel_control $IDC_PREVIEW
wait_until 20 panel_has $IDC_PREVIEW check 1 || fail "Preview did not check"
click_panel_control $IDC_PREVIEW
wait_until 20 panel_has $IDC_PREVIEW check 0 || fail "Preview did not uncheck"
xdotool key Return
wait_until 120 panel_closed || fail "Enter did not run the correction"
# The run's result is unsaved: closing asks.
probe close >/dev/null
answer_question "$UNSAVED_QUESTION" y
wait_program_end 30 || fail "program did not end"
echo "panel keys ok"
