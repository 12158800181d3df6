#!/usr/bin/env bash
# The test servers start from a build folder below a private (mode 700)
# folder, as in a clone under /root: the PostgreSQL cluster must not live
# where the postgres user cannot go. Also checks that stop leaves nothing
# behind and that a failing start explains itself in one line.
#   fixture_anywhere_test.sh SERVERS_SH
set -euo pipefail
servers=$1

parent=$(mktemp -d)
chmod 700 "$parent"
build=$parent/build
pg_port= ftp_port=
cleanup() {
  bash "$servers" pg stop "$build/pg-other" 0 >/dev/null 2>&1 || true
  bash "$servers" pg stop "$build/pg-test" 0 >/dev/null 2>&1 || true
  bash "$servers" ftp stop "$build/ftp-root" 0 >/dev/null 2>&1 || true
  rm -rf "$parent"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# PostgreSQL
pg_port=$(free_port)
bash "$servers" pg start "$build/pg-test" "$pg_port" || fail "pg start below a mode-700 folder"
[ -f "$build/pg-test/cluster" ] || fail "no state file naming the cluster folder"
cluster=$(cat "$build/pg-test/cluster")
[ -d "$cluster/data" ] || fail "cluster data folder $cluster/data missing"
case "$cluster" in "$parent"/*) fail "cluster inside the private folder: $cluster" ;; esac
pg_isready -q -h 127.0.0.1 -p "$pg_port" -t 10 || fail "pg_isready on port $pg_port"
got=$(psql -X -q -At -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres \
  -c "CREATE TABLE probe (x int)" -c "INSERT INTO probe VALUES (41), (1)" -c "SELECT sum(x) FROM probe")
[ "$got" = 42 ] || fail "query answered '$got', expected 42"

# A second cluster on the taken port cannot start: one line on stderr that
# says why and where the log is, and nothing of it left running or stored.
if bash "$servers" pg start "$build/pg-other" "$pg_port" 2>"$parent/err"; then
  fail "second cluster on a taken port started"
fi
[ "$(wc -l <"$parent/err")" = 1 ] || fail "failing start printed $(wc -l <"$parent/err") lines: $(cat "$parent/err")"
grep -q '^postgres fixture: server start failed: .*Address already in use.* (log: .*)$' "$parent/err" \
  || fail "failing start message: $(cat "$parent/err")"
log=$(sed -n 's/.*(log: \(.*\))$/\1/p' "$parent/err")
[ -s "$log" ] || fail "the named log $log is missing"
[ ! -e "$build/pg-other/cluster" ] || fail "failing start left its state file"

bash "$servers" pg stop "$build/pg-test" "$pg_port" || fail "pg stop"
[ ! -e "$cluster" ] || fail "stop left the cluster folder $cluster"
[ ! -e "$build/pg-test/cluster" ] || fail "stop left the state file"
[ -s "$build/pg-test/server.log" ] || fail "stop did not keep the server log"
if pg_isready -q -h 127.0.0.1 -p "$pg_port" -t 1; then fail "server still answers after stop"; fi

# FTP: runs as the current user and serves a folder inside the build tree.
ftp_port=$(free_port)
bash "$servers" ftp start "$build/ftp-root" "$ftp_port" || fail "ftp start below a mode-700 folder"
/usr/bin/python3 - "$ftp_port" <<'PY' || fail "ftp upload"
import ftplib, io, sys
f = ftplib.FTP()
f.connect("127.0.0.1", int(sys.argv[1]), timeout=10)
f.login("guardrail", "secret")
f.storbinary("STOR probe.txt", io.BytesIO(b"probe"))
f.quit()
PY
[ "$(cat "$build/ftp-root/probe.txt")" = probe ] || fail "uploaded file not in the served folder"
bash "$servers" ftp stop "$build/ftp-root" "$ftp_port" || fail "ftp stop"
echo "fixtures start and stop below a mode-700 folder"
