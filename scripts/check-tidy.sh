#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bug-prone patterns, performance, the static analyzer)
# over the project's own C++ files, in parallel, and fails on any finding. The
# native files are checked with their build commands; the Win32 front end's with
# the commands of its Winelib tree, the wineg++ wrapper's own flags spelled out for
# clang. Only the compile commands are made (build/tidy/, BUILD_DIR overrides
# build/), nothing is built. Files may be named: scripts/check-tidy.sh engine/psf.cpp
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
out=${BUILD_DIR:-$top/build}/tidy
mkdir -p "$out"
cmake -S "$top" -B "$out/native" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DTARNWICK_BUILD_FRONTEND=OFF >/dev/null
cmake -S "$top" -B "$out/frontend" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARNWICK_FRONTEND=ON \
  -DCMAKE_CXX_COMPILER=wineg++ -DCMAKE_C_COMPILER=winegcc -DTARNWICK_CORE_LIB=unused \
  -DTARNWICK_FREEIMAGE_LIB=unused >/dev/null
cmake -S "$top/tests/fuzz" -B "$out/fuzz" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null

# wineg++ calls g++ with its own definitions and include folders; clang gets the same.
# (winegcc leaves a scratch folder in its working folder: it runs in the output.)
wine_call=$(cd "$out" && wineg++ -v -fsyntax-only -x c++ /dev/null 2>&1 || true)
rm -rf "$out"/tmp*/
wine_flags=$(grep -E '^(/usr/bin/)?g\+\+ ' <<<"$wine_call" | head -1 | tr ' ' '\n' |
             grep -E '^-(D|isystem|idirafter|fshort-wchar|m64)' | tr '\n' ' ')

# One database of the three trees (of the fuzz tree only its own files): the front end's commands run clang with wineg++'s flags.
# GCC's own warning options, unknown to clang, are dropped.
python3 - "$out" "$wine_flags" <<'PY'
import json, os, shlex, sys
out, wine = sys.argv[1], shlex.split(sys.argv[2])
gcc_only = {"-Wduplicated-cond", "-Wduplicated-branches", "-Wlogical-op"}
merged = []
for tree in ("native", "frontend", "fuzz"):
    for entry in json.load(open(os.path.join(out, tree, "compile_commands.json"))):
        if tree == "fuzz" and "/tests/fuzz/" not in entry["file"]:
            continue
        args = [a for a in shlex.split(entry["command"]) if a not in gcc_only]
        args[0] = "clang++"
        if tree == "frontend":
            args[1:1] = wine
        entry["command"] = shlex.join(args)
        merged.append(entry)
json.dump(merged, open(os.path.join(out, "compile_commands.json"), "w"), indent=1)
PY

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1]))]' \
                       "$out/compile_commands.json" | sort -u)
fi
# spectral.cpp's AVX2 functions sit under a GCC target pragma that clang does not
# take; clang sees them with AVX2 enabled for the whole file instead.
status=0
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} sh -c '
  case "$1" in *engine/spectral.cpp) extra="--extra-arg=-mavx2 --extra-arg=-mfma";; *) extra="";; esac
  clang-tidy -p "$0" --quiet $extra "$1" 2>/dev/null' "$out" {} >"$out/findings.txt" || status=$?
if [ "$status" -ne 0 ] || grep -q -E ': (error|warning): ' "$out/findings.txt"; then
  grep -E -A3 ': (error|warning): ' "$out/findings.txt" >&2 || cat "$out/findings.txt" >&2
  echo "check-tidy: findings above (all in $out/findings.txt)" >&2
  exit 1
fi
echo "check-tidy: ${#files[@]} files clean"
