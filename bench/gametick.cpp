// One logic pass of a whole game: the demonstration tool's tick mode plays six computer teams
// on world 0 for a few rounds (QEL2_GAMETICK_ROUNDS, 3 by default) on the virtual clock, then
// times 200 logic passes of the game tick (QEL2_GAMETICK_PASSES) one by one; the reported
// time is their median, the tool's line (units on the map, passes, median and mean) the label.
// Beside it, the reference: one copy of a whole 640 x 480 frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/demotool.h"

namespace {

void BM_GameTickLogicPass(benchmark::State& state) {
    DemoToolFolder folder;
    if (folder.empty()) {
        state.SkipWithError("no work folder");
        return;
    }
    const std::string arguments = EnvOr("QEL2_GAMETICK_ROUNDS", "3") + " " + EnvOr("QEL2_GAMETICK_PASSES", "200");
    std::string line;
    for (auto _ : state) {
        std::string error;
        line = RunDemoTool(folder, "--tick", arguments, error);
        double median = 0;
        const char* at = std::strstr(line.c_str(), "median_us ");
        if (error.empty() && (!at || std::sscanf(at, "median_us %lf", &median) != 1)) error = "no median printed";
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(median / 1e6);
    }
    state.SetLabel(line);
}
BENCHMARK(BM_GameTickLogicPass)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<unsigned char> from(640 * 480, 7), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
