#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/, clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60), all at the same
# time. Fails when any target finds a crash, a leak, a hang (one input running over
# FUZZ_TIMEOUT seconds, default 25) or a check failure.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     TARGET: reader, psf, cli (default: all)
#
# Folders under build/fuzz/ (BUILD_DIR overrides build/):
#   corpus/TARGET     the inputs found so far, kept between runs; the committed
#                     starting inputs (tests/fuzz/corpus/TARGET) and the inputs of
#                     past faults (tests/fuzz/regressions/TARGET) are read too
#   artifacts/TARGET  the input of each fault found (crash-*, leak-*, timeout-*, oom-*);
#                     rerun one with build/fuzz/fuzz_TARGET FILE
#   logs/TARGET.log   libFuzzer's output
# FUZZ_CPUS="3 4 5" pins the targets, in order, to those cores (one core each).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
fuzz=$build/fuzz
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader psf cli)
read -r -a cpus <<<"${FUZZ_CPUS:-}"

if [ ! -f "$fuzz/CMakeCache.txt" ]; then
  cmake -S "$top/tests/fuzz" -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$fuzz" -j "${JOBS:-$(nproc)}" >/dev/null

dict_of() { [ "$1" = cli ] && echo "$top/tests/fuzz/cli.dict" || echo "$top/tests/fuzz/images.dict"; }

# (The targets' own sanitizer defaults are in tests/fuzz/fuzz_support.cpp.)
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

pids=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  [ -x "$fuzz/fuzz_$t" ] || { echo "fuzz.sh: no target '$t'" >&2; exit 2; }
  rm -rf "$fuzz/artifacts/$t"  # only this run's faults
  mkdir -p "$fuzz/corpus/$t" "$fuzz/artifacts/$t" "$fuzz/logs"
  rm -rf "$fuzz/tmp/$t" && mkdir -p "$fuzz/tmp/$t"
  dirs=("$fuzz/corpus/$t" "$top/tests/fuzz/corpus/$t")
  [ -d "$top/tests/fuzz/regressions/$t" ] && dirs+=("$top/tests/fuzz/regressions/$t")
  pin=()
  [ ${#cpus[@]} -gt "$i" ] && pin=(taskset -c "${cpus[$i]}")
  # Paths are absolute: the cli target changes its working folder.
  TMPDIR=$fuzz/tmp/$t timeout $((seconds + 300)) "${pin[@]}" "$fuzz/fuzz_$t" \
    -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-25}" -rss_limit_mb=2560 -max_len=32768 \
    -dict="$(dict_of "$t")" -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$fuzz/artifacts/$t/" "${dirs[@]}" >"$fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log=$fuzz/logs/$t.log
  done_line=$(grep -a -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  rate=$(grep -a 'stat::average_exec_per_sec' "$log" | awk '{print $2}' || true)
  if [ "$status" -eq 0 ]; then
    echo "fuzz $t: ${seconds}s, ${rate:-?} exec/s, ${done_line:-no summary}"
  else
    failed=1
    echo "fuzz $t: FAILED (status $status); log $log; inputs in $fuzz/artifacts/$t/:" >&2
    ls "$fuzz/artifacts/$t" >&2 || true
    grep -a -m 20 -E 'ERROR|SUMMARY|runtime error|check failed|#[0-9]+ 0x' "$log" >&2 || true
  fi
  rm -rf "$fuzz/tmp/$t"
done
exit $failed
