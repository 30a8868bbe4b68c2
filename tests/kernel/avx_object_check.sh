#!/usr/bin/env bash
# The AVX and AVX-512 paths are compiled with -mavx and -mavx512f and must share no
# compiled code with the rest of the program: an inline function or template such a
# file instantiates for a type of its own is fine, but a shared one (a helper over
# double, a library template) would be emitted there too, with the wider instructions,
# and the linker may keep that copy for every caller, so that a CPU without them stops
# on an illegal instruction. Fails when either object defines a weak function that does
# not belong to its own lane type (weak data, such as the sanitizers' and exceptions'
# references, holds no instructions).
#
#     avx_object_check.sh OBJECT...   (the objects named gravity_pass_avx and
#                                      gravity_pass_avx512 are checked)
set -euo pipefail
checked=0
for pair in "gravity_pass_avx.cpp:lanes::Avx\\b" "gravity_pass_avx512.cpp:lanes::Avx512\\b"; do
  name=${pair%%:*}
  own=${pair#*:}
  object=""
  for o in "$@"; do
    case "$o" in */"$name".o | */"$name".obj) object="$o"; break ;; esac
  done
  [ -n "$object" ] || { echo "no ${name} object among the arguments" >&2; exit 1; }
  symbols=$(nm -C --defined-only "$object")
  shared=$(printf '%s\n' "$symbols" | awk '$2 == "W"' | grep -Pv "$own" || true)
  if [ -n "$shared" ]; then
    echo "${name%.cpp} defines code other files may share:" >&2
    echo "$shared" >&2
    exit 1
  fi
  weak=$(printf '%s\n' "$symbols" | awk '$2 == "W"' | wc -l)
  echo "${name%.cpp}: every weak function ($weak) belongs to its own lane type"
  checked=$((checked + 1))
done
[ "$checked" -eq 2 ]
