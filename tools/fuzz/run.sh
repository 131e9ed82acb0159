#!/bin/bash
# Runs the readers' fuzz targets of a fuzz build tree, each for
# FUZZ_SECONDS (60 by default), FUZZ_JOBS of them at a time (1), under
# nice; FUZZ_TARGETS names some of them (all by default: bmp eps ...).
# Each grows its corpus in BUILD/fuzz/corpus/NAME from the seeds and logs to
# BUILD/fuzz/logs/NAME.log. The first crash, leak or hang stops the run,
# its input saved in BUILD/fuzz/crashes/NAME/.
#   run.sh BUILD
set -u
build=$(cd "$1" && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
targets=${FUZZ_TARGETS:-bmp eps gif jpeg mac pcd pct pcx psd rle tga tif}
fuzz=$build/fuzz

one() {
  local name=$1
  mkdir -p "$fuzz/corpus/$name" "$fuzz/crashes/$name" "$fuzz/logs"
  nice -n 10 "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=120 -print_final_stats=1 \
    -artifact_prefix="$fuzz/crashes/$name/" "$fuzz/corpus/$name" "$fuzz/seeds/$name" \
    > "$fuzz/logs/$name.log" 2>&1
  local status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuzz/logs/$name.log")
  if [ $status -eq 0 ]; then
    echo "fuzz_$name: ${runs:-?} inputs in ${seconds}s, nothing found"
  else
    echo "fuzz_$name: FOUND after ${runs:-?} inputs (status $status): $(ls "$fuzz/crashes/$name") ; see $fuzz/logs/$name.log"
  fi
  return $status
}

failed=0
running=0
for name in $targets; do
  if [ $running -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  [ $failed -ne 0 ] && break
  one "$name" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
