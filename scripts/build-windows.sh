#!/usr/bin/env bash
# Builds the native 64-bit Windows program with Debian's MinGW-w64 toolchain and
# packages it: build-win64/tarnwick-<version>-win64.zip (tarnwick.exe, tarnwick-cli.exe,
# libtbb12.dll, Tarnwick_loc.ini, the licences of the bundled libraries and a readme),
# and, when Debian's nsis is installed, build-win64/tarnwick-<version>-setup.exe.
# The libraries come from scripts/build-windows-deps.sh (built once, then cached).
#   BUILD_WIN64_DIR  the build folder (default build-win64/ in the clone)
#   JOBS             parallel jobs (default: all cores)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_WIN64_DIR:-$top/build-win64}
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32

TARNWICK_WINDOWS_DEPS=$(JOBS=$jobs "$top/scripts/build-windows-deps.sh" | tail -n 1)
export TARNWICK_WINDOWS_DEPS
if [ ! -f "$build/CMakeCache.txt" ] ||
   ! grep -q "^TARNWICK_DEPS_USED:INTERNAL=$TARNWICK_WINDOWS_DEPS\$" "$build/CMakeCache.txt"; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DTARNWICK_DEPS_USED="$TARNWICK_WINDOWS_DEPS" >/dev/null
fi
cmake --build "$build" -j "$jobs"

# ---- The package -------------------------------------------------------------------------
# The version is the program's, from its manifest (2.2.0.0 gives 2.2).
version=$(sed -n 's/.*name="Tarnwick" version="\([0-9]*\.[0-9]*\)\..*/\1/p' \
  "$top/resources/tarnwick.manifest" | head -n 1)
[ -n "$version" ] || { echo "no version in resources/tarnwick.manifest" >&2; exit 1; }
name=tarnwick-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage/licenses"
for f in tarnwick.exe tarnwick-cli.exe libtbb12.dll; do
  $host-strip -o "$stage/$f" "$build/bin/$f"
done
cp "$build/bin/Tarnwick_loc.ini" "$stage/"
cp "$TARNWICK_WINDOWS_DEPS"/licenses/* "$stage/licenses/"
# The MinGW-w64 runtime (winpthreads) linked into the programs.
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-runtime-copyright.txt"
sed "s/@VERSION@/$version/g; s/\$/\r/" "$top/packaging/windows/README.txt" >"$stage/README.txt"
(cd "$build/package" && rm -f "../$name.zip" && zip -qr -X "../$name.zip" "$name")
echo "package: $build/$name.zip ($(du -k "$build/$name.zip" | cut -f1) KiB)"

if command -v makensis >/dev/null 2>&1; then
  makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/tarnwick-$version-setup.exe" \
    "$top/packaging/windows/installer.nsi" >"$build/makensis.log"
  echo "installer: $build/tarnwick-$version-setup.exe"
fi
