#!/usr/bin/env bash
# Long fuzzing runs: scripts/fuzz.sh SECONDS [TARGET...]
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer, the
# storage library instrumented for coverage) in build-fuzz and runs each TARGET (default:
# every target) for SECONDS, one after another, keeping the grown corpus in
# build-fuzz/corpus-TARGET between runs. A crash leaves its input in build-fuzz/artifacts/
# and makes the script fail.
set -euo pipefail
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [TARGET...]" >&2
    exit 2
fi
seconds=$1
shift
cd "$(dirname "$0")/.."
root=$PWD
declare -A corpus=([fuzz_load]=corpus [fuzz_ledger]=corpus-ledger)
# As in fuzz/CMakeLists.txt: the settings reader's cache is no leak.
declare -A extra=([fuzz_load]="" [fuzz_ledger]="-detect_leaks=0")
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_load fuzz_ledger)

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJUANXIA_STORAGE_ONLY=ON -DJUANXIA_SANITIZE=ON -DJUANXIA_FUZZ=ON \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build-fuzz --target "${targets[@]}"
mkdir -p build-fuzz/artifacts
status=0
for t in "${targets[@]}"; do
    seeds=${corpus[$t]:-}
    if [ -z "$seeds" ]; then
        echo "unknown target $t" >&2
        exit 2
    fi
    mkdir -p "build-fuzz/corpus-$t"
    echo "== $t for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1 "build-fuzz/bin/$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/artifacts/$t-" ${extra[$t]} \
        "build-fuzz/corpus-$t" "fuzz/$seeds" || status=$?
    echo "== $t exit $status"
done
exit $status
