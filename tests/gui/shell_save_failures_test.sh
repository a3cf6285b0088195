#!/usr/bin/env bash
# Saves that go wrong. After the opened file has gone, the picture is still written,
# the user is told that the metadata and colour profile could not be copied, and the
# result no longer counts as unsaved. A file that cannot be written is reported, and
# the result stays unsaved (closing asks).
. "$(dirname "$0")/lib.sh" "$@"

work=$ARTIFACTS/files
rm -rf "$work"
mkdir -p "$work"
convert "$(dirname "$0")/../../samples/astronaut.png" -resize 320x200! "$work/gone.png"

win=$(start_tarnwick_fresh) || fail "no main window"
open_picture "$win" "$work/gone.png"
wait_probe "Tarnwick - $(windows_path "$work/gone.png")" 60 title || fail "picture not opened"
rm "$work/gone.png"
probe post 4266 >/dev/null  # MSG_DEBLUR_DONE: the result is unsaved

xdotool key --window "$win" ctrl+s
answer_file_dialog High "$work/kept"
notice=$(wait_window '^Warning$' 60) || fail "no message about the lost metadata"
[ "$(probe text title:Warning 65535)" = "The picture was saved, but the metadata and colour profile of the opened file could not be copied into it." ] ||
  fail "message text: $(probe text title:Warning 65535)"
xdotool key --window "$notice" Return
wait_window_gone '^Warning$' 30 || fail "message did not close"
[ "$(identify -format '%m %w %h' "$work/kept.png")" = "PNG 320 200" ] || fail "picture not written"
wait_probe "Tarnwick - $(windows_path "$work/kept.png")" 10 title || fail "title after saving"

# (Had the result stayed unsaved, Ctrl+O would ask before its dialog.)
# A folder where no file can be created (/proc): the user is told, nothing counts as
# saved.
open_picture "$win" "$work/kept.png"
wait_probe "Tarnwick - $(windows_path "$work/kept.png")" 60 title || fail "picture not reopened"
probe post 4266 >/dev/null
xdotool key --window "$win" ctrl+s
answer_file_dialog High /proc/tarnwick-cannot-write
notice=$(wait_window '^Warning$' 60) || fail "no message about the failed save"
probe text title:Warning 65535 | grep -q '^The picture could not be saved' ||
  fail "message text: $(probe text title:Warning 65535)"
xdotool key --window "$notice" Return
wait_window_gone '^Warning$' 30 || fail "message did not close"
[ "$(probe title)" = "Tarnwick - $(windows_path "$work/kept.png")" ] || fail "title changed"
probe close >/dev/null
question=$(wait_window '^Warning$' 30) || fail "a failed save counted as saved"
xdotool key --window "$question" y
wait_program_end 30 || fail "program did not end after Yes"
echo "failed saves ok"
