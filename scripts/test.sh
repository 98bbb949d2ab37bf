#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The sources follow .clang-format (bash scripts/check_format.sh --fix applies it).
bash scripts/check_format.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
# A short run of every fuzz target (clang, ASan, UBSan) over its corpus.
bash scripts/fuzz.sh 12 build-fuzz
