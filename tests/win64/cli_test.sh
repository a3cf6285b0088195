#!/usr/bin/env bash
# The native Windows tarnwick-cli.exe under Wine: it deblurs a photo in each picture
# format of the package (PNG, 16-bit TIFF, JPEG, BMP), its results match those of the
# Linux tarnwick-cli on the same input and options, a BMP with a V5 info header (as
# most programs write them) loads, the input's ICC profile is carried, non-ASCII file
# names work, and its exit codes for a missing input and a bad
# option are the documented ones.
# Usage: cli_test.sh NATIVE_BIN_DIR WIN64_BIN_DIR ARTIFACTS
set -euo pipefail
native=$1/tarnwick-cli
pe=$(realpath "$2")/tarnwick-cli.exe
out=$3
top=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$out"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ -f "$pe" ] || { echo "FAIL: no $pe (scripts/build-windows.sh builds it)" >&2; exit 1; }

windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
# Runs the Windows CLI with Unix paths given as Z:\ paths; its exit status is returned.
run_pe() {
  local args=() a
  for a in "$@"; do
    case $a in /*) args+=("$(windows_path "$a")") ;; *) args+=("$a") ;; esac
  done
  wine "$pe" "${args[@]}"
}
psnr() { { compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | awk '{ print $1 }'; }

sharp=$out/sharp.png
convert "$top/samples/astronaut.png" -crop 320x240+96+136 +repage "$sharp"
convert "$sharp" -blur 0x2 "$out/blurred.png"

# Input file, output extension, ImageMagick form of the input.
cases=(
  "blurred.png png -"
  "blurred16.tif tif -depth 16"
  "blurred.jpg jpg -quality 95"
  "blurred.bmp bmp BMP3"
)
for c in "${cases[@]}"; do
  read -r input ext conversion <<<"$c"
  case $conversion in
    -) ;;  # the PNG itself
    BMP3) convert "$out/blurred.png" "BMP3:$out/$input" ;;
    *) convert "$out/blurred.png" $conversion "$out/$input" ;;
  esac
  base=${input%.*}
  status=0
  run_pe "$out/$input" "$out/$base-pe.$ext" --focus 20 --quiet || status=$?
  [ $status = 0 ] || { fail "$input: tarnwick-cli.exe exit status $status"; continue; }
  "$native" "$out/$input" "$out/$base-native.$ext" --focus 20 --quiet ||
    { fail "$input: native tarnwick-cli failed"; continue; }
  before=$(psnr "$out/$input" "$sharp")
  after=$(psnr "$out/$base-pe.$ext" "$sharp")
  agreement=$(psnr "$out/$base-pe.$ext" "$out/$base-native.$ext")
  echo "$input: PSNR to the sharp original $before -> $after dB; Windows against Linux result $agreement dB"
  awk -v a="$after" -v b="$before" 'BEGIN { exit !(a > b + 1.0) }' ||
    fail "$input: the result ($after dB) is not sharper than the input ($before dB)"
  # compare prints "inf" for identical pictures.
  awk -v p="$agreement" 'BEGIN { exit !(p == "inf" || p + 0 > 50) }' ||
    fail "$input: Windows and Linux results differ ($agreement dB)"
done
if [ "$(identify -format '%z' "$out/blurred16-pe.tif" 2>/dev/null)" != 16 ]; then
  fail "the 16-bit TIFF did not stay 16-bit"
fi

# The input's ICC profile reaches JPEG and TIFF outputs unchanged.
convert "$out/blurred.png" -profile /usr/share/color/icc/ghostscript/default_rgb.icc "$out/icc.jpg"
convert "$out/icc.jpg" "$out/icc-in.icc"
for ext in jpg tif; do
  rm -f "$out/icc-out.icc"
  status=0
  run_pe "$out/icc.jpg" "$out/icc-pe.$ext" --focus 20 --quiet || status=$?
  if [ $status != 0 ] || ! convert "$out/icc-pe.$ext" "$out/icc-out.icc" 2>/dev/null ||
     ! cmp -s "$out/icc-in.icc" "$out/icc-out.icc"; then
    fail "ICC profile not carried into the .$ext output (exit status $status)"
  fi
done

# A V5 BMP: the Windows build's image library reads it.
convert "$out/blurred.png" "BMP:$out/v5.bmp"
status=0
run_pe "$out/v5.bmp" "$out/v5-pe.png" --focus 20 --quiet || status=$?
[ $status = 0 ] || fail "V5 BMP: exit status $status"

# File names outside every single-byte code page, and an output that exists already
# (replaced, which rename alone does not do on Windows).
mkdir -p "$out/写真"
cp "$out/blurred.png" "$out/写真/ぼけ.png"
echo "an older file" >"$out/写真/結果.png"
status=0
run_pe "$out/写真/ぼけ.png" "$out/写真/結果.png" --focus 20 --quiet || status=$?
[ $status = 0 ] || fail "non-ASCII names: exit status $status"
[ "$(identify -format '%wx%h' "$out/写真/結果.png" 2>/dev/null)" = 320x240 ] ||
  fail "non-ASCII names: the existing output was not replaced by the result"

# Documented exit statuses: 3 the input cannot be read, 2 bad usage.
errors=(
  "3 $out/missing.png $out/never.png"
  "2 $out/blurred.png $out/never.png --power=extreme"
  "2 $out/blurred.png $out/never.png --no-such-option"
)
for e in "${errors[@]}"; do
  read -r expected args <<<"$e"
  status=0
  # shellcheck disable=SC2086
  run_pe $args 2>"$out/stderr.txt" || status=$?
  [ "$status" = "$expected" ] || fail "tarnwick-cli.exe $args: exit status $status, expected $expected"
  grep -q '^tarnwick-cli: ' "$out/stderr.txt" || fail "tarnwick-cli.exe $args: no error line"
  [ ! -e "$out/never.png" ] || fail "tarnwick-cli.exe $args wrote an output"
done

[ $failures = 0 ] || exit 1
echo "Windows command-line tool ok"
