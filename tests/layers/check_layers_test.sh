#!/usr/bin/env bash
# The layer check on small source trees: a tree that keeps to its table passes; an
# upward or sideways include, a file in no layer and an include of a header in no
# layer (a backend not built among them) each fail, naming the file.
# Usage: check_layers_test.sh CMAKE CHECKER
set -euo pipefail
cmake=$1
checker=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

table='uses low
uses mid low
uses side low
uses top mid
file low low/a.h
file low low/a.cpp
file mid mid/b.h
file side side/s.h
file top top/main.cpp
skip other/'

# make_tree NAME: a tree where every file keeps to the table above.
make_tree() {
  local src=$work/$1
  mkdir -p "$src/low" "$src/mid" "$src/side" "$src/top" "$src/other"
  printf '#pragma once\n#include <string>\n' >"$src/low/a.h"
  printf '#include "low/a.h"\n' >"$src/low/a.cpp"
  printf '#pragma once\n#include "low/a.h"\n' >"$src/mid/b.h"
  printf '#pragma once\n#include "low/a.h"\n' >"$src/side/s.h"
  # top reaches low through mid
  printf '#include "mid/b.h"\n  #  include "low/a.h"\n' >"$src/top/main.cpp"
  printf '#include "top/main.cpp"\n' >"$src/other/ignored.cpp"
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
check upward fail 'low/a.cpp (layer low) includes "mid/b.h" of layer mid'

make_tree sideways
printf '#include "side/s.h"\n' >>"$work/sideways/mid/b.h"
check sideways fail 'mid/b.h (layer mid) includes "side/s.h" of layer side'

make_tree unlisted
printf '#include "low/a.h"\n' >"$work/unlisted/mid/new.cpp"
check unlisted fail 'mid/new.cpp is in no layer'

make_tree skipped
printf '#pragma once\n' >"$work/skipped/other/backend.h"
printf '#include "other/backend.h"\n' >>"$work/skipped/top/main.cpp"
check skipped fail 'top/main.cpp (layer top) includes "other/backend.h", which is in no layer'

[ $failures -eq 0 ]
