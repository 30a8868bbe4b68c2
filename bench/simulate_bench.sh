#!/usr/bin/env bash
# Times `vantorel simulate` of a generated 1,000-body system for 100 ticks, on one
# thread and on every core, a few times each (the median is the figure to quote on a
# busy machine). Works in a temporary directory.
#
#     bench/simulate_bench.sh BUILD_DIR [REPEATS]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [REPEATS]}
repeats=${2:-5}
program=$build/vantorel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# New, computer generated, 1,000 bodies; saved from the main menu.
printf 'type N\ntype c\ntype 1000\ntype\ntype S\ntype %s\ntype\ntype x\n' "$work/bodies.sys" >"$work/make.script"
"$program" --headless --script "$work/make.script" --seed 7 >/dev/null

for threads in 1 0; do
    times=()
    for ((k = 0; k < repeats; k++)); do
        args=(simulate "$work/bodies.sys" --ticks 100 --state-out "$work/out-$threads.csv")
        [ "$threads" -gt 0 ] && args+=(--threads "$threads")
        start=$EPOCHREALTIME
        "$program" "${args[@]}" 2>/dev/null
        end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
    label=$([ "$threads" -gt 0 ] && echo "1 thread" || echo "every core")
    echo "simulate 1000 bodies, 100 ticks, $label: seconds $sorted"
done
cmp -s "$work/out-1.csv" "$work/out-0.csv" && echo "final states identical" || { echo "final states differ" >&2; exit 1; }
