#!/usr/bin/env bash
# Cancel after several previews: Preview on, a new level, the region dragged to
# another place (the preview follows it), an imported PSF and "X", then Cancel shows
# the unprocessed picture again and leaves nothing unsaved. An all-black PSF picture
# is refused with a warning and changes nothing.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
blurred=$ARTIFACTS/blurred.png
convert "$top/samples/camera.png" -blur 0x2 "$blurred"
psf=$ARTIFACTS/disc_psf.png
convert -size 15x15 xc:black -fill white -draw "circle 7,7 7,3" "$psf"
black=$ARTIFACTS/black_psf.png
convert -size 9x9 xc:black -define png:bit-depth=8 -define png:color-type=0 "$black"

start_main_window
open_picture "$blurred"
open_correction $FOCUS_BUTTON

read -r cx cy < <(image_area_centre)
grab_patch "$ARTIFACTS/view_before.png" "$cx" "$cy" 460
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

# A new level recomputes the preview.
read -r _ st sr _ < <(probe rect panel $IDC_DETAIL_SLIDER)
xdotool mousemove $((sr - 20)) $((st + 7)) click 1
wait_until 10 panel_has $IDC_DETAIL_SLIDER pos 13 || fail "the level did not move to 13"

# Drag the region 80 pixels to the right: the preview follows once it is dropped.
xdotool mousemove "$cx" "$cy"
sleep 0.5
xdotool mousedown 1
for dx in 10 20 30 40 50 60 70 80; do
  xdotool mousemove $((cx + dx)) "$cy"
  sleep 0.1
done
xdotool mouseup 1
wait_until 30 patch_changed right $((cx + 190)) "$cy" 30 || fail "the preview did not follow the region"
wait_until 10 patch_same left $((cx - 125)) "$cy" 30 || fail "the old preview place kept its preview"
screenshot panel_cancel_previews

# "Import my own PSF": the level stops shaping the PSF; "X" drops it again.
click_panel_control $IDC_IMPORT_PSF
answer_open_dialog "$psf"
wait_until 20 panel_has $IDC_DROP_PSF enabled 1 || fail "X is not enabled after the import"
for id in $IDC_DETAIL_SLIDER $IDC_DETAIL_LABEL $IDC_DETAIL_VALUE $IDC_IMPORT_PSF; do
  panel_has $id enabled 0 || fail "control $id stays enabled with an imported PSF"
done
click_panel_control $IDC_DROP_PSF
wait_until 20 panel_has $IDC_DROP_PSF enabled 0 || fail "X stays enabled after dropping the PSF"
for id in $IDC_DETAIL_SLIDER $IDC_DETAIL_LABEL $IDC_DETAIL_VALUE $IDC_IMPORT_PSF; do
  panel_has $id enabled 1 || fail "control $id is not enabled again after X"
done

# A PSF picture without any light is no kernel: a warning, and nothing changes.
click_panel_control $IDC_IMPORT_PSF
answer_open_dialog "$black"
dismiss_warning "Cannot generate deconvolution kernel!"
panel_has $IDC_DROP_PSF enabled 0 || fail "the refused PSF enabled X"
panel_has $IDC_DETAIL_SLIDER enabled 1 || fail "the refused PSF disabled the level"

click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"
grab_patch "$ARTIFACTS/view_after.png" "$cx" "$cy" 460
n=$(pixels_differing "$ARTIFACTS/view_before.png" "$ARTIFACTS/view_after.png")
[ "$n" -eq 0 ] || fail "$n pixels of the view differ from the picture before the previews"
[ "$(probe button $CMD_OUT_OF_FOCUS)" = enabled ] || fail "the correction buttons stay disabled"

xdotool key --window "$main_window" alt+F4
wait_tarnwick_exit 30 || fail "program did not end (an unsaved result after Cancel?)"
echo "cancel ok"
