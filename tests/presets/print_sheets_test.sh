#!/usr/bin/env bash
# Every worksheet, the students' and the teachers' keys, prints on one A4 page:
# chromium prints each to PDF and the PDF's page count must be 1.
#
#   tests/presets/print_sheets_test.sh SHEETS_DIR
#
# Skips (status 77) without chromium, unless CI is set.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SHEETS_DIR" >&2; exit 2; }
sheets=$1
browser=${VANTOREL_CHROMIUM:-}
if [ -z "$browser" ]; then
  for name in chromium chromium-browser google-chrome; do
    if command -v "$name" >/dev/null; then browser=$(command -v "$name"); break; fi
  done
fi
if [ -z "$browser" ]; then
  echo "no chromium on the PATH (set VANTOREL_CHROMIUM)" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
work=$(mktemp -d -t vantorel-sheets.XXXXXX)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
files=("$sheets"/student/*.html "$sheets"/key/*.html)
[ ${#files[@]} -ge 2 ] || { echo "no worksheets in $sheets" >&2; exit 1; }

# One PDF per sheet, six browsers at a time, each with a profile of its own.
print_one() {
  local sheet=$1 work=$2 browser=$3
  local pdf
  pdf="$work/$(basename "$(dirname "$sheet")")-$(basename "$sheet" .html).pdf"
  "$browser" --headless --no-sandbox --disable-gpu --no-pdf-header-footer --user-data-dir="$pdf.profile" \
    --print-to-pdf="$pdf" "file://$sheet" >/dev/null 2>&1 || { echo "chromium failed on $sheet" >&2; return 1; }
}
export -f print_one
printf '%s\0' "${files[@]}" | xargs -0 -P 6 -I{} bash -c 'print_one "$1" "$2" "$3"' _ {} "$work" "$browser"

failed=0
for sheet in "${files[@]}"; do
  pdf="$work/$(basename "$(dirname "$sheet")")-$(basename "$sheet" .html).pdf"
  [ -s "$pdf" ] || { echo "no PDF for $sheet" >&2; failed=1; continue; }
  pages=$(grep -a -o '/Type */Pages\{0,1\}' "$pdf" | grep -c -v Pages || true)
  if [ "$pages" -ne 1 ]; then
    echo "$sheet prints on $pages pages, not one" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "${#files[@]} worksheets, one page each"
exit $failed
