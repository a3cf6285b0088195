#!/usr/bin/env bash
# The program starts, shows its main window titled "Tarnwick" and ends cleanly
# when the window is closed.
. "$(dirname "$0")/lib.sh" "$@"

start_tarnwick
win=$(wait_window '^Tarnwick' 90) || fail "no main window"
screenshot startup
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --window "$win" alt+F4
wait_tarnwick_exit 30 || fail "program did not end after Alt+F4"
echo "startup and shutdown ok"
