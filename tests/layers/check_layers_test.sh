#!/usr/bin/env bash
# The layer check on small source trees: a tree that keeps to its table passes; an
# upward or sideways include, a file outside every layer folder, an include of a
# header of a backend not built, layers that use one another in a circle and folders
# that include one another in a circle each fail, naming what is wrong.
# Usage: check_layers_test.sh CMAKE CHECKER
set -euo pipefail
cmake=$1
checker=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A file's layer is its folder; backends/other is a backend that is not built.
table='layer low low
layer mid mid low
layer side side low
layer top top mid
layer back backends/one low
skip backends/other'

# make_tree NAME: a tree where every file keeps to the table above.
make_tree() {
  local src=$work/$1
  mkdir -p "$src/low" "$src/mid" "$src/side" "$src/top" "$src/backends/one" "$src/backends/other"
  printf '#pragma once\n#include <string>\n' >"$src/low/a.h"
  printf '#include "low/a.h"\n' >"$src/low/a.cpp"
  printf '#pragma once\n#include "low/a.h"\n' >"$src/mid/b.h"
  printf '#pragma once\n#include "low/a.h"\n' >"$src/side/s.h"
  # top reaches low through mid
  printf '#include "mid/b.h"\n  #  include "low/a.h"\n' >"$src/top/main.cpp"
  # a file new to a folder needs no entry: its folder gives its layer
  printf '#include "top/main.cpp"\n' >"$src/top/new.cpp"
  printf '#include "low/a.h"\n' >"$src/backends/one/w.cpp"
  printf '#include "mid/b.h"\n' >"$src/backends/other/ignored.cpp"
  printf '%s\n' "$table" >"$work/$1.txt"
}

# check NAME EXPECTED_STATUS EXPECTED_TEXT
failures=0
check() {
  local out status=0
  out=$("$cmake" -DTABLE="$work/$1.txt" -DSOURCE_DIR="$work/$1" -P "$checker" 2>&1) || status=$?
  if { [ "$2" = pass ] && [ $status -ne 0 ]; } || { [ "$2" = fail ] && [ $status -eq 0 ]; } ||
     ! grep -qF -- "$3" <<<"$out"; then
    printf 'case %s: expected %s with "%s", got status %d:\n%s\n' "$1" "$2" "$3" $status "$out"
    failures=$((failures + 1))
  fi
}

make_tree clean
check clean pass ""

make_tree upward
printf '#include "mid/b.h"\n' >>"$work/upward/low/a.cpp"
check upward fail 'low/a.cpp (layer low) includes "mid/b.h" of layer mid, which low does not use'

make_tree sideways
printf '#include "side/s.h"\n' >>"$work/sideways/mid/b.h"
check sideways fail 'mid/b.h (layer mid) includes "side/s.h" of layer side'

make_tree outside
printf '#include "low/a.h"\n' >"$work/outside/stray.cpp"
mkdir -p "$work/outside/misc"
printf '#pragma once\n' >"$work/outside/misc/m.h"
check outside fail 'stray.cpp lies outside every layer folder'
check outside fail 'misc/m.h lies outside every layer folder'

make_tree skipped
printf '#pragma once\n' >"$work/skipped/backends/other/backend.h"
printf '#include "backends/other/backend.h"\n' >>"$work/skipped/top/main.cpp"
check skipped fail 'top/main.cpp (layer top) includes "backends/other/backend.h", which lies in no layer folder'

# Layers declared to use one another: the includes between them are then all
# allowed, so only the circle check stands in the way.
make_tree layer_circle
printf 'layer low low mid\n' >>"$work/layer_circle.txt"
sed -i 's/^layer low low$//' "$work/layer_circle.txt"
printf '#include "mid/b.h"\n' >>"$work/layer_circle/low/a.cpp"
check layer_circle fail 'the layers use one another in a circle: mid -> low -> mid'
check layer_circle fail 'the folders include one another in a circle: mid -> low -> mid'

[ $failures -eq 0 ]
