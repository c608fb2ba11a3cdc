#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the storage tests
# and the fuzzer under AddressSanitizer and UndefinedBehaviorSanitizer (clang), then the
# whole suite; the last lines are ctest's summary of the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

CC=clang-14 CXX=clang++-14 cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DJUANXIA_STORAGE_ONLY=ON -DJUANXIA_SANITIZE=ON -DJUANXIA_FUZZ=ON
cmake --build build-san -j "$jobs"
(cd build-san && ctest --output-on-failure -j "$jobs")

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
cd build && ctest --output-on-failure -j "$jobs"
