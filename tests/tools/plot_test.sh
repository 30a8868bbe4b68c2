#!/usr/bin/env bash
# tools/plot.py draws the three plots of the lab from files the program writes: the
# SI trace, the energy file and the comparison. Each PNG must exist, be a PNG of the
# size asked for and hold a picture (not an empty canvas).
#
#   tests/tools/plot_test.sh BINARY SYSTEM_FILE
#
# Without matplotlib the test is skipped (status 77) with a message, unless CI is set:
# there tools/install-deps.sh installs python3-matplotlib and its absence is a failure.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BINARY SYSTEM_FILE" >&2; exit 2; }
binary=$1 system=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
python=/usr/bin/python3

if ! "$python" -c 'import matplotlib' 2>/dev/null; then
  if [ -n "${CI:-}" ]; then
    echo "FAIL: $python cannot import matplotlib (python3-matplotlib is not installed)" >&2
    exit 1
  fi
  echo "SKIPPED: $python cannot import matplotlib; install python3-matplotlib to run this test"
  exit 77
fi

work=$(mktemp -d -t vantorel-plot-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
zoom=2.6041667E-07
"$binary" simulate "$system" --ticks 1194 --zoom "$zoom" --centre y --si --trace "$work/trace.csv" \
  --energy "$work/energy.csv" --every 6 >/dev/null
"$binary" compare "$system" --ticks 1194 --zoom "$zoom" --every 6 --out "$work/compare.csv" >/dev/null
mkdir "$work/png"
"$python" "$root/tools/plot.py" "$work/trace.csv" "$work/energy.csv" "$work/compare.csv" --out-dir "$work/png" \
  >"$work/written.txt"

"$python" - "$work/png" <<'PY'
import struct, sys, zlib, os
folder = sys.argv[1]
for name, size in (("trace.png", (700, 700)), ("energy.png", (800, 450)), ("compare.png", (800, 700))):
    path = os.path.join(folder, name)
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{name}: not a PNG"
    width, height = struct.unpack(">II", data[16:24])
    assert (width, height) == size, f"{name}: {width} x {height}, expected {size}"
    # Decompress the image data and count the colours of a sample of pixels: a plot
    # with axes, labels and lines has many, an empty canvas one.
    chunks, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            chunks += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(chunks)
    distinct = len(set(raw[i:i + 3] for i in range(0, len(raw) - 3, 97)))
    assert distinct > 20, f"{name}: only {distinct} distinct samples: an empty plot?"
    print(f"{name}: {width} x {height}, {len(data)} bytes, {distinct} distinct samples")
PY
