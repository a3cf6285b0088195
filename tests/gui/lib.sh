# Helpers for the GUI tests: they start the real program under Wine on the display
# that scripts/test.sh provides, find its windows with xdotool and check results.
# Usage in a test: . "$(dirname "$0")/lib.sh" "$@"
# Arguments: BIN_DIR (the probe's folder) ARTIFACTS [PROGRAM]. PROGRAM is the Tarnwick
# to test: by default the Winelib build's BIN_DIR/tarnwick.exe.so, or another build of
# it such as the native Windows tarnwick.exe.
set -euo pipefail
BIN_DIR=$1
ARTIFACTS=$2
# Without PROGRAM, the program is looked for in BIN_DIR when it starts, so a test that
# points BIN_DIR at a copy of the program starts the copy.
PROGRAM=${3:+$(realpath -m "$3")}
mkdir -p "$ARTIFACTS"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
: "${DISPLAY:?GUI tests need a display: run them through scripts/test.sh}"
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$ARTIFACTS/wineprefix
fi
tarnwick_pid=""
# The program's control and command ids (IDC_..., CMD_..., IDD_...) as shell variables
# of the same names, read from its resource header.
eval "$(sed -nE 's/^#define ((IDC|CMD|IDD|IDM)_[A-Z0-9_]+) ([0-9]+).*/\1=\3/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../../resources/resource.h")"

fail() {
  echo "FAIL: $*" >&2
  screenshot "failure" || true
  # The windows that were up, for the log: a dialog or message box in the way shows here.
  echo "top-level windows at the failure:" >&2
  probe windows >&2 2>/dev/null || true
  exit 1
}

screenshot() {
  import -window root "$ARTIFACTS/$1.png" 2>/dev/null
}

# Starts Tarnwick with the given arguments; returns at once. Wine runs the program's
# .so itself: given the launcher script, Wine hands it to the shell as a detached Unix
# process and returns at once, so the recorded pid would not be the program's.
start_tarnwick() {
  local program
  program=$(realpath -m "${PROGRAM:-$BIN_DIR/tarnwick.exe.so}")
  (cd "$(dirname "$program")" && exec wine "$program" "$@") >"$ARTIFACTS/tarnwick.log" 2>&1 &
  tarnwick_pid=$!
}

# Waits until a visible window whose title matches the regex exists; prints its id.
wait_window() {
  local pattern=$1 timeout=${2:-60} id
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.3
  done
  return 1
}

# Waits until no visible window matches the regex.
wait_window_gone() {
  local pattern=$1 timeout=${2:-30}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
    sleep 0.3
  done
  return 1
}

# Waits for the started program to end, then for every other Wine process of the
# prefix (its wineserver included), so that the next start finds a clean prefix; fails
# after the timeout.
wait_tarnwick_exit() {
  local timeout=${1:-30}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    if ! kill -0 "$tarnwick_pid" 2>/dev/null; then
      wait "$tarnwick_pid" 2>/dev/null || true
      timeout $((end - SECONDS + 1)) wineserver -w
      return
    fi
    sleep 0.3
  done
  return 1
}

# At the end of every test, passed or failed: the program and its Wine server are
# ended and waited for, so that no window or server of this test meets the next one.
stop_tarnwick() {
  if [ -n "$tarnwick_pid" ] && kill -0 "$tarnwick_pid" 2>/dev/null; then
    kill "$tarnwick_pid" 2>/dev/null || true
  fi
  wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
}
trap stop_tarnwick EXIT

# ---- Tarnwick's own state, read from outside ---------------------------------------
# tarnwick-probe.exe (built beside tarnwick.exe) reads window and control states of
# the running program through Win32 calls, in the same Wine prefix:
#   probe windows                 top-level windows: handle, class, title
#   probe controls [WINDOW]       child windows of WINDOW (default main): hwnd, id, class,
#                                 enabled, visible, sel (combo), check (button), pos
#                                 (trackbar), text
#   probe text WINDOW [ID]        text of WINDOW or of its control ID (children first,
#                                 then any depth: a file dialog's template controls)
#   probe status | title          the main window's status bar text / title
#   probe button ID               toolbar button by command id: enabled / disabled
#   probe combo WINDOW ID         "selection text" of combo ID (the zoom combo: main $CMD_ZOOM_COMBO)
#   probe command ID [WINDOW]     posts WM_COMMAND ID (default to the main window)
#   probe post MSG [W [L]]        posts message MSG (decimal) to the main window
#   probe close                   posts WM_CLOSE to the main window
#   probe size W H                sets the main window's size (SetWindowPos)
#   probe layout                  "client W H toolbar B docker L"
#   probe rect WINDOW [ID]        screen rectangle "L T R B" of WINDOW or its control ID;
#                                 "probe rect client": the main window's client area
#   probe style WINDOW [ID]       "style S exstyle E userdata U" (hex) of WINDOW or its control ID
#   probe focus                   "id=N class=C text=T" of the window with the keyboard focus
# WINDOW: main, panel (the docked deblur panel), title:TEXT (exact title) or 0xHANDLE.
# Exit status 1 when the window or control does not exist.
# Run like the program, through its .so (Wine given the launcher script returns
# before the probe has written its answer).
probe() {
  (cd "$BIN_DIR" && wine ./tarnwick-probe.exe.so "$@") | tr -d '\r'
}

# Waits until `probe ARGS...` prints exactly EXPECTED; prints the last output on failure.
wait_probe() {
  local expected=$1 timeout=$2 out=""
  shift 2
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    out=$(probe "$@" 2>/dev/null || true)
    [ "$out" = "$expected" ] && return 0
    sleep 0.3
  done
  echo "probe $*: got '$out', expected '$expected'" >&2
  return 1
}

# Waits until a visible top-level window of class CLASS is up (a dropped-down list:
# ComboLBox, a popup menu: #32768), so that keys or clicks meant for it find it there.
wait_popup() {
  local class=$1 timeout=${2:-20}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    probe windows 2>/dev/null | grep -q " class=$class " && return 0
    sleep 0.3
  done
  return 1
}

# Waits until no visible top-level window of class CLASS is left.
wait_popup_gone() {
  local class=$1 timeout=${2:-20}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    probe windows 2>/dev/null | grep -q " class=$class " || return 0
    sleep 0.3
  done
  return 1
}

# Takes screenshot NAME until two shots in a row are equal (within the crop GEOMETRY,
# WxH+X+Y, when given: a blinking caret elsewhere does not count), so that a repaint
# under way has ended before a picture is compared; fails after the timeout (seconds).
wait_screen_settled() {
  local name=$1 timeout=${2:-20} crop=${3:+[$3]} n
  local end=$((SECONDS + timeout))
  screenshot "$name"
  while [ $SECONDS -lt $end ]; do
    sleep 0.3
    screenshot "$name-next"
    n=$({ compare -metric AE "$ARTIFACTS/$name.png$crop" "$ARTIFACTS/$name-next.png$crop" null: 2>&1 ||
      true; } | awk '{ print int($1) }')
    mv "$ARTIFACTS/$name-next.png" "$ARTIFACTS/$name.png"
    [ "$n" = 0 ] && return 0
  done
  return 1
}

# The settings file of the prefix (may not exist yet).
settings_file() {
  echo "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Tarnwick/Tarnwick.txt"
}

# A value of section General of the settings file (the file is ASCII or UTF-16).
settings_value() {
  local file
  file=$(settings_file)
  [ -f "$file" ] || return 1
  iconv -f "$(file_encoding "$file")" -t UTF-8 "$file" | tr -d '\r' | sed -n "s/^$1=//p" | head -n 1
}

file_encoding() {
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then echo UTF-16; else echo UTF-8; fi
}

# Starts Tarnwick without settings from earlier runs (no crash warning, default
# choices), then waits for its main window; prints the window id.
start_tarnwick_fresh() {
  rm -f "$(settings_file)"
  start_tarnwick "$@"
  wait_window '^Tarnwick' 120
}

# The Windows form of a Unix path: /tmp/a.png gives Z:\tmp\a.png.
windows_path() {
  printf 'Z:%s' "$1" | tr '/' '\\'
}

# Waits until every Wine process of the prefix has ended (Tarnwick included). The
# pid that start_tarnwick records is Wine's launcher, which may end before the
# program does, so this waits on the prefix's wineserver instead.
wait_program_end() {
  timeout "${1:-30}" wineserver -w
}

# Asks the main window to close and waits for the program to end.
close_tarnwick() {
  probe close >/dev/null || true
  wait_program_end "${1:-30}"
}

# Types a path into the file name box of the file dialog titled TITLE (exact title)
# and presses Return. PATH is a Unix path (typed as Z:\...) or a bare file name. The
# box is clicked first, so that it has the focus whatever control had it before, and
# the typed text is checked before Return: xdotool types characters that are not on
# the keyboard map by remapping a key on the fly, which a fresh X server sometimes
# misses, so a wrong text is typed again.
answer_file_dialog() {
  local title=$1 path=$2 dialog left top right bottom text attempt
  case $path in
    /*) text=$(windows_path "$path") ;;
    *) text=$path ;;  # a bare name: in the dialog's folder
  esac
  dialog=$(wait_window "^$title\$" 60) || fail "no dialog '$title'"
  for attempt in 1 2 3 4; do
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    # 1148: the file name combo of the system dialog; 1152: its plain edit form.
    if read -r left top right bottom < <(probe rect "title:$title" 1148 || probe rect "title:$title" 1152); then
      xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
    fi
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay $((30 * attempt)) "$text"
    if wait_probe "$text" 3 text "title:$title" 1148 2>/dev/null; then break; fi
    echo "file name typed wrong (attempt $attempt): $(probe text "title:$title" 1148)" >&2
  done
  xdotool key Return
}

# Opens a picture through the real open dialog (Ctrl+O; the dialog's title is the
# text keyed string55, "Medium" in English).
open_picture() {
  local win=$1 path=$2
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key --window "$win" ctrl+o
  answer_file_dialog Medium "$path"
}
