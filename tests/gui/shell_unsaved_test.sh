#!/usr/bin/env bash
# The unsaved result and the choices of a run, with the Menu as a user works it: after
# a run with "Smoothing", Options cancelled keeps that choice (it is what the settings
# file gets at exit); Exit asks about the unsaved result like the close box; choosing a
# correction again (Yes) and cancelling it leaves no unsaved result behind, so Exit
# then ends the program without asking.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
blurred=$ARTIFACTS/blurred.png
convert "$top/samples/camera.png" -blur 0x2 "$blurred"

start_main_window
open_picture "$blurred"
open_correction $FOCUS_BUTTON
choose_list_item $IDC_METHOD 1
wait_until 10 panel_has $IDC_METHOD sel 1 || fail "Smoothing was not chosen"
click_panel_control 1
wait_until 120 panel_closed || fail "the panel did not close after OK"

# Options, cancelled, changes none of the run's choices.
choose_from_menu $MENU_OPTIONS
options=$(wait_window '^Options$' 30) || fail "no Options dialog"
xdotool windowactivate --sync "$options" 2>/dev/null || true
xdotool key --window "$options" Escape
wait_window_gone '^Options$' 30 || fail "Options did not close"

# Exit with the result unsaved asks; No keeps the window.
choose_from_menu $MENU_EXIT
answer_question "$UNSAVED_QUESTION" n
sleep 1
probe title >/dev/null || fail "answering No to Exit's question closed the window"

# A new correction replaces the shown result (Yes), Cancel shows the unprocessed
# picture: nothing is unsaved any more.
click_client $FOCUS_BUTTON
answer_question "$UNSAVED_QUESTION" y
wait_until 30 panel_open || fail "the deblur panel did not open"
click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"
choose_from_menu $MENU_EXIT
wait_program_end 30 || fail "Exit did not end the program (did it ask about an unsaved result?)"
[ "$(settings_value method)" = 1 ] || fail "the settings file has method $(settings_value method), not Smoothing"
[ "$(settings_value 'Crashed Last Time')" = 0 ] || fail "Exit was not a normal end"
echo "unsaved result ok"
