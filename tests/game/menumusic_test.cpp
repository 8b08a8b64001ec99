// The game program started on SDL's disk audio driver, which records what the game plays:
// once the menu music starts the recording is no longer silent, and the game still ends
// cleanly through its exit handlers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"

namespace {

namespace fs = std::filesystem;

/** Whether the recording of 16-bit samples holds one that is not 0. */
bool hasSound(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char sample[2];
    while (in.read(sample, 2))
        if (sample[0] != 0 || sample[1] != 0) return true;
    return false;
}

TEST(GameProgram, PlaysTheMenuMusicThroughTheAudioDevice) {
    ScratchDir scratch;
    for (const fs::directory_entry& e : fs::directory_iterator(testPath("QEL2_TEST_GAME_DIR")))
        fs::create_symlink(e.path(), fs::path(scratch.path()) / e.path().filename());
    const std::string recording = scratch.path() + "/audio.raw";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);  // its own single-instance locks
        const char* program = testPath("QEL2_PROGRAM");
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    bool heard = false;
    for (int wait = 0; wait < 300 && !heard; ++wait) {  // up to 30 s on a loaded machine
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        heard = hasSound(recording);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            ADD_FAILURE() << "the game ended early, status " << status;
            child = 0;
            break;
        }
    }
    EXPECT_TRUE(heard);
    if (child > 0) {
        // SDL turns the signal into the window's quit event: the game leaves through its exit
        // handlers, the sound's among them, and ends normally.
        kill(child, SIGTERM);
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace
