#!/usr/bin/env bash
# Load on the portal with wrk: a read endpoint and a write endpoint, first
# alone, then while IDLE connections that never finish a request are held
# open, then a single light client (one request at a time) with them held.
# Then the same reads while SLOW connections each hold a request whose body
# never finishes, and the time a body declared too large waits for its 413.
#
#   bench/portal_load/run.sh [PORTAL_BINARY]
#
# Environment: DURATION (20s), CONNECTIONS (50), IDLE (200), LIGHT (10s),
# SLOW (200); SLOW_ONLY=1 runs only the slow-body part.
# A fresh data folder under $TMPDIR; the portal listens on a free port.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
portal=${1:-$root/build/bin/tavrin-portal}
idle=${IDLE:-200}
light=${LIGHT:-10s}
slow=${SLOW:-200}
ensure_wrk

data=$(mktemp -d "${TMPDIR:-/tmp}/portal-load.XXXXXX")
log="$data/portal.log"
holder=""
cleanup() {
  [[ -n "$holder" ]] && kill "$holder" 2>/dev/null || true
  [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

start_portal "$portal" "$log" --listen 127.0.0.1:0 --data "$data/portal"
pid=$started_pid port=$started_port
base="http://127.0.0.1:$port"
export PORTAL_ADMIN_TOKEN=$(admin_token "$base")

# Starts hold_idle.py with COUNT connections in MODE and waits until it
# holds them all (or 10 s).
hold() {
  local count=$1 mode=$2
  python3 "$here/hold_idle.py" "$port" "$count" "$mode" 2>"$data/holder.log" &
  holder=$!
  for _ in $(seq 1 100); do
    [[ "$(tail -n1 "$data/holder.log" 2>/dev/null)" == "held $count" ]] && break
    sleep 0.1
  done
}

read_url="$base/api/app-config"
echo "portal: $portal"
if [[ "${SLOW_ONLY:-0}" != 1 ]]; then
  echo "load: $connections connections for $duration; idle: $idle held connections"
  run "read, no idle" -t2 -c"$connections" -d"$duration" "$read_url"
  run "write, no idle" -t2 -c"$connections" -d"$duration" -s "$here/patch_setting.lua" "$base"

  hold "$idle" head
  echo "idle connections: $(tail -n1 "$data/holder.log")"
  run "read, $idle idle held" -t2 -c"$connections" -d"$duration" "$read_url"
  run "write, $idle idle held" -t2 -c"$connections" -d"$duration" -s "$here/patch_setting.lua" "$base"
  run "light read (1 client), idle held" -t1 -c1 -d"$light" "$read_url"
  echo "idle connections at the end: $(tail -n1 "$data/holder.log")"
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  holder=""
fi

hold "$slow" body
echo "slow-body connections: $(tail -n1 "$data/holder.log")"
run "light read (1 client), slow held" -t1 -c1 -d"$light" "$read_url"
run "read, $slow slow bodies held" -t2 -c"$connections" -d"$duration" "$read_url"
echo "slow-body connections at the end: $(tail -n1 "$data/holder.log")"

# A body declared larger than the portal takes: seconds until its answer.
python3 - "$port" <<'PY'
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.settimeout(60)
start = time.monotonic()
s.sendall(b"POST /api/admin/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
          b"Content-Length: 1000000000\r\n\r\n{")
try:
    first = s.recv(64).split(b"\r\n")[0].decode() or "(closed)"
except OSError as e:
    first = "(%s)" % e
print("declared 1 GB body: %s after %.1f ms" % (first, (time.monotonic() - start) * 1000))
PY
