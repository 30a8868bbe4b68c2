#!/usr/bin/env bash
# The AVX path is compiled with -mavx and must share no compiled code with the rest of
# the program: an inline function or template the AVX file instantiates for a type of
# its own is fine, but a shared one (a helper over double, a library template) would be
# emitted there too, with AVX instructions, and the linker may keep that copy for every
# caller, so that a CPU without AVX stops on an illegal instruction. Fails when the
# object defines a weak function that does not belong to the AVX lane type (weak data,
# such as the sanitizers' and exceptions' references, holds no instructions).
#
#     avx_object_check.sh OBJECT...   (the first object named gravity_pass_avx is checked)
set -euo pipefail
object=""
for o in "$@"; do
  case "$o" in *gravity_pass_avx*) object="$o"; break ;; esac
done
[ -n "$object" ] || { echo "no gravity_pass_avx object among the arguments" >&2; exit 1; }
symbols=$(nm -C --defined-only "$object")
shared=$(printf '%s\n' "$symbols" | awk '$2 == "W"' | grep -v 'lanes::Avx' || true)
if [ -n "$shared" ]; then
  echo "gravity_pass_avx defines code other files may share:" >&2
  echo "$shared" >&2
  exit 1
fi
echo "gravity_pass_avx: every weak function belongs to the AVX lane type"
