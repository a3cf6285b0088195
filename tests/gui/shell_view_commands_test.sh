#!/usr/bin/env bash
# The view's commands with real input: zoom keys and buttons, the typed zoom, the
# wheel, panning with the arrow keys and by dragging, zoom to fit by double click,
# Close, the question before discarding an unsaved result, also on Exit.
. "$(dirname "$0")/lib.sh" "$@"

work=$ARTIFACTS/files
rm -rf "$work"
mkdir -p "$work"
cp "$(dirname "$0")/../../samples/camera.png" "$work/camera.png"

zoom_text() { probe combo main $CMD_ZOOM_COMBO | cut -d' ' -f2-; }
# The zoom shown, times a factor, as the combo would show it.
scaled() { awk -v z="${1% %}" -v f="$2" 'BEGIN { printf "%.1f %%", z * f }'; }

# Waits until the zoom combo's edit field shows TEXT.
wait_zoom() {
  local end=$((SECONDS + 10))
  while [ $SECONDS -lt $end ]; do
    [ "$(zoom_text)" = "$1" ] && return 0
    sleep 0.3
  done
  echo "zoom shown: '$(zoom_text)', expected '$1'" >&2
  return 1
}

# Pixels of the screen region W x H at (X, Y) in shot A equal those at (X + DX, Y + DY)
# in shot B.
same_region_shifted() {
  local a=$1 b=$2 w=$3 h=$4 x=$5 y=$6 dx=$7 dy=$8 diff
  diff=$(compare -metric AE "$a[${w}x${h}+${x}+${y}]" "$b[${w}x${h}+$((x + dx))+$((y + dy))]" \
    null: 2>&1 || true)
  [ "$diff" = 0 ] || { echo "regions differ in $diff pixels" >&2; return 1; }
}

# Takes screenshot NAME until its region matches shot BEFORE shifted (the repaint may
# take a moment on a slow machine).
wait_region_shifted() {
  local before=$1 name=$2 end=$((SECONDS + 15))
  shift 2
  while [ $SECONDS -lt $end ]; do
    screenshot "$name"
    same_region_shifted "$ARTIFACTS/$before.png" "$ARTIFACTS/$name.png" "$@" 2>/dev/null && return 0
    sleep 0.5
  done
  same_region_shifted "$ARTIFACTS/$before.png" "$ARTIFACTS/$name.png" "$@"
}

win=$(start_tarnwick_fresh) || fail "no main window"
xdotool windowsize "$win" 1100 760
sleep 1
# F1 has no action; no window appears.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" F1
open_picture "$win" "$work/camera.png"
wait_probe "Tarnwick - $(windows_path "$work/camera.png")" 60 title || fail "picture not opened"
fit=$(zoom_text)
[ "$(probe windows | grep -c visible=1)" -ge 1 ] || fail "windows"

# Zoom keys (the accelerators "+" and "-") and the 100 % button.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" plus
wait_probe "3 $(scaled "$fit" 1.2)" 10 combo main $CMD_ZOOM_COMBO || fail "zoom in key"
xdotool key --window "$win" minus
wait_zoom "$fit" || fail "zoom out key"
probe command $CMD_ZOOM_100 >/dev/null
wait_zoom "100.0 %" || fail "zoom 100 %"

# The typed zoom percentage, applied when the edit field asks for the drop-down state.
read -r left top right bottom <<<"$(probe rect main 1001)"
xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
xdotool key ctrl+a
xdotool type "150,5"
xdotool key Return
wait_zoom "150.5 %" || fail "typed zoom 150,5"
xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
xdotool key ctrl+a
xdotool type "abc"
xdotool key Return
wait_zoom "150.5 %" || fail "invalid typed zoom was not restored"
probe command $CMD_ZOOM_100 >/dev/null
wait_zoom "100.0 %" || fail "zoom 100 % again"

# Panning: the arrow key moves the picture 50 pixels, a drag by the drag distance.
read -r cl ct cr cb <<<"$(probe rect client)"
cx=$(((cl + 300))) cy=$(((ct + cb) / 2))
wait_screen_settled before-pan 20 "400x400+$((cx - 200))+$((cy - 200))" ||
  fail "the 100 % view did not settle"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Right
wait_region_shifted before-pan after-pan 200 200 $((cx - 100)) $((cy - 100)) 50 0 ||
  fail "Right arrow did not move the picture by 50 pixels"
xdotool mousemove "$cx" "$cy" mousedown 1 mousemove $((cx - 40)) $((cy - 30)) \
  mousemove $((cx - 80)) $((cy - 60)) mouseup 1
wait_region_shifted after-pan after-drag 200 200 $((cx - 100)) $((cy - 100)) -80 -60 ||
  fail "dragging did not move the picture with the mouse"

# The wheel zooms about the cursor; a double click fits again.
xdotool mousemove "$cx" "$cy" click 4
wait_zoom "120.0 %" || fail "wheel zoom"
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 80 1
wait_zoom "$fit" || fail "double click did not fit the picture"

# Close: the picture goes, and so does its name in the title.
probe command $CMD_CLOSE >/dev/null
wait_probe "Press Ctrl+O to open an image" 10 status || fail "status after Close"
[ "$(probe button $CMD_SAVE_AS)" = disabled ] || fail "Save As enabled after Close"
probe controls main | grep -q 'id=32810 class=ComboBox enabled=0' || fail "zoom combo after Close"
[ "$(probe title)" = "Tarnwick" ] || fail "title after Close: $(probe title)"

# An unsaved result (as after a completed run) makes closing ask; No keeps the window.
open_picture "$win" "$work/camera.png"
wait_probe "enabled" 60 button $CMD_SAVE_AS || fail "picture not opened again"
probe post 4266 >/dev/null  # MSG_DEBLUR_DONE: the result is unsaved
probe close >/dev/null
question=$(wait_window '^Warning$' 30) || fail "no question before closing with an unsaved result"
[ "$(probe text title:Warning 65535)" = \
  "Opened image was signed but not saved, do you want to continue without saving?" ] ||
  fail "question text"
xdotool key --window "$question" n
wait_window_gone '^Warning$' 30 || fail "question did not close"
sleep 1
probe title >/dev/null || fail "answering No closed the window"
# Exit asks the same question; Yes ends the program.
probe command 105 >/dev/null
question=$(wait_window '^Warning$' 30) || fail "Exit did not ask about the unsaved result"
xdotool key --window "$question" y
wait_program_end 30 || fail "Exit did not end the program"
[ "$(settings_value 'Crashed Last Time')" = 0 ] || fail "Exit was not a normal end"
echo "view commands ok"
