// One logic pass of a whole game: the demonstration tool's tick mode plays six computer teams
// on world 0 for a few rounds (QEL2_GAMETICK_ROUNDS, 3 by default) on the virtual clock, then
// times 200 logic passes of the game tick (QEL2_GAMETICK_PASSES) one by one; the reported
// time is their median, the tool's line (units on the map, passes, median and mean) the label.
// Beside it, the reference: one copy of a whole 640 x 480 frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

void BM_GameTickLogicPass(benchmark::State& state) {
    char work[] = "/tmp/qel2-gametick-XXXXXX";
    if (!mkdtemp(work)) {
        state.SkipWithError("no work folder");
        return;
    }
    const std::string command = Quoted(QEL2_DEMOGAMES) + " --tick " + Quoted(QEL2_GAME_DIR) + " " + Quoted(work) +
                                "/game " + EnvOr("QEL2_GAMETICK_ROUNDS", "3") + " " +
                                EnvOr("QEL2_GAMETICK_PASSES", "200");
    std::string line;
    for (auto _ : state) {
        FILE* out = popen(command.c_str(), "r");
        if (!out) {
            state.SkipWithError("the tool did not start");
            break;
        }
        char buffer[256];
        line.clear();
        while (std::fgets(buffer, sizeof buffer, out)) line += buffer;
        double median = 0;
        const char* at = std::strstr(line.c_str(), "median_us ");
        if (pclose(out) != 0 || !at || std::sscanf(at, "median_us %lf", &median) != 1) {
            state.SkipWithError("the tick mode failed");
            break;
        }
        state.SetIterationTime(median / 1e6);
    }
    while (!line.empty() && line.back() == '\n') line.pop_back();
    state.SetLabel(line);
    std::system(("rm -rf " + Quoted(work)).c_str());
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
