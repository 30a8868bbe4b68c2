#!/usr/bin/env bash
# Serves the page built by tools/build-web.sh on this machine only, for a try.
# Usage: tools/serve-web.sh [PORT] [FOLDER]   (default 8000, build-web/page)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${1:-8000}"
folder="${2:-$root/build-web/page}"
[ -f "$folder/vantorel.wasm" ] || { echo "No page in $folder: run tools/build-web.sh first" >&2; exit 1; }
exec node "$root/tools/serve-web.mjs" "$folder" "$port"
