#!/usr/bin/env bash
# windows_installer_test.sh <setup.exe> <brand-dir> <tavrin.exe> <older.exe> <icon.ico>
#
# The per-user installer under Wine, silently (/S), in a prefix of its own:
# an older version is installed first (built here from <older.exe> with the
# brand's version 0.0.1), then <setup.exe> upgrades it in place; the
# program, its shortcuts and the uninstall entry are there, and the
# installed tavrin.exe starts and answers on its printed address. The
# uninstaller then removes all of that, and leaves the game folder, a file
# the launcher keeps beside itself and the user data folder alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$here/../brand.sh"
setup=$(realpath "${1:?usage: windows_installer_test.sh <setup.exe> <brand-dir> <tavrin.exe> <older.exe> <icon.ico>}")
brand=$(realpath "$2") exe=$(realpath "$3") older=$(realpath "$4") ico=$(realpath "$5")
pkg=$(brand_value "$brand" PACKAGE_NAME)
name=$(brand_value "$brand" DISPLAY_NAME)
version=$(brand_value "$brand" VERSION)

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-installer-test.XXXXXX")
export WINEPREFIX=$work/prefix HOME=$work/home
mkdir -p "$HOME"
wineserver=/usr/lib/wine/wineserver
launcher_pid=
cleanup() {
  [[ -n "$launcher_pid" ]] && kill "$launcher_pid" 2>/dev/null
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
say() { echo "[${SECONDS}s] $*"; }
wine() { bash "$repo/scripts/wine-run.sh" "$WINEPREFIX" "$@"; }
# The installer and uninstaller hand work to child processes: wait for
# everything in the prefix to end.
settle() { "$wineserver" -w; }

# The older version: another program under the same brand, version 0.0.1.
mkdir -p "$work/old-brand"
cp "$brand/icon.png" "$work/old-brand/"
sed 's/^VERSION=.*/VERSION=0.0.1/' "$brand/brand.conf" >"$work/old-brand/brand.conf"
bash "$repo/packaging/windows/make-installer.sh" "$work/old-brand" "$older" "$ico" "$work/old-setup.exe" >/dev/null

user_dir=$WINEPREFIX/drive_c/users/$(id -un)
instdir=$user_dir/AppData/Local/Programs/$pkg
start_menu_lnk="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$name.lnk"
desktop_lnk=$user_dir/Desktop/$name.lnk
key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$pkg"
reg_value() { wine reg query "$key" /v "$1" 2>/dev/null | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

say "installing version 0.0.1"
wine "$work/old-setup.exe" /S
settle
[[ "$(reg_value DisplayVersion)" == "0.0.1" ]] || fail "older version not registered"
cmp -s "$older" "$instdir/tavrin.exe" || fail "older program not installed"
# What the launcher and the player put beside the program and in the user
# data folder while the older version ran.
mkdir -p "$instdir/direct" "$user_dir/AppData/Local/Tavrin"
echo game >"$instdir/direct/game.exe"
echo "http://127.0.0.1:1/api" >"$instdir/update.ini"
echo data >"$user_dir/AppData/Local/Tavrin/settings.json"

say "upgrading with $(basename "$setup")"
wine "$setup" /S
settle
cmp -s "$exe" "$instdir/tavrin.exe" || fail "upgrade did not replace tavrin.exe"
[[ -f "$instdir/uninstall.exe" ]] || fail "no uninstaller"
[[ -f "$start_menu_lnk" ]] || fail "no Start-menu shortcut: $(find "$user_dir" -name '*.lnk')"
[[ -f "$desktop_lnk" ]] || fail "no desktop shortcut: $(find "$user_dir" -name '*.lnk')"
[[ "$(reg_value DisplayVersion)" == "$version" ]] || fail "DisplayVersion $(reg_value DisplayVersion), want $version"
[[ "$(reg_value DisplayName)" == "$name" ]] || fail "DisplayName $(reg_value DisplayName)"
[[ "$(reg_value Publisher)" == "$(brand_value "$brand" PUBLISHER)" ]] || fail "Publisher $(reg_value Publisher)"
[[ "$(reg_value UninstallString)" == *"\\$pkg\\uninstall.exe\"" ]] || fail "UninstallString $(reg_value UninstallString)"
[[ -f "$instdir/direct/game.exe" && -f "$instdir/update.ini" ]] || fail "upgrade touched the game folder or update.ini"

# The installed program starts and serves its pages. Without Edge it
# prints its sign-in address (no default browser in this prefix).
say "starting the installed tavrin.exe"
rm -f "$instdir/update.ini"
WINEDLLOVERRIDES=winebrowser.exe=d wine "$instdir/tavrin.exe" >"$work/launcher.out" 2>"$work/launcher.err" &
launcher_pid=$!
url=
for _ in $(seq 600); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/__shell/auth?secret=[A-Za-z0-9._~-]*' "$work/launcher.out" | head -n 1) || true
  [[ -n "$url" ]] && break
  kill -0 "$launcher_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$url" ]] || { cat "$work/launcher.out" "$work/launcher.err"; fail "installed tavrin.exe printed no address"; }
page=$(curl -sS -L --max-time 30 -c "$work/cookies" -b "$work/cookies" "$url") || fail "no answer from $url"
[[ "$page" == *"<html"* || "$page" == *"<!doctype html"* || "$page" == *"<!DOCTYPE html"* ]] ||
  fail "not the pages: ${page:0:200}"
"$wineserver" -k
wait "$launcher_pid" 2>/dev/null || true
launcher_pid=
echo http://127.0.0.1:1/api >"$instdir/update.ini"

say "uninstalling"
wine "$instdir/uninstall.exe" /S
settle
for gone in "$instdir/tavrin.exe" "$instdir/uninstall.exe" "$start_menu_lnk" "$desktop_lnk"; do
  [[ ! -e "$gone" ]] || fail "left behind: $gone"
done
wine reg query "$key" >/dev/null 2>&1 && fail "uninstall entry left in the registry"
left=$(cd "$instdir" && find . -type f | sort | tr '\n' ' ')
[[ "$left" == "./direct/game.exe ./update.ini " ]] || fail "install folder holds: $left"
[[ -f "$user_dir/AppData/Local/Tavrin/settings.json" ]] || fail "user data removed"
say "PASS: install, upgrade from 0.0.1, start, uninstall of $(basename "$setup")"
