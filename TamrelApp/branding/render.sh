#!/usr/bin/env bash
# Renders Tamrel's three logo artworks from TamrelLogo.svg.in into the application's resources,
# and the desktop's icon in its sizes into icons/.
# Needs rsvg-convert (Debian package librsvg2-bin). Run from anywhere; commit the PNGs it writes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../assets/branding"
mkdir -p "$out"

# name  tile-top tile-bottom tile-edge shelf-start shelf-end lens
variants=(
  "TamrelLogo       #262d3d #11151e #475069 #b9b2ff #86b7ff #7ac2ae"
  "TamrelLogo-Light #ffffff #e8eef8 #d9e0ea #0861f2 #5d8fe3 #4a90af"
  "TamrelLogo-Lilac #ffffff #efe9f8 #ddd3eb #7957c7 #a48bdf #d99ab7"
)

for variant in "${variants[@]}"; do
  read -r name top bottom edge start end lens <<<"$variant"
  sed -e "s/@TILE_TOP@/$top/" -e "s/@TILE_BOTTOM@/$bottom/" -e "s/@TILE_EDGE@/$edge/" \
      -e "s/@SHELF_START@/$start/" -e "s/@SHELF_END@/$end/" -e "s/@LENS@/$lens/g" \
      "$here/TamrelLogo.svg.in" |
    rsvg-convert --width 512 --height 512 --format png --output "$out/$name.png"
done

# The desktop's icon (the default artwork) in the hicolor sizes, installed with the application.
icons="$here/icons"
mkdir -p "$icons"
read -r _ top bottom edge start end lens <<<"${variants[0]}"
sed -e "s/@TILE_TOP@/$top/" -e "s/@TILE_BOTTOM@/$bottom/" -e "s/@TILE_EDGE@/$edge/" \
    -e "s/@SHELF_START@/$start/" -e "s/@SHELF_END@/$end/" -e "s/@LENS@/$lens/g" \
    "$here/TamrelLogo.svg.in" >"$icons/tamrel.svg"
for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$icons/tamrel-$size.png" \
    "$icons/tamrel.svg"
done
