#!/usr/bin/env bash
# Runs a Firebird 3 server (Debian package firebird3.0-server) on 127.0.0.1:3050 for tests
# and benchmarks, without systemd.
#
#   tools/firebird-server.sh start    start the server (does nothing if it already runs)
#   tools/firebird-server.sh stop     stop the server started by this script
#   tools/firebird-server.sh status   exit 0 if the server runs and accepts our login
#   tools/firebird-server.sh env      print export lines for eval "$(tools/firebird-server.sh env)"
#
# Environment:
#   HORAVIA_TEST_SERVER_PASSWORD  SYSDBA password to set and use (default: horavia-test)
#
# Test databases go into DATA_DIR and are reached as 127.0.0.1:$DATA_DIR/<name>.fdb.
# The server uses the default lock directory /tmp/firebird; the programs and tests run their
# embedded engine with a lock folder of their own. Embedded use as root by other tools (isql-fb,
# gfix) leaves root-owned fb_rename_guard and log files behind: they are fixed before every start.
set -euo pipefail

readonly PASSWORD="${HORAVIA_TEST_SERVER_PASSWORD:-horavia-test}"
readonly HOST=127.0.0.1
readonly PORT=3050
readonly DATA_DIR=/var/tmp/horavia-fbserver
readonly STATE_DIR=/run/horavia-fbserver
readonly PID_FILE="$STATE_DIR/firebird.pid"
readonly OUT_FILE="$STATE_DIR/firebird.out"
readonly CTL_LOCK="$STATE_DIR/ctl.lock"
readonly SERVER_BIN=/usr/sbin/firebird
readonly SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
readonly FB_LOG=/var/log/firebird/firebird3.0.log
readonly LOCK_DIR=/tmp/firebird
readonly RUN_DIR=/run/firebird3.0
readonly START_TIMEOUT=20   # seconds
readonly STOP_TIMEOUT=15    # seconds

# The server and our admin tools must use the system configuration and the default lock
# directory, whatever the caller's environment says (tests point FIREBIRD at a private dir).
unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP FIREBIRD_MSG ISC_USER ISC_PASSWORD

die() { echo "firebird-server: $*" >&2; exit 1; }
say() { echo "firebird-server: $*" >&2; }

require_root() {
  [ "$(id -u)" -eq 0 ] || die "bitte als root ausführen"
}

require_tools() {
  local t
  for t in "$SERVER_BIN" isql-fb fbsvcmgr setpriv runuser flock timeout; do
    command -v "$t" >/dev/null 2>&1 || die "$t fehlt (tools/install-deps.sh ausführen)"
  done
  id firebird >/dev/null 2>&1 || die "Benutzer firebird fehlt (Paket firebird3.0-server)"
  [ -f "$SECURITY_DB" ] || die "$SECURITY_DB fehlt (Paket firebird3.0-server)"
}

# PID from the pid file if that process is alive and is the Firebird server, else nothing.
our_pid() {
  local pid
  [ -f "$PID_FILE" ] || return 1
  pid="$(cat "$PID_FILE" 2>/dev/null || true)"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ -d "/proc/$pid" ] || return 1
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" = "$SERVER_BIN" ] || return 1
  echo "$pid"
}

port_open() {
  (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null
}

# PID of whatever listens on the port (empty if unknown; ss comes with iproute2).
listener_pid() {
  command -v ss >/dev/null 2>&1 || return 0
  ss -Hltnp "sport = :$PORT" 2>/dev/null | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -n1
}

login_ok() {
  timeout 5 fbsvcmgr "$HOST/$PORT:service_mgr" user SYSDBA password "$PASSWORD" info_server_version \
    >/dev/null 2>&1 </dev/null
}

set_password() {
  # Only while no server runs: the server holds the security database.
  local out
  if ! out="$(printf "create or alter user SYSDBA password '%s';\ncommit;\n" "${PASSWORD//\'/\'\'}" |
      timeout 60 runuser -u firebird -- isql-fb -q -bail -user SYSDBA "$SECURITY_DB" 2>&1)"; then
    die "SYSDBA-Passwort konnte nicht gesetzt werden: $out"
  fi
  [ -z "$out" ] || say "$out"
}

prepare_dirs() {
  install -d -o firebird -g firebird -m 0770 "$RUN_DIR" "$LOCK_DIR"
  # Leftovers of embedded use as root (root-owned, mode 0600/0644) break a server running as
  # firebird. Files that exist keep their owner when root appends to them later, so fixing
  # them here (and creating the log in advance) keeps them usable for the whole run.
  find "$LOCK_DIR" -mindepth 1 -maxdepth 1 ! -user firebird -exec chown firebird:firebird {} + \
    -exec chmod ug+rw {} +
  if [ -d "$(dirname "$FB_LOG")" ]; then
    [ -e "$FB_LOG" ] || install -m 0660 -o firebird -g firebird /dev/null "$FB_LOG"
    chown firebird:firebird "$FB_LOG"
    chmod 0660 "$FB_LOG"
  fi
  # Test databases: the server (user firebird) needs read-write access to files and folder;
  # everyone may create and remove files here (setgid keeps the group firebird).
  install -d -o firebird -g firebird -m 2777 "$DATA_DIR"
  chown firebird:firebird "$DATA_DIR"
  chmod 2777 "$DATA_DIR"
}

wait_ready() {
  local pid="$1"
  local deadline=$((SECONDS + START_TIMEOUT))
  while ((SECONDS < deadline)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      say "Server-Prozess $pid hat sich beendet. Ausgabe:"
      cat "$OUT_FILE" >&2 2>/dev/null || true
      tail -n 20 "$FB_LOG" >&2 2>/dev/null || true
      return 1
    fi
    if port_open && login_ok; then
      return 0
    fi
    sleep 0.1
  done
  say "Server antwortet nach ${START_TIMEOUT} s nicht auf $HOST:$PORT (PID $pid). Ausgabe:"
  cat "$OUT_FILE" >&2 2>/dev/null || true
  tail -n 20 "$FB_LOG" >&2 2>/dev/null || true
  return 1
}

# Sends SIGTERM and waits; SIGKILL after STOP_TIMEOUT.
terminate() {
  local pid="$1" i
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < STOP_TIMEOUT * 20; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  say "Server (PID $pid) reagiert nicht auf SIGTERM nach ${STOP_TIMEOUT} s, sende SIGKILL"
  kill -KILL "$pid" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  die "Server (PID $pid) lässt sich nicht beenden"
}

do_stop() {
  local pid
  if pid="$(our_pid)"; then
    terminate "$pid"
    say "gestoppt (PID $pid)"
  else
    say "läuft nicht (kein gültiger PID in $PID_FILE)"
  fi
  rm -f "$PID_FILE"
}

do_start() {
  local pid lpid
  if pid="$(our_pid)"; then
    if port_open && login_ok; then
      say "läuft bereits (PID $pid)"
      return 0
    fi
    say "läuft (PID $pid), aber die Anmeldung als SYSDBA gelingt nicht: starte neu"
    terminate "$pid"
  fi
  rm -f "$PID_FILE"

  if port_open; then
    lpid="$(listener_pid)"
    if [ -n "$lpid" ] && [ "$(readlink "/proc/$lpid/exe" 2>/dev/null || true)" = "$SERVER_BIN" ] \
        && login_ok; then
      say "ein anderer Firebird-Server läuft schon auf $HOST:$PORT (PID $lpid) und nimmt das" \
          "Passwort an; er wird benutzt, aber von 'stop' nicht beendet"
      return 0
    fi
    die "Port $HOST:$PORT ist belegt (PID ${lpid:-unbekannt}: $(ps -o args= -p "${lpid:-0}" 2>/dev/null || echo '?'))." \
        "Diesen Prozess beenden und erneut versuchen."
  fi

  prepare_dirs
  set_password

  local t0 t1
  t0=$(date +%s%N)
  # Foreground mode: $! is the server's own PID. cwd / so it holds no other directory.
  # Close inherited descriptors (our lock, callers' locks) so the server holds none of them.
  (
    cd /
    for fd in "/proc/$BASHPID/fd/"*; do
      fd="${fd##*/}"
      if [ "$fd" -gt 2 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
    done
    exec setpriv --reuid=firebird --regid=firebird --init-groups "$SERVER_BIN" \
      </dev/null >"$OUT_FILE" 2>&1
  ) &
  pid=$!
  echo "$pid" >"$PID_FILE"
  if ! wait_ready "$pid"; then
    terminate "$pid" || true
    rm -f "$PID_FILE"
    die "Start fehlgeschlagen"
  fi
  t1=$(date +%s%N)
  say "läuft auf $HOST:$PORT (PID $pid, bereit nach $(( (t1 - t0) / 1000000 )) ms)," \
      "Datenbanken in $DATA_DIR"
}

do_status() {
  local pid
  if pid="$(our_pid)" && port_open && login_ok; then
    say "läuft (PID $pid) auf $HOST:$PORT"
    return 0
  fi
  if port_open && login_ok; then
    say "ein nicht von diesem Skript gestarteter Server läuft auf $HOST:$PORT"
    return 0
  fi
  say "läuft nicht"
  return 3
}

do_env() {
  printf 'export HORAVIA_TEST_SERVER=%q\n' "$HOST:$DATA_DIR"
  printf 'export HORAVIA_TEST_SERVER_USER=%q\n' SYSDBA
  printf 'export HORAVIA_TEST_SERVER_PASSWORD=%q\n' "$PASSWORD"
}

with_ctl_lock() {
  # Serialises concurrent start/stop calls.
  install -d -m 0755 "$STATE_DIR"
  exec 8>"$CTL_LOCK"
  flock -w 60 8 || die "Sperre $CTL_LOCK nicht erhalten"
  "$@"
}

case "${1:-}" in
  start)  require_root; require_tools; with_ctl_lock do_start ;;
  stop)   require_root; with_ctl_lock do_stop ;;
  status) do_status ;;
  env)    do_env ;;
  *)      echo "Aufruf: $0 start|stop|status|env" >&2; exit 2 ;;
esac
