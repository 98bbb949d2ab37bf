#!/usr/bin/env bash
# Every command example of README.md runs as it stands: the indented lines
# that start with build/ or make and fill a folder (mkdir, cp) or read the
# floppy image (mdir), in README order, in a scratch folder where "build"
# is the build folder under test. Each must end with status 0.
set -euo pipefail
src=$1
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ln -s "$build" "$tmp/build"
mapfile -t examples < <(grep -E '^    (build/|mkdir |cp |mdir )' "$src/README.md" | sed 's/^    //')
[ "${#examples[@]}" -gt 0 ] || { echo "no examples found in README.md"; exit 1; }
cd "$tmp"
for line in "${examples[@]}"; do
  echo "\$ $line"
  if ! bash -c "$line" </dev/null >"$tmp/out" 2>&1; then
    cat "$tmp/out"
    echo "README example failed: $line"
    exit 1
  fi
  if grep -q "Bad command or file name" "$tmp/out"; then
    cat "$tmp/out"
    echo "README example ran a program that is not there: $line"
    exit 1
  fi
done
# The screenshot example shows GFXDEMO's 640 x 480 picture (the PNG header
# holds the width and height), not the text screen of a failed command.
[ -s shot.png ] || { echo "the screenshot example wrote no shot.png"; exit 1; }
size=$(od -An -tu1 -j16 -N8 shot.png | awk '{print $3*256+$4 "x" $7*256+$8}')
[ "$size" = "640x480" ] || { echo "shot.png is $size, not GFXDEMO's 640x480 picture"; exit 1; }
echo "${#examples[@]} README examples ran"
