#!/usr/bin/env bash
# make-icons.sh <imagemagick> <icon.png> <out.ico> <hicolor-dir> <app-id> <size>...
#
# The brand's icons from one square PNG: a Windows .ico holding every size
# given, and <hicolor-dir>/<N>x<N>/apps/<app-id>.png for each of them.
set -euo pipefail
im=${1:?usage: make-icons.sh <imagemagick> <icon.png> <out.ico> <hicolor-dir> <app-id> <size>...}
src=$2 ico=$3 hicolor=$4 app_id=$5
shift 5
[[ -x "$im" ]] || { echo "make-icons: ImageMagick not found (Debian package imagemagick)" >&2; exit 1; }
if ! "$im" -version 2>/dev/null | grep -q ImageMagick; then
  echo "make-icons: $im is not ImageMagick" >&2
  exit 1
fi
# `magick` takes the same arguments as `convert`; identify through it.
read -r width height < <("$im" "$src" -format '%w %h\n' info:)
if [[ "$width" != "$height" ]] || ((width < 256)); then
  echo "make-icons: $src must be square and at least 256 pixels wide (is ${width}x${height})" >&2
  exit 1
fi
mkdir -p "$(dirname "$ico")"
# -strip: no time stamps or text chunks, so the same source gives the same bytes.
"$im" "$src" -background none -strip -define icon:auto-resize="$(IFS=,; echo "$*")" "$ico"
for size in "$@"; do
  mkdir -p "$hicolor/${size}x${size}/apps"
  "$im" "$src" -background none -resize "${size}x${size}" -strip "PNG32:$hicolor/${size}x${size}/apps/$app_id.png"
done
