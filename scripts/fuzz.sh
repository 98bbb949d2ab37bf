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

status=0
for t in $targets; do
  found="$build/found/$t"
  mkdir -p "$found" "$build/artifacts"
  log="$build/fuzz_$t.log"
  if "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$found" "fuzz/corpus/$t" >"$log" 2>&1; then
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
