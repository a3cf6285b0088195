#!/usr/bin/env bash
# Benchmark of the suggested settings (build/bin/bench_suggest) with scikit-image's
# Richardson-Lucy as the reference: installs Debian's python3-skimage when it is
# missing (the benchmark only; the tests do not need it), writes the synthetic cases,
# runs the reference on them, then prints the table. Arguments go to bench_suggest
# (for instance --time samples/seeding_by_Clements_Engelhardt.jpg).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
python=/usr/bin/python3

if ! "$python" -c "import skimage" 2>/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
    python3-skimage
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/bench_suggest" --write "$work"
"$python" "$top/bench/skimage_reference.py" "$work" > "$work/reference.txt"
"$build/bin/bench_suggest" --reference "$work/reference.txt" "$@"
