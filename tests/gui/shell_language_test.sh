#!/usr/bin/env bash
# Languages: Options lists the languages of Tarnwick_loc.ini; choosing another one
# shows the notice in the new language, is stored in the file, and takes effect at
# the next start.
. "$(dirname "$0")/lib.sh" "$@"

# A copy of the program, so that the choice is written to a scratch localisation file.
copy=$ARTIFACTS/bin
rm -rf "$copy"
mkdir -p "$copy"
cp "$BIN_DIR"/tarnwick.exe "$BIN_DIR"/tarnwick.exe.so "$BIN_DIR"/Tarnwick_loc.ini \
  "$BIN_DIR"/tarnwick-probe.exe "$BIN_DIR"/tarnwick-probe.exe.so "$copy"/
BIN_DIR=$copy

loc_value() {
  iconv -f "$(file_encoding "$copy/Tarnwick_loc.ini")" -t UTF-8 "$copy/Tarnwick_loc.ini" |
    tr -d '\r' | sed -n "s/^$1=//p" | head -n 1
}
[ "$(loc_value 'Language Current')" = 0 ] || fail "the shipped file does not choose English"

win=$(start_tarnwick_fresh) || fail "no main window"
wait_probe "Press Ctrl+O to open an image" 30 status || fail "English status text"

probe command $CMD_OPTIONS >/dev/null
options=$(wait_window '^Options$' 30) || fail "no Options dialog"
probe controls title:Options | grep -q "id=$IDC_LANGUAGE_LIST class=ComboBox enabled=1 visible=1 sel=0" ||
  fail "language list does not select the current language"
probe controls title:Options | grep -q "id=$IDC_LANGUAGE_LABEL .* text=Select Language:" || fail "label text"
screenshot options
xdotool windowfocus --sync "$options" 2>/dev/null || true
read -r left top right bottom <<<"$(probe rect title:Options $IDC_LANGUAGE_LIST)"
xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
# Return closes the list only while it is down; before, it would press OK.
wait_popup ComboLBox 20 || fail "the language list did not drop down"
xdotool key Down Return
wait_popup_gone ComboLBox 20 || fail "the language list stayed down"
wait_probe "1 Deutsch" 10 combo title:Options $IDC_LANGUAGE_LIST || fail "Deutsch not selected"
xdotool key --window "$options" Return
notice=$(wait_window '^Hinweis$' 30) || fail "no notice in German"
[ "$(probe text title:Hinweis 65535)" = "Die neue Sprache gilt nach einem Neustart des Programms" ] ||
  fail "notice text: $(probe text title:Hinweis 65535)"
xdotool key --window "$notice" Return
wait_window_gone '^Hinweis$' 30 || fail "notice did not close"
[ "$(loc_value 'Language Current')" = 1 ] || fail "choice not stored"
# Until the restart the interface keeps its texts.
[ "$(probe status)" = "Press Ctrl+O to open an image" ] || fail "texts changed before restart"
close_tarnwick 30 || fail "program did not end"

start_tarnwick
wait_window '^Tarnwick' 60 >/dev/null || fail "no main window after restart"
wait_probe "Drücken Sie Strg+O, um ein Bild zu öffnen" 30 status || fail "German status text"
screenshot german
close_tarnwick 30 || fail "program did not end"
echo "language switch ok"
