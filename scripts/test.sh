#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test, in six
# phases. Each phase is announced with its number and ends with its wall
# and CPU time; the last line says what passed or which phase failed.
#
# JOBS sets the parallel jobs of every phase (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS="${JOBS:-$(nproc)}"
logs=build/test-logs
mkdir -p "$logs"

bash scripts/setup.sh

count=6
number=0
start=$SECONDS
passed=()

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
listed() {
  local IFS=,
  echo "${passed[*]:-nothing}" | sed 's/,/, /g'
}

# phase NAME SUMMARY COMMAND...: runs COMMAND as the next phase. SUMMARY is
# what the verdict line says of it; %TESTS% there becomes the number of tests
# CTest ran, read from the phase's output.
phase() {
  local name=$1 summary=$2
  shift 2
  number=$((number + 1))
  echo "== [$number/$count] $name"
  local log="$logs/$number-${name// /-}.log" times="$logs/$number.times" status=0
  # The phase's own output goes on to the terminal as it comes; `time`
  # writes wall, user and system seconds to $times.
  TIMEFORMAT='%R %U %S'
  { time "$@" 2>&1 | tee "$log"; } 2>"$times" || status=$?
  local wall user sys cpu
  read -r wall user sys <"$times"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", u + s + 0.5 }')
  wall=${wall%.*}
  if [ $status -ne 0 ]; then
    echo "== [$number/$count] $name FAILED after $(minutes "$wall") (cpu $(minutes "$cpu"))"
    echo "test.sh: FAILED in phase $number/$count ($name) after $(minutes $((SECONDS - start))); passed before it: $(listed)"
    exit 1
  fi
  if [[ $summary == *%TESTS%* ]]; then
    local tests
    tests=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
    summary=${summary//%TESTS%/${tests:-?}}
  fi
  passed+=("$summary")
  echo "== [$number/$count] $name passed in $(minutes "$wall") (cpu $(minutes "$cpu"))"
}

build() {
  # Warnings are errors here (TAM_WERROR); a user's own build keeps them warnings.
  # The system tests compile in batches of up to 16 files (TAM_TEST_BATCHES=1,
  # the same batches on every machine) and the emulator eight files to a unit
  # (TAM_EMU_UNITY): the headers they share were most of the build. A build of
  # one's own compiles each file alone, as it always did.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAM_WERROR=ON -DTAM_TEST_BATCHES=1 \
    -DTAM_EMU_UNITY=ON >/dev/null
  cmake --build build -j"$JOBS"
}

# The sources follow .clang-format (bash scripts/check_format.sh --fix applies it).
phase "format" "format" bash scripts/check_format.sh
phase "build" "build" build
phase "tests" "%TESTS% tests" ctest --test-dir build --output-on-failure -j"$JOBS"
# clang-tidy's fault-finding checks over the host code: no finding.
phase "clang-tidy" "tidy" bash scripts/tidy.sh build
# A short run of every fuzz target (clang, ASan, UBSan) over its corpus.
phase "fuzz" "fuzz" bash scripts/fuzz.sh 12 build-fuzz
# Every test again with the emulator and the native code built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
phase "sanitizers" "sanitizers (%TESTS% tests)" bash scripts/sanitize.sh build-san

echo "test.sh: passed in $(minutes $((SECONDS - start))): $(listed)"
