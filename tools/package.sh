#!/usr/bin/env bash
# Builds the Debian package with CPack, the browser page inside it.
#
#   tools/package.sh [--build-dir DIR] [--web-build DIR] [--out DIR]
#
# --build-dir reuses a configured build directory (tools/test.sh passes its release
# build); without it a fresh Release build is made in a temporary folder. --web-build
# names a browser build of tools/build-web.sh to take the page from (DIR/page); without
# it the page is built in a temporary folder (emscripten, installed when missing). The
# .deb goes to --out (default: a new temporary folder) and its path is printed last.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build_dir=
web_build=
out_dir=
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$2; shift 2 ;;
    --web-build) web_build=$2; shift 2 ;;
    --out) out_dir=$2; shift 2 ;;
    *) echo "usage: tools/package.sh [--build-dir DIR] [--web-build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)

temporaries=()
trap 'rm -rf "${temporaries[@]}"' EXIT
if [ -z "$web_build" ]; then
  web_build=$(mktemp -d -t vantorel-package-web.XXXXXX)
  temporaries+=("$web_build")
  tools/build-web.sh "$web_build" >&2
fi
[ -f "$web_build/page/vantorel.wasm" ] || { echo "tools/package.sh: no page in $web_build/page" >&2; exit 1; }
page=$(cd "$web_build/page" && pwd)
if [ -z "$build_dir" ]; then
  build_dir=$(mktemp -d -t vantorel-package-build.XXXXXX)
  temporaries+=("$build_dir")
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
    -DVANTOREL_WINDOW=ON >/dev/null
fi
cmake -S "$source_dir" -B "$build_dir" -DVANTOREL_WEB_PAGE="$page" >/dev/null
[ -n "$out_dir" ] || out_dir=$(mktemp -d -t vantorel-package.XXXXXX)
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

targets=(vantorel vantorel_manpage)
# The printable worksheets, where the build can make them (python3-markdown).
if cmake --build "$build_dir" --target help | grep -q vantorel_worksheets; then
  targets+=(vantorel_worksheets)
else
  echo "package.sh: no worksheets in this build (install python3-markdown and configure again)" >&2
fi
cmake --build "$build_dir" -j"$jobs" --target "${targets[@]}" >/dev/null
(cd "$build_dir" && cpack -G DEB -B "$out_dir" >/dev/null)
rm -rf "$out_dir/_CPack_Packages"
deb=$(ls "$out_dir"/vantorel_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ *\(Package\|Version\|Architecture\|Depends\|Recommends\):/&/p' >&2
echo "$deb"
