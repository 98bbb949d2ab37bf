#!/usr/bin/env bash
# Builds the host code (emulator, native and system tests) with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there.
# The DOS programs are built as always; the sanitizers are for the host.
#
#   scripts/sanitize.sh [BUILD_DIR]      (default build-san)
#
# The sanitizers' reports go to BUILD_DIR/sanitizer-logs and are printed
# when a test fails. JOBS sets the parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-san}"
jobs="${JOBS:-$(nproc)}"
# The system tests compiled in the test command's batches (see test.sh).
# Line tables only (-g1): the reports' stack traces need no more, and the
# full debug information was a third of compiling the emulator here.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTAM_SANITIZE=ON -DTAM_WERROR=ON -DTAM_TEST_BATCHES=1 >/dev/null
cmake --build "$build" -j"$jobs"

logs="$(cd "$build" && pwd)/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
# Reports to files: some tests read what a program prints on stderr, and
# AddressSanitizer warns there once about the emulator's fibers.
export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
# The slowest tests first: the times of the main build's last CTest run, when
# there is one, order this run too, so that no processor waits at the end.
costs=Testing/Temporary/CTestCostData.txt
if [ -f "build/$costs" ] && [ "$(cd build && pwd)" != "$(cd "$build" && pwd)" ]; then
  mkdir -p "$build/Testing/Temporary"
  cp "build/$costs" "$build/$costs"
fi
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" || status=$?
# Every report but the one warning about makecontext/swapcontext.
warning='WARNING: ASan doesn.t fully support makecontext/swapcontext functions'
for f in "$logs"/*; do
  [ -e "$f" ] || continue
  if grep -v -E "$warning" "$f" | grep -q '[^[:space:]]'; then
    echo "---- $f"
    cat "$f"
    status=1
  fi
done
exit $status
