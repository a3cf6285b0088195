#!/usr/bin/env bash
# Speed figures in one run: the engine on a 13.4-megapixel photo (4896 x 2736 from the
# middle of samples/seeding_by_Clements_Engelhardt.jpg) out of focus and in motion at
# all cores, 2 cores and 1 core, against the FFT floor of its own frames; the 300 x 300
# previews; scikit-image's and G'MIC's Richardson-Lucy at 14 iterations on the same
# photo as references; and the PNG-write and open-to-first-paint benches when they are
# there. Every figure is a median of RUNS runs (default 3). Measured transform plans are
# kept in build/bench-wisdom, so the first run also measures them (printed apart).
#
# Usage: scripts/bench.sh          (RUNS=5 scripts/bench.sh for more runs)
#   CORES2, CORE1   the processors of the 2-core and 1-core figures (default: the last
#                   two and the last one; on a shared machine others often pin to 0 and 1)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
runs=${RUNS:-3}
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo

# The references come from Debian; they are needed here only, not by the tests.
missing=()
[ -x /usr/bin/gmic ] || missing+=(gmic)
/usr/bin/python3 -c "import skimage" 2>/dev/null || missing+=(python3-skimage)
command -v convert >/dev/null || missing+=(imagemagick)
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get install -y "${missing[@]}" >/dev/null
fi
BUILD_DIR=$build "$top/scripts/build.sh" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo=$top/samples/seeding_by_Clements_Engelhardt.jpg
convert "$photo" -gravity center -crop 4896x2736+0+0 +repage -quality 95 "$work/photo13.jpg"
convert "$work/photo13.jpg" -colorspace Gray "$work/grey13.png"
wisdom=$build/bench-wisdom
cores=$(nproc)
cores2=${CORES2:-$((cores > 1 ? cores - 2 : 0)),$((cores - 1))}
core1=${CORE1:-$((cores - 1))}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { # the wall time of a command in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

echo "== Engine, 13.4 MP colour photo (medians of $runs runs) =="
"$build/bin/bench_engine" "$work/photo13.jpg" --headline --threads 0 --runs "$runs" --wisdom "$wisdom"
echo
echo "-- 2 cores (taskset -c $cores2)"
taskset -c "$cores2" "$build/bin/bench_engine" "$work/photo13.jpg" --headline --threads 2 --runs "$runs" \
  --wisdom "$wisdom" | grep -v "^bench_engine\|^peak\|^transform plans\|preview"
echo
echo "-- 1 core (taskset -c $core1)"
taskset -c "$core1" "$build/bin/bench_engine" "$work/photo13.jpg" --headline --threads 1 --runs "$runs" \
  --wisdom "$wisdom" | grep -v "^bench_engine\|^peak\|^transform plans\|preview"

echo
echo "== References: Richardson-Lucy at 14 iterations on the same photo =="
cat >"$work/skimage_rl.py" <<'PY'
import sys, time
import numpy as np
from skimage import io, restoration
image = io.imread(sys.argv[1]).astype(np.float32) / 255.0
y, x = np.mgrid[-8:9, -8:9]
psf = np.exp(-(x * x + y * y) / (2 * 2.0 ** 2)).astype(np.float32)
psf /= psf.sum()
start = time.perf_counter()
restoration.richardson_lucy(image, psf, num_iter=14)
print("%.3f" % (time.perf_counter() - start))
PY
sk=$(for r in $(seq "$runs"); do /usr/bin/python3 "$work/skimage_rl.py" "$work/grey13.png"; done | median)
echo "  scikit-image richardson_lucy (one call, float32, grey, one thread): ${sk} s"
ours_cli() { "$build/bin/tarnwick-cli" "$work/photo13.jpg" "$work/ours.bmp" --quiet "$@"; }
gmic_rl() { gmic -v - "$work/photo13.jpg" -deblur_richardsonlucy 2,14,1 -o "$work/gmic.bmp"; }
export XDG_CACHE_HOME=$work/cache  # the CLI's own plan file, made by the first run
ours_cli >/dev/null 2>&1 || true
taskset -c "$cores2" "$build/bin/tarnwick-cli" "$work/photo13.jpg" "$work/ours.bmp" --quiet \
  --threads 2 >/dev/null 2>&1 || true  # its plans for two threads
ours_all=$(for r in $(seq "$runs"); do seconds ours_cli; done | median)
gm_all=$(for r in $(seq "$runs"); do seconds gmic_rl; done | median)
ours_two=$(for r in $(seq "$runs"); do seconds taskset -c "$cores2" "$build/bin/tarnwick-cli" \
  "$work/photo13.jpg" "$work/ours.bmp" --quiet --threads 2; done | median)
echo "  G'MIC -deblur_richardsonlucy 2,14,1 (colour, all cores, whole command): ${gm_all} s"
echo "  tarnwick-cli focus Medium (colour, all $cores cores, whole command):    ${ours_all} s"
echo "  tarnwick-cli focus Medium (2 cores, taskset -c $cores2, whole command): ${ours_two} s"
awk -v sk="$sk" -v gm="$gm_all" -v a="$ours_all" -v t="$ours_two" 'BEGIN {
  printf "  scikit-image / ours, all cores: %.1fx   G\047MIC / ours, all cores: %.2fx   scikit-image / ours, 2 cores: %.1fx\n",
    sk / a, gm / a, sk / t }'

echo
echo "== Other benches =="
found=0
for piece in "$top"/bench/*png*.sh "$top"/bench/*write*.sh "$top"/bench/open_to_paint.sh; do
  [ -f "$piece" ] || continue
  found=1
  echo "-- $(basename "$piece")"
  bash "$piece" "$build/bin" || echo "  ($(basename "$piece") failed)"
done
for piece in "$build"/bin/bench_*png* "$build"/bin/bench_*write*; do
  [ -x "$piece" ] || continue
  found=1
  echo "-- $(basename "$piece")"
  "$piece" || echo "  ($(basename "$piece") failed)"
done
[ $found = 1 ] || echo "  (no PNG-write or open-to-first-paint bench in this tree yet)"
