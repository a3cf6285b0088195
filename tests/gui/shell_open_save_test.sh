#!/usr/bin/env bash
# Opening and saving through the real system dialogs: the title, status text and
# the fitted zoom for a known window size; Save As as PNG, and as JPEG at a quality
# chosen with the dialog's slider; non-ASCII file names on both sides.
. "$(dirname "$0")/lib.sh" "$@"

work=$ARTIFACTS/files
rm -rf "$work"
mkdir -p "$work"
convert -size 4000x3000 gradient:navy-orange -depth 8 "$work/big.png"
convert "$(dirname "$0")/../../samples/astronaut.png" -resize 600x400! -quality 92 \
  "$work/ästhetik café.jpg"

win=$(start_tarnwick_fresh) || fail "no main window"
xdotool windowsize --sync "$win" 1100 760 2>/dev/null || xdotool windowsize "$win" 1100 760
sleep 1

# --- A large PNG: title, status text and the fitted zoom --------------------------------
open_picture "$win" "$work/big.png"
wait_probe "Tarnwick - $(windows_path "$work/big.png")" 60 title || fail "title after opening"
wait_probe "Click and drag to move image, Double click to zoom to best fit, Use mouse wheel to zoom" \
  10 status || fail "status text with a picture"
[ "$(probe button $CMD_SAVE_AS)" = enabled ] || fail "Save As disabled with a picture"
[ "$(probe button $CMD_MOTION)" = enabled ] || fail "Motion Correction disabled with a picture"
# The fit area runs from x 0 to the docker, from 2 pixels below the toolbar to 20 above
# the client's bottom; the picture is 4000 x 3000.
read -r _ cw ch _ tb _ dl <<<"$(probe layout)"
expected=$(awk -v w="$dl" -v h=$((ch - 20 - tb - 2)) \
  'BEGIN { z = (w / 2) / 2000; y = (h / 2) / 1500; if (y < z) z = y; printf "%.1f %%", z * 100 }')
echo "client ${cw}x${ch}, toolbar bottom $tb, docker left $dl: expected zoom $expected"
wait_probe "3 $expected" 10 combo main $CMD_ZOOM_COMBO || fail "zoom shown after opening"
screenshot picture-open

# --- Save As PNG: the dialog starts in the opened file's folder; the proposal's type
# (PNG) is kept and its extension appended ------------------------------------------------
xdotool key --window "$win" ctrl+s
wait_window '^High$' 60 >/dev/null || fail "no save dialog"
wait_probe "big-deblurred" 20 text title:High 1148 || fail "proposed name"
answer_file_dialog High saved
wait_probe "Tarnwick - $(windows_path "$work/saved.png")" 60 title || fail "title after saving"
[ "$(identify -format '%m %w %h' "$work/saved.png")" = "PNG 4000 3000" ] || fail "saved PNG"

# --- A JPEG with a non-ASCII name, saved at a quality set with the slider ---------------
open_picture "$win" "$work/ästhetik café.jpg"
wait_probe "Tarnwick - $(windows_path "$work/ästhetik café.jpg")" 60 title ||
  fail "non-ASCII file did not open"
wait_probe "3 $(awk -v w="$dl" -v h=$((ch - 20 - tb - 2)) \
  'BEGIN { z = (w / 2) / 300; y = (h / 2) / 200; if (y < z) z = y; printf "%.1f %%", z * 100 }')" \
  10 combo main $CMD_ZOOM_COMBO || fail "zoom of the small picture"
screenshot photo-open
# Save As reads the quality from the settings file each time; one click in the slider's
# channel left of the thumb lowers it by one.
sed -i 's/^jpeg=.*//' "$(settings_file)"
printf 'jpeg=60\r\n' >>"$(settings_file)"
xdotool key --window "$win" ctrl+s
dialog=$(wait_window '^High$' 60) || fail "no save dialog"
wait_probe "60" 20 text title:High $IDC_QUALITY_VALUE || fail "slider's number does not show the stored quality"
read -r left top right bottom <<<"$(probe rect title:High $IDC_QUALITY_SLIDER)"
xdotool mousemove $((left + (right - left) / 4)) $(((top + bottom) / 2)) click 1
wait_probe "59" 10 text title:High $IDC_QUALITY_VALUE || fail "a click in the channel did not step by one"
answer_file_dialog High "$work/résultat"
wait_probe "Tarnwick - $(windows_path "$work/résultat.jpg")" 60 title || fail "title after JPEG save"
[ "$(identify -format '%m %w %h %Q' "$work/résultat.jpg")" = "JPEG 600 400 59" ] ||
  fail "saved JPEG: $(identify -format '%m %w %h %Q' "$work/résultat.jpg")"
[ "$(settings_value jpeg)" = 59 ] || fail "quality not written back"

close_tarnwick 30 || fail "program did not end"
echo "open and save ok"
