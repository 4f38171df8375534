#!/usr/bin/env bash
# The read and the write endpoint of run.sh, measured in one run against
# each way of keeping the portal's data:
#   1. one instance on SQLite,
#   2. one instance on PostgreSQL,
#   3. that instance behind nginx (what the proxy alone costs),
#   4. two instances on one PostgreSQL database and one data folder, behind
#      an nginx upstream (round-robin, keepalive).
# Each case starts on a fresh data folder and a fresh empty database, and its
# instances are stopped before the next. PostgreSQL 15 is a throw-away server
# (scripts/test-postgres.sh) with its default durability: fsync on, every
# commit flushed. nginx is this script's own, its files in the temporary
# folder.
#
#   bench/portal_load/engines.sh [PORTAL_BINARY]
#
# Environment: DURATION (20s), CONNECTIONS (50), WARMUP (3s of both
# endpoints, not counted, before each case's figures; 0 skips it), POOL
# (each instance's --database-pool; unset: the portal's default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
portal=${1:-$root/build/bin/tavrin-portal}
warmup=${WARMUP:-3s}
pool_args=()
[[ -n "${POOL:-}" ]] && pool_args=(--database-pool "$POOL")
nginx_program=$(command -v nginx || echo /usr/sbin/nginx)
pg_bin=/usr/lib/postgresql/15/bin

ensure_wrk

work=$(mktemp -d "${TMPDIR:-/tmp}/portal-engines.XXXXXX")
pids=()
nginx_pid=""
pg_started=0
cleanup() {
  stop_instances
  if [[ -n "$nginx_pid" ]]; then kill "$nginx_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  if [[ $pg_started == 1 ]]; then sh "$root/scripts/test-postgres.sh" stop "$work/pg" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Stops the portals of the current case and waits until they are gone.
stop_instances() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}

psql_admin() {
  PGPASSWORD=$(cat "$password_file") "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres \
    -v ON_ERROR_STOP=1 -qAt "$@"
}

# Starts one portal; its port is appended to `ports`.
#   instance NAME ARGS...
instance() {
  local name=$1; shift
  start_portal "$portal" "$work/$name.log" --listen 127.0.0.1:0 "$@"
  pids+=("$started_pid")
  ports+=("$started_port")
}

# Starts nginx with an upstream of the given portal ports on a random free
# port; sets nginx_port.
#   start_nginx PORT...
start_nginx() {
  local dir=$work/nginx servers="" p
  stop_nginx
  mkdir -p "$dir/temp"
  for p in "$@"; do servers+="        server 127.0.0.1:$p max_fails=2 fail_timeout=10s;"$'\n'; done
  for _ in 1 2 3 4 5 6 7 8; do
    nginx_port=$(shuf -i 33000-45000 -n 1)
    # As root the workers would become "nobody", who cannot enter $work.
    {
      [[ $(id -u) -eq 0 ]] && echo "user root;"
      cat <<CONF
daemon off;
worker_processes auto;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $dir/temp/body;
    proxy_temp_path $dir/temp/proxy;
    fastcgi_temp_path $dir/temp/fastcgi;
    uwsgi_temp_path $dir/temp/uwsgi;
    scgi_temp_path $dir/temp/scgi;
    upstream tavrin_portal {
$servers        keepalive 32;
    }
    server {
        listen 127.0.0.1:$nginx_port;
        location / {
            proxy_pass http://tavrin_portal;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host \$http_host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
            proxy_next_upstream error timeout http_502 http_503;
            proxy_next_upstream_tries 2;
        }
    }
}
CONF
    } >"$dir/nginx.conf"
    "$nginx_program" -c "$dir/nginx.conf" -e "$dir/error.log" &
    nginx_pid=$!
    for _ in $(seq 1 100); do
      [[ $(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$nginx_port/healthz") == 200 ]] && return 0
      kill -0 "$nginx_pid" 2>/dev/null || break  # the port was taken
      sleep 0.1
    done
    stop_nginx
  done
  cat "$dir/error.log" >&2
  echo "nginx did not start" >&2
  exit 1
}
stop_nginx() {
  if [[ -n "$nginx_pid" ]]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  fi
}

# A fresh empty database on the bench's PostgreSQL; prints its URL.
fresh_database() {
  psql_admin -c "CREATE DATABASE $1" >/dev/null
  echo "postgresql://postgres@127.0.0.1:$pg_port/$1"
}

rows=()
# Reads then writes against BASE, 1 line each as they finish; kept for the
# table.
#   measure_case CASE BASE
measure_case() {
  local name=$1 base=$2 what
  export PORTAL_ADMIN_TOKEN
  PORTAL_ADMIN_TOKEN=$(admin_token "$base")
  # A fresh instance on PostgreSQL answers its first seconds slowly (p99.9
  # over a second where a warm one stays under 0.1 s): not what is measured.
  if [[ $warmup != 0 ]]; then
    measure -t2 -c"$connections" -d"$warmup" "$base/api/app-config"
    measure -t2 -c"$connections" -d"$warmup" -s "$here/patch_setting.lua" "$base"
  fi
  for what in read write; do
    if [[ $what == read ]]; then
      run "$name, $what" -t2 -c"$connections" -d"$duration" "$base/api/app-config"
    else
      run "$name, $what" -t2 -c"$connections" -d"$duration" -s "$here/patch_setting.lua" "$base"
    fi
    rows+=("$name|$what|$m_total|$m_rps|$m_p50|$m_p99|$m_non2xx|$m_errors")
  done
}

echo "portal: $portal"
echo "load: $connections connections for $duration per endpoint after a warm-up of $warmup;" \
  "cores: $(nproc); database pool: ${POOL:-default}"
echo "before: $(uptime)"

TEST_POSTGRES_DURABLE=1 sh "$root/scripts/test-postgres.sh" start "$work/pg" >/dev/null
pg_started=1
pg_port=$(sed -n 's#^postgresql://[^@]*@127\.0\.0\.1:\([0-9]*\)/.*#\1#p' "$work/pg/url")
password_file=$work/pg/password
echo "PostgreSQL: $(psql_admin -c 'SHOW server_version') on 127.0.0.1:$pg_port," \
  "fsync $(psql_admin -c 'SHOW fsync'), synchronous_commit $(psql_admin -c 'SHOW synchronous_commit')," \
  "full_page_writes $(psql_admin -c 'SHOW full_page_writes')"

ports=()
instance sqlite --data "$work/sqlite"
measure_case "SQLite, 1 instance" "http://127.0.0.1:${ports[0]}"
stop_instances

ports=()
instance pg1 --data "$work/pg1" --database "$(fresh_database bench_one)" \
  --database-password-file "$password_file" "${pool_args[@]}"
measure_case "PostgreSQL, 1 instance" "http://127.0.0.1:${ports[0]}"
stop_instances

ports=()
instance pg1n --data "$work/pg1n" --database "$(fresh_database bench_one_nginx)" \
  --database-password-file "$password_file" "${pool_args[@]}" --trusted-proxy 127.0.0.1
start_nginx "${ports[@]}"
measure_case "PostgreSQL, 1 instance, nginx" "http://127.0.0.1:$nginx_port"
stop_nginx
stop_instances

ports=()
database=$(fresh_database bench_two)
for name in pg2a pg2b; do
  instance "$name" --data "$work/pg2" --database "$database" \
    --database-password-file "$password_file" "${pool_args[@]}" --trusted-proxy 127.0.0.1
done
start_nginx "${ports[@]}"
measure_case "PostgreSQL, 2 instances, nginx" "http://127.0.0.1:$nginx_port"
stop_nginx
stop_instances

echo "after: $(uptime)"
echo
printf '%-32s %-5s %8s %9s %9s %9s %7s  %s\n' case load answers "req/s" p50 p99 non-2xx "socket errors"
for row in "${rows[@]}"; do
  IFS='|' read -r name what total rps p50 p99 non2xx errors <<<"$row"
  printf '%-32s %-5s %8s %9s %9s %9s %7s  %s\n' "$name" "$what" "$total" "$rps" "$p50" "$p99" "$non2xx" "$errors"
done
