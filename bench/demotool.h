/** @file demotool.h Running the demonstration tool from a benchmark: its work folder, its
 *  command line and the lines it prints. */
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

/** The environment variable's value, or the fallback when it is unset or empty. */
inline std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

/** The text in single quotes, for a shell command line. */
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

/** A fresh work folder under /tmp that removes itself; empty() when none could be made. */
class DemoToolFolder {
public:
    DemoToolFolder() {
        char name[] = "/tmp/qel2-demotool-XXXXXX";
        if (mkdtemp(name)) path_ = name;
    }
    ~DemoToolFolder() {
        if (!path_.empty()) std::system(("rm -rf " + Quoted(path_)).c_str());
    }
    DemoToolFolder(const DemoToolFolder&) = delete;
    DemoToolFolder& operator=(const DemoToolFolder&) = delete;
    bool empty() const { return path_.empty(); }
    /** The game folder the tool makes inside. */
    std::string game() const { return path_ + "/game"; }

private:
    std::string path_;
};

/** Runs the tool with the mode and its arguments in the folder; what it printed (the last
 *  newline cut), or an error message in `error` when it did not start or failed. */
inline std::string RunDemoTool(const DemoToolFolder& folder, const std::string& mode, const std::string& arguments,
                               std::string& error) {
    const std::string command = Quoted(QEL2_DEMOGAMES) + " " + mode + " " + Quoted(QEL2_GAME_DIR) + " " +
                                Quoted(folder.game()) + " " + arguments;
    std::string line;
    FILE* out = popen(command.c_str(), "r");
    if (!out) {
        error = "the tool did not start";
        return line;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) line += buffer;
    if (pclose(out) != 0) error = "the tool failed";
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

/** The benchmark's one iteration of the fast-forward: six computer teams on world 0 for the
 *  rounds in a fresh work folder; the tool's line is the benchmark's label. */
inline void FastForwardIteration(benchmark::State& state, const std::string& rounds) {
    DemoToolFolder folder;
    if (folder.empty()) {
        state.SkipWithError("no work folder");
        return;
    }
    std::string line;
    for (auto _ : state) {
        std::string error;
        line = RunDemoTool(folder, "--fast", rounds + " 6 0 0", error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetLabel(line);
}
