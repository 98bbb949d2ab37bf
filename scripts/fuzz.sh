#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, with clang++, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one over its corpus.
#
#   scripts/fuzz.sh [SECONDS_EACH] [BUILD_DIR]
#
# SECONDS_EACH defaults to 12 (the short run of the test script). New inputs
# go to BUILD_DIR/found/<target>, never into the committed corpus; a crash
# leaves its input in BUILD_DIR/artifacts/ and makes the script fail.
# FUZZ_TARGETS="pattern dos_path" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-12}"
build="${2:-build-fuzz}"
targets="${FUZZ_TARGETS:-pattern text_edit mix_options tambrel_env dos_path vol_words}"

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAM_WERROR=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" >/dev/null

# One target on each processor at a time: each still runs SECONDS_EACH on a
# processor of its own.
jobs="${JOBS:-$(nproc)}"
run() {
  local t=$1 found="$build/found/$1" rc=0
  mkdir -p "$found" "$build/artifacts"
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$found" "fuzz/corpus/$t" >"$build/fuzz_$t.log" 2>&1 || rc=$?
  echo $rc >"$build/fuzz_$t.status"
}
rm -f "$build"/fuzz_*.status
for t in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$t" &
done
wait

status=0
for t in $targets; do
  log="$build/fuzz_$t.log"
  found="$build/found/$t"
  if [ "$(cat "$build/fuzz_$t.status")" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz $t: ${runs:-?} runs in ${seconds}s, ${cov:-cov: ?}, corpus $(ls "$found" "fuzz/corpus/$t" | wc -l) inputs"
  else
    status=1
    echo "fuzz $t: FAILED (see $log)"
    grep -E '^==[0-9]+==ERROR|check failed|SUMMARY|Test unit written' "$log" | head -5 || true
  fi
done
exit $status
