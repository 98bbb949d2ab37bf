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
# Every key of the layout alone, with Shift and under the locks, echoed by
# the command line as typed.
session keys --step "type The Quick [brown] {fox} ;:'\" ,<.>/? \\| \`~ !@#\$%^&*()-_=+ 0123456789" \
  --step "keys CapsLock" --step "type abc DEF xyz" \
  --step "keys CapsLock NumLock KP7 KP8 KP9 KP4 KP5 KP6 KP1 KP2 KP3 KP0 KP. NumLock KP* KP- KP/ Shift+KP1" \
  --step "keys Tab Space Backspace Left Left Ins Q Home Del End Ctrl+Left W" --step "wait 200"
session nomouse --no-mouse --step "run TAM-MIX" --step "$alt1" --step "wait 300"

# Sessions on a drive C: of their own, made here: a fresh folder for each,
# every entry dated as the programs are on a fixed clock. What the run left
# on the drive (its text files) is kept with the session.
drives=$(mktemp -d)
trap 'rm -rf "$drives"' EXIT
dos_dir=$(dirname "$emu")/dos
drive() {
  local d="$drives/$1"
  rm -rf "$d"
  mkdir -p "$d"
  echo "$d"
}
# put DRIVE PATH TEXT: a file of TEXT (printf escapes), its folders made.
put() {
  mkdir -p "$(dirname "$1/$2")"
  printf "$3" >"$1/$2"
}
session_on() {
  local d=$1 name=$2
  shift 2
  find "$d" -exec touch -h -d '1994-06-01 09:00:00 UTC' {} +
  session "$name" --drive-c "$d" "$@"
  local f="$out/$(printf '%02d' $n)-$name.txt"
  (cd "$d" && find . -type f ! -name '*.COM' | LC_ALL=C sort | while read -r file; do
    echo "== $file"
    cat "$file"
  done) >>"$f"
}

d=$(drive subdir-batch)
put "$d" SUB/HELLO.BAT '@ECHO OFF\r\nECHO hello from %%0 with %%1 %%2\r\n'
put "$d" SUB/DEEPER/INNER.BAT '@ECHO inner %%0\r\n@CD\r\n'
session_on "$d" subdir-batch --step 'run SUB\HELLO A B' --step 'run CD SUB' --step 'run HELLO C' \
  --step 'run ..\SUB\HELLO.BAT D' --step 'run CD \' --step 'run sub\deeper\inner' --step 'run SUB\NONE'

d=$(drive path)
put "$d" TOOLS/GREET.BAT '@ECHO greet %%0 %%1\r\n'
put "$d" BIN/GREET.BAT '@ECHO the other greet\r\n'
mkdir -p "$d/EMPTY"
cp "$dos_dir/TAM-VOL.COM" "$d/BIN/VOL2.COM"
path='run SET PATH=C:\NOPE;\EMPTY;TOOLS;C:\BIN\'
session_on "$d" path --step 'run GREET' --step "$path" --step 'run GREET x' --step 'run GREET.BAT y' \
  --step 'run VOL2 MASTER=5'
session_on "$d" path-cwd --step "$path" --step 'run CD TOOLS' --step 'run GREET z' --step 'run CD ..' \
  --step 'run NOSUCH' --step 'run G*' --step 'run BIN\GREET'

d=$(drive long-batch)
{
  printf '@ECHO OFF\r\n'
  for i in $(seq 1 600); do
    if [ $((i % 40)) -eq 0 ]; then
      printf 'ECHO line %d of the long one\r\n' "$i"
    else
      printf 'REM %0*d\r\n' $((i * 7 % 190)) "$i"
    fi
  done
  printf 'ECHO a line cut short %0300d\n' 7
  printf 'ECHO a line that ends with LF only\nECHO the last, %%0, without an end'
} >"$d/LONG.BAT"
session_on "$d" long-batch --step 'run LONG'

d=$(drive autoexec)
put "$d" AUTOEXEC.BAT '@ECHO OFF\r\nSET PATH=C:\\TOOLS\r\nECHO start-up from %%0\r\nDIR TOOLS\r\nSHOW\r\n'
put "$d" TOOLS/SHOW.BAT '@ECHO shown by %%0\r\n'
session_on "$d" autoexec --step 'wait 200'

d=$(drive dir-empty)
mkdir -p "$d/EMPTY"
session_on "$d" dir-empty --step 'run DIR EMPTY' --step 'run DIR EMPTY\*.TXT' --step 'run CD EMPTY' \
  --step 'run DIR' --step 'run DIR ..\EMPTY'

d=$(drive dir-none)
session_on "$d" dir-none --step 'run DIR' --step 'run DIR *.COM' --step 'run NOSUCH' --step 'run TYPE A.TXT'

d=$(drive dir-wild)
put "$d" A.TXT 'a\r\n'
put "$d" B.TXT 'bb\r\n'
put "$d" AB.DOC 'abc\r\n'
put "$d" SUB/X.TXT 'x\r\n'
put "$d" SUB/Y.BAT '@ECHO y\r\n'
session_on "$d" dir-wild --step 'run DIR *.TXT' --step 'run DIR ?B.*' --step 'run DIR SUB\*.BAT' \
  --step 'run DIR A'
session_on "$d" dir-paths --step 'run DIR NOSUCH\*.*' --step 'run DIR sub\..\*.doc' --step 'run DIR SUB' \
  --step 'run DIR \*.*' --step 'run DIR C:\SUB'
# A colour text mode other than 3: TEXTPAGE writes its pages with the video
# BIOS's string write (13h), and TAM-MIX's function line over it writes
# through the same call.
d=$(drive text-page)
cp "$dos_dir/TAM-MIX.COM" "$dos_dir/TEXTPAGE.COM" "$d/"
session_on "$d" text-page --step 'run TAM-MIX' --step 'type TEXTPAGE 1 2' --step 'keys Enter' \
  --step 'wait 500' --step "$alt1" --step 'wait 300' --step 'keys Up Right Right Down Left' --step 'wait 300'
session_on "$d" text-page-end --step 'run TAM-MIX' --step 'type TEXTPAGE 1 2' --step 'keys Enter' \
  --step 'wait 500' --step "$alt1" --step 'wait 300' --step 'keys Esc' --step 'wait 300' --step 'keys Enter' \
  --step 'wait 500'
echo "$n sessions written to $out"
