#!/usr/bin/env bash
# clang-tidy over the host code with the checks of .clang-tidy: the emulator,
# the native and system tests, the benchmarks and the host builds of the
# portable parts. The DOS objects (-m16) are left out.
#
#   scripts/tidy.sh [BUILD_DIR]     (default build; configured already)
#
# Uses BUILD_DIR/compile_commands.json; JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
jobs="${JOBS:-$(nproc)}"
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "tidy: run-clang-tidy not found (Debian package clang-tidy)" >&2
  exit 1
fi
db="$build/compile_commands.json"
if [ ! -f "$db" ]; then
  echo "tidy: $db missing: configure $build first" >&2
  exit 1
fi
host="$build/tidy"
mkdir -p "$host"
cmake -DIN="$db" -DOUT="$host/compile_commands.json" -P scripts/host_compile_commands.cmake
out="$host/tidy.log"
: >"$out"
status=0
# The system tests (GoogleTest driving the emulator) take the bugprone
# checks only: the analyzer adds minutes there and found nothing.
"$tidy" -p "$host" -j "$jobs" -quiet '^(?!.*/tests/system/).*$' >>"$out" 2>&1 || status=1
"$tidy" -p "$host" -j "$jobs" -quiet -checks='-clang-analyzer-*' '/tests/system/' >>"$out" 2>&1 || status=1
if [ $status -ne 0 ]; then
  grep -E '(warning|error):' "$out" | sort -u || true
  echo "tidy: findings above (whole output in $out)"
  exit 1
fi
echo "tidy: $(grep -c '"file"' "$host/compile_commands.json") host files clean"
