#!/usr/bin/env bash
# The emulator's includes go down its layers (scripts/check_layers.sh), and
# the check itself finds an include that goes up, one that goes sideways
# and a file it cannot place.
set -euo pipefail
src=$1
bash "$src/scripts/check_layers.sh" "$src"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/emu/devices" "$tmp/emu/bios" "$tmp/emu/dos" "$tmp/emu/drivers"
printf '#include "emu/machine.h"\n#include "emu/devices/pic.h"\n' >"$tmp/emu/bios/bios.cpp"
printf '#include "emu/device.h"\n' >"$tmp/emu/devices/pic.h"
bash "$src/scripts/check_layers.sh" "$tmp" >/dev/null
# expect_fault FILE CONTENT MESSAGE: the check refuses the tree with FILE
# added, saying MESSAGE.
expect_fault() {
  printf '%s\n' "$2" >"$tmp/$1"
  if out=$(bash "$src/scripts/check_layers.sh" "$tmp"); then
    echo "layers_check: $1 with \"$2\" was let through"
    exit 1
  fi
  grep -qF "$3" <<<"$out" || {
    echo "layers_check: $1: expected \"$3\" in:"
    echo "$out"
    exit 1
  }
  rm "$tmp/$1"
}
expect_fault emu/devices/pit.cpp '#include "emu/bios/bios.h"' 'emu/devices/pit.cpp (devices) includes emu/bios/bios.h (bios)'
expect_fault emu/machine_run.cpp '#include "emu/devices/pic.h"' 'emu/machine_run.cpp (core) includes emu/devices/pic.h (devices)'
expect_fault emu/drivers/mouse_driver.cpp '#include "emu/dos/dos.h"' 'includes emu/dos/dos.h (dos), a layer above it or beside it'
expect_fault emu/gadget.cpp '#include "emu/machine.h"' 'emu/gadget.cpp is in no layer'
echo "layers_check: the check holds and finds what goes against it"
