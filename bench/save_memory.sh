#!/usr/bin/env bash
# Memory of a large save: a generated system of BODIES bodies is saved from the main
# menu and from the run-time menu through the whole headless program, and the peak
# resident memory of each run is compared with that of the same run without the save.
# A save writes its file in blocks and computes the run-time rescale body by body, so
# it must cost little beyond the system itself (at most LIMIT_MB, default 32).
#
#   bench/save_memory.sh [BUILD_DIR [BODIES [LIMIT_MB]]]
#
# BUILD_DIR defaults to build (a Release build). Needs about 0.9 GB of free space in
# the temporary folder for 10,000,000 bodies, and takes about a minute per save there.
set -euo pipefail

build=${1:-build}
bodies=${2:-10000000}
limit_mb=${3:-32}
binary=$build/vantorel
[ -x "$binary" ] || { echo "save_memory: $binary not found" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generate="type N
type c
type $bodies
type n"
running="$generate
type E
type n
type
type y
key space"
printf '%s\n' "$generate" >"$work/menu"
printf '%s\ntype S\ntype %s\ntype 1\ntype\n' "$generate" "$work/menu.sys" >"$work/menu-save"
printf '%s\n' "$running" >"$work/running"
printf '%s\ntype s\ntype %s\ntype 2\ntype\n' "$running" "$work/running.sys" >"$work/running-save"

# Peak resident memory (kB) of one run: the kernel's high-water mark, read until the
# process ends (it only grows, so the last reading is the peak).
peak_of() {
    "$binary" --headless --script "$1" --seed 7 >/dev/null &
    local pid=$! peak=0 now
    while kill -0 "$pid" 2>/dev/null; do
        now=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null || true)
        [ -z "$now" ] || peak=$now
        sleep 0.1
    done
    wait "$pid"
    echo "$peak"
}

result=0
for kind in menu running; do
    start=$(date +%s)
    without=$(peak_of "$work/$kind")
    with=$(peak_of "$work/$kind-save")
    elapsed=$(( $(date +%s) - start ))
    [ -s "$work/$kind.sys" ] || { echo "save_memory: the $kind save wrote no file" >&2; result=1; }
    size=$(stat -c %s "$work/$kind.sys" 2>/dev/null || echo 0)
    extra=$(( with - without ))
    printf '%-8s save of %s bodies: peak %s kB, %s kB without the save, %s kB more; file %s bytes; %s s\n' \
        "$kind" "$bodies" "$with" "$without" "$extra" "$size" "$elapsed"
    if [ "$extra" -gt $(( limit_mb * 1024 )) ]; then
        echo "save_memory: the $kind save costs more than $limit_mb MB" >&2
        result=1
    fi
    rm -f "$work/$kind.sys"
done
exit $result
