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
# clang-tidy 22 if present (scripts/setup.sh installs it where the archive
# has it): it leaves the system headers out of its checks, which makes it
# much faster here. An older one runs those of the checks it knows.
tidy=$(command -v clang-tidy-22 || command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy not found (Debian package clang-tidy-22, or clang-tidy)" >&2
  exit 1
fi
db="$build/compile_commands.json"
if [ ! -f "$db" ]; then
  echo "tidy: $db missing: configure $build first" >&2
  exit 1
fi
host="$(cd "$build" && pwd)/tidy"
mkdir -p "$host"
cmake -DIN="$db" -DOUT="$host/compile_commands.json" -P scripts/host_compile_commands.cmake
out="$host/tidy.log"
rm -rf "$host/logs"
mkdir -p "$host/logs"
# Every check on the emulator and the host builds of the programs' code. The
# tests and the benchmarks take the bugprone checks only: the analyzer spends
# most of its time there in GoogleTest's macros and found nothing in them.
files=$(sed -n 's/^ *"file" *: *"\(.*\)",*$/\1/p' "$host/compile_commands.json" | sort -u)
if [ -z "$files" ]; then
  echo "tidy: no host files in $host/compile_commands.json" >&2
  exit 1
fi
# The tests and the benchmarks go to clang-tidy in batches (see
# tidy_batches.cmake): one parse of GoogleTest's headers serves many files.
# A batch with any finding has its files checked again one by one, and
# those runs say what is found where.
batched='/(tests|bench)/'
cmake -DIN="$host/compile_commands.json" -DOUT="$host/batches" -DPATTERN="$batched" -DJOBS="$jobs" \
  -P scripts/tidy_batches.cmake
single=$(printf '%s\n' $files | grep -v -E "$batched" || true)
batches=$(cut -d' ' -f1 "$host/batches/batches.txt")
status=0
export tidy host
# One pool of jobs, the batches and then the largest files first, so that no
# processor waits at the end.
run() {
  xargs -d '\n' -P "$jobs" -I{} bash -c '
    f=$1
    case $f in */tests/* | */bench/* | "$host"/batches/*) checks=-clang-analyzer-* ;; *) checks= ;; esac
    case $f in
      "$host"/batches/*)
        "$tidy" -p "$host/batches" --config-file=.clang-tidy -quiet ${checks:+-checks=$checks} "$f" \
          >"$f.log" 2>&1 || touch "$f.found" ;;
      *) "$tidy" -p "$host" -quiet ${checks:+-checks=$checks} "$f" >"$host/logs/$(echo "$f" | tr / _).log" 2>&1 ;;
    esac
  ' _ {}
}
rm -f "$host"/batches/*.found
{
  printf '%s\n' $batches
  [ -z "$single" ] || ls -S $single
} | run || status=1
# The files of a batch with findings, one by one.
again=""
for b in $batches; do
  [ -e "$b.found" ] && again="$again $(grep -F "$b " "$host/batches/batches.txt" | cut -d' ' -f2-)"
done
if [ -n "$again" ]; then
  echo "tidy: findings in a batch: checking its files one by one"
  ls -S $again | run || status=1
fi
cat "$host"/logs/*.log >"$out" 2>/dev/null || : >"$out"
if [ $status -ne 0 ]; then
  grep -E '(warning|error):' "$out" | sort -u || true
  echo "tidy: findings above (whole output in $out)"
  exit 1
fi
echo "tidy: $(printf '%s\n' $files | wc -l) host files clean"
