#include "tests/sessiongame/gamechild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "VRK/mouse.h"
#include "VRK/winmain.h"
#include "platform/sysinput.h"
#include "platform/sysexit.h"
#include "session/gamemain.h"
#include "session/savedgame.h"
#include "ui/gamescreen.h"

namespace {

int gStepTimer = -1;

}  // namespace

int RunGameInChild(const std::string& folder, uint32_t periodMs, SysTimerFn step,
                   const std::function<void()>& prepare) {
    namespace fs = std::filesystem;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        for (const fs::directory_entry& e : fs::directory_iterator(QEL2_TEST_GAME_DIR))
            if (e.path().filename() != "qel2.ini") fs::create_symlink(e.path(), fs::path(folder) / e.path().filename());
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (prepare) prepare();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // its own single-instance locks
        sysClockSetVirtual(true, 1000);
        gStepTimer = sysTimerStart(periodMs, step, nullptr);
        sysAtExit([] { sysTimerStop(gStepTimer); });  // the oldest handler: it runs last
        char name[] = "qel2";
        char* argv[] = {name, nullptr};
        vrkMain(1, argv, GameMain);  // as the program's main does
        _exit(125);  // the game never returns
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
}

bool ClickStep(int32_t x, int32_t y, int& phase) {
    if (phase == 0) {
        int32_t cx = 0, cy = 0;
        mouseGetPosition(&cx, &cy);
        sysInjectMouseMotion(x - cx, y - cy);
    } else {
        sysInjectMouseButton(0, phase == 1);
    }
    mousePoll();
    PollMouseButtons();
    phase = (phase + 1) % 3;
    return phase == 0;
}

std::string CampaignMissionAsCustomGame() {
    std::ifstream in(std::string(QEL2_TEST_GAME_DIR) + "/save11.cam", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= kSaveHeaderSize) return {};
    bytes[kHeaderType] = char(kFileCustom);
    bytes[kHeaderMission] = bytes[kHeaderMission + 1] = 0;
    return bytes;
}

std::string FirstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}
