#!/usr/bin/env bash
# tools/run.sh starts the program in the caller's folder: a system file named relative
# to it loads, and a screenshot without --shots lands there.
#
#   tests/tools/run_test.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d -t vantorel-run-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/lesson"
printf '2 1\r\n320 240 0 90 8 1.6442E+12\r\n420 240 1.0472 180 3 1E+06\r\n' >"$work/lesson/my-lesson.sys"
printf 'key f2\ntype\nstatus %s\n' "$work/status.txt" >"$work/script"
(cd "$work/lesson" && VANTOREL_BUILD_DIR=$build "$root/tools/run.sh" --headless --script "$work/script" \
  --transcript "$work/transcript.txt" my-lesson.sys >/dev/null 2>"$work/err") || fail "tools/run.sh failed: $(cat "$work/err")"
grep -q "LOADED." "$work/transcript.txt" || fail "my-lesson.sys did not load: $(cat "$work/transcript.txt")"
shots=("$work/lesson"/vantorel-*.png)
[ -f "${shots[0]}" ] || fail "no screenshot in the caller's folder"
tr "\n" " " <"$work/status.txt" | grep -qE "Screenshot ?$work/lesson/vantorel-" || fail "the notice does not name the whole path: $(cat "$work/status.txt")"
[ ! -e "$root/my-lesson.sys" ] && ! ls "$root"/vantorel-*.png >/dev/null 2>&1 || fail "something landed in the repository"
echo "tools/run.sh: loaded my-lesson.sys from the caller's folder, the screenshot there"
