#!/usr/bin/env bash
# Runs each libFuzzer target of a -DVANTOREL_FUZZ=ON build for SECONDS, starting from
# a copy of its seed corpus (new inputs go into the copy, never into the repository).
# Builds nothing. Exits non-zero on any finding (crash, failed check, leak, timeout,
# memory limit) and prints the executions run per target.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS
set -u

if [ $# -ne 2 ] || ! [[ $2 =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build=$1
duration=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-fuzz.XXXXXX")

# Options per target. Each input is bounded in time (a hang is a finding) and memory:
# the system file reader must not allocate for bodies a file merely claims.
options_for() {
    case $1 in
        fuzz_number_text) echo "-max_len=255 -rss_limit_mb=2048 -timeout=10" ;;
        fuzz_system_file) echo "-max_len=8192 -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10" ;;
        fuzz_session) echo "-max_len=1024 -rss_limit_mb=2048 -timeout=30" ;;
    esac
}

status=0
summary=""
for target in fuzz_number_text fuzz_system_file fuzz_session; do
    binary=$build/fuzz/$target
    if [ ! -x "$binary" ]; then
        echo "$target: $binary not found (configure with CC=clang CXX=clang++ -DVANTOREL_FUZZ=ON)" >&2
        status=1
        summary+=$(printf '%-18s %s' "$target" "NOT BUILT")$'\n'
        continue
    fi
    dir=$work/$target
    mkdir -p "$dir/corpus" "$dir/artifacts"
    cp -R "$here/corpus/$target/." "$dir/corpus/"
    # A target's dictionary of telling values (fuzz/TARGET.dict), if it has one.
    dictionary=()
    [ -f "$here/$target.dict" ] && dictionary=(-dict="$here/$target.dict")
    echo "== $target: $duration s"
    # shellcheck disable=SC2046
    "$binary" $(options_for "$target") "${dictionary[@]}" -max_total_time="$duration" -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1
    rc=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
    if [ $rc -ne 0 ]; then
        status=1
        echo "$target FAILED (exit $rc); the end of its log:"
        tail -n 60 "$dir/log"
        echo "inputs that failed are in $dir/artifacts/"
        summary+=$(printf '%-18s %12s executions  FAILED' "$target" "${executions:-?}")$'\n'
    else
        summary+=$(printf '%-18s %12s executions  ok' "$target" "${executions:-?}")$'\n'
    fi
done

echo
printf '%s' "$summary"
if [ $status -eq 0 ]; then
    rm -rf "$work"
else
    echo "fuzzing found a fault; logs and inputs kept in $work"
fi
exit $status
