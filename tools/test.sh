#!/usr/bin/env bash
# Builds Vantorel and runs every test: the unit and dialogue tests, the browser page
# (built with emscripten, checked under node and in headless chromium), the same
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the real window under Xvfb,
# every fuzz target for a short while, and one quick pass of the benchmarks.
# Installs the Debian 12 packages it needs first (as root or with sudo).
#
#   tools/test.sh           everything (about 11 minutes on 15 cores)
#   tools/test.sh --quick   the format check, the release build and its ctest only
#
# VANTOREL_WERROR=ON (CI sets it) makes every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${VANTOREL_FUZZ_SECONDS:-60}
werror=${VANTOREL_WERROR:-OFF}
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: tools/test.sh [--quick]" >&2; exit 2 ;;
esac

step() { printf '\n=== %s\n' "$*"; }

step "Installing packages"
tools/install-deps.sh

step "Source format (tools/format.sh --fix applies it)"
tools/format.sh

step "Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=ON -DVANTOREL_BENCH=ON -DVANTOREL_WINDOW=ON \
  -DVANTOREL_WERROR="$werror" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --no-tests=error --output-on-failure -j"$jobs"
if $quick; then
  step "Quick tests passed"
  exit 0
fi

step "Every float through the kernel's replacements of its constant divisions"
build/vantorel_division_check

step "The kernel's sin and cos at every float argument, atan at 300 million, against long double and __float128"
build/vantorel_trig_check

step "The browser page: WebAssembly build, results under node, the page in headless chromium"
tools/build-web.sh build-web
# playwright-core, pinned in tests/web, is installed outside the work tree.
web_modules=$(mktemp -d -t vantorel-web-modules.XXXXXX)
trap 'rm -rf "$web_modules"' EXIT
cp tests/web/package.json tests/web/package-lock.json "$web_modules/"
npm ci --prefix "$web_modules" --no-audit --no-fund --loglevel=error
VANTOREL_WEB_BUILD=build-web VANTOREL_BINARY=build/vantorel VANTOREL_WEB_MODULES="$web_modules" \
  node --test tests/web/

step "Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SANITIZE=ON -DVANTOREL_TESTS=ON -DVANTOREL_BENCH=OFF \
  -DVANTOREL_WERROR="$werror" >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --no-tests=error --output-on-failure -j"$jobs"

step "The Debian package"
package_dir=$(mktemp -d -t vantorel-package.XXXXXX)
deb=$(tools/package.sh --build-dir build --web-build build-web --out "$package_dir" | tail -1)
tests/package/check_package.sh "$deb"
if [ -n "${CI:-}" ] && [ "$(id -u)" -eq 0 ]; then
  tests/package/check_package.sh --install "$deb"
else
  echo "(installing it with apt-get is done in CI only, as root with CI set)"
fi
rm -rf "$package_dir"

step "The window under Xvfb"
tests/window/run_window_check.sh build/vantorel

if [ -f fuzz/run_fuzzers.sh ]; then
  step "Fuzz targets, ${fuzz_seconds} s each"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_FUZZ=ON \
    -DVANTOREL_SANITIZE=ON -DVANTOREL_WINDOW=OFF -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
    -DVANTOREL_WERROR="$werror" >/dev/null
  cmake --build build-fuzz -j"$jobs"
  fuzz/run_fuzzers.sh build-fuzz "$fuzz_seconds"
fi

step "Benchmarks, one quick pass"
build/vantorel_bench --benchmark_filter='BM_(GravityPairs|GravityPasses|FloorPair|TickHeadless/(5|100|1000)/)' --benchmark_min_time=0.05

step "All tests passed"
