// The start-up movie as a player meets it: qel2 on the generated data shows the intro's
// frames, a key ends it early, and the loading screen and the main menu follow.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/sysdisplay.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "ui/movie.h"

namespace {

constexpr uint8_t kScanSpace = 0x39;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanE = 0x12;
constexpr uint32_t kStepMs = 100;
constexpr int kMaxSteps = 3000;
constexpr int kSkipAfterFrames = 5;  // steps into the movie before the key
constexpr unsigned kRealSecondsLimit = 120;

void key(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

int gSteps = 0, gMovieSteps = 0;
bool gSkipped = false, gEnded = false;
int gAfter = 0;

void introStep(void*) {
    if (++gSteps > kMaxSteps) _exit(124);
    if (gMoviePlaying) {
        ++gMovieSteps;
        if (gMovieSteps == 2) {
            // A frame of the movie on the display: more than one colour.
            std::vector<uint16_t> frame = sysDisplayReadback();
            std::set<uint16_t> colours(frame.begin(), frame.end());
            std::ofstream("movie.txt") << colours.size() << "\n";
        }
        if (gMovieSteps == kSkipAfterFrames && !gSkipped) {
            std::ofstream("skip.txt") << sysTicks() << "\n";
            key(kScanSpace);
            gSkipped = true;
        }
        return;
    }
    if (!gEnded && gMovieSteps > 0) {
        std::ofstream("ended.txt") << sysTicks() << "\n";
        gEnded = true;
    }
    // The main menu: E leaves it, Enter passes each closing picture.
    if (!gEnded) return;
    ++gAfter;
    if (gAfter == 10) key(kScanE);
    if (gAfter > 10) key(kScanEnter);
}

long number(const std::string& path) {
    std::ifstream in(path);
    long v = -1;
    in >> v;
    return v;
}

TEST(IntroMovie, PlaysAtTheStartEndsAtAKeyAndTheMainMenuFollows) {
    ScratchDir folder;
    const int status = RunGameInChild(folder.path(), kStepMs, introStep, [] {
        alarm(kRealSecondsLimit);
        ScriptDuringMovie(true);
    });
    EXPECT_EQ(status, 0) << "the main menu's Exit ends the game";
    EXPECT_GT(number(folder.path() + "/movie.txt"), 8) << "the movie's frame shows a picture";
    const long skip = number(folder.path() + "/skip.txt"), ended = number(folder.path() + "/ended.txt");
    ASSERT_GT(skip, 0);
    ASSERT_GT(ended, skip);
    EXPECT_LT(ended - skip, 1000) << "the key ended the movie early (it runs three seconds)";
}

}  // namespace
