#!/usr/bin/env bash
# Starts and stops the servers the tests use.
#   servers.sh pg  start|stop DIR PORT   throwaway PostgreSQL cluster, its logs in DIR
#   servers.sh ftp start|stop DIR PORT   pyftpdlib serving DIR
# A failing start says why in one line on stderr, with the path of its log.
set -euo pipefail
kind=$1 action=$2 dir=$3 port=$4
here=$(cd "$(dirname "$0")" && pwd)

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

# The cluster itself lives in a folder of its own under /tmp, not in DIR:
# as root the server runs as postgres, which cannot reach a build tree below
# a private (mode 700) folder such as /root. DIR keeps the logs and a state
# file naming the temp folder, so that stop finds and removes it.
state="$dir/cluster"

as_pg() {
  if [ "$(id -u)" = 0 ]; then
    (cd "$pg_bin" && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

# Stops the cluster named in the state file and removes its temp folder.
pg_down() {
  [ -f "$state" ] || return 0
  local tmp
  tmp=$(cat "$state")
  case "$tmp" in /tmp/guardrail-pg.*) ;; *) rm -f "$state"; return 0 ;; esac
  if [ -d "$tmp/data" ]; then as_pg "$pg_bin/pg_ctl" -D "$tmp/data" -m "$1" stop >/dev/null 2>&1 || true; fi
  # The server's log outlives the cluster for a look after the run.
  if [ -s "$tmp/server.log" ]; then cp "$tmp/server.log" "$dir/server.log" 2>/dev/null || true; fi
  rm -rf "$tmp" "$state"
}

# One line on stderr naming the failing step and its first error, then the
# log kept in DIR; the half-made cluster is removed.
pg_fail() {
  local step=$1 log=$2 kept="$dir/$(basename "$2")" first
  cp "$log" "$kept" 2>/dev/null || kept=$log
  first=$(grep -m 1 -iE 'error|fatal|panic|could not|cannot|denied' "$kept" 2>/dev/null || true)
  [ -n "$first" ] || first=$(grep -m 1 . "$kept" 2>/dev/null || echo "no output")
  echo "postgres fixture: $step failed: $first (log: $kept)" >&2
  pg_down immediate
  exit 1
}

case "$kind/$action" in
pg/start)
  [ -n "$pg_bin" ] || { echo "postgres fixture: PostgreSQL server binaries not found under /usr/lib/postgresql" >&2; exit 1; }
  mkdir -p "$dir"
  pg_down immediate
  # A cluster of the former layout, inside DIR itself, would hold the port.
  if [ -d "$dir/data" ]; then as_pg "$pg_bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true; fi
  rm -rf "$dir"; mkdir -p "$dir"
  tmp=$(mktemp -d /tmp/guardrail-pg.XXXXXX)
  echo "$tmp" >"$state"
  [ "$(id -u)" = 0 ] && chown postgres "$tmp"
  # The log of initdb is written by this shell, so it can go to DIR at once.
  as_pg "$pg_bin/initdb" -D "$tmp/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || pg_fail initdb "$dir/initdb.log"
  as_pg "$pg_bin/pg_ctl" -D "$tmp/data" -l "$tmp/server.log" -w -t 30 \
    -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$tmp -c fsync=off -c full_page_writes=off -c synchronous_commit=off -c max_connections=200" start \
    >"$dir/pg_ctl.log" 2>&1 || { [ -s "$tmp/server.log" ] && pg_fail "server start" "$tmp/server.log"; pg_fail "server start" "$dir/pg_ctl.log"; }
  ;;
pg/stop)
  pg_down fast
  ;;
ftp/start)
  if [ -f "$dir.pid" ]; then kill "$(cat "$dir.pid")" 2>/dev/null || true; fi
  rm -rf "$dir"; mkdir -p "$dir/home/u"
  nohup /usr/bin/python3 "$here/ftp_server.py" "$dir" "$port" >"$dir.log" 2>&1 &
  echo $! >"$dir.pid"
  for _ in $(seq 1 50); do
    if /usr/bin/python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null; then
      exit 0
    fi
    sleep 0.1
  done
  kill "$(cat "$dir.pid")" 2>/dev/null || true
  echo "ftp fixture: server did not answer on port $port: $(grep . "$dir.log" | tail -n 1 || echo "no output") (log: $dir.log)" >&2
  exit 1
  ;;
ftp/stop)
  if [ -f "$dir.pid" ]; then kill "$(cat "$dir.pid")" 2>/dev/null || true; rm -f "$dir.pid"; fi
  ;;
*) echo "usage: servers.sh pg|ftp start|stop DIR PORT" >&2; exit 2 ;;
esac
