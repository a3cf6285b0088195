#!/usr/bin/env bash
# Builds the native test program and the command-line tool with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/asan/ (BUILD_DIR overrides build/) and runs
# every native test there. Any sanitizer report (memory error, leak, undefined
# behaviour) fails its test. Extra arguments go to
# ctest, for instance: scripts/check-asan.sh -R PicBuf
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}/asan
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON \
    -DTARNWICK_BUILD_FRONTEND=OFF >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tarnwick_tests tarnwick-cli
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# Not here: the GUI tests and the Windows program's tests, and the test that runs the
# tool under an address-space limit (no such limit leaves room for the sanitizer's
# shadow memory).
ctest --output-on-failure -LE 'gui|win64' -E 'TightAddressSpace' -j "$(nproc)" "$@"
