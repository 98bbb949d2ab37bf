#!/usr/bin/env bash
# The floppy image and the ZIP hold exactly the built programs and the
# README with DOS line ends, under 8.3 names.
set -euo pipefail
build=$1
dist=$build/dist
img=$dist/TAM.IMG
[ "$(stat -c %s "$img")" -eq 1474560 ] || { echo "image is not 1.44 MB"; exit 1; }
names=$(mdir -i "$img" -b :: | sed 's|^::/||' | sort | tr '\n' ' ')
[ "$names" = "README.TXT TAM-MIX.COM TAM-SET.COM TAM-VOL.COM " ] || { echo "image holds: $names"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for f in TAM-MIX.COM TAM-SET.COM TAM-VOL.COM; do
  mcopy -n -i "$img" ::$f "$tmp/$f"
  cmp "$tmp/$f" "$build/dos/$f"
done
mcopy -n -i "$img" ::README.TXT "$tmp/README.TXT"
cmp "$tmp/README.TXT" "$dist/files/README.TXT"
# Every line of the README ends in CR LF.
if grep -q $'[^\r]$' "$tmp/README.TXT"; then echo "README.TXT has a line without CR"; exit 1; fi
mkdir "$tmp/zip"
(cd "$tmp/zip" && unzip -q "$dist/TAM.ZIP")
[ "$(ls "$tmp/zip" | sort | tr '\n' ' ')" = "README.TXT TAM-MIX.COM TAM-SET.COM TAM-VOL.COM " ]
for f in TAM-MIX.COM TAM-SET.COM TAM-VOL.COM; do cmp "$tmp/zip/$f" "$build/dos/$f"; done
cmp "$tmp/zip/README.TXT" "$tmp/README.TXT"
echo "dist ok"
