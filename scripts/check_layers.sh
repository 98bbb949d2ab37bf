#!/usr/bin/env bash
# Checks that the emulator's layers go one way (docs/architecture.md, "The
# emulator's layers"): a file in emu/ includes headers of its own layer or
# of a lower one, never of a higher one, nor of another part of its own
# level. A file this script does not place in a layer is a fault too: place
# it here and in the document.
#   bash scripts/check_layers.sh [ROOT]     (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# layer PATH: "RANK PART" of a file given relative to emu/, or "? ?".
layer() {
  case $1 in
  options.h | */options.h | types.h | regs.h | hex.h | cp437.* | elf_symbols.*) echo "0 base" ;;
  machine.h | machine.cpp | machine_*.* | device.* | interrupt_controller.h | rom.* | service*.*) echo "1 core" ;;
  devices/*) echo "2 devices" ;;
  bios/*) echo "3 bios" ;;
  video/*) echo "4 video" ;;
  drivers/*) echo "5 drivers" ;;
  dos/*) echo "5 dos" ;;
  shell/*) echo "6 shell" ;;
  assemble.cpp | board.h | testpc.* | key_names.*) echo "7 board" ;;
  terminal/*) echo "8 terminal" ;;
  cli/*) echo "9 cli" ;;
  *) echo "? ?" ;;
  esac
}

faults=0
files=0
while IFS= read -r -d '' f; do
  rel=${f#emu/}
  read -r rank part <<<"$(layer "$rel")"
  files=$((files + 1))
  if [ "$rank" = "?" ]; then
    echo "check_layers: $f is in no layer (place it in scripts/check_layers.sh and docs/architecture.md)"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r inc; do
    read -r irank ipart <<<"$(layer "$inc")"
    if [ "$irank" = "?" ]; then
      echo "check_layers: $f includes emu/$inc, which is in no layer"
      faults=$((faults + 1))
    elif [ "$irank" -gt "$rank" ] || { [ "$irank" -eq "$rank" ] && [ "$ipart" != "$part" ]; }; then
      echo "check_layers: $f ($part) includes emu/$inc ($ipart), a layer above it or beside it"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"emu/\([^"]*\)".*|\1|p' "$f")
done < <(find emu \( -name '*.cpp' -o -name '*.h' -o -name '*.S' \) -print0 | sort -z)

if [ "$faults" -ne 0 ]; then
  echo "check_layers: $faults include(s) against the layers"
  exit 1
fi
echo "check_layers: the includes of all $files files in emu/ go down the layers"
