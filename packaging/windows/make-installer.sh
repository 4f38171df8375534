#!/usr/bin/env bash
# make-installer.sh <brand-dir> <tavrin.exe> <icon.ico> <out-setup.exe>
#
# The per-user installer of one tavrin.exe (packaging/windows/installer.nsi)
# with the brand's names and version. It installs the given file as it is: a
# release signs tavrin.exe before it comes here, and signs the result after.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../brand.sh
. "$here/../brand.sh"
brand=${1:?usage: make-installer.sh <brand-dir> <tavrin.exe> <icon.ico> <out-setup.exe>}
exe=$(realpath "$2") ico=$(realpath "$3") out=$4
command -v makensis >/dev/null || { echo "make-installer: makensis missing (Debian package nsis)" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
out=$(realpath "$out")

# The welcome and finish pages' side picture: the brand's icon on a dark
# band (ImageMagick; /usr/local/bin may hold another `convert`).
im=
for candidate in "$(command -v magick || true)" /usr/bin/convert-im6.q16 /usr/bin/convert; do
  if [[ -n "$candidate" && -x "$candidate" ]] && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then
    im=$candidate
    break
  fi
done
[[ -n "$im" ]] || { echo "make-installer: ImageMagick missing (Debian package imagemagick)" >&2; exit 1; }

version=$(brand_value "$brand" VERSION)
IFS=. read -r -a parts <<<"$version.0.0.0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$im" -size 164x314 gradient:'#2a3b4f'-'#0c131b' \( "$brand/icon.png" -resize 112x112 \) \
  -gravity north -geometry +0+48 -composite -strip -type TrueColor "BMP3:$work/side.bmp"
# The brand's values as an NSIS include: UTF-8, quotes and $ escaped.
nsis_text() { local v=${1//\$/\$\$}; printf '%s' "${v//\"/\$\\\"}"; }
{
  printf '!define DISPLAY_NAME "%s"\n' "$(nsis_text "$(brand_value "$brand" DISPLAY_NAME)")"
  printf '!define PUBLISHER "%s"\n' "$(nsis_text "$(brand_value "$brand" PUBLISHER)")"
  printf '!define DESCRIPTION "%s"\n' "$(nsis_text "$(brand_value "$brand" DESCRIPTION)")"
  printf '!define PACKAGE_NAME "%s"\n' "$(brand_value "$brand" PACKAGE_NAME)"
  printf '!define HOMEPAGE "%s"\n' "$(nsis_text "$(brand_value "$brand" HOMEPAGE)")"
  printf '!define VERSION "%s"\n' "$version"
  printf '!define VERSION4 "%s.%s.%s.%s"\n' "${parts[@]:0:4}"
  printf '!define EXE "%s"\n' "$exe"
  printf '!define ICON "%s"\n' "$ico"
  printf '!define OUTFILE "%s"\n' "$out"
  printf '!define SIDE_BITMAP "%s"\n' "$work/side.bmp"
} >"$work/brand.nsh"
makensis -V2 -INPUTCHARSET UTF8 -NOCD "-DBRAND_NSH=$work/brand.nsh" "$here/installer.nsi"
