#!/usr/bin/env bash
# Runs the benchmarks and prints one table: every ratio they print, its limit and whether it
# holds. Not a test: the figures are timings, which a busy machine skews; run it on a quiet
# one, or with nice -n -19 and three times, and compare runs made at the same moments.
#
#   bash scripts/bench.sh [benchmark...]     all of them when none is named
#
# BUILD_DIR names the build (default: build). Each benchmark's whole output goes to
# $BUILD_DIR/bench-logs/<benchmark>.log. Ends with status 1 when a ratio does not hold or a
# benchmark fails.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/bin
logs=$build/bench-logs
mkdir -p "$logs"

# The limit of each ratio; a ratio not listed is shown without one.
declare -A limit=(
    [save/deflate]=1.1 [load/inflate]=1.0 [load-memory/stream]=3
    [buildtree/bare]=1.5
    [edit-100k/edit-1k]=1.5 [edit-1m/edit-1k]=1.5 [move/buildtree]=1.5
    [undo-100k/undo-1k]=1.5 [undo-1m/undo-1k]=1.5
    [open-100k/load]=1.5
    [filter-100k/buildtree]=0.5
    [paste-10k/copy]=1.3
    [import-1k/copy]=1.2 [export-1k/copy]=1.2 [cli-import-10k/copy]=1.5
    [backup-unchanged/backup-full]=0.2 [second-unchanged/second-full]=0.2
    [verify-1000/read]=1.3
    [index-10k/floor]=1.25 [query-p95/match-p95]=10 [query-max/match-p95]=50
)

benchmarks=("$@")
if [ ${#benchmarks[@]} -eq 0 ]; then
    benchmarks=(bench_storage bench_tree bench_commands bench_undo bench_open bench_filter
                bench_paste bench_bulk bench_backup bench_logon bench_search)
fi

status=0
rows=()
for b in "${benchmarks[@]}"; do
    if [ ! -x "$bin/$b" ]; then
        echo "$b: not built in $bin" >&2
        status=1
        continue
    fi
    echo "running $b ..." >&2
    if ! "$bin/$b" >"$logs/$b.log" 2>&1; then
        echo "$b failed; see $logs/$b.log" >&2
        rows+=("$b|(failed)|-|-|no")
        status=1
        continue
    fi
    # Every "name/name = R" the benchmark prints ("a >= b" floors are not ratios).
    while read -r name value; do
        lim=${limit[$name]:-}
        if [ -z "$lim" ]; then
            rows+=("$b|$name|$value|-|-")
        elif awk -v v="$value" -v l="$lim" 'BEGIN { exit !(v <= l) }'; then
            rows+=("$b|$name|$value|$lim|yes")
        else
            rows+=("$b|$name|$value|$lim|NO")
            status=1
        fi
    done < <(grep -oE '[a-z0-9-]+/[a-z0-9-]+ = [0-9.]+' "$logs/$b.log" | sed 's/ = / /')
done

echo "load: $(uptime | sed 's/.*load average: //')"
printf '%-15s %-30s %8s %6s  %s\n' benchmark ratio value limit holds
for row in "${rows[@]}"; do
    IFS='|' read -r b name value lim holds <<<"$row"
    printf '%-15s %-30s %8s %6s  %s\n' "$b" "$name" "$value" "$lim" "$holds"
done
exit $status
