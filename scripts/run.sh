#!/usr/bin/env bash
# Sets up a fresh machine, builds the programs, the demonstration program and
# the emulated PC (not the tests: scripts/test.sh builds those), and starts
# the emulated PC at the DOS prompt with them on drive C:.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tam_run
echo "Built build/dos/TAM-MIX.COM and build/dos/TAM-SET.COM."
echo "At the C:\\> prompt type TAM-SET (sets up the card), then TAM-MIX; the hot key ALT-1 opens the mixer."
echo "Ctrl-] then a key name and Enter presses a key the terminal cannot send (Ctrl+3); Ctrl-] twice quits."
exec build/tam-emu "$@"
