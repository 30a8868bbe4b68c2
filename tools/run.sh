#!/usr/bin/env bash
# Builds Vantorel (installing what it needs on Debian 12) and starts it. Arguments
# are passed on, e.g. tools/run.sh --window-scale 2
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --build-only
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target vantorel
exec build/vantorel "$@"
