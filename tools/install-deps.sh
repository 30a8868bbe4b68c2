#!/usr/bin/env bash
# Installs the Debian 12 packages Vantorel builds and tests with. Runs apt-get as
# root, or through sudo when that needs no password; otherwise names the packages.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  clang-format     # the source format check (tools/format.sh)
  libsdl2-dev      # the window backend
  libcli11-dev     # command-line parsing
  libpng-dev       # screenshots
  libsleef-dev     # the benchmarks' outside yardstick for the kernel's own sin, cos and atan
  python3-mpmath   # exact values for tools/make_trig_fixture.py and tools/fit_trig.py (run by hand)
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev   # libFuzzer and the sanitizer runtime for the fuzz targets
  xvfb xdotool x11-apps netpbm   # the window check: a virtual display, typed keys, screenshots
  python3-matplotlib   # tools/plot.py and its test
  python3-markdown     # tools/make_sheets.py: the printable worksheets from their Markdown sources
  man-db dpkg-dev      # the manual page check; dpkg-shlibdeps for the package's dependencies
  emscripten chromium            # the browser page: its build and the headless browser tests
  node-pako        # the page's deflate for its screenshots, bundled into the page
  librsvg2-bin     # rsvg-convert: the page's app icons drawn from the package's SVG icon
  googletest       # GoogleTest's source, compiled to WebAssembly for the kernel's tests under node
)
if [ "${1:-}" = "--build-only" ]; then
  packages=(build-essential cmake pkg-config clang-format libsdl2-dev libcli11-dev libpng-dev libsleef-dev libgtest-dev libbenchmark-dev)
elif [ "${1:-}" = "--web-only" ]; then
  packages=(cmake libcli11-dev emscripten python3-markdown node-pako librsvg2-bin googletest)
fi
# Node.js and npm (the page's build and tests): machines that bring their own keep
# them; Debian's are installed only where there is none.
if [ "${1:-}" != "--build-only" ]; then
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "Please install these Debian packages (as root): apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
