#!/usr/bin/env bash
# Checks that every C++ source keeps to .clang-format (clang-format 14, Debian 12's).
#   tools/format.sh         lists the files that differ and fails if there are any
#   tools/format.sh --fix   rewrites them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!:third_party/*')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
  printf 'Not in the house format (tools/format.sh --fix rewrites them):\n' >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "Every C++ source is in the house format (${#files[@]} files)."
