#!/usr/bin/env bash
# Start-up and shutdown: the main window with its initial state, the crash mark in
# the settings file (1 while running, 0 after a normal exit), and the warning shown
# after a run that did not end normally.
. "$(dirname "$0")/lib.sh" "$@"

start_tarnwick_fresh >/dev/null || fail "no main window"
wait_probe "Tarnwick" 30 title || fail "title"
wait_probe "Press Ctrl+O to open an image" 30 status || fail "status text without a picture"
[ "$(probe button $CMD_SAVE_AS)" = disabled ] || fail "Save As enabled without a picture"
[ "$(probe button $CMD_OUT_OF_FOCUS)" = disabled ] || fail "Out of Focus Correction enabled without a picture"
[ "$(probe button $CMD_OPEN)" = enabled ] || fail "Open disabled"
probe controls main | grep -q 'id=32810 class=ComboBox enabled=0' || fail "zoom combo enabled"
[ "$(settings_value 'Crashed Last Time')" = 1 ] || fail "crash mark not 1 while running"
screenshot startup

close_tarnwick 30 || fail "program did not end after WM_CLOSE"
[ "$(settings_value 'Crashed Last Time')" = 0 ] || fail "crash mark not 0 after a normal exit"
[ "$(settings_value power)" = 1 ] && [ "$(settings_value method)" = 0 ] || fail "deblur choices not written at exit"

# A normal exit: the next start shows no warning.
start_tarnwick
wait_window '^Tarnwick' 60 >/dev/null || fail "no main window on the second start"
if wait_window '^Warning$' 3 >/dev/null; then fail "warning after a normal exit"; fi

# End it abnormally: the mark stays 1 and the next start warns.
wineserver -k 2>/dev/null || true
wait_program_end 30 || fail "program survived wineserver -k"
[ "$(settings_value 'Crashed Last Time')" = 1 ] || fail "crash mark not left at 1"
start_tarnwick
warning=$(wait_window '^Warning$' 60) || fail "no warning after an abnormal end"
screenshot crash-warning
xdotool key --window "$warning" Return
wait_window_gone '^Warning$' 30 || fail "warning did not close"
wait_window '^Tarnwick' 60 >/dev/null || fail "no main window after the warning"
close_tarnwick 30 || fail "program did not end"
echo "startup and shutdown ok"
