#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The sources follow .clang-format (bash scripts/check_format.sh --fix applies it).
bash scripts/check_format.sh
# Warnings are errors here (TAM_WERROR); a user's own build keeps them warnings.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAM_WERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
# clang-tidy's fault-finding checks over the host code: no finding.
bash scripts/tidy.sh build
# A short run of every fuzz target (clang, ASan, UBSan) over its corpus.
bash scripts/fuzz.sh 12 build-fuzz
# Every test again with the emulator and the native code built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/sanitize.sh build-san
