#!/usr/bin/env bash
# Builds Vantorel in the repository (installing what it needs on Debian 12, the first
# time) and starts it in the folder it was called from, so that a system file named on
# the command line and the screenshots and recordings are the caller's:
#   tools/run.sh my-lesson.sys
#   tools/run.sh --window-scale 2
# VANTOREL_BUILD_DIR names another build folder than the repository's build/.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_BUILD_DIR:-$repo/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  "$repo/tools/install-deps.sh" --build-only
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vantorel >&2
exec "$build/vantorel" "$@"
