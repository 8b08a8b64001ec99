// A long headless game: the demonstration tool's fast-forward plays six computer teams on
// world 0 for 100 rounds (QEL2_FASTFORWARD_ROUNDS sets another count) on the virtual clock,
// one process per run; the time is the whole run's, start-up and saving included. The
// tool's own figures (rounds per second, the saved world's hash) are the counters' labels.
#include <benchmark/benchmark.h>

#include "bench/demotool.h"

namespace {

void BM_FastForwardSixComputerTeams(benchmark::State& state) {
    FastForwardIteration(state, EnvOr("QEL2_FASTFORWARD_ROUNDS", "100"));
}
BENCHMARK(BM_FastForwardSixComputerTeams)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
