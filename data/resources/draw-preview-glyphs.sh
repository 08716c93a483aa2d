#!/usr/bin/env bash
# Draws the print preview's tool-bar glyphs (24 x 24, transparent) with ImageMagick. The PNGs
# are kept in the tree; run this only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ink='#3c3c3c'
blue='#3a6ea5'

glyph() { # name, drawing options...
  local name=$1
  shift
  convert -size 24x24 xc:none "$@" PNG32:"$here/$name.png"
}

# A printer: body, paper in and out; "all" adds a stack of sheets behind.
printer=(-fill white -stroke "$ink" -strokewidth 1 -draw 'rectangle 7.5,3.5 16.5,9.5'
  -fill '#8c8c8c' -stroke "$ink" -draw 'roundrectangle 2.5,8.5 21.5,17.5 2,2'
  -fill white -draw 'rectangle 6.5,14.5 17.5,21.5'
  -stroke "$blue" -draw 'line 8.5,17.5 15.5,17.5' -draw 'line 8.5,19.5 13.5,19.5')
glyph print-one "${printer[@]}"
glyph print-all "${printer[@]}" -fill white -stroke "$ink" -strokewidth 1 -draw 'rectangle 8.5,16.5 19.5,23.5' \
  -draw 'rectangle 10.5,18.5 21.5,23.5' -stroke "$blue" -draw 'line 12.5,20.5 19.5,20.5'

# A disk for saving; an opening folder for loading.
glyph save -fill "$blue" -stroke "$ink" -strokewidth 1 -draw 'roundrectangle 3.5,3.5 20.5,20.5 2,2' \
  -fill white -draw 'rectangle 7.5,3.5 16.5,9.5' -fill '#d0d0d0' -draw 'rectangle 6.5,13.5 17.5,20.5' \
  -fill "$ink" -stroke none -draw 'rectangle 13,5 15,8'
glyph load -fill '#e8c15a' -stroke '#8a6d1f' -strokewidth 1 -draw 'polygon 2.5,6.5 9.5,6.5 11.5,8.5 19.5,8.5 19.5,19.5 2.5,19.5' \
  -fill '#f5d77a' -draw 'polygon 5.5,11.5 22.5,11.5 19.5,19.5 2.5,19.5'

# Page navigation: triangles, with a bar at the ends.
glyph first -fill "$blue" -stroke none -draw 'rectangle 5,5 7,19' -draw 'polygon 19,5 19,19 9,12'
glyph prior -fill "$blue" -stroke none -draw 'polygon 16,5 16,19 7,12'
glyph next -fill "$blue" -stroke none -draw 'polygon 8,5 8,19 17,12'
glyph last -fill "$blue" -stroke none -draw 'polygon 5,5 5,19 15,12' -draw 'rectangle 17,5 19,19'

# Magnifiers: minus makes the page smaller, plus larger; a page in a frame fits the window.
lens=(-fill white -stroke "$ink" -strokewidth 2 -draw 'circle 10,10 10,3' -strokewidth 3 -draw 'line 15,15 21,21')
glyph zoom-in "${lens[@]}" -stroke "$blue" -strokewidth 2 -draw 'line 6.5,10 13.5,10'
glyph zoom-out "${lens[@]}" -stroke "$blue" -strokewidth 2 -draw 'line 6.5,10 13.5,10' -draw 'line 10,6.5 10,13.5'
glyph zoom-fit -fill none -stroke "$blue" -strokewidth 1 -draw 'rectangle 1.5,1.5 22.5,22.5' \
  -fill white -stroke "$ink" -draw 'rectangle 7.5,4.5 16.5,19.5' \
  -stroke '#9a9a9a' -draw 'line 9.5,8.5 14.5,8.5' -draw 'line 9.5,11.5 14.5,11.5' -draw 'line 9.5,14.5 13.5,14.5'

# Back: an arrow turning left.
glyph close -fill none -stroke "$blue" -strokewidth 3 -draw 'path "M 19,19 L 19,12 Q 19,8 15,8 L 8,8"' \
  -fill "$blue" -stroke none -draw 'polygon 3,8 10,2 10,14'
