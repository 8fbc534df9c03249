#!/usr/bin/env bash
# Makes the program file's icon, resources/windows/orvella.ico, from the
# drawn disc in resources/icons (tools/artwork): 32 and 16 px with a
# 256-colour palette and a one-bit mask for old shells, then 128, 48, 32 and
# 16 px in 32 bits. The .ico is kept in the repository like the pictures it
# is made from, so the cross build needs windres alone; run this again after
# redrawing the artwork.
#   tools/windows/make-icon.sh
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
"$repo/tools/deps.sh" --only icoutils imagemagick
icons=$repo/resources/icons
out=$repo/resources/windows/orvella.ico
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A palette icon has no partial transparency: each pixel is in or out.
for size in 32 16; do
  convert "$icons/orvella-$size.png" -channel A -threshold 50% +channel \
    -dither None -colors 255 "PNG8:$work/$size.png"
done
icotool -c -o "$out" \
  -b 8 "$work/32.png" -b 8 "$work/16.png" \
  -b 32 "$icons/orvella-128.png" -b 32 "$icons/orvella-48.png" \
  -b 32 "$icons/orvella-32.png" -b 32 "$icons/orvella-16.png"
icotool -l "$out"
