#!/usr/bin/env bash
# The first README command: installs what is missing, builds, and starts Tarnwick.
# Without a display it starts Tarnwick on a private Xvfb server and says so.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
. "$top/scripts/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
  start_private_display
  echo "No display: Tarnwick runs headless on Xvfb $DISPLAY (screenshot: DISPLAY=$DISPLAY import -window root shot.png)"
  trap stop_private_display EXIT
fi
cd "$top/build/bin"
exec_status=0
wine ./tarnwick.exe "$@" || exec_status=$?
# Wine's launcher may return before the program ends; wait for it, so that a private
# display is not taken away from a running program.
wineserver -w || true
exit $exec_status
