#!/usr/bin/env bash
# Shows that the Windows program's search finds the same documents as the Linux one's: the
# folders CORPUS... are imported into a new library by the Linux juanxia-cli and into another by
# juanxia-cli.exe under Wine, each in a data folder of its own, both libraries are indexed, and
# every query of QUERIES (one a line; blank lines and lines starting with # are left out;
# scripts/windows-search-queries.txt when no file is given) is searched in both. Per query it
# prints
#     same       N  QUERY          both found the same N documents
#     DIFFERENT     QUERY          then the documents only one side found, or its error
# where a document is its path in the library with its extension (合同/租赁合同.pdf), and the
# order of the results is not compared. The last line is "N of M queries give the same
# documents"; the status is 1 when any query differs or the libraries differ, 2 when a side
# cannot import or index.
#
#   bash scripts/make-office-corpus.sh /tmp/corpus
#   bash scripts/windows-search-check.sh /tmp/corpus tests/data tests/fixtures/documents
#
# The programs: JUANXIA_LINUX_BIN (default build/bin) and JUANXIA_WINDOWS_BIN (default
# build-win/bin), each holding juanxia-cli with its helpers juanxia-extract and juanxia-index.
# Wine: WINE (default /usr/lib/wine/wine64) in WINEPREFIX (Wine's default when unset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
queries=$root/scripts/windows-search-queries.txt
if [ $# -gt 1 ] && [ -f "${!#}" ]; then
    queries=${!#}
    set -- "${@:1:$#-1}"
fi
if [ $# -lt 1 ]; then
    echo "usage: bash scripts/windows-search-check.sh CORPUS... [QUERIES]" >&2
    exit 2
fi
linuxBin=${JUANXIA_LINUX_BIN:-$root/build/bin}
windowsBin=${JUANXIA_WINDOWS_BIN:-$root/build-win/bin}
wine=${WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The path a Windows program is given for a path of this machine.
winpath() {
    local path
    path=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    printf 'Z:%s' "${path//\//\\}"
}

# juanxia-cli of one side (linux or windows) with that side's data folder; standard output
# and error go to files, as Wine's console may drop a program's output to a pipe.
cli() { # side, output file, arguments...
    local side=$1 outFile=$2
    shift 2
    if [ "$side" = linux ]; then
        "$linuxBin/juanxia-cli" --app-path "$work/linux" "$@" >"$outFile" 2>"$outFile.err" </dev/null
    else
        "$wine" "$windowsBin/juanxia-cli.exe" --app-path "$(winpath "$work/windows")" "$@" \
            >"$outFile" 2>"$outFile.err" </dev/null
    fi
}

seconds() { # from, to (as $EPOCHREALTIME)
    awk -v from="$1" -v to="$2" 'BEGIN { printf "%.2f", to - from }'
}

# The library of a side, the corpus imported into it and indexed; how long each took.
library() { # side
    local side=$1 lib=$work/$1/信息库文件/语料.xxk start status=0 sources=()
    mkdir -p "$work/$side/信息库文件"
    cp "$root/fuzz/corpus/empty-library.xxk" "$lib" # an empty library
    for dir in "${corpus[@]}"; do
        if [ "$side" = linux ]; then sources+=("$dir"); else sources+=("$(winpath "$dir")"); fi
    done
    [ "$side" = linux ] || lib=$(winpath "$lib")
    start=$EPOCHREALTIME
    # Every file is taken (status 1: some were skipped, as not a kind the library keeps), a
    # duplicate too, so that both libraries hold the same documents whatever the order of a
    # folder's listing.
    cli "$side" "$work/$side.import" import "$lib" "${sources[@]}" --allow-duplicates || status=$?
    if [ "$status" -gt 1 ]; then
        echo "$side: import failed:" >&2
        cat "$work/$side.import" "$work/$side.import.err" >&2
        exit 2
    fi
    local imported=$EPOCHREALTIME
    if ! cli "$side" "$work/$side.index" index "$lib"; then
        echo "$side: index failed:" >&2
        cat "$work/$side.index" "$work/$side.index.err" >&2
        exit 2
    fi
    printf '%-8s %s; import %s s, index %s s (%s)\n' "$side" "$(tail -n 1 "$work/$side.import")" \
        "$(seconds "$start" "$imported")" "$(seconds "$imported" "$EPOCHREALTIME")" \
        "$(tail -n 1 "$work/$side.index")"
    libs[$side]=$lib
}

# The documents a side finds for a query, one path a line, sorted; "error ..." when the search
# failed (status 1 is "nothing found").
found() { # side, query
    local status=0
    cli "$1" "$work/found" search "${libs[$1]}" "$2" --limit 100000 || status=$?
    if [ "$status" -gt 1 ]; then
        echo "error $status: $(tr '\n' ' ' <"$work/found.err")"
        return
    fi
    # A line is name, folder, stored file (name_ID.ext) and passage, parted by tabs.
    awk -F '\t' '{ ext = $3; sub(/^.*\./, ".", ext); print ($2 == "" ? "" : $2 "/") $1 ext }' \
        "$work/found" | LC_ALL=C sort
}

corpus=("$@")
declare -A libs
library linux
cli windows "$work/started" libraries || true # Wine's own start is not the import's time
library windows
if [ "$(tail -n 1 "$work/linux.import")" != "$(tail -n 1 "$work/windows.import")" ]; then
    echo "DIFFERENT imports: the libraries do not hold the same documents" >&2
    exit 1
fi

same=0
total=0
while IFS= read -r query || [ -n "$query" ]; do
    query=${query%$'\r'}
    [[ -z "${query// /}" || "$query" == \#* ]] && continue
    total=$((total + 1))
    found linux "$query" >"$work/linux.found"
    found windows "$query" >"$work/windows.found"
    if cmp -s "$work/linux.found" "$work/windows.found"; then
        same=$((same + 1))
        printf 'same       %3d  %s\n' "$(wc -l <"$work/linux.found")" "$query"
    else
        printf 'DIFFERENT       %s\n' "$query"
        LC_ALL=C comm -23 "$work/linux.found" "$work/windows.found" | sed 's/^/    Linux only:   /'
        LC_ALL=C comm -13 "$work/linux.found" "$work/windows.found" | sed 's/^/    Windows only: /'
    fi
done <"$queries"
echo "$same of $total queries give the same documents"
[ "$same" -eq "$total" ]
