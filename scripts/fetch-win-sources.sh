#!/usr/bin/env bash
# fetch-win-sources.sh <deps-dir>
#
# The libraries the Windows build needs that Debian ships for MinGW only as
# source, fetched with `apt-get source` into <deps-dir> (inside build-win/,
# never committed) and prepared once; a second run finds them and returns:
#   src/cpp-httplib, src/googletest, src/libsodium   unpacked source packages
#   include-httplib/httplib.h                         cpp-httplib's single header
#   include-json/nlohmann -> the host's nlohmann-json headers (header-only;
#                            only that folder, not the rest of /usr/include)
#   libsodium/{include,lib/libsodium.a}               libsodium for x86_64-w64-mingw32
# The CMake configure step of the windows preset runs it.
set -euo pipefail

deps=${1:?usage: fetch-win-sources.sh <deps-dir>}
mkdir -p "$deps/src"
deps=$(cd "$deps" && pwd)
host=x86_64-w64-mingw32

log() { echo "fetch-win-sources: $*"; }

# Unpacks Debian's source package <name> (with its Debian patches) into
# src/<name>, unless an earlier run did.
fetch() {
  local name=$1 dest="$deps/src/$1"
  [[ -f "$dest/.fetched" ]] && return 0
  command -v dpkg-source >/dev/null || { log "dpkg-source missing: run scripts/install-deps.sh"; exit 1; }
  log "apt-get source $name"
  local work
  work=$(mktemp -d "$deps/src/.fetch-$name.XXXXXX")
  if ! (cd "$work" && apt-get source --download-only -qq "$name" >/dev/null 2>"$work/apt.log"); then
    cat "$work/apt.log" >&2
    log "apt-get source $name failed; the machine needs deb-src entries and their indexes (scripts/install-deps.sh adds them)"
    rm -rf "$work"
    exit 1
  fi
  local dsc
  dsc=$(ls "$work"/*.dsc)
  # apt checked the files against the suite's signed indexes already.
  (cd "$work" && dpkg-source --no-check -x "$dsc" unpacked >/dev/null)
  rm -rf "$dest"
  mv "$work/unpacked" "$dest"
  rm -rf "$work"
  touch "$dest/.fetched"
}

fetch cpp-httplib
fetch googletest
fetch libsodium

mkdir -p "$deps/include-httplib" "$deps/include-json"
cp -u "$deps/src/cpp-httplib/httplib.h" "$deps/include-httplib/httplib.h"
if [[ ! -d /usr/include/nlohmann ]]; then
  log "/usr/include/nlohmann missing: run scripts/install-deps.sh (nlohmann-json3-dev)"
  exit 1
fi
ln -sfn /usr/include/nlohmann "$deps/include-json/nlohmann"

# libsodium: a static build for the Windows target, the part the launcher
# uses (Ed25519 signatures, the high-level API: --enable-minimal).
sodium="$deps/libsodium"
if [[ ! -f "$sodium/lib/libsodium.a" ]]; then
  log "building libsodium for $host"
  build="$deps/src/libsodium-build"
  rm -rf "$build" "$sodium"
  mkdir -p "$build"
  cc=$host-gcc-posix
  command -v ccache >/dev/null && cc="ccache $cc"
  # The source package carries configure.ac only.
  if [[ ! -x "$deps/src/libsodium/configure" ]]; then
    (cd "$deps/src/libsodium" && autoreconf -fi >/dev/null 2>&1) || { log "autoreconf failed in src/libsodium (autoconf, automake, libtool: scripts/install-deps.sh)"; exit 1; }
  fi
  (cd "$build" &&
    "$deps/src/libsodium/configure" --host=$host --prefix="$sodium" --disable-shared --enable-static \
      --enable-minimal --disable-dependency-tracking --quiet CC="$cc" CFLAGS="-O2" >/dev/null &&
    make -s -j"$(nproc)" >/dev/null 2>"$build/make.log" &&
    make -s install >/dev/null) || {
    cat "$build/make.log" >&2 2>/dev/null || true
    log "libsodium build failed"
    exit 1
  }
  rm -rf "$build"
fi
