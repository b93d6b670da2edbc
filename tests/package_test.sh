#!/usr/bin/env bash
# The Debian package of a finished build: built with CPack, its contents and declared dependencies
# listed and checked, unpacked with dpkg -x into a temporary root, and its programs run from there
# (the Qt and Firebird libraries come from the system); its changelog and manual pages checked against
# the version and the programs' --help, and lintian reports neither an error nor a warning.
#   tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(readlink -f "$1")
work=$(mktemp -d)
lintian_pid=
trap '[ -z "$lintian_pid" ] || kill "$lintian_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }
command -v lintian >/dev/null || fail "lintian fehlt (tools/install-deps.sh installiert es)"

echo "== Paket bauen"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/horavia_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "kein Paket horavia_*.deb"
deb=${debs[0]}
echo "$(basename "$deb")"
# lintian checks the package beside the steps below; its verdict is read at the end.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 &
lintian_pid=$!

echo "== Inhalt (dpkg-deb -c)"
dpkg-deb -c "$deb" | tee "$work/contents"
for path in ./usr/bin/Horavia ./usr/bin/Horavia_Admin ./usr/bin/horavia-setup \
  ./usr/share/horavia/help/hrx_hilfe/1001.html ./usr/share/horavia/help/hrx_admin_hilfe/2001.html \
  ./usr/share/horavia/Reports/p_time_1.json ./usr/share/horavia/Reports/p_time_2a.json \
  ./usr/share/applications/horavia.desktop ./usr/share/applications/horavia-admin.desktop \
  ./usr/share/icons/hicolor/scalable/apps/horavia.svg ./usr/share/icons/hicolor/scalable/apps/horavia-admin.svg \
  ./usr/share/doc/horavia/copyright ./usr/share/doc/horavia/changelog.gz \
  ./usr/share/man/man1/{Horavia,Horavia_Admin,horavia-setup}.1.gz \
  ./usr/share/man/de/man1/{Horavia,Horavia_Admin,horavia-setup}.1.gz; do
  grep -q " $path\$" "$work/contents" || fail "$path fehlt im Paket"
done
grep -q 'rwxr-xr-x root/root .* ./usr/bin/Horavia$' "$work/contents" || fail "Horavia nicht ausführbar für alle"

echo "== Angaben (dpkg-deb -I)"
dpkg-deb -I "$deb" | tee "$work/info"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libfbclient2 firebird3.0-server-core libqt6widgets6 libqt6gui6 libqt6core6 \
  libqt6charts6 libqt6printsupport6 libxlsxwriter libzip qt6-translations-l10n; do
  [[ ",$depends" == *", $dependency"* || "$depends" == "$dependency"* ]] ||
    fail "Abhängigkeit $dependency fehlt: $depends"
done
grep -qw postinst "$work/info" || fail "postinst fehlt"
[ "$(dpkg-deb -f "$deb" Package)" = horavia ] || fail "Paketname"

echo "== Entpacken (dpkg -x) und die Programme von dort starten"
root="$work/root"
dpkg -x "$deb" "$root"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/horavia-setup" --version)
echo "$version"
[ "$version" = "horavia-setup $("$build/bin/Horavia" --version | sed 's/^Horavia //')" ] ||
  fail "Version: $version"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/Horavia" --help)
echo "$help"
[[ "$help" == "Aufruf: Horavia DB [-ad | BENUTZER [PASSWORT]]"* ]] || fail "Horavia --help"

echo "== Changelog und Handbuchseiten"
gzip -dc "$root/usr/share/doc/horavia/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$(dpkg-deb -f "$deb" Version)" ] || fail "der Changelog beginnt mit $logged, nicht mit der Paketversion"
# Each page names every option and command its program's --help lists, in German and English.
for program in Horavia Horavia_Admin horavia-setup; do
  usage=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help)
  words=$( { grep -oE '(^|[ [|])--?[A-Za-z][A-Za-z-]*' <<<"$usage" | tr -d ' [|'
    grep -oE "^ +$program [a-z][a-z-]*" <<<"$usage" | awk '{print $2}' || true; } | sort -u)
  for page in "$root/usr/share/man/man1/$program.1.gz" "$root/usr/share/man/de/man1/$program.1.gz"; do
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$page" 2>"$work/man-warnings" | col -b)
    [ ! -s "$work/man-warnings" ] || { cat "$work/man-warnings" >&2; fail "$page: Warnungen von man"; }
    for word in $words; do
      grep -qF -- "$word" <<<"$text" || fail "$page nennt $word nicht"
    done
  done
  echo "$program: $(echo $words)"
done

echo "== Desktop-Einträge (desktop-file-validate)"
for entry in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "$entry"
  echo "$(basename "$entry") gültig"
done

echo "== Installierte Programme finden ihre Dateien in <root>/etc/horavia und <root>/usr/share/horavia"
export QT_QPA_PLATFORM=offscreen HORAVIA_UNATTENDED=1 XDG_CONFIG_HOME="$work/config"
db="$work/firma.fdb"
"$root/usr/bin/horavia-setup" demo "$db" >/dev/null
mkdir -p "$root/etc/horavia"
printf 'Wartungsvertrag\tWartung beim Kunden\tT\t45,00\r\n' >"$root/etc/horavia/projekte.dat"
out=$("$root/usr/bin/Horavia_Admin" "$db" -IP admin admin 2>&1) || fail "Import: $out"
[[ "$out" == *"Projekte wurden importiert"* ]] || fail "Import: $out"
# The account comes from <root>/etc/horavia/hrx.pss: an empty one is refused by name.
: >"$root/etc/horavia/hrx.pss"
if out=$("$root/usr/bin/Horavia" "$db" anna anna 2>&1); then fail "Client lief mit leerer hrx.pss"; fi
[[ "$out" == *"Die Zugangsdatei $root/etc/horavia/hrx.pss ist leer."* ]] || fail "hrx.pss: $out"
# A workstation user outside the group of /etc/horavia is told why the account cannot be read.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$work"
  chmod 700 "$root/etc/horavia"
  if out=$(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work" XDG_CONFIG_HOME="$work" \
    XDG_RUNTIME_DIR= "$root/usr/bin/Horavia" "$db" anna anna 2>&1); then
    fail "Client lief ohne Zugriff auf /etc/horavia"
  fi
  [[ "$out" == *"kann nicht gelesen werden: keine Berechtigung für den Ordner $root/etc/horavia."* ]] ||
    fail "ohne Berechtigung: $out"
fi
echo "== lintian (kein Fehler, keine Warnung)"
verdict=0
wait "$lintian_pid" || verdict=$?
lintian_pid=
lintian --version
grep -v 'running with root privileges' "$work/lintian" || true
[ "$verdict" = 0 ] || fail "lintian meldet Fehler oder Warnungen (Status $verdict)"
echo "Paket in Ordnung"
