#!/usr/bin/env bash
# Compares this tree's command-line tool with a reference build of another commit (for
# instance main before a change to the engine): the same grey pictures deblurred by both,
# with PSNR between the two outputs and whether they are identical, and for blurred
# copies of a sharp crop the PSNR of each output against the sharp crop and their
# difference. The reference is
# built once into REF_DIR (default /tmp/tarnwick-reference) from REF (default main).
#
# Usage: scripts/compare-reference.sh [--quick]   (--quick: skip the 13-megapixel cases)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
ref=${REF:-main}
refdir=${REF_DIR:-/tmp/tarnwick-reference}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quick=0
[ "${1:-}" = "--quick" ] && quick=1

if [ ! -x "$refdir/build/bin/tarnwick-cli" ]; then
  mkdir -p "$refdir"
  git -C "$top" archive "$ref" | tar -x -C "$refdir"
  git -C "$top" rev-parse "$ref" >"$refdir/REF_COMMIT"
  cmake -S "$refdir" -B "$refdir/build" -DCMAKE_BUILD_TYPE=Release \
    -DTARNWICK_BUILD_FRONTEND=OFF >/dev/null
  cmake --build "$refdir/build" -j "$(nproc)" --target tarnwick-cli >/dev/null
fi
ours=$top/build/bin/tarnwick-cli
theirs=$refdir/build/bin/tarnwick-cli
echo "reference: $(cat "$refdir/REF_COMMIT" 2>/dev/null || echo "$refdir")"

# Grey crops of the sample photo (grey, so that colour conversion changes elsewhere do
# not count): 13.4 MP, and two sizes whose frames keep their old power-of-two sizes.
photo=$top/samples/seeding_by_Clements_Engelhardt.jpg
convert "$photo" -gravity center -crop 312x312+0+0 +repage -colorspace Gray "$work/g312.png"
convert "$photo" -gravity center -crop 824x824+0+0 +repage -colorspace Gray "$work/g824.png"
[ $quick = 1 ] || convert "$photo" -gravity center -crop 4896x2736+0+0 +repage \
  -colorspace Gray "$work/g13.png"
# Blurred copies (out of focus, and a roughly horizontal motion of about 20 pixels).
for p in g824 g13; do
  [ -f "$work/$p.png" ] || continue
  convert "$work/$p.png" -blur 0x1.5 "$work/$p-focus.png"
  convert "$work/$p.png" -motion-blur 0x7+0 "$work/$p-motion.png"
done

# Both tools share one plan cache folder per case, so that the reference also runs with
# the plans this tree measured (the same plans give the same arithmetic).
compare_case() {
  local name=$1 picture=$2
  shift 2
  local cache=$work/cache-$name
  mkdir -p "$cache"
  XDG_CACHE_HOME=$cache "$ours" "$work/$picture" "$work/ours-$name.png" --quiet "$@"
  XDG_CACHE_HOME=$cache "$theirs" "$work/$picture" "$work/theirs-$name.png" --quiet "$@"
  local psnr differing
  psnr=$(compare -metric PSNR "$work/ours-$name.png" "$work/theirs-$name.png" null: 2>&1 || true)
  differing=$(compare -metric AE "$work/ours-$name.png" "$work/theirs-$name.png" null: 2>&1 || true)
  printf '  %-30s ours/theirs PSNR %8s dB, pixels that differ: %s' "$name" "$psnr" "$differing"
  if [ -n "${SHARP:-}" ]; then
    local a b
    a=$(compare -metric PSNR "$work/ours-$name.png" "$work/$SHARP" null: 2>&1 || true)
    b=$(compare -metric PSNR "$work/theirs-$name.png" "$work/$SHARP" null: 2>&1 || true)
    printf '; against the sharp picture ours %s, theirs %s, difference %s dB' "$a" "$b" \
      "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%+.4f", a - b }')"
  fi
  printf '\n'
}

path20="100,100 106,104 113,105 120,102"
compare_case focus-312-1thread g312.png --threads 1
compare_case focus-824-1thread g824.png --threads 1
compare_case smoothing-824-1thread g824.png --threads 1 --method smoothing
compare_case focus-824 g824.png
SHARP=g824.png compare_case motion20-824-1thread g824-motion.png --threads 1 --motion "$path20"
SHARP=g824.png compare_case motion20-824 g824-motion.png --motion "$path20"
if [ $quick = 0 ]; then
  SHARP=g13.png compare_case focus-13MP g13-focus.png
  SHARP=g13.png compare_case focus-13MP-1thread g13-focus.png --threads 1
  SHARP=g13.png compare_case smoothing-13MP g13-focus.png --method smoothing
  SHARP=g13.png compare_case motion20-13MP g13-motion.png --motion "$path20"
  SHARP=g13.png compare_case motion150-13MP g13-motion.png --motion "100,100 250,100"
fi
