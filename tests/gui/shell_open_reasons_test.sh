#!/usr/bin/env bash
# Opening files: the open dialog offers the .jpeg, .jpe and .tiff names too; a picture
# whose layout is refused (a palette PNG) says why, as the command-line tool does; a
# PSF file that cannot be read says why as well. The window cannot be made so small
# that the toolbar or the docked panel is cut off.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
work=$ARTIFACTS/files
rm -rf "$work"
mkdir -p "$work"
convert "$top/samples/camera.png" -resize 200x200 "$work/photo.jpeg"
convert "$top/samples/camera.png" -resize 100x100 -colors 16 -type Palette "PNG8:$work/palette.png"
printf 'not a picture' >"$work/notes.png"
layout_reason="The picture's layout is not supported"

start_main_window

# The dialog's file type list names every extension.
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
xdotool key --window "$main_window" ctrl+o
wait_window '^Medium$' 60 >/dev/null || fail "no open dialog"
filter=$(probe combo title:Medium 1136)
for pattern in '*.bmp' '*.jpg' '*.jpeg' '*.jpe' '*.tif' '*.tiff' '*.png'; do
  case ";${filter#* };" in
    *";$pattern;"*) ;;
    *) fail "the open dialog's file types '$filter' lack $pattern" ;;
  esac
done
answer_open_dialog "$work/palette.png"
box=$(wait_window '^Error$' 30) || fail "no message for the palette picture"
probe controls title:Error | grep -qF "$layout_reason" ||
  fail "the palette picture's message does not give the reason: $(probe controls title:Error | grep -i text=. | head -n 3)"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return
wait_window_gone '^Error$' 30 || fail "the message stayed open"

open_picture "$work/photo.jpeg"

# A PSF file that is no picture: the reason, and the panel as it was.
open_correction $FOCUS_BUTTON
click_panel_control $IDC_IMPORT_PSF
answer_open_dialog "$work/notes.png"
box=$(wait_window '^Error$' 30) || fail "no message for the unreadable PSF file"
probe controls title:Error | grep -qF "Image format not supported!" || fail "the PSF message gives no reason"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return
wait_window_gone '^Error$' 30 || fail "the message stayed open"
panel_has $IDC_IMPORT_PSF enabled 1 || fail "the refused PSF disabled the import"
panel_has $IDC_DROP_PSF enabled 0 || fail "the refused PSF enabled X"

# The smallest window keeps the zoom box, the Menu button and the panel.
probe size 300 200
sleep 1
read -r _ width height _ _ _ docker_left < <(probe layout)
read -r _ _ combo_right _ < <(probe rect main 1001)
read -r cl _ _ _ < <(probe rect client)
read -r _ _ _ panel_bottom < <(probe rect panel)
read -r _ _ _ client_bottom < <(probe rect client)
[ $((combo_right - cl)) -le "$width" ] || fail "the zoom box is cut off at width $width"
[ "$docker_left" -ge 200 ] || fail "the docker covers the view (its left edge at $docker_left)"
[ "$panel_bottom" -le "$client_bottom" ] || fail "the panel is cut off at height $height"

click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"
close_tarnwick 30 || fail "program did not end"
echo "open reasons ok"
