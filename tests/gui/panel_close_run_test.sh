#!/usr/bin/env bash
# Closing the window while a correction runs asks first (the run would be lost): No
# lets the run go on; Yes stops it and the program ends normally (the worker is
# stopped and waited for before its pictures are released).
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
big=$ARTIFACTS/big.jpg
# A large grey picture, so that a "Smoothing" run at "High" lasts long.
convert "$top/samples/camera.png" -resize 6000x4000! -blur 0x2 -quality 90 "$big"

start_main_window
open_picture "$big"
open_correction $FOCUS_BUTTON
choose_list_item $IDC_METHOD 1
choose_list_item $IDC_POWER 2
wait_until 10 panel_has $IDC_POWER sel 2 || fail "High was not chosen"
click_panel_control 1
wait_until 30 panel_has $IDC_ABORT visible 1 || fail "the run did not start"

probe close >/dev/null
answer_question "A correction is running" n
panel_has $IDC_ABORT visible 1 || fail "answering No stopped the run"

xdotool key --window "$main_window" alt+F4
answer_question "A correction is running" y
wait_program_end 60 || fail "the program did not end after Yes"
[ "$(settings_value 'Crashed Last Time')" = 0 ] || fail "closing during the run was not a normal end"
echo "close during a run ok"
