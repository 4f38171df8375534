#!/usr/bin/env bash
# debian_packages_test.sh <build-dir> <brand-dir>
#
# Makes the Debian packages of a built tree with cpack, checks them
# (desktop-file-validate, appstreamcli, lintian without errors, computed
# dependencies), installs them into an empty root with dpkg --root, and
# starts the installed launcher on a private Xvfb display against a portal
# of this test's own: its start-up asks that portal for the configuration.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../brand.sh"
build=$(realpath "${1:?usage: debian_packages_test.sh <build-dir> <brand-dir>}")
brand=${2:?}
pkg=$(brand_value "$brand" PACKAGE_NAME)
app_id=$(brand_value "$brand" APP_ID)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-deb-test.XXXXXX")
portal_pid=
cleanup() {
  [[ -n "$portal_pid" ]] && kill "$portal_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
launcher_deb=$(ls "$work"/out/"${pkg}"_*.deb)
portal_deb=$(ls "$work"/out/"${pkg}"-portal_*.deb)

# Dependencies from dpkg-shlibdeps: the libraries each program links.
launcher_depends=$(dpkg-deb -f "$launcher_deb" Depends)
for lib in libc6 libgtk-4-1 libwebkitgtk-6.0-4 libcurl4 libsodium23; do
  [[ "$launcher_depends" == *"$lib "* || "$launcher_depends" == *"$lib," || "$launcher_depends" == *"$lib" ]] ||
    fail "$pkg Depends lacks $lib: $launcher_depends"
done
portal_depends=$(dpkg-deb -f "$portal_deb" Depends)
[[ "$portal_depends" == *libsqlite3-0* ]] || fail "$pkg-portal Depends lacks libsqlite3-0: $portal_depends"
[[ "$portal_depends" != *libgtk* ]] || fail "$pkg-portal depends on GTK: $portal_depends"

dpkg-deb -x "$launcher_deb" "$work/files"
desktop-file-validate "$work/files/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$work/files/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"
for size in 16 24 32 48 64 128 256; do
  icon=$work/files/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [[ "$(file -b "$icon")" == "PNG image data, $size x $size, "* ]] || fail "icon $size: $(file -b "$icon" 2>&1)"
done

for deb in "$launcher_deb" "$portal_deb"; do
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -q '^E: ' "$work/lintian.log" || fail "lintian errors in $(basename "$deb")"
done

# Installed into an empty root: only the packages' own files arrive.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$launcher_deb" "$portal_deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i"; }
[[ "$(dpkg-query --root="$root" -W -f='${Status}' "$pkg")" == "install ok installed" ]] || fail "$pkg not installed"
[[ "$(dpkg-query --root="$root" -W -f='${Status}' "$pkg-portal")" == "install ok installed" ]] || fail "$pkg-portal not installed"
[[ -x "$root/usr/bin/tavrin" && -x "$root/usr/bin/tavrin-portal" ]] || fail "programs missing in $root/usr/bin"

# A portal of the test's own: a static file server with /api/app-config,
# named to the installed launcher by an update.ini beside it.
mkdir -p "$work/portal/api"
printf '{"success":true,"config":{"appTitle":"Gói thử"}}' >"$work/portal/api/app-config"
python3 -u -m http.server --bind 127.0.0.1 --directory "$work/portal" 0 >"$work/portal.out" 2>"$work/portal.log" &
portal_pid=$!
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/portal.out" | head -n 1)
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || fail "test portal did not start"
echo "http://127.0.0.1:$port/api" >"$root/usr/bin/update.ini"

# The installed program on a private display, until it has asked the portal.
cat >"$work/start.sh" <<INNER
"$root/usr/bin/tavrin" >"$work/tavrin.log" 2>&1 &
pid=\$!
for _ in \$(seq 600); do
  grep -q 'GET /api/app-config' "$work/portal.log" && break
  kill -0 \$pid 2>/dev/null || break
  sleep 0.1
done
kill \$pid 2>/dev/null
wait \$pid 2>/dev/null
exit 0
INNER
bash "$here/../../programs/desktop/testing/run_with_xvfb.sh" bash "$work/start.sh"
grep -q 'GET /api/app-config' "$work/portal.log" || { cat "$work/tavrin.log"; fail "installed tavrin did not start"; }
echo "PASS: $(basename "$launcher_deb") $(basename "$portal_deb")"
