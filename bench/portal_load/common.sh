# Shared by run.sh and engines.sh (sourced once `here` names their folder):
# the load they apply, wrk, starting a portal on a free port, the admin
# token, and one wrk run's figures.

root=$(cd "$here/../.." && pwd)
duration=${DURATION:-20s}
connections=${CONNECTIONS:-50}

# wrk is a bench-only tool: installed here, not by scripts/install-deps.sh.
ensure_wrk() {
  if ! command -v wrk >/dev/null; then
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends wrk >/dev/null
  fi
}

# Starts PORTAL with ARGS (which hold --listen 127.0.0.1:0) in the
# background, its output in LOG; sets started_pid and started_port once it
# listens, else prints the log and exits. A new data folder gets the bench's
# admin and player passwords.
#   start_portal PORTAL LOG ARGS...
start_portal() {
  local portal=$1 log=$2; shift 2
  TAVRIN_PORTAL_ADMIN_PASSWORD=bench-admin-password TAVRIN_PORTAL_PLAYER_PASSWORD=bench-player \
    "$portal" "$@" >"$log" 2>&1 &
  started_pid=$!
  for _ in $(seq 1 200); do
    grep -qs "^tavrin-portal: http://" "$log" && break
    sleep 0.1
  done
  started_port=$(sed -n 's#^tavrin-portal: http://127\.0\.0\.1:\([0-9]*\)/api.*#\1#p' "$log")
  [[ -n "$started_port" ]] || { cat "$log"; echo "portal did not start" >&2; exit 1; }
}

# Prints a console access token for the bench's admin from the portal at BASE.
admin_token() {
  curl -s -X POST "$1/api/admin/login" -H 'Content-Type: application/json' \
    -d '{"username":"admin","password":"bench-admin-password"}' | python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])'
}

# One wrk run with WRK_ARGS; sets m_total (answers), m_rps, m_p50, m_p99,
# m_non2xx and m_errors (socket errors).
#   measure WRK_ARGS...
measure() {
  local out
  out=$(wrk --latency --timeout 10s "$@" 2>&1)
  m_total=$(awk '/requests in/ {print $1}' <<<"$out")
  m_rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
  m_p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  m_p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  m_errors=$(sed -n 's/.*Socket errors: \(.*\)/\1/p' <<<"$out")
  m_non2xx=$(awk '/Non-2xx/ {print $4}' <<<"$out")
  m_total=${m_total:-0} m_rps=${m_rps:-0} m_p50=${m_p50:--} m_p99=${m_p99:--}
  m_non2xx=${m_non2xx:-0} m_errors=${m_errors:-none}
}

# Requests/s, p50, p99, errors from one wrk run, as one line.
#   run LABEL WRK_ARGS...
run() {
  local label=$1; shift
  measure "$@"
  printf '%-34s %7s answers %9s req/s  p50 %8s  p99 %8s  non-2xx %s  socket errors: %s\n' \
    "$label" "$m_total" "$m_rps" "$m_p50" "$m_p99" "$m_non2xx" "$m_errors"
}
