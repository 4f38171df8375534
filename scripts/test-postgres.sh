#!/bin/sh
# A throw-away PostgreSQL 15 for one test run of a build tree:
#   test-postgres.sh start DIR   initdb in a fresh folder under $TMPDIR, serve on
#                                a free loopback port; DIR/url and DIR/password
#                                tell the tests where
#   test-postgres.sh stop DIR    stop it and remove both folders
# As root the server runs as the `postgres` user (it refuses root), which
# may not be able to reach DIR (a build tree in root's home): the server's
# own files live in the temporary folder, whose path DIR/cluster records.
# It runs without fsync (fast, lost on a crash, fine for tests);
# TEST_POSTGRES_DURABLE=1 keeps PostgreSQL's own durability settings, for
# benchmarks.
set -eu
bin=/usr/lib/postgresql/15/bin
cmd=${1:?start or stop}
handle=${2:?folder}
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case $cmd in
start)
  if [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL 15 is not installed ($bin): run scripts/install-deps.sh" >&2
    exit 1
  fi
  sh "$0" stop "$handle"
  mkdir -p "$handle"
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-test-pg.XXXXXX")
  echo "$dir" > "$handle/cluster"
  mkdir -p "$dir/data" "$dir/run"
  chmod 755 "$dir"
  head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$dir/password"
  if [ "$(id -u)" = 0 ]; then chown -R postgres:postgres "$dir"; fi
  as_owner "$bin/initdb" -D "$dir/data" -U postgres --pwfile="$dir/password" --auth-host=scram-sha-256 \
    --auth-local=trust -E UTF8 --no-locale --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  durability="-c fsync=off -c full_page_writes=off -c synchronous_commit=off "
  if [ "${TEST_POSTGRES_DURABLE:-0}" = 1 ]; then durability=""; fi
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$(shuf -i 20000-32000 -n 1)
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
         -o "-p $port -k $dir/run -h 127.0.0.1 ${durability}-c shared_buffers=32MB -c max_connections=300" \
         start >/dev/null; then
      echo "postgresql://postgres@127.0.0.1:$port/postgres" > "$handle/url"
      cp "$dir/password" "$handle/password"
      echo "PostgreSQL for tests on 127.0.0.1:$port ($dir)"
      exit 0
    fi
  done
  cat "$dir/server.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$handle/cluster" ]; then
    dir=$(cat "$handle/cluster")
    if [ -f "$dir/data/postmaster.pid" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true; fi
    rm -rf "$dir"
  fi
  rm -rf "$handle"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
