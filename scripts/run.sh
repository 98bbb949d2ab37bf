#!/usr/bin/env bash
# Sets up a fresh machine, builds the programs and the emulated PC, and starts
# the emulated PC at the DOS prompt with both programs on drive C:.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
echo "Built build/dos/TAM-MIX.COM and build/dos/TAM-SET.COM."
if [ -x build/tam-emu ]; then
  echo "At the C:\\> prompt type TAM-SET (sets up the card), then TAM-MIX; the hot key ALT-1 opens the mixer. Ctrl-] quits."
  exec build/tam-emu "$@"
fi
