#!/usr/bin/env bash
# Installs what building and testing Tavrin needs on Debian 12, and nothing
# that is already there: a second run takes seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages, by what needs them.
packages=(
  # build
  build-essential cmake pkg-config
  # every build tree compiles through it (a second tree, or a rebuild after
  # a clean, reuses the first one's objects)
  ccache
  # C++ libraries
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev libarchive-dev
  # portal server: SQLite by default, PostgreSQL (libpq) for several instances on one database
  libsqlite3-dev libsodium-dev libpq-dev
  # the game's account database over ODBC: unixODBC, FreeTDS's SQL Server
  # driver, and the PostgreSQL driver and server the tests stand it in with
  unixodbc-dev tdsodbc odbc-postgresql postgresql-15
  # sanitizer builds and fuzzing (clang's AddressSanitizer, ThreadSanitizer, libFuzzer)
  clang libclang-rt-14-dev
  # the 7-Zip console program the launcher carries inside itself
  7zip
  # desktop window (tavrin) and its display tests (Xvfb; libX11 and XTest find and click windows)
  libgtk-4-dev libwebkitgtk-6.0-dev libx11-dev libxtst-dev xvfb xauth
  # scripts: make run waits for the portal with it; benchmarks compare against it
  curl
  # the portal behind TLS in tests: nginx with the deploy/ site, a throw-away CA
  # (openssl), the unit checked with systemd-analyze, python3 for free ports
  # and reading portal.db in the service test
  nginx openssl systemd python3
  # pages (chromium: the page tests drive it headless through playwright-core)
  nodejs npm chromium
  # the Windows build: MinGW-w64 (POSIX threads for std::thread), Wine to run
  # its tests headless, dpkg-dev for `apt-get source` of the libraries Debian
  # ships for Windows only as source
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 dpkg-dev
  # zlib for Windows: the tests' stand-in tar.exe inflates deflated ZIP entries
  libz-mingw-w64-dev
  # libsodium's source package has no configure script: autoreconf makes it
  autoconf automake libtool
  # releases (make release): icons, Windows resources and installer,
  # Authenticode signing (openssl, listed above, makes the tests' certificate),
  # the Debian packages and their checks (python3 above serves their stand-in portal)
  imagemagick icoutils nsis osslsigncode binutils-mingw-w64-x86-64
  lintian desktop-file-utils appstream fakeroot libxml2-utils
)

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
# Another clone's install may hold the package lock for a while: wait for it.
apt_wait=(-o DPkg::Lock::Timeout=600)

# The Windows build fetches cpp-httplib, googletest and libsodium with
# `apt-get source`, which needs source entries for the suite the machine
# uses: a copy of the binary entries as a file of our own, added once.
src_list=/etc/apt/sources.list.d/tavrin-deb-src.sources
if ! grep -qsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources && ! grep -qs '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    echo "install-deps: adding deb-src entries ($src_list)"
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$src_list" >/dev/null
  else
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "install-deps: adding deb-src entries for $suite ($src_list)"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$suite" "$suite" | $sudo tee "$src_list" >/dev/null
  fi
fi
# Source indexes are fetched once after the entries appear.
need_update=0
compgen -G '/var/lib/apt/lists/*_Sources*' >/dev/null || need_update=1

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # A node/npm installed outside apt (as on these machines) is fine as it is.
    if [[ "$p" == nodejs || "$p" == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then
      continue
    fi
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get "${apt_wait[@]}" update -qq
  need_update=0
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if ((need_update)); then
  $sudo apt-get "${apt_wait[@]}" update -qq
fi

# Page dependencies: npm ci when node_modules is missing or older than the lock file.
if [[ ! -f frontend/node_modules/.package-lock.json || frontend/package-lock.json -nt frontend/node_modules/.package-lock.json ]]; then
  echo "install-deps: npm ci in frontend/"
  (cd frontend && npm ci --no-audit --no-fund --loglevel=error)
fi
