#!/usr/bin/env bash
# Installs what is missing, builds with the address and undefined-behaviour sanitizers
# (through ccache when it is there, which CMake finds), runs every test headless on every
# core (and the real-window smoke test under a virtual X server when one can start), then
# each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
# One build serves the tests and the fuzz targets: with clang, the libraries are also built
# for libFuzzer's coverage and the fuzz targets linked with it; without clang, GCC builds the
# tests and the fuzz targets replay their corpora through a small driver.
one_build=(-DQEL2_FUZZ=OFF)
if command -v clang++ >/dev/null; then
  one_build=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQEL2_FUZZ=ON)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DQEL2_SANITIZE=ON "${one_build[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# A failed test runs once more: the two-copy network games can still lose a race between
# the two machines on a loaded machine (a known fault being mended); a test that fails twice
# fails the run.
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2
scripts/fuzz.sh
