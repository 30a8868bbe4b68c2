#!/usr/bin/env bash
# Builds Vantorel for the browser with Debian's emscripten (installed first when
# missing, as root or with sudo): the folder BUILD/page holds the page to put on any
# web server, BUILD/node the same program for node (`simulate` and `--headless`).
# Usage: tools/build-web.sh [BUILD]   (default build-web)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"

if ! command -v emcc >/dev/null || ! command -v node >/dev/null || ! command -v rsvg-convert >/dev/null ||
   [ ! -f /usr/share/nodejs/pako/dist/pako_deflate.min.js ]; then
  "$root/tools/install-deps.sh" --web-only
fi
# Emscripten's JavaScript optimiser needs Debian's acorn, which lives here.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# Debian's emscripten comes with a prebuilt, frozen cache of its system libraries (the
# exception-enabled ones among them): EM_CACHE is left alone so that cache is used.

emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "The page: $build/page (tools/serve-web.sh serves it on this machine)"
