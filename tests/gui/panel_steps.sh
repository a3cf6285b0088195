# Steps shared by the deblur panel's GUI tests (sourced after lib.sh): the probe,
# waits on conditions, opening and saving pictures, the panel's controls, and
# screen-patch comparisons. Coordinates are screen pixels unless said otherwise.

# The probe that reads Tarnwick's windows from outside (lib.sh's, without its errors).
probe() {
  (cd "$BIN_DIR" && wine ./tarnwick-probe.exe.so "$@") 2>/dev/null | tr -d '\r'
}

# Retries a command until it succeeds or the timeout (seconds) passes.
wait_until() {
  local timeout=$1
  shift
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    if "$@"; then return 0; fi
    sleep 0.4
  done
  return 1
}

# One line of "probe controls panel" for control ID (empty when there is none).
panel_control() {
  probe controls panel | grep " id=$1 " | head -n 1
}

panel_open() { probe controls panel | grep -q " id=$IDC_PREVIEW "; }
panel_closed() { ! panel_open; }

# True when control ID of the panel has FIELD=VALUE (visible, enabled, check, pos, sel).
panel_has() {
  panel_control "$1" | grep -q " $2=$3 "
}

# The same on a saved "probe controls panel" listing, for checks that must be quick.
snapshot_has() {
  printf '%s\n' "$1" | grep " id=$2 " | head -n 1 | grep -q " $3=$4 "
}

# Centre of a rectangle "L T R B" printed by the probe.
rect_centre() {
  awk '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}

# Clicks the centre of control ID of the panel (a real mouse click).
click_panel_control() {
  local xy
  xy=$(probe rect panel "$1" | rect_centre)
  [ -n "$xy" ] || fail "control $1 of the panel not found"
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
}

# Chooses item INDEX of drop-down list ID of the panel with two clicks: one opens
# the list, one picks the item (13-pixel rows below the box, as MS Shell Dlg 8 gives).
choose_list_item() {
  local l t r b
  read -r l t r b < <(probe rect panel "$1")
  [ -n "$b" ] || fail "list $1 of the panel not found"
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
  # The second click must wait for the list: on a busy machine it drops late.
  wait_popup ComboLBox 20 || fail "the list $1 did not drop down"
  sleep 0.2
  xdotool mousemove $(((l + r) / 2)) $((b + 7 + 13 * $2)) click 1
  wait_popup_gone ComboLBox 20 || fail "the list $1 stayed down"
}

# Clicks a point of the main window's client area, given in client coordinates.
client_origin() { probe rect client | awk '{ print $1, $2 }'; }
click_client() {
  local ox oy
  read -r ox oy < <(client_origin)
  xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
}

# The main window: its id for xdotool and the start of the program.
start_main_window() {
  # Start from default settings: an earlier test that was stopped by force leaves the
  # "crashed last time" mark, whose warning would stand in front of the window.
  rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Tarnwick/Tarnwick.txt
  start_tarnwick
  main_window=$(wait_window '^Tarnwick' 120) || fail "no main window"
  wait_until 30 probe rect client >/dev/null || fail "probe cannot see the main window"
}

# Opens a picture through Ctrl+O and the open dialog, typed as a Windows path.
open_picture() {
  local unix_path=$1 name
  name=$(basename "$unix_path")
  xdotool windowactivate --sync "$main_window" 2>/dev/null || true
  xdotool key --window "$main_window" ctrl+o
  # lib.sh's dialog answer: it gives the name box the focus and checks the typed text.
  answer_file_dialog Medium "$unix_path"
  wait_until 60 sh -c "xdotool getwindowname $main_window | grep -qF '$name'" ||
    fail "the picture $name did not open"
}

# Types a Windows path into the open dialog (title "Medium") that is up or coming.
answer_open_dialog() {
  answer_file_dialog Medium "$1"
  wait_window_gone '^Medium$' 30 || fail "the open dialog stayed open"
}

# Waits for a message box titled "Warning" showing TEXT and closes it with Return.
dismiss_warning() {
  local box
  box=$(wait_window '^Warning$' 30) || fail "no warning box (expected \"$1\")"
  probe controls "title:Warning" | grep -qF "$1" || fail "the warning does not say \"$1\""
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_window_gone '^Warning$' 30 || fail "the warning box stayed open"
}

# Saves the result through Ctrl+S and the save dialog.
save_picture_as() {
  local unix_path=$1
  rm -f "$unix_path"
  xdotool windowactivate --sync "$main_window" 2>/dev/null || true
  xdotool key --window "$main_window" ctrl+s
  # The proposed name is in the file name box: typed over.
  answer_file_dialog High "$unix_path"
  wait_until 60 test -s "$unix_path" || fail "nothing was saved to $unix_path"
  wait_window_gone '^High$' 30 || fail "the save dialog stayed open"
}

# Toolbar buttons by their place on the toolbar (client coordinates of their
# centres; the toolbar's images fix them).
readonly FOCUS_BUTTON="182 23"
readonly MOTION_BUTTON="255 23"

open_correction() {
  click_client "$@"
  wait_until 30 panel_open || fail "the deblur panel did not open"
  # Leave the toolbar, whose tooltip would otherwise lie over the top of the view,
  # for a blank place at the bottom of the panel.
  local l t r b
  read -r l t r b < <(probe rect panel)
  xdotool mousemove $(((l + r) / 2)) $((b - 8))
  sleep 0.5
  wait_popup_gone tooltips_class32 20 || fail "the toolbar's tooltip stays over the view"
}

# The middle of the image area (left of the docker), in screen coordinates.
image_area_centre() {
  local cl ct cr cb pl
  read -r cl ct cr cb < <(probe rect client)
  read -r pl _ < <(probe rect panel)
  echo "$(((cl + pl) / 2)) $(((ct + cb) / 2))"
}

# Saves a square patch of the screen (centre x, y, side) as a PNG.
grab_patch() {
  local out=$1 x=$2 y=$3 side=${4:-40}
  import -window root -crop "${side}x${side}+$((x - side / 2))+$((y - side / 2))" +repage "$out"
}

# Number of pixels that differ between two pictures of the same size.
pixels_differing() {
  # compare exits with 1 when the pictures differ: that is an answer, not a failure.
  { compare -metric AE "$1" "$2" null: 2>&1 || true; } | awk '{ print int($1) }'
}

# PSNR in dB of a picture against a reference (ImageMagick).
psnr() {
  { compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | awk '{ print $1 }'
}

# Saves the shown result as $1 through Save As and fails unless it is more than 1 dB
# closer (PSNR) to the sharp original $3 than the blurred input $2 was.
save_and_check_sharper() {
  local result=$1 blurred=$2 sharp=$3 before after
  save_picture_as "$result"
  before=$(psnr "$blurred" "$sharp")
  after=$(psnr "$result" "$sharp")
  echo "PSNR against the sharp original: input $before dB, result $after dB"
  awk -v a="$after" -v b="$before" 'BEGIN { exit !(a > b + 1.0) }' ||
    fail "the result ($after dB) is not sharper than the input ($before dB)"
}

# Colour "R,G,B" of one screen pixel.
screen_pixel() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# True when a path marker ring (red, or yellow when selected) surrounds (x, y): its
# ring lies 3 and 4 pixels above and below the centre (looked for vertically, so that
# the rings of points placed side by side do not count); a pixel of slack for rounding.
marker_at() {
  local x=$1 y=$2 dy colour
  for dy in 3 4 -3 -4; do
    colour=$(screen_pixel "$x" $((y + dy)))
    case $colour in
      250,100,100 | 250,250,100) return 0 ;;
    esac
  done
  return 1
}

# Opens the toolbar's Menu (a real click on its button at the toolbar's right end) and
# presses KEYS in it: "Down Right" opens File on its first item, Open.
choose_from_menu() {
  local width
  read -r _ width _ < <(probe layout)
  click_client $((width - 35)) 23
  wait_popup '#32768' 20 || fail "the menu did not open"
  sleep 0.2
  # shellcheck disable=SC2068
  xdotool key $@
}
# File's items from Open down: Save As, Close, Options, Exit (separators are skipped).
readonly MENU_OPTIONS="Down Right Down Down Down Return"
readonly MENU_EXIT="Down Right Down Down Down Down Return"

# Waits for a Yes/No question titled "Warning" showing TEXT and answers it with KEY
# (y or n).
answer_question() {
  local text=$1 key=$2 box
  box=$(wait_window '^Warning$' 30) || fail "no question (expected \"$text\")"
  probe controls "title:Warning" | grep -qF "$text" || fail "the question does not say \"$text\""
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" "$key"
  wait_window_gone '^Warning$' 30 || fail "the question stayed open"
}
readonly UNSAVED_QUESTION="Opened image was signed but not saved"
