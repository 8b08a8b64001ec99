#!/usr/bin/env bash
# Runs every fuzz target for a short, bounded time with libFuzzer when clang is there, as
# many side by side as there are cores.
# The seed corpora are also replayed as ordinary tests by the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QEL2_FUZZ_SECONDS:-10}
command -v clang++ >/dev/null || { echo "fuzz: clang++ not found, skipped"; exit 0; }
targets=$(ls fuzz/*.cpp 2>/dev/null | grep -v '/replay_main.cpp$' || true)
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }
# The test command's one build has the fuzz targets when clang made it; else they get a
# build of their own.
build=build-asan
if ! grep -q '^QEL2_FUZZ:BOOL=ON' build-asan/CMakeCache.txt 2>/dev/null; then
  build=build-fuzz
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQEL2_FUZZ=ON \
        -DQEL2_TESTS=OFF -DQEL2_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target fuzzers
jobs=$(nproc)
# One target's bounded run; its log is shown when it fails.
run_target() {
  local name=$1 work
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  # The targets' own output (a fatal exit's message on standard error, for one, at nearly
  # every input) is dropped, so the log holds the fuzzer's and the sanitizers' reports.
  if ! "$build/fuzz/fuzz_$name" -artifact_prefix="$work.crash-" -max_total_time="$seconds" -rss_limit_mb=2048 \
       -close_fd_mask=3 -print_final_stats=0 "$work" >"$work.log" 2>&1; then
    tail -50 "$work.log"
    echo "fuzz: $name FAILED (inputs that failed: $work.crash-*)"
    return 1
  fi
  rm -rf "$work" "$work.log"
}
# The targets run side by side, one per core.
failed=0
for src in $targets; do
  name=$(basename "$src" .cpp)
  # Every target is built and run: one that is missing fails the step.
  [ -x "$build/fuzz/fuzz_$name" ] || { echo "fuzz: $name was not built"; failed=1; continue; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
  run_target "$name" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
[ "$failed" -eq 0 ] || { echo "fuzz: a target FAILED"; exit 1; }
echo "fuzz: all targets passed"
