#!/usr/bin/env bash
# Dialog keys on the buttons that the skin turns into owner-drawn buttons: Space on the
# focused button clicks it, Escape on a button cancels the dialog, and a letter key
# activates the button whose caption has that letter as its mnemonic.
. "$(dirname "$0")/lib.sh" "$@"

# Presses KEY in the dialog titled TITLE.
dialog_key() {
  local dialog
  dialog=$(wait_window "^$1\$" 5) || return 1
  xdotool key --window "$dialog" "$2"
}

# Presses Tab in the dialog titled TITLE until the control with id ID has the focus.
tab_to() {
  local title=$1 id=$2 attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    case $(probe focus) in "id=$id "*) return 0 ;; esac
    dialog_key "$title" Tab
    sleep 0.3
  done
  echo "focus stays on: $(probe focus)" >&2
  return 1
}

# A converted button: owner-drawn type (0xB) with the skin's mark (0x10).
converted() {
  local style
  style=$(probe style "$@" | awk '{ print $2 }')
  [ $((0x$style & 0x1F)) = $((0x1B)) ]
}

open_options() {
  probe command 32813 >/dev/null
  wait_window '^Options$' 30 >/dev/null
}

# A copy of the program, so that the language chosen here goes to a scratch
# localisation file and not to the one the other tests use.
copy=$ARTIFACTS/bin
rm -rf "$copy"
mkdir -p "$copy"
cp "$BIN_DIR"/tarnwick.exe "$BIN_DIR"/tarnwick.exe.so "$BIN_DIR"/Tarnwick_loc.ini \
  "$BIN_DIR"/tarnwick-probe.exe "$BIN_DIR"/tarnwick-probe.exe.so "$copy"/
BIN_DIR=$copy

start_tarnwick_fresh >/dev/null || fail "no main window"

# Options: both buttons are converted. Escape with the focus on a button closes the
# dialog as Cancel: the language chosen meanwhile is not taken.
open_options || fail "no Options dialog"
converted title:Options 1 || fail "OK is not an owner-drawn skin button"
converted title:Options 2 || fail "Cancel is not an owner-drawn skin button"
screenshot options
probe text title:Options 1 | grep -qx OK || fail "OK lost its caption"
dialog_key Options Down  # another language in the list
tab_to Options 1 || fail "Tab did not reach OK"
dialog_key Options Escape
wait_window_gone '^Options$' 10 || fail "Escape on a button did not close Options"
if wait_window '^(Report|Hinweis|Information)$' 3 >/dev/null; then
  fail "Escape took the language change"
fi

# Space on the focused OK clicks it: the new language is taken, which the program
# confirms with a message.
open_options || fail "no Options dialog the second time"
dialog_key Options Down
tab_to Options 1 || fail "Tab did not reach OK"
dialog_key Options space
wait_window_gone '^Options$' 10 || fail "Space on OK did not close Options"
notice=$(wait_window '^(Hinweis|Information)$' 10) || fail "Space on OK did not take the language"
xdotool key --window "$notice" Return
wait_window_gone '^(Hinweis|Information)$' 10 || fail "the notice did not close"

# The open dialog's buttons are converted too (its title is the text string55,
# "Medium" in English). With the focus on Cancel, the letter O activates "&Open",
# which opens the typed file.
picture=$(cd "$(dirname "$0")/../../samples" && pwd)/camera.png
text=$(windows_path "$picture")
win=$(wait_window '^Tarnwick' 10) || fail "no main window"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" ctrl+o
wait_window '^Medium$' 30 >/dev/null || fail "no open dialog"
converted title:Medium 2 || fail "the open dialog's Cancel is not converted"
for attempt in 1 2 3; do
  if read -r left top right bottom < <(probe rect title:Medium 1148); then
    xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
  fi
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay $((30 * attempt)) "$text"
  wait_probe "$text" 3 text title:Medium 1148 2>/dev/null && break
done
tab_to Medium 2 || fail "Tab did not reach Cancel"
screenshot open_dialog
dialog_key Medium o
wait_window_gone '^Medium$' 10 || fail "the mnemonic did not activate Open"
wait_probe "Tarnwick - $text" 30 title || fail "the picture was not opened"

close_tarnwick 30 || fail "program did not end"
echo "skin keyboard ok"
