#!/usr/bin/env bash
# Open to first paint: the time from the Return that closes Tarnwick's open dialog to
# the first paint of a 20-megapixel JPEG, against the command-line tool's read of the
# same file (ReadImageFile, timed by build/bin/bench_read right after each open, so
# that both see the same load), measured in the same run.
#
# Usage: bench/open_to_paint.sh [BIN_DIR] [RUNS]     (needs a built tree)
#   BIN_DIR     the folder of tarnwick.exe.so and bench_read (default: build/bin of
#               this checkout, or $BUILD_DIR/bin)
#   RUNS        opens to time (default: $RUNS from the environment, else 5)
#   PICTURE     the JPEG to open (default: the JPEG photo of samples/ at 5472 x 3648)
# Prints one line per run and then
#   open_to_paint_ms_median=M cli_read_ms_median=R ratio=M/R
# The program is started once on a private display (or $DISPLAY) with its own Wine
# prefix (build/bench-wineprefix) and opens the file RUNS times through the dialog.
# The prefix's windows are not managed: on a bare X server there is no window manager,
# and a managed window makes Wine wait 2 s for a window manager to confirm that the
# closed dialog was withdrawn, a wait that no desktop user sees.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
bin=$build/bin
if [ $# -gt 0 ] && [ -d "$1" ]; then
  bin=$(cd "$1" && pwd)
  build=$(dirname "$bin")
  shift
fi
runs=${1:-${RUNS:-5}}
work=$(mktemp -d /tmp/tarnwick-open-bench.XXXXXX)
. "$top/scripts/wine-env.sh"
export WINEPREFIX=${BENCH_WINEPREFIX:-$build/bench-wineprefix}

program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  stop_private_display
  rm -rf "$work"
}
trap cleanup EXIT

picture=${PICTURE:-$work/photo20mp.jpg}
if [ -z "${PICTURE:-}" ]; then
  photo=$(ls "$top"/samples/*.jpg | head -n 1)  # the colour photo of samples/
  convert "$photo" -resize '5472x3648!' -quality 92 "$picture"
fi
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
log=$work/timing.log
now_ms() { date +%s%3N; }

start_private_display
[ -f "$WINEPREFIX/system.reg" ] || timeout 600 wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# Default settings, and no warning about an earlier run that was stopped by force.
rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Tarnwick/Tarnwick.txt
(cd "$bin" && TARNWICK_OPEN_TIMING=$(winpath "$log") exec wine ./tarnwick.exe.so) >/dev/null 2>&1 &
program_pid=$!
wait_visible() {  # title regex, timeout in s
  local end=$((SECONDS + $2)) id
  while [ $SECONDS -lt $end ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
main=$(wait_visible '^Tarnwick' 120) || { echo "open_to_paint: Tarnwick did not start" >&2; exit 1; }

lines() { [ -f "$log" ] && wc -l <"$log" || echo 0; }
results=()
reads=()
for i in $(seq 1 "$runs"); do
  before=$(lines)
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" ctrl+o
  dialog=$(wait_visible '^Medium$' 60) || { echo "open_to_paint: no open dialog" >&2; exit 1; }
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "$(winpath "$picture")"
  sleep 0.3
  pressed=$(now_ms)
  xdotool key Return
  end=$((SECONDS + 60))
  while [ "$(lines)" -le "$before" ] && [ $SECONDS -lt $end ]; do sleep 0.05; done
  [ "$(lines)" -gt "$before" ] || { echo "open_to_paint: run $i did not paint" >&2; exit 1; }
  line=$(tail -n 1 "$log" | tr -d '\r')
  painted=$(sed -n 's/.*painted_unix_ms=\([0-9]*\).*/\1/p' <<<"$line")
  total=$((painted - pressed))
  results+=("$total")
  # The reference read right after, so that both see the same load on the machine.
  read_line=$("$bin/bench_read" "$picture" 1)
  reads+=("$(sed -n 's/read_ms_median=\([0-9.]*\).*/\1/p' <<<"$read_line")")
  echo "run $i: return_to_paint_ms=$total cli_read_ms=${reads[-1]} ($line)"
  sleep 1
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
open_ms=$(median "${results[@]}")
read_ms=$(median "${reads[@]}")
ratio=$(awk -v a="$open_ms" -v b="$read_ms" 'BEGIN { printf "%.2f", a / b }')
echo "open_to_paint_ms_median=$open_ms cli_read_ms_median=$read_ms ratio=$ratio"
