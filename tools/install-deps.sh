#!/usr/bin/env bash
# Installs every Debian package Horavia needs to build, run and test. Safe to run again.
# Run as root or as a normal user with sudo; nothing is done when every package is there.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-translations-l10n libqt6sql6 libqt6printsupport6
  libxlsxwriter-dev libzip-dev libreoffice-calc-nogui xvfb xauth fonts-dejavu-core dbus
  libgtest-dev libgmock-dev poppler-utils faketime libical-dev
  desktop-file-utils lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Installing packages is the only step that needs root; a normal user is asked through sudo.
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || {
      echo "Fehlende Pakete: ${missing[*]}" >&2
      echo "Bitte als root installieren: $0 (oder apt-get install ${missing[*]})" >&2
      exit 1
    }
    echo "Fehlende Pakete werden mit sudo installiert: ${missing[*]}" >&2
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
