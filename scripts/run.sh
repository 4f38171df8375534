#!/usr/bin/env bash
# make run: the demo portal on 127.0.0.1:8080 (the launcher's built-in API
# base), then the launcher installed into a folder of its own, so the game
# client lands beside it as on a player's machine.
#   With a display: the desktop window (build/bin/tavrin).
#   Without one:    tavrin-serve, which prints the URL to open in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=build/demo
mkdir -p "$demo/portal-data" "$demo/launcher"

if curl -fsS -o /dev/null --max-time 2 http://127.0.0.1:8080/api/web-setting 2>/dev/null; then
  echo "run: a portal already answers on 127.0.0.1:8080; using it"
  portal_pid=""
else
  echo "run: starting the demo portal (data in $demo/portal-data)"
  echo "run: on the first start it prints the demo passwords for \"admin\" and \"demo\" once"
  build/bin/tavrin-portal --listen 127.0.0.1:8080 --data "$demo/portal-data" &
  portal_pid=$!
  trap '[[ -n "$portal_pid" ]] && kill "$portal_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    curl -fsS -o /dev/null --max-time 1 http://127.0.0.1:8080/api/web-setting 2>/dev/null && break
    kill -0 "$portal_pid" 2>/dev/null || { echo "run: the portal did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

if [[ -x build/bin/tavrin && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
  install -m 0755 build/bin/tavrin "$demo/launcher/tavrin"
  echo "run: starting the launcher window from $demo/launcher"
  "$demo/launcher/tavrin"
else
  install -m 0755 build/bin/tavrin-serve "$demo/launcher/tavrin-serve"
  echo "run: no display; the launcher is served on loopback, open this URL in a browser:"
  "$demo/launcher/tavrin-serve"
fi
