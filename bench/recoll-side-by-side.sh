#!/usr/bin/env bash
# The contents search side by side with Recoll (Debian's recoll, a desktop search tool) on the
# same documents and the same queries, both as whole processes. Not part of the tests; it
# installs nothing (the recoll package must be there, and juanxia-cli built).
#
#   JUANXIA_BENCH_KEEP=1 build/bin/bench_search     # keeps DOCS, DOCS.xxk, DOCS/queries.txt
#   bash bench/recoll-side-by-side.sh DOCS [WORK]
#
# DOCS: the folder of documents bench_search kept (its library DOCS.xxk beside it names them,
# DOCS/queries.txt holds its 100 queries, one a line). WORK (default /tmp/recoll-side-by-side):
# where the data folder of juanxia-cli (with its index) and Recoll's configuration and index go.
#
# 1. Indexing, each from nothing, under /usr/bin/time: `juanxia-cli index` (its helpers are its
#    children, counted with it) and `recollindex -z`; processor time (user + system), peak
#    memory, and the size of each index on disk. SKIP_INDEX=1 keeps the indexes WORK holds.
# 2. The queries, ROUNDS times (default 3) over the list, each query asked of both in turn
#    (which of them goes first alternates), each a whole process with its output read:
#    `juanxia-cli search DOCS.xxk QUERY` (20 results with their passages, the freshness check
#    included) and `recollq -A -n 20 QUERY` (20 results with their abstracts). The median, 95th
#    percentile and slowest of each, in milliseconds, and every time in WORK/times.tsv.
# JUANXIA_CLI names another juanxia-cli (default: build/bin/juanxia-cli of this tree).
set -euo pipefail

docs=$(realpath "${1:?usage: recoll-side-by-side.sh DOCS [WORK]}")
work=${2:-/tmp/recoll-side-by-side}
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${JUANXIA_CLI:-$here/build/bin/juanxia-cli}
rounds=${ROUNDS:-3}
library=$docs.xxk
queries=$docs/queries.txt
for f in "$library" "$queries" "$cli"; do
    [ -e "$f" ] || { echo "missing: $f" >&2; exit 2; }
done
command -v recollindex >/dev/null && command -v recollq >/dev/null ||
    { echo "recoll is not installed (apt-get install recoll)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

mkdir -p "$work/app" "$work/recoll"
conf=$work/recoll
cat > "$conf/recoll.conf" <<EOF
topdirs = $docs
skippedNames = *.index queries.txt
noaspell = 1
loglevel = 2
logfilename = $conf/index.log
EOF

# "user+system seconds, peak KiB" of a /usr/bin/time -v report.
cpu_of() {
    awk -F': ' '/User time/ {u = $2} /System time/ {s = $2}
                /Maximum resident/ {m = $2} END {printf "%.1f s processor, peak %d MiB", u + s, m / 1024}' "$1"
}
size_of() { du -sm "$1" | cut -f1; }

if [ "${SKIP_INDEX:-0}" != 1 ]; then
    rm -rf "$work/app/搜索索引" "$conf/xapiandb"
    echo "indexing with juanxia-cli..."
    /usr/bin/time -v "$cli" --app-path "$work/app" index "$library" >"$work/ours-index.out" \
        2>"$work/ours-index.time"
    echo "indexing with recollindex..."
    /usr/bin/time -v recollindex -c "$conf" -z >"$work/recoll-index.out" 2>"$work/recoll-index.time"
fi
[ -s "$work/ours-index.time" ] && echo "juanxia-cli index:  $(cpu_of "$work/ours-index.time")"
[ -s "$work/recoll-index.time" ] && echo "recollindex:        $(cpu_of "$work/recoll-index.time")"
echo "index size: juanxia $(size_of "$work/app/搜索索引") MB, recoll $(size_of "$conf/xapiandb") MB"

# Milliseconds the command took, its output read and dropped.
took() {
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    local t1=$EPOCHREALTIME
    echo $(((${t1/./} - ${t0/./}) / 1000))
}

# Both once before the timings: the indexes into the system's cache, the freshness check done.
"$cli" --app-path "$work/app" search "$library" x >/dev/null 2>&1 || true
recollq -c "$conf" -A -n 20 x >/dev/null 2>&1 || true

times=$work/times.tsv
printf 'round\tquery\tjuanxia_ms\trecoll_ms\n' >"$times"
n=0
for ((round = 1; round <= rounds; ++round)); do
    while IFS= read -r q; do
        [ -n "$q" ] || continue
        if ((n++ % 2 == 0)); then
            a=$(took "$cli" --app-path "$work/app" search "$library" "$q")
            b=$(took recollq -c "$conf" -A -n 20 "$q")
        else
            b=$(took recollq -c "$conf" -A -n 20 "$q")
            a=$(took "$cli" --app-path "$work/app" search "$library" "$q")
        fi
        printf '%d\t%s\t%d\t%d\n' "$round" "$q" "$a" "$b" >>"$times"
    done <"$queries"
done

# Median, 95th percentile and slowest of column c of the times.
stats() {
    tail -n +2 "$times" | cut -f"$1" | sort -n | awk '{v[NR] = $1}
        END {printf "median %d ms, p95 %d ms, max %d ms (%d queries)",
             v[int((NR + 1) / 2)], v[int(NR * 0.95 + 0.999)], v[NR], NR}'
}
echo "juanxia-cli search: $(stats 3)"
echo "recollq -A:         $(stats 4)"
echo "every time: $times"
