#!/usr/bin/env bash
# The manual page covers the command line: every long option and every subcommand
# that `vantorel --help` and each subcommand's --help list appears in it, and every
# key script event the parser takes is described.
#
#   tests/package/man_page_test.sh BINARY PAGE SCRIPT_HEADER
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 BINARY PAGE SCRIPT_HEADER" >&2; exit 2; }
binary=$1 page=$2 script_header=$3
work=$(mktemp -d -t vantorel-man-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The page as text, hyphens plain.
MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/‐/-/g' >"$work/page.txt"
[ -s "$work/page.txt" ] || { echo "man -l gave nothing for $page" >&2; exit 1; }

missing=0
need() {
  if ! grep -qF -- "$1" "$work/page.txt"; then
    echo "not in the manual page: $1 ($2)" >&2
    missing=1
  fi
}

"$binary" --help >"$work/help.txt"
subcommands=$(awk '/^Subcommands:/{on=1; next} on && /^  [a-z]/{print $1}' "$work/help.txt")
[ -n "$subcommands" ] || { echo "no subcommands found in --help" >&2; exit 1; }
for command in "" $subcommands; do
  [ -z "$command" ] || need "vantorel $command" "subcommand"
  # shellcheck disable=SC2086
  "$binary" $command --help >"$work/help-$command.txt"
  for option in $(grep -o -- '--[a-z][a-z-]*' "$work/help-$command.txt" | sort -u); do
    need "$option" "${command:-main} option"
  done
done

# Events: the header's list, one "  word ARGUMENT  meaning" line each.
events=$(sed -n 's|^//   \([a-z-]*\) .*|\1|p' "$script_header")
[ -n "$events" ] || { echo "no events found in $script_header" >&2; exit 1; }
for event in $events; do
  grep -qE "^ +$event( |$)" "$work/page.txt" || { echo "not in the manual page: script event $event" >&2; missing=1; }
done
exit $missing
