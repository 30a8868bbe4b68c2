#!/usr/bin/env bash
# Checks a built Debian package of Vantorel.
#
#   tests/package/check_package.sh DEB            unpacks it into a temporary folder
#   tests/package/check_package.sh --install DEB  installs it with apt-get (as root), then removes it
#
# Either way: the binary prints its version, the manual page formats without a
# warning, an example system shipped in the package runs through simulate, the
# presets come with their index, their worksheets (each a student's sheet and a teacher's
# key) and the teacher's guide, and the browser page is there whole for a web server
# to serve.
set -euo pipefail
install=false
if [ "${1:-}" = "--install" ]; then install=true; shift; fi
[ $# -eq 1 ] || { echo "usage: $0 [--install] DEB" >&2; exit 2; }
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d -t vantorel-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "check_package: $*" >&2; exit 1; }

if $install; then
  [ "$(id -u)" -eq 0 ] || fail "--install needs root"
  export DEBIAN_FRONTEND=noninteractive
  (cd "$(dirname "$deb")" && apt-get install -y -qq "./$(basename "$deb")") >/dev/null
  trap 'apt-get remove -y -qq --purge vantorel >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  root=
else
  dpkg-deb -x "$deb" "$work/root"
  root=$work/root
fi
binary=$root/usr/bin/vantorel
page=$root/usr/share/man/man1/vantorel.1.gz
share=$root/usr/share/vantorel
$install && { [ "$(command -v vantorel)" = /usr/bin/vantorel ] || fail "vantorel is not on the PATH after installing"; }

version=$("$binary" --version)
echo "installed binary: $version"
[ "$version" = "vantorel $(dpkg-deb -f "$deb" Version | cut -d. -f1-2)" ] || fail "unexpected version: $version"

# A fresh Debian image may be set to leave manual pages out when installing.
if [ -f "$page" ]; then
  warnings=$(MANWIDTH=100 man --warnings -l "$page" 2>&1 >"$work/page.txt") || fail "man -l failed: $warnings"
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
  grep -q "vantorel simulate" "$work/page.txt" || fail "the formatted page lacks the simulate synopsis"
  echo "manual page: $(wc -l <"$work/page.txt") lines, no warnings"
elif $install && grep -rqs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/; then
  dpkg-deb -x "$deb" "$work/unpacked"
  MANWIDTH=100 man -l "$work/unpacked/usr/share/man/man1/vantorel.1.gz" >/dev/null || fail "man -l failed"
  echo "manual page: left out by this machine's dpkg settings; the packaged page formats"
else
  fail "no manual page at $page"
fi

for f in applications/vantorel.desktop icons/hicolor/scalable/apps/vantorel.svg doc/vantorel/copyright; do
  [ -s "$root/usr/share/$f" ] || fail "missing /usr/share/$f"
done
# The desktop entry opens a system file given to it, of the type the package registers
# for *.sys with a low weight.
entry=$root/usr/share/applications/vantorel.desktop
grep -qx 'Exec=vantorel %f' "$entry" || fail "the desktop entry does not take a file"
grep -qx 'MimeType=application/x-vantorel-system;' "$entry" || fail "the desktop entry names no type"
mime=$root/usr/share/mime/packages/vantorel.xml
[ -s "$mime" ] || fail "missing /usr/share/mime/packages/vantorel.xml"
grep -q '<mime-type type="application/x-vantorel-system">' "$mime" || fail "the type is not application/x-vantorel-system"
grep -q '<glob pattern="\*.sys" weight="10"/>' "$mime" || fail "the *.sys glob is missing or not of low weight"
echo "desktop entry: takes a file; type application/x-vantorel-system, *.sys of weight 10"
grep -q "The Vantorel authors" "$root/usr/share/doc/vantorel/copyright" || fail "copyright lacks the licence"
grep -q "Bolkhovityanov" "$root/usr/share/doc/vantorel/copyright" || fail "copyright lacks the font's notice"

summary=$("$binary" simulate "$share/examples/earth-moon.sys" --ticks 100 --zoom 2.604167E-07 --centre y) ||
  fail "simulate of the installed example failed"
case "$summary" in
  "100 ticks, 2 bodies, energy drift "*) ;;
  *) fail "unexpected summary from simulate: $summary" ;;
esac
"$binary" simulate "$share/examples/earth-moon.sys" --ticks 100 --zoom 2.604167E-07 --centre y \
  --state-out "$work/state.csv" || fail "simulate of the installed example failed"
head -1 "$work/state.csv" | grep -qx 'tick,scale,body,x,y,speed,heading,radius,mass' || fail "no state CSV"
[ "$(wc -l <"$work/state.csv")" -eq 3 ] || fail "expected two bodies in the state CSV"
echo "simulate of the installed example: $summary"
# The classroom's presets, each with its worksheet, and the teacher's guide beside them.
presets=0
for system in "$share"/presets/*.sys; do
  [ -s "${system%.sys}.md" ] || fail "preset $(basename "$system") has no worksheet"
  presets=$((presets + 1))
done
[ "$presets" -ge 20 ] || fail "expected at least twenty presets, found $presets"
[ -s "$share/presets/index.tsv" ] || fail "no presets index"
[ "$(head -1 "$share/presets/index.tsv")" = "$(printf 'name\tdescription\tzoom\tcentre\ttps')" ] ||
  fail "the presets index has no header line"
[ "$(tail -n +2 "$share/presets/index.tsv" | wc -l)" -eq "$presets" ] || fail "the presets index does not list every preset"
# Each worksheet printable twice: the student's sheet and the teacher's key.
for system in "$share"/presets/*.sys; do
  name=$(basename "$system" .sys)
  for kind in student key; do
    [ -s "$share/worksheets/$kind/$name.html" ] || fail "no $kind worksheet for $name"
  done
  grep -q "Worked answers" "$share/worksheets/key/$name.html" || fail "the key for $name has no worked answers"
  ! grep -q "Worked answers" "$share/worksheets/student/$name.html" || fail "the student's sheet for $name has the answers"
done
[ -s "$share/worksheets/index.html" ] || fail "no worksheets index"
[ ! -e "$share/worksheets/.made" ] || fail "the worksheets' build stamp was installed"
[ -s "$share/readme.txt" ] || fail "no teacher's guide readme.txt beside the presets"
[ ! -e "$share/presets/.gitattributes" ] || fail "the presets' .gitattributes was installed"
"$binary" simulate "$share/presets/circular-orbit.sys" --ticks 10 >/dev/null || fail "simulate of an installed preset failed"
# The presets' index: --presets lists them, --preset NAME loads one without its path.
"$binary" --presets >"$work/presets.txt" || fail "--presets failed"
grep -q "^circular-orbit " "$work/presets.txt" || fail "--presets does not list circular-orbit: $(cat "$work/presets.txt")"
grep -qF "(from $share/presets)" "$work/presets.txt" || fail "--presets does not read the installed index"
printf 'type\nstate %s\n' "$work/preset-state.csv" >"$work/preset.script"
"$binary" --headless --script "$work/preset.script" --preset circular-orbit || fail "--preset circular-orbit failed"
[ "$(wc -l <"$work/preset-state.csv")" -eq 3 ] || fail "--preset did not load the preset's two bodies"
echo "presets: $presets systems, each with a student's sheet and a key, readme.txt beside them"
# The browser page: the program (with WebAssembly SIMD and without), its page and
# scripts, the lessons of the installed presets with their students' sheets (never a
# key), the offline files; and pako's licence in the copyright file.
for f in index.html page.js vantorel.js vantorel.wasm vantorel-simd.js vantorel-simd.wasm presets.json sw.js \
  manifest.webmanifest icon.svg icon-192.png icon-512.png pako_deflate.min.js; do
  [ -s "$share/web/$f" ] || fail "the page lacks /usr/share/vantorel/web/$f"
done
for system in "$share"/presets/*.sys; do
  name=$(basename "$system" .sys)
  grep -q "\"name\":\"$name\"" "$share/web/presets.json" || fail "the page's lessons lack the preset $name"
  [ -s "$share/web/worksheets/$name.html" ] || [ -s "$share/web/sheets/$name.md" ] ||
    fail "the page lacks the student's sheet of $name"
done
! grep -rqs "<title>[^<]*: teacher key</title>" "$share/web" || fail "the page holds a teacher key"
grep -q "pako" "$root/usr/share/doc/vantorel/copyright" || fail "copyright lacks pako's licence"
echo "browser page: $(find "$share/web" -type f | wc -l) files, $(du -sk "$share/web" | cut -f1) kB"
[ -x "$share/plot.py" ] || fail "no plot script"
[ -s "$root/usr/share/doc/vantorel/lab.md" ] || fail "no worked lab"

if $install; then
  apt-get remove -y -qq --purge vantorel >/dev/null
  trap 'rm -rf "$work"' EXIT
  [ ! -e /usr/bin/vantorel ] || fail "/usr/bin/vantorel is still there after removing the package"
  echo "package removed again"
fi
