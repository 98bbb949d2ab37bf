#!/usr/bin/env bash
# Runs one set of scripted tam-emu sessions and keeps what each shows (the
# text screen, attributes, exit statuses, the mixer's registers and a
# screenshot) in a folder, so that two builds can be compared run by run:
#   bash scripts/compare_runs.sh build-before/tam-emu /tmp/before
#   bash scripts/compare_runs.sh build/tam-emu /tmp/after
#   diff -r /tmp/before /tmp/after
# A restructuring of the emulator that changes no behaviour leaves no
# difference. Runs use the fixed clock of scripted runs, so they repeat.
set -euo pipefail
emu=$(realpath "$1")
out=$2
mkdir -p "$out"
n=0
# session NAME ARGS...: one run of tam-emu with ARGS and every report.
session() {
  local name=$1
  shift
  n=$((n + 1))
  local f="$out/$(printf '%02d' $n)-$name"
  "$emu" "$@" --screen --attrs --status --mixer --screenshot "$f.png" >"$f.txt" 2>&1 ||
    echo "exit status $?" >>"$f.txt"
}
alt1='keys Alt+1'
session boot --step "wait 200"
session dir --step "run DIR" --step "run VER" --step "run MEM"
session batch --step "run ECHO DIR > T.BAT" --step "run ECHO TYPE T.BAT >> T.BAT" --step "run T"
session mix-window --step "run TAM-MIX" --step "$alt1" --step "wait 500"
session mix-panels --step "run TAM-MIX" --step "$alt1" --step "wait 300" \
  --step "keys Down Down Enter Up Up Left Up Enter Down Down Down Enter N Enter" --step "wait 300"
session mix-exit --step "run TAM-MIX" --step "$alt1" --step "wait 300" --step "keys Esc Enter" \
  --step "wait 300" --step "run TAM-MIX /U"
session mix-mouse --step "run TAM-MIX" --step "$alt1" --step "wait 300" --step "mouse 80,48 left" \
  --step "wait 300" --step "mouse 300,100 none" --step "mouse 40,40 right"
session mix-mono --mono --step "run TAM-MIX" --step "$alt1" --step "wait 500"
session mix-key --step "run TAM-MIX /KCTRL3" --step "keys Ctrl+3" --step "wait 500"
for mode in 4 6 12 13; do
  session "fnline-$mode" --step "run TAM-MIX" --step "type GFXDEMO $mode" --step "keys Enter" \
    --step "wait 1000" --step "$alt1" --step "wait 300" --step "keys Up Right Right Down Left" \
    --step "wait 300"
done
session fnline-close --step "run TAM-MIX" --step "type GFXDEMO 12" --step "keys Enter" \
  --step "wait 1000" --step "$alt1" --step "wait 300" --step "keys Esc Enter" --step "wait 300"
session gfx-10 --step "type GFXDEMO 10" --step "keys Enter" --step "wait 1000"
session set-dialogue --step "type TAM-SET" --step "keys Enter" --step "wait 3000" \
  --step "keys Enter" --step "wait 3000" --step "keys Enter" --step "wait 3000"
session set-save --step "type TAM-SET" --step "keys Enter" --step "wait 3000" \
  --step "keys Enter Enter Enter Enter Enter Enter" --step "wait 5000" --step "keys Enter Enter Enter" \
  --step "wait 3000"
session set-fault --fault full@1 --step "type TAM-SET" --step "keys Enter" --step "wait 3000" \
  --step "keys Enter Enter Enter Enter Enter Enter" --step "wait 5000" --step "keys A Enter Enter" \
  --step "wait 3000"
session set-nocard --no-card --step "type TAM-SET" --step "keys Enter" --step "wait 3000"
session vol --step "run TAM-VOL MASTER=3,12 FM=9 INPUT=CD" --step "run TAM-VOL" --step "run TAM-VOL FOO"
session vol-240 --card 240,5,3 --step "run TAM-VOL /A240 RESET VOC=1" --step "run TAM-VOL"
for v in 2.11 3.30 5.00; do
  session "dos-$v" --dos "$v" --step "run TAM-MIX" --step "$alt1" --step "wait 300" --step "keys Esc Enter" \
    --step "run VER"
done
session restart --step "run TAM-MIX" --step "keys Ctrl+Alt+Del" --step "wait 3000" --step "run MEM"
session break --step "run ECHO ECHO A > B.BAT" --step "run ECHO TYPE B.BAT >> B.BAT" \
  --step "type B" --step "keys Enter Ctrl+Break" --step "wait 500" --step "keys Y" --step "wait 300"
session nomouse --no-mouse --step "run TAM-MIX" --step "$alt1" --step "wait 300"
echo "$n sessions written to $out"
