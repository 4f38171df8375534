#!/usr/bin/env bash
# Draws the site's own artwork with ImageMagick (convert) into public/images.
# Run once by hand when the artwork changes; the outputs are committed.
#   logo_app.png     256x256 emblem on transparency (header logo)
#   tavrin-mark.png  1200x630 social preview and page icon
#   bg.jpg           1280x720 dusk landscape (game card and hero art)
#   bg-page.jpg      1920x1080 dark page backdrop
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../public/images"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

GOLD_HI='#f3c969'
GOLD='#e0a526'
GOLD_LO='#9c6b12'
DARK='#0d0900'
PANEL='#1a1200'
FONT_SERIF="$(fc-match -f '%{file}' 'DejaVu Serif:bold')"
FONT_SANS="$(fc-match -f '%{file}' 'DejaVu Sans:bold')"

# ---- Emblem: a diamond holding a sword-shaped T, filled with a gold gradient.
emblem() {  # $1 = output size in pixels
  local size=$1
  convert -size 512x512 xc:black -fill white \
    -draw "polygon 256,16 496,256 256,496 16,256" \
    -fill black -draw "polygon 256,46 466,256 256,466 46,256" \
    -fill white -draw "polygon 256,78 434,256 256,434 78,256" \
    -fill black -draw "polygon 256,92 420,256 256,420 92,256" \
    -fill white \
    -draw "roundrectangle 150,176 362,206 8,8" \
    -draw "polygon 150,176 124,191 150,206" \
    -draw "polygon 362,176 388,191 362,206" \
    -draw "polygon 240,206 272,206 272,372 256,408 240,372" \
    -draw "roundrectangle 244,132 268,176 6,6" \
    -draw "circle 256,124 256,108" \
    "$work/emblem-mask.png"
  convert -size 512x512 "gradient:${GOLD_HI}-${GOLD_LO}" "$work/emblem-gold.png"
  convert -size 512x512 xc:none -fill "$PANEL" -draw "polygon 256,46 466,256 256,466 46,256" "$work/emblem-back.png"
  convert "$work/emblem-gold.png" "$work/emblem-mask.png" -alpha off -compose CopyOpacity -composite \
    "$work/emblem-face.png"
  convert "$work/emblem-back.png" "$work/emblem-face.png" -compose Over -composite \
    -resize "${size}x${size}" "$work/emblem-$size.png"
}

emblem 256
emblem 360
convert "$work/emblem-256.png" -strip -define png:compression-level=9 "$out/logo_app.png"

# ---- Social preview / icon: emblem, name and tag line on a warm dark field.
convert -size 1200x630 radial-gradient:'#2e2004'-"$DARK" \
  \( "$work/emblem-360.png" \) -geometry +110+135 -compose Over -composite \
  -font "$FONT_SERIF" -pointsize 132 -fill "$GOLD_HI" -annotate +520+350 'TAVRIN' \
  -font "$FONT_SANS" -pointsize 30 -fill '#b8a17a' -kerning 12 -annotate +526+420 'GAME NETWORK' \
  -fill none -stroke '#3d2f00' -strokewidth 4 -draw 'rectangle 24,24 1176,606' \
  -strip -dither FloydSteinberg -colors 96 -define png:compression-level=9 "PNG8:$out/tavrin-mark.png"

# ---- Landscape: dusk sky, a low sun, layered ridges, mist and a hilltop pavilion.
landscape() {  # $1 = width, $2 = height, $3 = output
  local w=$1 h=$2 target=$3
  convert -size 1280x720 gradient:'#241702'-'#c7862a' \
    \( -size 1280x720 xc:none -fill '#ffe2a0' -draw 'circle 860,380 860,300' -blur 0x18 \) -compose Screen -composite \
    \( -size 1280x720 xc:none -fill '#ffd27a' -draw 'circle 860,380 860,322' \) -compose Over -composite \
    -fill '#7a5212' -draw 'polygon 0,470 140,380 260,430 420,300 560,410 700,350 860,430 1000,330 1140,400 1280,350 1280,720 0,720' \
    \( -size 1280x720 xc:none -fill 'rgba(255,226,160,0.30)' -draw 'rectangle 0,430 1280,470' -blur 0x14 \) -compose Over -composite \
    -fill '#4a300a' -draw 'polygon 0,540 120,470 230,520 380,420 520,500 640,460 800,530 960,440 1100,510 1280,460 1280,720 0,720' \
    -fill '#4a300a' -draw 'rectangle 372,404 388,424' \
    -fill '#4a300a' -draw 'polygon 350,408 380,388 410,408' \
    -fill '#4a300a' -draw 'rectangle 368,384 392,392' \
    -fill '#4a300a' -draw 'polygon 346,388 380,364 414,388' \
    \( -size 1280x720 xc:none -fill 'rgba(255,220,150,0.22)' -draw 'rectangle 0,520 1280,560' -blur 0x16 \) -compose Over -composite \
    -fill '#2a1b04' -draw 'polygon 0,610 160,540 300,600 460,520 620,590 780,540 940,610 1100,550 1280,600 1280,720 0,720' \
    -fill "$DARK" -draw 'polygon 0,690 200,630 380,680 560,640 760,700 980,650 1160,690 1280,660 1280,720 0,720' \
    -fill '#1a1200' -draw 'polygon 1040,660 1060,560 1066,560 1074,660' \
    -fill '#1a1200' -draw 'polygon 1010,600 1063,540 1116,600' \
    -fill '#1a1200' -draw 'polygon 1022,630 1063,580 1104,630' \
    -resize "${w}x${h}!" "$target"
}

landscape 1280 720 "$work/land.png"
convert "$work/land.png" -strip -sampling-factor 4:2:0 -quality 72 -interlace Plane "$out/bg.jpg"

# ---- Page backdrop: the same land, darker, fading into the page colour at the top.
landscape 1920 1080 "$work/land-big.png"
convert "$work/land-big.png" -modulate 55,85 \
  \( -size 1920x1080 gradient:'rgba(13,9,0,0.97)'-'rgba(13,9,0,0.25)' \) -compose Over -composite \
  -strip -sampling-factor 4:2:0 -quality 62 -interlace Plane "$out/bg-page.jpg"

ls -l "$out"
