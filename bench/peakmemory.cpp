// Peak resident memory of a six-team game in its middle: the demonstration tool's
// fast-forward plays six computer teams on world 0 for 30 rounds (QEL2_PEAKMEMORY_ROUNDS sets
// another count) in a process of its own, and the benchmark reports the most memory that
// process held resident (the system's own count for the children it waited for).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/demotool.h"

namespace {

void BM_PeakMemorySixTeamMidGame(benchmark::State& state) {
    FastForwardIteration(state, EnvOr("QEL2_PEAKMEMORY_ROUNDS", "30"));
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);  // the largest child waited for: the tool
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemorySixTeamMidGame)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
