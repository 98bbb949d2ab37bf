#!/usr/bin/env bash
# Checks that the project's C++ sources follow .clang-format.
#   bash scripts/check_format.sh          report files that differ (status 1)
#   bash scripts/check_format.sh --fix    reformat them in place
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$fmt" ]; then
  echo "check_format: clang-format not found (Debian package clang-format)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^fuzz/corpus/')
if [ "${1:-}" = "--fix" ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
# Many files to each clang-format, several at once: one process per file
# took most of the time.
out=$(printf '%s\n' "${files[@]}" |
  xargs -d '\n' -n 40 -P "${JOBS:-$(nproc)}" "$fmt" --dry-run --Werror 2>&1) || status=$?
if [ "${status:-0}" -ne 0 ]; then
  bad=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
  if [ -n "$bad" ]; then
    sed 's/^/not formatted: /' <<<"$bad"
  else
    echo "$out"
  fi
  exit 1
fi
echo "check_format: all ${#files[@]} files follow .clang-format"
