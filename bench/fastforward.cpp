// A long headless game: the demonstration tool's fast-forward plays six computer teams on
// world 0 for 100 rounds (QEL2_FASTFORWARD_ROUNDS sets another count) on the virtual clock,
// one process per run; the time is the whole run's, start-up and saving included. The
// tool's own figures (rounds per second, the saved world's hash) are the counters' labels.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void BM_FastForwardSixComputerTeams(benchmark::State& state) {
    const char* rounds = std::getenv("QEL2_FASTFORWARD_ROUNDS");
    const std::string count = rounds && *rounds ? rounds : "100";
    char work[] = "/tmp/qel2-fastforward-XXXXXX";
    if (!mkdtemp(work)) {
        state.SkipWithError("no work folder");
        return;
    }
    const std::string command = Quoted(QEL2_DEMOGAMES) + " --fast " + Quoted(QEL2_GAME_DIR) + " " + Quoted(work) +
                                "/game " + count + " 6 0 0";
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
        if (pclose(out) != 0) {
            state.SkipWithError("the fast-forward failed");
            break;
        }
    }
    while (!line.empty() && line.back() == '\n') line.pop_back();
    state.SetLabel(line);
    std::system(("rm -rf " + Quoted(work)).c_str());
}
BENCHMARK(BM_FastForwardSixComputerTeams)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
