#!/usr/bin/env bash
# Builds the libraries of the Windows program for MinGW-w64 from Debian's own source
# packages (bookworm main): FFTW 3 (single precision, threads, SSE2/AVX2), oneTBB
# (libtbb12.dll), and FreeImage (static) with the libjpeg-turbo, libpng and libtiff it
# reads JPEG, PNG and TIFF with (static too; zlib is Debian's libz-mingw-w64-dev).
#
# The sources come through a private apt configuration (its own sources list, lists
# and cache under the cache folder), so the machine's apt set-up is not changed. The
# built libraries are cached outside the clone under
#   ${TARNWICK_WINDOWS_DEPS_CACHE:-~/.cache/tarnwick/windows-deps}/<key>
# where the key is a hash of the source versions, the compiler and this recipe, so a
# second build with the same inputs reuses them. The last line of the output is the
# folder (include/, lib/, bin/, licenses/). Only the libraries are built: no tests,
# tools or documentation of the dependencies.
#   TARNWICK_WINDOWS_DEPS_REFRESH=1  reads Debian's source index again (else the
#                                    index kept in the cache folder is used while it
#                                    is less than a day old)
#   JOBS=N                           parallel jobs per library (default: all cores)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${TARNWICK_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick/windows-deps}
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32
toolchain=$top/cmake/mingw-w64-x86_64.cmake
packages=(fftw3 onetbb freeimage libjpeg-turbo libpng1.6 tiff)
log() { echo "windows-deps: $*" >&2; }

# ---- Debian's source index, through a private apt configuration ------------------------
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# The machine's own Debian source: its URI and signing keyring (deb822 or one-line form).
debian_uri="" keyring=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  debian_uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | head -n 1 | awk '{ print $1 }')
  keyring=$(sed -n 's/^Signed-By: *//p' /etc/apt/sources.list.d/debian.sources | head -n 1)
fi
if [ -z "$debian_uri" ] && [ -f /etc/apt/sources.list ]; then
  debian_uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' /etc/apt/sources.list)
fi
debian_uri=${debian_uri:-http://deb.debian.org/debian}
keyring=${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}
echo "deb-src [signed-by=$keyring] $debian_uri bookworm main" >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=-
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=$(id -un)")
# The index is read again when it is older than a day, so that Debian's updates (and
# security fixes) of these packages reach the build, and the versions it names can
# still be downloaded; without network, an older index is used as it is.
index_is_old() { find "$apt_dir/lists" -name '*Sources*' -mtime +0 | grep -q .; }
if [ "${TARNWICK_WINDOWS_DEPS_REFRESH:-0}" = 1 ] || ! ls "$apt_dir"/lists/*Sources* >/dev/null 2>&1; then
  log "reading Debian's source index ($debian_uri)"
  apt-get "${apt_opts[@]}" -qq update
elif index_is_old; then
  log "reading Debian's source index again ($debian_uri)"
  if apt-get "${apt_opts[@]}" -qq update; then
    touch "$apt_dir"/lists/*Sources*  # also when the server had nothing new
  else
    log "cannot reach $debian_uri: using the index kept"
  fi
fi

# ---- The key: source versions, compiler, recipe ------------------------------------------
versions=""
for p in "${packages[@]}"; do
  dsc=$(apt-get "${apt_opts[@]}" source --print-uris "$p" 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }')
  [ -n "$dsc" ] || { log "no source package $p in Debian's index"; exit 1; }
  versions+="$dsc "
done
recipe_hash=$( {
  echo "$versions"
  "$host-g++-posix" --version | head -n 1
  cat "$0" "$toolchain" "$top"/packaging/windows/freeimage/*
} | sha256sum | cut -c1-16)
prefix=$cache/$recipe_hash
if [ -f "$prefix/.complete" ]; then
  log "cached: $prefix"
  echo "$prefix"
  exit 0
fi
# Several clones share the cache: one builds, the others wait for it and reuse it.
exec 9>"$cache/lock-$recipe_hash"
flock 9
if [ -f "$prefix/.complete" ]; then
  log "built meanwhile: $prefix"
  echo "$prefix"
  exit 0
fi
log "building into $prefix ($versions)"

work=$cache/work-$recipe_hash
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib" "$prefix/bin" "$prefix/licenses"
cd "$work/src"
# apt checks the downloaded files against the signed index; dpkg-source then checks
# them against the .dsc and applies Debian's patches.
apt-get "${apt_opts[@]}" -qq source --download-only "${packages[@]}" >/dev/null
for dsc in *.dsc; do
  dpkg-source -x "$dsc" >/dev/null 2>&1 || { log "cannot unpack $dsc"; exit 1; }
done
src() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

export TARNWICK_WINDOWS_DEPS=$prefix
cmake_cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
             -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include)

licence() {  # licence NAME FILE...: the licence texts of one library into licenses/
  cat "$@" >"$prefix/licenses/$1.txt" 2>/dev/null || true
}

build_fftw() {
  local s b
  s=$(src fftw3) b=$work/build-fftw
  mkdir -p "$b" && cd "$b"
  "$s/configure" --host=$host --prefix="$prefix" --enable-float --enable-threads \
    --with-combined-threads --with-our-malloc --enable-sse2 --enable-avx2 \
    --disable-fortran --enable-static --disable-shared --disable-doc \
    CC=$host-gcc-posix >configure.log 2>&1
  # The library only: no benchmark, tests, tools or documentation.
  sed -i '/^SUBDIRS = /,/[^\\]$/c SUBDIRS = support kernel simd-support dft rdft reodft api threads' Makefile
  make -j "$jobs" >make.log 2>&1
  make install >install.log 2>&1
  cp "$s/COPYING" "$prefix/licenses/FFTW-COPYING.txt"
}

build_tbb() {
  local s b
  s=$(src onetbb) b=$work/build-tbb
  # The DLL carries its own copy of the C++ runtime, as the program does, so the
  # package needs no MinGW runtime DLLs.
  cmake -S "$s" -B "$b" "${cmake_cross[@]}" -DBUILD_SHARED_LIBS=ON -DTBB_TEST=OFF \
    -DTBB_STRICT=OFF -DTBB_EXAMPLES=OFF -DTBBMALLOC_BUILD=OFF -DTBB_ENABLE_IPO=OFF \
    -DTBB_DISABLE_HWLOC_AUTOMATIC_SEARCH=ON -DTBB_INSTALL_VARS=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic" \
    >"$work/tbb-configure.log" 2>&1
  cmake --build "$b" -j "$jobs" >"$work/tbb-build.log" 2>&1
  cmake --install "$b" >"$work/tbb-install.log" 2>&1
  cp "$s/LICENSE.txt" "$prefix/licenses/oneTBB-LICENSE.txt"
}

build_jpeg() {
  local s b
  s=$(src libjpeg-turbo) b=$work/build-jpeg
  cmake -S "$s" -B "$b" "${cmake_cross[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm >"$work/jpeg-configure.log" 2>&1
  cmake --build "$b" -j "$jobs" --target jpeg-static >"$work/jpeg-build.log" 2>&1
  cp "$b/libjpeg.a" "$prefix/lib/libjpeg.a"
  cp "$b/jconfig.h" "$s/jpeglib.h" "$s/jmorecfg.h" "$s/jerror.h" "$prefix/include/"
  cp "$s/LICENSE.md" "$prefix/licenses/libjpeg-turbo-LICENSE.md"
}

build_png() {
  local s b
  s=$(src libpng1.6) b=$work/build-png
  cmake -S "$s" -B "$b" "${cmake_cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >"$work/png-configure.log" 2>&1
  cmake --build "$b" -j "$jobs" --target png_static >"$work/png-build.log" 2>&1
  cp "$b/libpng16.a" "$prefix/lib/libpng16.a"
  cp "$b/libpng16.a" "$prefix/lib/libpng.a"
  cp "$s/png.h" "$s/pngconf.h" "$b/pnglibconf.h" "$prefix/include/"
  cp "$s/LICENSE" "$prefix/licenses/libpng-LICENSE.txt"
}

build_tiff() {
  local s b
  s=$(src tiff) b=$work/build-tiff
  cmake -S "$s" -B "$b" "${cmake_cross[@]}" -Dtiff-tools=OFF -Dtiff-tests=OFF \
    -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF -Djpeg=ON -Dzlib=ON -Dold-jpeg=ON \
    -Dwebp=OFF -Dzstd=OFF -Dlzma=OFF -Djbig=OFF -Dlerc=OFF -Dlibdeflate=OFF -Djpeg12=OFF \
    -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" \
    >"$work/tiff-configure.log" 2>&1
  cmake --build "$b" -j "$jobs" --target tiff >"$work/tiff-build.log" 2>&1
  cmake --install "$b" >"$work/tiff-install.log" 2>&1
  cp "$s/LICENSE.md" "$prefix/licenses/libtiff-LICENSE.md"
}

build_freeimage() {
  local s b
  s=$(src freeimage) b=$work/build-freeimage
  # Debian's security check of BMP headers refuses every info header but the 40-byte
  # one, so the V4 and V5 headers that most programs write would not load; the loader
  # handles them (it seeks to the pixels by the file header's offset), so the check
  # accepts the sizes that Windows defines.
  sed -i 's/if (bih->biSize != sizeof(BITMAPINFOHEADER)) {/if (bih->biSize != 40 \&\& bih->biSize != 52 \&\& bih->biSize != 56 \&\& bih->biSize != 108 \&\& bih->biSize != 124) {/' \
    "$s/Source/FreeImage/PluginBMP.cpp"
  grep -q 'biSize != 124' "$s/Source/FreeImage/PluginBMP.cpp" || { log "BMP header check not found"; exit 1; }
  mkdir -p "$work/imath/Imath"
  cp /usr/include/Imath/*.h "$work/imath/Imath/"
  cmake -S "$top/packaging/windows/freeimage" -B "$b" "${cmake_cross[@]}" \
    -DFREEIMAGE_SOURCE="$s" -DIMATH_INCLUDE="$work/imath" \
    -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    >"$work/freeimage-configure.log" 2>&1
  cmake --build "$b" -j "$jobs" >"$work/freeimage-build.log" 2>&1
  cmake --install "$b" >"$work/freeimage-install.log" 2>&1
  cat "$s/license-fi.txt" >"$prefix/licenses/FreeImage-license-fi.txt"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licenses/zlib-copyright.txt" 2>/dev/null ||
    cp /usr/share/doc/libz-mingw-w64/copyright "$prefix/licenses/zlib-copyright.txt"
}

# Three chains side by side: FFTW, oneTBB, and the image libraries (libtiff needs
# libjpeg; FreeImage needs all three).
run() {  # run NAME FUNCTION...: runs the functions in order, logs the time
  local name=$1 start=$SECONDS
  shift
  local f rc
  for f in "$@"; do
    # Not in a condition, where bash would ignore set -e inside the function.
    set +e
    (set -e; "$f")
    rc=$?
    set -e
    if [ $rc != 0 ]; then
      log "$name failed in $f; logs in $work"
      return 1
    fi
  done
  log "$name built in $((SECONDS - start)) s"
}
start=$SECONDS
pids=()
run fftw build_fftw & pids+=($!)
run tbb build_tbb & pids+=($!)
run images build_jpeg build_png build_tiff build_freeimage & pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ $failed != 0 ]; then
  for f in "$work"/*.log "$work"/build-fftw/*.log; do
    [ -f "$f" ] && { echo "---- $f" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
fi
echo "$versions" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
log "all built in $((SECONDS - start)) s"
echo "$prefix"
