// Writes the default data set's mission files into the game folder, or checks the ones there:
// missionfiles <game folder> [--check]. The game library starts headless on the virtual clock
// (the same bytes every build) with the folder's resource file and world.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VRK/winmain.h"
#include "core/settings.h"
#include "platform/sysexit.h"
#include "platform/systime.h"
#include "session/startup.h"
#include "tools/missionfiles/missionfiles.h"

namespace {

bool gCheckOnly = false;

/** The start-up steps a mission file needs: the screen, the resource file (with the unit
 *  types and base values it brings), the clans. */
bool startLibrary() {
    for (const InitStep& step : kInitStepsDefault) {
        const std::string name = step.name;
        if (name != "screen" && name != "resources" && name != "clans and cursors") continue;
        if (step.run() != 0) {
            std::fprintf(stderr, "missionfiles: start-up step %s failed\n", step.name);
            return false;
        }
    }
    return true;
}

int missionFilesMain(int, char**) {
    const std::string defaults = DefaultSettingsText();
    gSettings.loadText(defaults.data(), defaults.size());
    if (!startLibrary()) sysExit(1);
    std::vector<std::string> problems;
    const bool ok = gCheckOnly ? CheckMissionFiles(&problems) : WriteMissionFiles(&problems) && CheckMissionFiles(&problems);
    for (const std::string& p : problems) std::fprintf(stderr, "missionfiles: %s\n", p.c_str());
    sysExit(ok ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--check") != 0)) {
        std::fprintf(stderr, "usage: %s game-folder [--check]\n", argv[0]);
        return 2;
    }
    gCheckOnly = argc == 3;
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "%s: cannot enter %s\n", argv[0], argv[1]);
        return 1;
    }
    sysClockSetVirtual(true, 1000);
    char name[] = "missionfiles";
    char* args[] = {name, nullptr};
    return vrkMain(1, args, missionFilesMain);
}
