#!/usr/bin/env bash
# Pop-up menus in the skin's frame: the toolbar's Menu button opens a menu whose border
# is the skin's raised edge (3-D light, black, on the top and left; dark shadow on the
# bottom and right) with a highlight ring inside, also where the system draws the menu's
# own border in its client area (Wine).
. "$(dirname "$0")/lib.sh" "$@"

# Colour "R,G,B" of one screen pixel.
screen_pixel() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

start_tarnwick_fresh >/dev/null || fail "no main window"
probe command 32811 >/dev/null  # CMD_MENU: the pop-up menu under the Menu button
wait_popup '#32768' 20 || fail "no pop-up menu"
menu=$(probe windows | sed -n 's/^hwnd=\(0x[0-9a-f]*\) .*class=#32768 .*/\1/p' | head -n 1)
read -r left top right bottom <<<"$(probe rect "$menu")" || fail "no menu rectangle"
ok=""
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  sleep 0.3
  [ "$(screen_pixel "$left" "$top")" = "0,0,0" ] || continue
  [ "$(screen_pixel $((left + 1)) $((top + 1)))" = "100,100,100" ] || continue
  [ "$(screen_pixel $((right - 1)) $((bottom - 1)))" = "50,50,50" ] || continue
  [ "$(screen_pixel $((right - 2)) $((bottom - 2)))" = "55,55,55" ] || continue
  ok=1
  break
done
screenshot menu
[ -n "$ok" ] || fail "menu frame: corner $(screen_pixel "$left" "$top"), inside \
$(screen_pixel $((left + 1)) $((top + 1))), far corner $(screen_pixel $((right - 1)) $((bottom - 1)))"
xdotool key Escape
wait_popup_gone '#32768' 20 || fail "the menu did not close"
close_tarnwick 30 || fail "program did not end"
echo "skin menu ok"
