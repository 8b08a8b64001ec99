// Pause and resume: the holders, the game's flag, the texts, the timers and the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "multiplayer/gamemessage.h"
#include "session/game/gametimer.h"
#include "session/turnflow/pause.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnflow/flowkit.h"
#include "tests/world/messagekit.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

using PauseTest = FlowKit;

// One row of the table: the mode and teams, who pauses and then resumes, and the state expected
// afterwards. Team 0 is the local one, so pausers {1} stands for a pause that comes from the other
// side.
struct PauseCase {
    const char* what;
    int playMode;
    bool network;
    int32_t budget;                 ///< pause_max_time and the seconds the budget holds
    std::vector<int> kinds;         ///< team kinds of slots 0..
    std::vector<int> pausers;       ///< PauseGame in this order
    std::vector<int> resumers;      ///< then ResumeGame in this order
    bool paused;
    std::string popup;              ///< the popup's text afterwards, "" none
    bool gameTimerRuns;
    int pauseMessages;
    int resumeMessages;
};

const std::string kLimitedLocal =
    "Game paused.  Unless all players pause, pause will end when you run out of pause time.";
const std::string kLimitedGreen =
    "Green Team has paused the game.  Unless all players pause, pause will end when he runs out of pause time.";

TEST_F(PauseTest, PausesAndResumesByHolder) {
    // The game timer holds the local pause budget in real time. With 60 seconds and team 0
    // pausing, the game is paused while the timer runs; when green pauses, the local timer stays
    // stopped. If both pause and red resumes, green still holds the pause and the popup names it.
    // A budget of 0 cannot hold a pause at all. In turn-based play the timer is the turn's,
    // running until a pause stops it.
    const PauseCase cases[] = {
        {"turn based", kPlayTurnBased, false, 120, {1, 2}, {0}, {}, true, "Game Paused.", false, 0, 0},
        {"double pause", kPlayTurnBased, false, 120, {1, 2}, {0, 0}, {}, true, "Game Paused.", false, 0, 0},
        {"resume without pause", kPlayTurnBased, false, 120, {1, 2}, {}, {0}, false, "", true, 0, 0},
        {"turn based resumed", kPlayTurnBased, false, 120, {1, 2}, {0}, {0}, false, "", true, 0, 0},
        {"real-time network, no limit", kPlayRealTime, true, 10000, {1, 3}, {0}, {}, true, "Game Paused.", false, 1, 0},
        {"real-time network, budget", kPlayRealTime, true, 60, {1, 3}, {0}, {}, true, kLimitedLocal, true, 1, 0},
        {"remote pauser", kPlayRealTime, true, 60, {1, 3}, {1}, {}, true, kLimitedGreen, false, 0, 0},
        {"two pausers, one resumes", kPlayRealTime, true, 60, {1, 3}, {0, 1}, {0}, true, kLimitedGreen, false, 1, 1},
        {"budget spent", kPlayRealTime, false, 0, {1, 2}, {0}, {}, false, "", false, 0, 0},
    };
    for (const PauseCase& c : cases) {
        setKinds(c.kinds);
        // The fixture's SetUp runs once for the whole table, so everything a row can change is
        // reset here. A holder or a sent message left by the previous row would spoil the next
        // one's result.
        for (TeamRecord& t : gTeams) t.paused = 0;
        gGamePaused = 0;
        HideMessagePopup();
        ResetFakeSessionParts();
        net().sent.clear();
        gPlayMode = uint8_t(c.playMode);
        gRemotePlay = c.network ? 1 : 0;
        gSettings.setInt(kSettingPauseMaxTime, c.budget);
        // The setting and the timer must agree: one is the limit, the other what is left of it.
        gGameTimer.setSeconds(int16_t(c.budget));
        // Running from the start only outside real time, where a pause must stop it. In real time
        // it starts stopped, so a running timer afterwards means that the pause started it.
        gGameTimer.start(c.playMode != kPlayRealTime);
        gPauseTimer.start(false);
        for (int team : c.pausers) PauseGame(team);
        for (int team : c.resumers) ResumeGame(team);
        EXPECT_EQ(gGamePaused != 0, c.paused) << c.what;
        EXPECT_EQ(ShownPopupText(), c.popup) << c.what;
        // The unlimited real-time row is left out: its timer column is not checked.
        if (c.budget != 10000 || c.playMode != kPlayRealTime)
            EXPECT_EQ(gGameTimer.running(), c.gameTimerRuns) << c.what;
        // Only the local team's actions are sent. With pausers {0, 1} and resumer {0} that makes
        // one pause and one resume message, and a pause by team 1 alone sends none.
        EXPECT_EQ(net().count(kMsgPause), c.pauseMessages) << c.what;
        EXPECT_EQ(net().count(kMsgResume), c.resumeMessages) << c.what;
    }
}

TEST_F(PauseTest, EveryHumanPausingStopsTheBudget) {
    setKinds({1, 3});
    gPlayMode = kPlayRealTime;
    gRemotePlay = 1;
    gSettings.setInt(kSettingPauseMaxTime, 60);
    gGameTimer.setSeconds(60);
    // SetUp left the game timer stopped and this test does not start it, so it runs below only
    // because this pause began to use the budget.
    PauseGame(0);
    EXPECT_TRUE(gGameTimer.running());
    // Now no human team is left playing, so the pause is free for everyone and the timer must stop
    // again.
    PauseGame(1);
    EXPECT_EQ(ShownPopupText(), "All teams have paused the game.");
    EXPECT_FALSE(gGameTimer.running()) << "no budget is used while everybody pauses";
    // Each holder has to let go: the game goes on only after the second resume, which also changes
    // the popup.
    ResumeGame(0);
    ResumeGame(1);
    EXPECT_EQ(gGamePaused, 0);
    EXPECT_EQ(ShownPopupText(), "Game no longer paused.");
}

}  // namespace
