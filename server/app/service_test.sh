#!/usr/bin/env bash
# tavrin-portal as an operator runs it: behind the nginx site in deploy/
# (TLS from a throw-away CA, real clients at distinct loopback addresses),
# the systemd unit verified, and a graceful stop during a slow request.
#
#   service_test.sh PORTAL_BINARY [proxy|deploy|stop]...   (default: all three)
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"  # nginx lives in sbin

portal=$(realpath "$1")
shift
parts=("$@")
[[ ${#parts[@]} -eq 0 ]] && parts=(deploy proxy stop)
here=$(cd "$(dirname "$0")" && pwd)
deploy_dir=$(cd "$here/../../deploy" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-service-test-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do [[ -f $log ]] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }; done
  exit 1
}
check() { # check WHAT EXPECTED ACTUAL
  [[ "$2" == "$3" ]] || fail "$1: expected '$2', got '$3'"
  echo "ok: $1"
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

wait_for() { # wait_for WHAT COMMAND...
  local what=$1
  shift
  for _ in $(seq 1 300); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "timed out waiting for $what"
}

make_certificates() { bash "$deploy_dir/testing/make-test-ca.sh" "$work" >/dev/null; }

# make_nginx_conf HTTPS_PORT HTTP_PORT PORTAL_PORT DATA_DIR
make_nginx_conf() { bash "$deploy_dir/testing/make-test-nginx.sh" "$work" "$1" "$2" "$3" "$4" "$work"; }

# The unit with this build's program, and the site, as their checkers see them.
test_deploy() {
  sed "s|/usr/local/bin/tavrin-portal|$portal|" "$deploy_dir/tavrin-portal.service" >"$work/tavrin-portal.service"
  systemd-analyze verify "$work/tavrin-portal.service" >"$work/verify.log" 2>&1 || fail "systemd-analyze verify"
  if [[ -s "$work/verify.log" ]]; then fail "systemd-analyze verify printed warnings"; fi
  echo "ok: systemd-analyze verify deploy/tavrin-portal.service"
  make_certificates
  make_nginx_conf "$(free_port)" "$(free_port)" "$(free_port)" "$work/data"
  nginx -t -q -c "$work/nginx.conf" -e "$work/nginx-error.log" >"$work/nginx-t.log" 2>&1 || fail "nginx -t"
  echo "ok: nginx -t with deploy/tavrin-portal.nginx.conf"
  "$portal" --help >"$work/help.txt" || fail "--help exit status"
  grep -q -- "--trusted-proxy" "$work/help.txt" || fail "--help does not list --trusted-proxy"
  check "--version" "tavrin-portal" "$("$portal" --version | cut -d' ' -f1)"
}

start_portal() { # start_portal LOG ARGS...
  local log=$1
  shift
  TAVRIN_PORTAL_ADMIN_PASSWORD=admin-matkhau-1 TAVRIN_PORTAL_PLAYER_PASSWORD=demo-matkhau-1 \
    "$portal" --fast-password-hash "$@" >"$work/$log" 2>&1 &
  portal_pid=$!
  pids+=("$portal_pid")
}

# curl through the proxy as client ADDRESS: via ADDRESS METHOD PATH [BODY] [curl args...]
via() {
  local from=$1 method=$2 path=$3 body=${4:-}
  shift $(($# < 4 ? $# : 4))
  local data=()
  [[ -n $body ]] && data=(--data "$body")
  curl -sS --interface "$from" --cacert "$work/ca.pem" -o "$work/answer" -w '%{http_code}' \
    -X "$method" -H 'Content-Type: application/json' "${data[@]}" "$@" "$proxy$path"
}

test_proxy() {
  [[ -f "$work/ca.pem" ]] || make_certificates
  local api_port https_port metrics_port
  api_port=$(free_port)
  https_port=$(free_port)
  metrics_port=$(free_port)
  local data="$work/data"
  mkdir -p "$data"
  make_nginx_conf "$https_port" "$(free_port)" "$api_port" "$data"
  start_portal portal.log --listen "127.0.0.1:$api_port" --data "$data" \
    --trusted-proxy 127.0.0.1 --metrics-listen "127.0.0.1:$metrics_port"
  nginx -c "$work/nginx.conf" -e "$work/nginx-error.log" &
  pids+=($!)
  proxy="https://127.0.0.1:$https_port"
  wait_for "the portal behind nginx" curl -fsS --cacert "$work/ca.pem" "$proxy/healthz"
  check "health through the proxy" '"ok"' "$(curl -sS --cacert "$work/ca.pem" "$proxy/healthz" | python3 -c 'import json,sys; print(json.dumps(json.load(sys.stdin)["status"]))')"

  # One client guesses (other accounts each time, so no account locks) until
  # refused; another signs in at once. A third forges the second's address.
  local code
  for i in $(seq 1 21); do code=$(via 127.0.0.2 POST /api/auth/login "{\"account\":\"ghost$i\",\"password\":\"wrong-$i\"}"); done
  check "the 21st guess from 127.0.0.2 is refused" 429 "$code"
  for i in $(seq 1 21); do
    code=$(via 127.0.0.5 POST /api/auth/login "{\"account\":\"spook$i\",\"password\":\"wrong-$i\"}" -H 'X-Forwarded-For: 127.0.0.3' -H 'X-Real-IP: 127.0.0.3')
  done
  check "a client forging X-Forwarded-For is refused under its own address" 429 "$code"
  check "another client signs in" 200 "$(via 127.0.0.3 POST /api/auth/login '{"account":"demo","password":"demo-matkhau-1"}')"
  check "the guessing client is still refused" 429 "$(via 127.0.0.2 POST /api/auth/login '{"account":"demo","password":"demo-matkhau-1"}')"

  # A forged header straight to the portal, from a peer that is no proxy.
  for i in $(seq 1 21); do
    code=$(curl -sS --interface 127.0.0.6 -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
      -H "X-Forwarded-For: 198.51.100.$i" -H "X-Real-IP: 198.51.100.$i" \
      --data "{\"account\":\"wraith$i\",\"password\":\"x\"}" "http://127.0.0.1:$api_port/api/auth/login")
  done
  check "forged headers from an untrusted peer change nothing" 429 "$code"

  for i in $(seq 10 21); do
    code=$(via "127.0.0.$i" POST /api/auth/register "{\"account\":\"player$i\",\"password\":\"matkhau-$i\",\"email\":\"player$i@vidu.vn\"}")
    [[ $code == 200 ]] || fail "registration $i from 127.0.0.$i: $code $(cat "$work/answer")"
  done
  echo "ok: 12 registrations from 12 addresses in one hour"

  # Absolute links follow the scheme the client used at the proxy.
  via 127.0.0.7 POST /api/admin/login '{"username":"admin","password":"admin-matkhau-1"}' >/dev/null
  local token
  token=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["token"])' "$work/answer")
  via 127.0.0.7 GET /api/admin/payment-settings '' -H "Authorization: Bearer $token" >/dev/null
  check "callback URL through the proxy" "$proxy/api/payment/sepay/callback" \
    "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["callbackUrl"])' "$work/answer")"
  curl -sS --interface 127.0.0.8 -o "$work/answer" -H "Authorization: Bearer $token" -H 'X-Forwarded-Proto: https' \
    "http://127.0.0.1:$api_port/api/admin/payment-settings"
  check "X-Forwarded-Proto from an untrusted peer is ignored" "http://127.0.0.1:$api_port/api/payment/sepay/callback" \
    "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["callbackUrl"])' "$work/answer")"

  # nginx serves the uploads itself, byte ranges included.
  check "a byte range of an upload" "206 10" "$(curl -sS --cacert "$work/ca.pem" -r 0-9 -o "$work/range" \
    -w '%{http_code} %{size_download}' "$proxy/uploads/client/tavrin-demo-client.zip")"
  check "metrics are not public" 403 "$(curl -sS --cacert "$work/ca.pem" -o /dev/null -w '%{http_code}' "$proxy/metrics")"

  # What the log and the counters recorded.
  check "the log names each client" "127.0.0.10 127.0.0.2 127.0.0.21 127.0.0.5 127.0.0.6" "$(python3 - "$data/portal.db" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = db.execute("SELECT DISTINCT address FROM logs WHERE action IN ('login_failed', 'register') "
                  "AND (actor IN ('player10', 'player21') OR actor LIKE 'ghost%' OR actor LIKE 'spook%' "
                  "OR actor LIKE 'wraith%') ORDER BY address").fetchall()
print(" ".join(r[0] for r in rows))
EOF
)"
  curl -sS "http://127.0.0.1:$metrics_port/metrics" >"$work/metrics.txt"
  check "metrics: registrations" "tavrin_portal_registrations_total 12" "$(grep '^tavrin_portal_registrations_total ' "$work/metrics.txt")"
  check "metrics: refused guesses" 'tavrin_portal_sign_in_refusals_total{reason="throttled"} 4' \
    "$(grep 'refusals_total{reason="throttled"}' "$work/metrics.txt")"
  check "metrics: /metrics only on its own address" 404 "$(curl -sS -o /dev/null -w '%{http_code}' "http://127.0.0.1:$api_port/metrics")"
  if [[ -n ${SHOW_METRICS:-} ]]; then cat "$work/metrics.txt"; fi
  kill "$portal_pid"
  wait "$portal_pid" || fail "the portal's exit status after SIGTERM"
  echo "ok: SIGTERM ends the portal with status 0"
}

# SIGTERM while a client still sends its request: the request is answered,
# new connections are refused, the exit status is 0.
test_stop() {
  local port data="$work/stop-data"
  port=$(free_port)
  start_portal stop.log --listen "127.0.0.1:$port" --data "$data"
  wait_for "the portal" curl -fsS "http://127.0.0.1:$port/healthz"
  python3 -c 'import json; print(json.dumps({"account": "demo", "password": "demo-matkhau-1", "pad": "x" * 60000}))' >"$work/slow-body.json"
  # About three seconds of upload at 20 KB/s.
  curl -sS -o "$work/slow-answer" -w '%{http_code}' --limit-rate 20k -H 'Content-Type: application/json' \
    --data-binary "@$work/slow-body.json" "http://127.0.0.1:$port/api/auth/login" >"$work/slow-code" 2>"$work/slow-curl.log" &
  local client=$!
  sleep 1
  kill -TERM "$portal_pid"
  wait_for "the listening socket to close" bash -c "! curl -sS -o /dev/null --max-time 1 http://127.0.0.1:$port/healthz"
  wait "$client" || fail "the slow request was cut off: $(cat "$work/slow-curl.log")"
  check "the slow request was answered" 200 "$(cat "$work/slow-code")"
  local status=0
  wait "$portal_pid" || status=$?
  check "exit status after SIGTERM" 0 "$status"
  grep -q "tavrin-portal: stopped" "$work/stop.log" || fail "no stop message"
}

for part in "${parts[@]}"; do "test_$part"; done
echo "PASS"
