# Helpers for the GUI tests: they start the real program under Wine on the display
# that scripts/test.sh provides, find its windows with xdotool and check results.
# Usage in a test: . "$(dirname "$0")/lib.sh" "$@"
set -euo pipefail
BIN_DIR=$1
ARTIFACTS=$2
mkdir -p "$ARTIFACTS"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
: "${DISPLAY:?GUI tests need a display: run them through scripts/test.sh}"
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$ARTIFACTS/wineprefix
fi
tarnwick_pid=""

fail() {
  echo "FAIL: $*" >&2
  screenshot "failure" || true
  exit 1
}

screenshot() {
  import -window root "$ARTIFACTS/$1.png" 2>/dev/null
}

# Starts Tarnwick with the given arguments; returns at once.
start_tarnwick() {
  (cd "$BIN_DIR" && exec wine ./tarnwick.exe "$@") >"$ARTIFACTS/tarnwick.log" 2>&1 &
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

# Waits for the started program to end; fails after the timeout.
wait_tarnwick_exit() {
  local timeout=${1:-30}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$tarnwick_pid" 2>/dev/null || { wait "$tarnwick_pid" 2>/dev/null || true; return 0; }
    sleep 0.3
  done
  return 1
}

stop_tarnwick() {
  if [ -n "$tarnwick_pid" ] && kill -0 "$tarnwick_pid" 2>/dev/null; then
    kill "$tarnwick_pid" 2>/dev/null || true
  fi
  wineserver -k 2>/dev/null || true
}
trap stop_tarnwick EXIT
