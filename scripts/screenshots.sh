#!/usr/bin/env bash
# Remakes the README's pictures from the real programs on the emulated PC:
#   bash scripts/screenshots.sh        (writes docs/img/*.png)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
emu=$build/tam-emu
out=docs/img
mkdir -p "$out"
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
cp "$build"/dos/TAM-MIX.COM "$build"/dos/TAM-SET.COM "$build"/dos/GFXDEMO.COM "$drive"/
printf 'PATH C:\\\r\n' > "$drive"/AUTOEXEC.BAT

shot() {  # shot NAME STEPS...
  local name=$1; shift
  local args=()
  for s in "$@"; do args+=(--step "$s"); done
  "$emu" --drive-c "$drive" "${args[@]}" --screenshot "$out/$name.png" >/dev/null
  echo "$out/$name.png"
}

shot popup "run TAM-MIX" "keys Alt+1" "wait 600"
shot panel "run TAM-MIX" "keys Alt+1" "wait 600" "keys Down" "keys Enter" "keys Up Up" "wait 300"
shot setup "type TAM-SET" "keys Enter" "wait 1500" "keys Enter" "wait 500" "keys Enter" "wait 500"
shot function_line "run TAM-MIX" "type GFXDEMO 12" "keys Enter" "wait 1500" "keys Alt+1" "wait 600" "keys Up Up" "wait 300"
