#!/usr/bin/env bash
# Abort during a run on a large photo: the run shows its progress bar and Abort, Abort
# stops it, the view shows the unprocessed picture again, the panel is idle and
# usable, and Cancel then closes it with nothing left unsaved.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
big=$ARTIFACTS/big_blurred.jpg
convert "$top/samples/seeding_by_Clements_Engelhardt.jpg" -blur 0x2 -quality 95 "$big"

start_main_window
open_picture "$big"
open_correction $FOCUS_BUTTON

# The slowest setup, so that the run lasts: "Smoothing" (which enables the noise
# list) with "High" power, chosen from the drop-down lists with the mouse.
choose_list_item $IDC_METHOD 1
wait_until 10 panel_has $IDC_METHOD sel 1 || fail "Smoothing not selected: $(panel_control $IDC_METHOD)"
wait_until 10 panel_has $IDC_NOISE enabled 1 || fail "the noise list stays disabled for Smoothing"
panel_has $IDC_NOISE_LABEL enabled 1 || fail "the noise label stays disabled for Smoothing"
choose_list_item $IDC_POWER 2
wait_until 10 panel_has $IDC_POWER sel 2 || fail "High not selected: $(panel_control $IDC_POWER)"
panel_has 1 enabled 1 || fail "OK is disabled: $(probe text panel $IDC_MEMORY_WARNING)"

read -r cx cy < <(image_area_centre)
grab_patch "$ARTIFACTS/before.png" "$cx" "$cy" 200

read -r abort_x abort_y < <(probe rect panel $IDC_ABORT | rect_centre)
click_panel_control 1
wait_until 30 panel_has $IDC_ABORT visible 1 || fail "Abort did not appear"
# One look at every control, so that Abort follows quickly even on a fast machine.
running=$(probe controls panel)
screenshot panel_abort_running
xdotool mousemove "$abort_x" "$abort_y" click 1
snapshot_has "$running" $IDC_PROGRESS visible 1 || fail "the progress bar did not appear"
snapshot_has "$running" 1 enabled 0 || fail "OK stays enabled during the run"
snapshot_has "$running" 2 enabled 0 || fail "Cancel stays enabled during the run"
snapshot_has "$running" $IDC_PREVIEW enabled 0 || fail "Preview stays enabled during the run"
snapshot_has "$running" $IDC_METHOD enabled 0 || fail "the method list stays enabled during the run"

wait_until 120 panel_has $IDC_ABORT visible 0 || fail "the run did not stop after Abort"
panel_open || fail "the panel closed: the run completed before Abort reached it"
panel_has $IDC_PROGRESS visible 0 || fail "the progress bar stays after Abort"
for id in 1 2 $IDC_PREVIEW $IDC_IMPORT_PSF $IDC_METHOD $IDC_POWER $IDC_NOISE; do
  panel_has $id enabled 1 || fail "control $id is not enabled again after Abort"
done
panel_has $IDC_DROP_PSF enabled 0 || fail "X is enabled after Abort without an imported PSF"
grab_patch "$ARTIFACTS/after.png" "$cx" "$cy" 200
n=$(pixels_differing "$ARTIFACTS/before.png" "$ARTIFACTS/after.png")
[ "$n" -eq 0 ] || fail "$n pixels of the view differ from the picture before the run"
screenshot panel_abort_idle

click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"
xdotool key --window "$main_window" alt+F4
wait_tarnwick_exit 30 || fail "program did not end (an unsaved result after an abort?)"
echo "abort ok"
