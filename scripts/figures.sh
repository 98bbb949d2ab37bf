#!/usr/bin/env bash
# Prints every figure the benchmarks report: the three .COM sizes, TAM-MIX's
# resident size and hook costs, the pop-up's cost to open, the emulator's
# speed. Builds first if needed. Figures only: nothing here fails on a value.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" >/dev/null
echo "== program files"
for f in TAM-MIX.COM TAM-SET.COM TAM-VOL.COM; do
  printf '%-12s %6d bytes\n' "$f" "$(stat -c %s "$build/dos/$f")"
done
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
