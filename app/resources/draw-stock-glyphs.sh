#!/usr/bin/env bash
# Draws the glyphs of the stock form's spreadsheet and print buttons (24 x 24, transparent),
# with ImageMagick. The PNGs are kept in the tree; run this only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# A sheet with a green title row and cell lines, a green tile with a white cross in front.
convert -size 24x24 xc:none \
  -fill white -stroke '#4d4d4d' -strokewidth 1 -draw 'rectangle 6.5,2.5 21.5,21.5' \
  -fill '#1e7145' -stroke none -draw 'rectangle 7,3 21,6' \
  -stroke '#9bbfa9' -strokewidth 1 \
  -draw 'line 7,10.5 21,10.5' -draw 'line 7,14.5 21,14.5' -draw 'line 7,18.5 21,18.5' \
  -draw 'line 14.5,7 14.5,21' \
  -fill '#1e7145' -stroke '#145230' -draw 'roundrectangle 1.5,8.5 12.5,19.5 2,2' \
  -stroke white -strokewidth 2 -draw 'line 4,11 10,17' -draw 'line 10,11 4,17' \
  PNG32:"$here/excel.png"

# A grey printer body, a white sheet going in at the top and a printed one coming out below.
convert -size 24x24 xc:none \
  -fill white -stroke '#4d4d4d' -strokewidth 1 -draw 'rectangle 6.5,1.5 17.5,8.5' \
  -fill '#8c8c8c' -stroke '#3c3c3c' -draw 'roundrectangle 1.5,7.5 22.5,17.5 2,2' \
  -fill '#5a5a5a' -stroke none -draw 'rectangle 4,14 20,16' \
  -fill '#3fbf3f' -draw 'circle 19,10.5 20,10.5' \
  -fill white -stroke '#4d4d4d' -strokewidth 1 -draw 'rectangle 5.5,14.5 18.5,22.5' \
  -stroke '#3a6ea5' -draw 'line 8,17.5 16,17.5' -draw 'line 8,19.5 14,19.5' \
  PNG32:"$here/printer.png"
