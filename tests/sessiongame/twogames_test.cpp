// Two games one after the other in one process: the second plays exactly as it would in a
// fresh process (the same world at its end, the same team statistics), so nothing of the
// first game leaks into the next. The games are the data set's first demonstration, played
// twice from the idle main menu (the second demonstration's file is a copy of the first),
// each game from the same seed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/settingstable.h"
#include "platform/sysinput.h"
#include "session/game/gamereset.h"
#include "session/game/roundloop.h"
#include "tests/sessiongame/gamechild.h"
#include "tests/support/scratch.h"
#include "tests/world/worldhash.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kScanE = 0x12;
constexpr uint32_t kStepMs = 500;
constexpr int kMaxSteps = 40000;
/** Every game's seed, which in play comes from the clock at the game's start. */
constexpr uint32_t kGameSeed = 0x5EED;

int gSteps = 0;
int gGamesToPlay = 0;
std::atomic<int> gGamesEnded{0};

/** At each game's end: its turn, the world's hash and every team's statistics and score,
 *  one line per game. */
void recordGameEnd() {
    std::ostringstream line;
    line << gTurnNumber << " " << std::hex << WorldStateHash("world.bin") << std::dec;
    for (const TeamRecord& team : gTeams) {
        for (int16_t count : team.event_counts) line << " " << count;
        line << " / " << team.score;
    }
    std::ofstream("games.txt", std::ios::app) << line.str() << "\n";
    ++gGamesEnded;
}

/** Once the games are over and the menu is back, E leaves the game. */
void watch(void*) {
    if (++gSteps > kMaxSteps) _exit(124);
    if (gGamesEnded < gGamesToPlay || gGameState != kGameStateLeaving) return;
    if (gSettings.getInt(kSettingGameFileType) == 5) return;  // still in the demonstration
    sysInjectKey(kScanE, true);
    sysInjectKey(kScanE, false);
}

/** Plays `games` demonstrations of the first demonstration's file in one child process and
 *  returns the lines it recorded. */
std::vector<std::string> playDemonstrations(int games) {
    ScratchDir folder;
    const int status = RunGameInChild(folder.path(), kStepMs, watch, [games] {
        std::ofstream(kSettingsFileName, std::ios::binary) << DefaultSettingsText();
        fs::remove("save2.dmo");
        fs::create_symlink(fs::path(QEL2_TEST_GAME_DIR) / "save1.dmo", "save2.dmo");
        gGamesToPlay = games;
        gGameEndObserver = recordGameEnd;
        gGameSeedSource = [] { return kGameSeed; };
    });
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    std::ifstream in(folder.path() + "/games.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TwoGames, TheSecondGameInAProcessEndsAsInAFreshProcess) {
    ASSERT_TRUE(fs::exists(std::string(QEL2_TEST_GAME_DIR) + "/save1.dmo")) << "the data set has its demonstrations";
    const std::vector<std::string> fresh = playDemonstrations(1);
    const std::vector<std::string> twice = playDemonstrations(2);
    ASSERT_EQ(fresh.size(), 1u);
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], fresh[0]) << "the first game of a process";
    EXPECT_EQ(twice[1], fresh[0]) << "the second game of a process";
}

}  // namespace
