#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the storage tests
# and the fuzzer under AddressSanitizer and UndefinedBehaviorSanitizer (clang), then the
# whole suite; the last lines are ctest's summary of the whole suite.
#
#   bash scripts/test.sh                  as above
#   bash scripts/test.sh --sanitize-all   the whole program and every test built with clang
#                                         under AddressSanitizer and UndefinedBehaviorSanitizer
#                                         in build-san-all, then every test run there (long:
#                                         about half an hour on two cores)
set -euo pipefail
cd "$(dirname "$0")/.."

sanitizeAll=0
for arg in "$@"; do
    case "$arg" in
    --sanitize-all) sanitizeAll=1 ;;
    *)
        echo "usage: bash scripts/test.sh [--sanitize-all]" >&2
        exit 2
        ;;
    esac
done

bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

if [ "$sanitizeAll" = 1 ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-san-all -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJUANXIA_SANITIZE=ON "${launcher[@]}"
    cmake --build build-san-all -j "$jobs"
    cd build-san-all && ctest --output-on-failure -j "$jobs"
    exit
fi

CC=clang-14 CXX=clang++-14 cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJUANXIA_STORAGE_ONLY=ON -DJUANXIA_SANITIZE=ON -DJUANXIA_FUZZ=ON
cmake --build build-san -j "$jobs"
(cd build-san && ctest --output-on-failure -j "$jobs")

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
cd build && ctest --output-on-failure -j "$jobs"
