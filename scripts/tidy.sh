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
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy not found (Debian package clang-tidy)" >&2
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
rm -rf "$host/logs"
mkdir -p "$host/logs"
# Every check on the emulator and the host builds of the programs' code. The
# tests and the benchmarks take the bugprone checks only: the analyzer spends
# most of its time there in GoogleTest's macros and found nothing in them.
# One pool of jobs over all files, the largest first, so that no processor
# waits at the end of one group for the next.
files=$(sed -n 's/^ *"file" *: *"\(.*\)",*$/\1/p' "$host/compile_commands.json" | sort -u)
if [ -z "$files" ]; then
  echo "tidy: no host files in $host/compile_commands.json" >&2
  exit 1
fi
files=$(ls -S $files)
status=0
export tidy host
printf '%s\n' $files | xargs -d '\n' -P "$jobs" -I{} bash -c '
  f=$1
  case $f in */tests/* | */bench/*) checks=-clang-analyzer-* ;; *) checks= ;; esac
  "$tidy" -p "$host" -quiet ${checks:+-checks=$checks} "$f" >"$host/logs/$(echo "$f" | tr / _).log" 2>&1
' _ {} || status=1
cat "$host"/logs/*.log >"$out"
if [ $status -ne 0 ]; then
  grep -E '(warning|error):' "$out" | sort -u || true
  echo "tidy: findings above (whole output in $out)"
  exit 1
fi
echo "tidy: $(printf '%s\n' $files | wc -l) host files clean"
