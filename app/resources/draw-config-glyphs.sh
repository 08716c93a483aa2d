#!/usr/bin/env bash
# Draws the glyphs of the preferences form's list buttons (24 x 24, transparent), with
# ImageMagick. The PNGs are kept in the tree; run this only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# A blue arrow with a darker rim, pointing up; the down glyph is the same arrow turned over.
convert -size 24x24 xc:none \
  -fill '#3a6ea5' -stroke '#24476b' -strokewidth 1 \
  -draw 'polygon 12,2.5 21.5,12.5 15.5,12.5 15.5,21.5 8.5,21.5 8.5,12.5 2.5,12.5' \
  PNG32:"$here/list-up.png"
convert "$here/list-up.png" -flip PNG32:"$here/list-down.png"
