#!/usr/bin/env bash
# windows_resources_test.sh <tavrin.exe> <brand-dir>
#
# Reads tavrin.exe's resources back from the built file and checks them
# against the brand: the icon group with every size, the version
# information, and the application manifest (well-formed XML with each
# setting the launcher relies on).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../brand.sh"
exe=${1:?usage: windows_resources_test.sh <tavrin.exe> <brand-dir>}
brand=${2:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-resources-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() { # <what> <actual> <expected>
  if [[ "$2" != "$3" ]]; then
    echo "FAIL: $1: got [$2], want [$3]" >&2
    failures=$((failures + 1))
  fi
}

# Resource types present: 14 icon group, 16 version, 24 manifest.
wrestool -l "$exe" >"$work/list"
cat "$work/list"
for type in 14 16 24; do
  check "resource type $type" "$(grep -c -- "--type=$type " "$work/list")" 1
done

# The icon group rebuilt as a .ico: one 32-bit image of each size.
wrestool -x --type=14 "$exe" >"$work/icon.ico"
check "icon sizes" "$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32.*/\1x\2/p' | tr '\n' ' ')" \
  "16x16 24x24 32x32 48x48 64x64 128x128 256x256 "

# Version information, decompiled by the resource compiler itself.
x86_64-w64-mingw32-windres -i "$exe" -O rc -o "$work/resources.rc"
value() { sed -n "s/^ *VALUE \"$1\", \"\\(.*\\)\"\$/\\1/p" "$work/resources.rc" | head -n 1; }
version=$(brand_value "$brand" VERSION)
IFS=. read -r -a parts <<<"$version.0.0.0"
commas="${parts[0]},${parts[1]},${parts[2]},${parts[3]}"
check "FILEVERSION" "$(sed -n 's/^ *FILEVERSION *//p' "$work/resources.rc" | tr -d ' ')" "$commas"
check "PRODUCTVERSION" "$(sed -n 's/^ *PRODUCTVERSION *//p' "$work/resources.rc" | tr -d ' ')" "$commas"
check "FileVersion" "$(value FileVersion)" "$version"
check "ProductVersion" "$(value ProductVersion)" "$version"
check "CompanyName" "$(value CompanyName)" "$(brand_value "$brand" PUBLISHER)"
check "ProductName" "$(value ProductName)" "$(brand_value "$brand" DISPLAY_NAME)"
check "FileDescription" "$(value FileDescription)" "$(brand_value "$brand" DISPLAY_NAME)"
check "OriginalFilename" "$(value OriginalFilename)" "tavrin.exe"
grep -E '^ *(FILEVERSION|PRODUCTVERSION|VALUE )' "$work/resources.rc" || true

# The manifest, as Windows reads it.
wrestool -x --raw --type=24 "$exe" >"$work/manifest.xml"
xmllint --noout "$work/manifest.xml" || { echo "FAIL: manifest is not well-formed XML" >&2; failures=$((failures + 1)); }
xpath() { xmllint --xpath "$1" "$work/manifest.xml" 2>/dev/null || true; }
check "execution level" "$(xpath 'string(//*[local-name()="requestedExecutionLevel"]/@level)')" asInvoker
check "uiAccess" "$(xpath 'string(//*[local-name()="requestedExecutionLevel"]/@uiAccess)')" false
check "dpiAwareness" "$(xpath 'string(//*[local-name()="dpiAwareness"])')" "PerMonitorV2, PerMonitor"
check "dpiAware" "$(xpath 'string(//*[local-name()="dpiAware"])')" "true/pm"
check "activeCodePage" "$(xpath 'string(//*[local-name()="activeCodePage"])')" UTF-8
check "longPathAware" "$(xpath 'string(//*[local-name()="longPathAware"])')" true
check "Windows 10/11 supported" \
  "$(xpath 'count(//*[local-name()="supportedOS"][@Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])')" 1
check "supported OS entries" "$(xpath 'count(//*[local-name()="supportedOS"])')" 4
check "common controls" \
  "$(xpath 'string(//*[local-name()="dependentAssembly"]/*[local-name()="assemblyIdentity"][@name="Microsoft.Windows.Common-Controls"]/@version)')" \
  6.0.0.0

((failures == 0)) || exit 1
echo "PASS: resources of $exe"
