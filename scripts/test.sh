#!/usr/bin/env bash
# Installs what is missing, builds with the address and undefined-behaviour sanitizers
# (through ccache when it is there, which CMake finds), runs every test headless on every
# core (and the real-window smoke test under a virtual X server when one can start), then
# each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DQEL2_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300
scripts/fuzz.sh
