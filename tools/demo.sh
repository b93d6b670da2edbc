#!/usr/bin/env bash
# Builds Horavia and starts it on a demo database as user "anna" (password "anna").
#
#   tools/demo.sh [DB]     DB: database file, default $HOME/horavia-demo.fdb;
#                          created with horavia-setup if it does not exist yet
#
# Without DISPLAY or WAYLAND_DISPLAY the program runs under xvfb-run -a (invisible).
# Runs as a normal user: only missing packages are installed as root (through sudo).
set -euo pipefail

if [ $# -gt 1 ]; then
  echo "Aufruf: $0 [DATENBANKDATEI]" >&2
  exit 2
fi
db="${1:-${HOME:-/root}/horavia-demo.fdb}"
# Relative paths are meant relative to the caller's directory, not the repository.
if [[ "$db" != /* && "$db" != *:* ]]; then
  db="$PWD/$db"
fi

cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

bash tools/install-deps.sh
if [ -e build ] && [ ! -w build ]; then
  echo "build/ gehört einem anderen Benutzer: bitte entfernen oder in einer eigenen Kopie arbeiten." >&2
  exit 1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2

if [ ! -e "$db" ]; then
  echo "Lege Demodatenbank an: $db"
  mkdir -p "$(dirname "$db")"
  if ! build/bin/horavia-setup demo "$db"; then
    rm -f "$db"
    echo "horavia-setup ist fehlgeschlagen" >&2
    exit 1
  fi
else
  echo "Benutze vorhandene Datenbank: $db"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt: Horavia läuft unsichtbar unter xvfb-run -a" \
       "(beenden mit Strg+C)." >&2
  exec xvfb-run -a build/bin/Horavia "$db" anna anna
fi
exec build/bin/Horavia "$db" anna anna
