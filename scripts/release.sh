#!/usr/bin/env bash
# release.sh: `make release [BRAND=DIR]`. Builds a release of one brand
# (brand/default unless BRAND names another folder) into dist/:
#   tavrin.exe                     the Windows launcher (signed when SIGN_PFX is given)
#   <package>-<version>-setup.exe  its per-user installer (signed likewise)
#   <package>_*.deb, <package>-portal_*.deb   the Debian packages
#   <UPDATE_FILE_NAME>.sig         the self-update signature of tavrin.exe,
#                                  when UPDATE_SIGNING_KEY names a secret key
#   SHA256SUMS
# Authenticode: SIGN_PFX, SIGN_PFX_PASSWORD or SIGN_PFX_PASSWORD_FILE,
# SIGN_TIMESTAMP_URL (packaging/sign-authenticode.sh). The release trees are
# build-release/ and build-release-win/, apart from the development trees.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. packaging/brand.sh

brand=$(realpath "${BRAND:-brand/default}")
[[ -f "$brand/brand.conf" && -f "$brand/icon.png" ]] || { echo "release: $brand needs brand.conf and icon.png" >&2; exit 1; }
pkg=$(brand_value "$brand" PACKAGE_NAME)
version=$(brand_value "$brand" VERSION)
name=$(brand_value "$brand" DISPLAY_NAME)
homepage=$(brand_value "$brand" HOMEPAGE)
update_file=$(brand_value "$brand" UPDATE_FILE_NAME)
public_key=$(brand_value "$brand" UPDATE_PUBLIC_KEY)
signing_key=${UPDATE_SIGNING_KEY:-}
if [[ -n "$signing_key" && -z "$public_key" ]]; then
  echo "release: UPDATE_SIGNING_KEY given, but $brand/brand.conf has no UPDATE_PUBLIC_KEY: the launcher would check nothing" >&2
  exit 1
fi
if [[ -n "$signing_key" && -f "${signing_key%.key}.pub" ]] && [[ "$(tr -d ' \n' <"${signing_key%.key}.pub")" != "$public_key" ]]; then
  echo "release: ${signing_key%.key}.pub is not the brand's UPDATE_PUBLIC_KEY" >&2
  exit 1
fi
# Dates inside the packages: the last commit's, so that a rebuild matches.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export PATH=/usr/lib/ccache:$PATH
step() { echo "== release: $*"; }

step "Linux build (build-release/, brand $brand)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release "-DTAVRIN_BRAND_DIR=$brand" >/dev/null
cmake --build build-release -j 2 --target tavrin tavrin-portal tavrin_package_files
rm -rf build-release/packages
(cd build-release && cpack -G DEB -B packages >/dev/null)

step "Windows build (build-release-win/)"
# The libraries fetched and built for the Windows tree once serve this one.
if [[ ! -d build-release-win/_deps && -f build-win/_deps/libsodium/lib/libsodium.a ]]; then
  mkdir -p build-release-win
  cp -a build-win/_deps build-release-win/_deps
  rm -rf build-release-win/_deps/googletest-build
fi
cmake -S . -B build-release-win --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  "-DTAVRIN_BRAND_DIR=$brand" >/dev/null
cmake --build build-release-win -j 2 --target tavrin

step "dist/"
rm -rf dist
mkdir -p dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build-release-win/bin/tavrin.exe dist/tavrin.exe
signed_note=$(bash packaging/sign-authenticode.sh dist/tavrin.exe "$name" "$homepage")
echo "$signed_note"
# The update signature covers the bytes players download: those of the
# Authenticode-signed file, so it is made after that signature.
if [[ -n "$signing_key" ]]; then
  cp dist/tavrin.exe "$work/$update_file"
  build-release/bin/tavrin-portal sign "$work/$update_file" --key "$signing_key" ${UPDATE_SIGNATURE_ARGS:-}
  cp "$work/$update_file.sig" "dist/$update_file.sig"
fi
setup="dist/$pkg-$version-setup.exe"
bash packaging/windows/make-installer.sh "$brand" dist/tavrin.exe "build-release-win/brand/$pkg.ico" "$setup"
installer_note=$(bash packaging/sign-authenticode.sh "$setup" "$name" "$homepage")
echo "$installer_note"
cp build-release/packages/*.deb dist/
(cd dist && sha256sum -- * >SHA256SUMS)

step "done: $root/dist"
ls -l dist
[[ -n "$signing_key" ]] || echo "No UPDATE_SIGNING_KEY: no self-update signature made."
if [[ -z "${SIGN_PFX:-}" ]]; then
  echo "UNSIGNED RELEASE: no SIGN_PFX given; Windows will warn of an unknown publisher."
fi
