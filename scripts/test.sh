#!/usr/bin/env bash
# The second README command: installs what is missing, builds (the Windows package
# too), and runs every test (native GoogleTest suites, GUI tests under Xvfb and Wine,
# and the Windows program's tests under Wine) through CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
BUILD_DIR=$build "$top/scripts/build.sh"
# The native Windows program and its package (build-win64/), tested under Wine (label win64).
"$top/scripts/build-windows.sh"
# The full run (no ctest arguments, as in CI) also runs the checks: formatting, the
# include rules of docs/architecture.md,
# clang-tidy, the native tests under ASan and UBSan, and each fuzz target for 60 s.
# TARNWICK_CHECKS=0 leaves them out; TARNWICK_CHECKS=1 runs them with arguments too.
if [ "${TARNWICK_CHECKS:-$([ $# -eq 0 ] && echo 1 || echo 0)}" = 1 ]; then
  "$top/scripts/check-format.sh"
  "$top/scripts/check-layers.sh"
  BUILD_DIR=$build "$top/scripts/check-tidy.sh"
  BUILD_DIR=$build "$top/scripts/check-asan.sh"
  BUILD_DIR=$build "$top/scripts/fuzz.sh" 60
fi
. "$top/scripts/wine-env.sh"
# GUI tests get a display of their own and a Wine prefix inside the build folder.
unset DISPLAY
start_private_display
trap stop_private_display EXIT
export WINEPREFIX=${TARNWICK_TEST_WINEPREFIX:-$build/wineprefix}
# A new prefix is made here, before the tests: Wine's first start takes long (longer
# still on a small machine) and would otherwise eat the waits of the first GUI test.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  timeout 600 wineboot -i >/dev/null 2>&1 || echo "wineboot did not finish" >&2
  timeout 120 wineserver -w || true
fi
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
