#!/usr/bin/env bash
# The test command: installs the Debian packages, builds, starts the Firebird test server on
# 127.0.0.1:3050 and runs ctest. Exits with ctest's exit code. Works from any directory, without
# stdin and in CI (CI=true).
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
exec </dev/null

readonly SERVER=tools/firebird-server.sh
# Every test run holds this lock shared while it uses the server; the last one stops it.
readonly USERS_LOCK=/run/horavia-fbserver/users.lock

started_at=$SECONDS
step() { printf '\n== %s\n' "$*"; }

step "Pakete prüfen (tools/install-deps.sh)"
bash tools/install-deps.sh

step "Konfigurieren"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo

step "Bauen"
cmake --build build -j2

ctest_pid=
server_in_use=0
# shellcheck disable=SC2317  # called through the trap
cleanup() {
  local rc=$? i
  trap - EXIT INT TERM HUP
  if [ -n "$ctest_pid" ] && kill -0 "$ctest_pid" 2>/dev/null; then
    # ctest and the tests it runs form their own process group (setsid below).
    kill -TERM -- "-$ctest_pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      kill -0 -- "-$ctest_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$ctest_pid" 2>/dev/null || true
    wait "$ctest_pid" 2>/dev/null || true
  fi
  if [ "$server_in_use" = 1 ]; then
    if flock -xn 9; then
      bash "$SERVER" stop || true
    else
      echo "firebird-server: ein anderer Testlauf benutzt den Server noch; er läuft weiter" >&2
    fi
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

step "Firebird-Testserver starten"
mkdir -p "$(dirname "$USERS_LOCK")"
exec 9>"$USERS_LOCK"
flock -s -w 120 9 || { echo "Sperre $USERS_LOCK nicht erhalten" >&2; exit 1; }
server_in_use=1
bash "$SERVER" start
eval "$(bash "$SERVER" env)"
export QT_QPA_PLATFORM=offscreen

step "Tests (ctest)"
# In the background and in a process group of its own, so that INT/TERM reach the trap at once
# and the trap can stop ctest together with the running tests.
set +e
setsid ctest --test-dir build --output-on-failure --timeout 600 --no-tests=error --parallel 2 &
ctest_pid=$!
wait "$ctest_pid"
rc=$?
set -e
ctest_pid=

step "Fertig nach $((SECONDS - started_at)) s: ctest-Exit-Code $rc"
exit "$rc"
