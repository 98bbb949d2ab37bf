#!/usr/bin/env bash
# Sets up a fresh machine, builds the programs, the demonstration program,
# the packages for DOS users (build/dist) and the emulated PC (not the
# tests: scripts/test.sh builds those), and starts the emulated PC at the
# DOS prompt with them on drive C:. The PC's start-up file says on its
# screen what to type and how to quit; what was built is told when the
# emulator ends, since the emulator covers the terminal while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tam_run
status=0
build/tam-emu "$@" || status=$?
built=()
for p in TAM-MIX TAM-SET TAM-VOL GFXDEMO; do
  [ -f "build/dos/$p.COM" ] && built+=("build/dos/$p.COM")
done
{
  list=$(printf '%s, ' "${built[@]}")
  echo "Built ${list%, }"
  echo "and the packages for DOS users build/dist/TAM.ZIP and build/dist/TAM.IMG (see README.md)."
  echo "bash scripts/run.sh starts the emulated PC again; build/tam-emu --help tells its options."
} >&2
exit "$status"
