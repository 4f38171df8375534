#!/usr/bin/env bash
# wine-run.sh <wineprefix> <program.exe> [args...]
#
# Runs a Windows program of the Windows build under Debian's wine64, headless
# (no display is needed) and quiet, in the build tree's own Wine prefix: the
# first run creates it (`wineboot -i`, a few seconds), later runs reuse it.
# The program's standard output reaches the caller with Linux line ends (a
# Windows program writes CRLF), its exit status unchanged. CTest runs every
# Windows test through this script.
set -euo pipefail

prefix=${1:?usage: wine-run.sh <wineprefix> <program.exe> [args...]}
shift

wine=${TAVRIN_WINE64:-}
if [[ -z "$wine" ]]; then
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [[ -n "$candidate" && -x "$candidate" ]]; then wine=$candidate; break; fi
  done
fi
if [[ -z "$wine" ]]; then
  echo "wine-run: no wine64 found (Debian package wine64: scripts/install-deps.sh)" >&2
  exit 127
fi

mkdir -p "$prefix"
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDEBUG=-all
# No display: Wine must not try to open windows or ask to install Mono/Gecko.
unset DISPLAY WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

# Prefix creation once, even when several tests start at the same moment.
if [[ ! -f "$WINEPREFIX/.tavrin-ready" ]]; then
  (
    flock 9
    if [[ ! -f "$WINEPREFIX/.tavrin-ready" ]]; then
      "$wine" wineboot -i >/dev/null 2>&1 || true
      "${wine%/*}/wineserver" -w 2>/dev/null || true
      [[ -f "$WINEPREFIX/system.reg" ]] || { echo "wine-run: wineboot did not create $WINEPREFIX" >&2; exit 1; }
      touch "$WINEPREFIX/.tavrin-ready"
    fi
  ) 9>"$WINEPREFIX/.tavrin-lock"
fi

# A client that arrives while the prefix's server is shutting down (it stops a
# few seconds after its last client) is refused before the program starts:
# "cannot connect", or the server dropping the new client ("wine client
# error: ... recvmsg: Connection reset by peer"). Such a start is tried
# again, but only when the program printed nothing (the refusal comes before
# its first line), so a program that ran is not run twice. The program's
# standard error is replayed after it ends.
err=$(mktemp)
out=$(mktemp)
trap 'rm -f "$err" "$out"' EXIT
for attempt in 1 2 3 4 5; do
  status=0
  "$wine" "$@" 2>"$err" | sed -u 's/\r$//' | tee "$out" || status=$?
  if ((status != 0 && attempt < 5)) && [[ ! -s "$out" ]] &&
    grep -q -e "wine server seems to be running, but I cannot connect" -e "^wine client error:" "$err"; then
    sleep 1
    continue
  fi
  break
done
cat "$err" >&2
exit "$status"
