#!/usr/bin/env bash
# Soak run: a generated system of 50 bodies for 1,000,000 ticks through the whole
# headless program (drawing included), best under the sanitizer build. Reports the
# resident memory after the first 1,000 ticks and near the end (it must not grow),
# and checks that every body at the end is either finite in every value or has
# dropped out (x, y or mass not finite: such a body no longer pulls or moves).
#
#   bench/soak.sh [BUILD_DIR [TICKS [BODIES [SEED [NEGATIVE]]]]]
#
# BUILD_DIR defaults to build-sanitize (configure with -DVANTOREL_SANITIZE=ON).
# NEGATIVE is the answer to "May some objects have negative mass?" (default n).
# Takes about 8 minutes on one core of a current machine under the sanitizers.
set -euo pipefail

build=${1:-build-sanitize}
ticks=${2:-1000000}
bodies=${3:-50}
seed=${4:-7}
negative=${5:-n}
binary=$build/vantorel
[ -x "$binary" ] || { echo "soak: $binary not found" >&2; exit 2; }
warmup=1000
[ "$ticks" -gt "$warmup" ] || { echo "soak: TICKS must be above $warmup" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/script" <<EOF
type N
type c
type $bodies
type $negative
type E
type n
type
type y
wait $warmup
state $work/start.csv
wait $((ticks - warmup))
state $work/end.csv
EOF

rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status" 2>/dev/null; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
started=$(date +%s)
"$binary" --headless --script "$work/script" --seed "$seed" &
pid=$!

start_kb="" end_kb="" peak_kb=0
while kill -0 "$pid" 2>/dev/null; do
    now=$(rss "$pid")
    if [ -n "$now" ] && [ -f "$work/start.csv" ] && [ ! -f "$work/end.csv" ]; then
        [ -n "$start_kb" ] || start_kb=$now
        end_kb=$now
        [ "$now" -le "$peak_kb" ] || peak_kb=$now
    fi
    sleep 0.5
done
status=0
wait "$pid" || status=$?
elapsed=$(( $(date +%s) - started ))

if [ "$status" -ne 0 ] || [ ! -f "$work/end.csv" ]; then
    echo "soak: the program ended with status $status before tick $ticks" >&2
    exit 1
fi

# Columns: tick,scale,body,x,y,speed,heading,radius,mass
read -r rows finite dropped spreading < <(awk -F, 'NR > 1 {
        rows++
        bad = 0
        for (c = 4; c <= 9; c++) if ($c ~ /nan|inf/) bad = 1
        if (!bad) finite++
        else if ($4 ~ /nan|inf/ || $5 ~ /nan|inf/ || $9 ~ /nan|inf/) dropped++
        else spreading++
    } END { print rows + 0, finite + 0, dropped + 0, spreading + 0 }' "$work/end.csv")
last_tick=$(awk -F, 'NR == 2 { print $1 }' "$work/end.csv")

echo "ticks:           $last_tick of $ticks, $bodies bodies, seed $seed, negative masses $negative, ${elapsed} s"
echo "bodies at end:   $finite finite, $dropped dropped out, $spreading with a stray non-finite value"
echo "resident memory: ${start_kb:-?} kB after $warmup ticks, ${end_kb:-?} kB near the end, peak ${peak_kb} kB"

result=0
[ "$last_tick" = "$ticks" ] || { echo "soak: the final state is not at tick $ticks" >&2; result=1; }
[ "$rows" -eq "$bodies" ] || { echo "soak: $rows bodies at the end, not $bodies" >&2; result=1; }
[ "$spreading" -eq 0 ] || { echo "soak: a non-finite value spread into a body still in play" >&2; result=1; }
if [ -n "$start_kb" ] && [ -n "$end_kb" ] && [ "$end_kb" -gt "$start_kb" ]; then
    echo "soak: resident memory grew by $((end_kb - start_kb)) kB" >&2
    result=1
fi
exit $result
