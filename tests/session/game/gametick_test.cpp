// The game tick on the virtual clock: the 41 ms gate, what a logic pass runs in each game
// state, the real-time autosave, the keep-alive of modal loops and the cheat penalty.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/ticks.h"
#include "multiplayer/placeholders.h"
#include "session/game/gametick.h"
#include "session/game/gametimer.h"
#include "session/mapview/mapterrain.h"
#include "multiplayer/gamemessage.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnkit.h"
#include "ui/dirtyrects.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/orderstate.h"

namespace {

using GameTickTest = TurnKit;

TEST_F(GameTickTest, FortyMillisecondsAfterTheLastStepOnlyRefreshesAndPolls) {
    const uint32_t steps = gStepSerial;
    // One millisecond short of a pass. The advance(1) further down makes it 41 and opens the gate,
    // and GameTick's result tells whether a pass ran.
    advance(40);
    EXPECT_FALSE(GameTick(0));
    EXPECT_EQ(gStepSerial, steps);
    EXPECT_EQ(CountFakePartsCalls("computerend"), 0);
    EXPECT_EQ(CountFakePartsCalls("mainview"), 0);  // nothing asked for a refresh
    EXPECT_FALSE(GameTick(1));
    EXPECT_EQ(CountFakePartsCalls("mainview"), 1);  // a full redraw refreshes at once
    advance(1);
    EXPECT_TRUE(GameTick(0));
    EXPECT_EQ(gStepSerial, steps + 1);
    EXPECT_EQ(CountFakePartsCalls("computerend"), 1);
}

TEST_F(GameTickTest, TheViewRefreshRedrawsQueuedTerrainLastFirstThenTheSpyCamThenTheMainView) {
    // Run with the spy camera shown and hidden; the call log is emptied each time so that the
    // whole order can be compared.
    for (const uint8_t shown : {1, 0}) {
        gViewRequests.terrainQueue = {UnitRect{0, 0, 63, 63}, UnitRect{640, 0, 703, 63}};
        gSquareRedrawRects.clear();
        // These rectangles exclude their far edges while the logged ones include them, so 192 and
        // 832 come out as 191 and 831. Both queues are drained from the back, the terrain queue
        // before the squares.
        gSquareRedrawRects.append(Rect{0, 640, 192, 832});
        gSquareRedrawRects.append(Rect{1280, 640, 1472, 832});
        gBordersDirty = 1;
        gSpyCamShown = shown;
        ResetFakeSessionParts();
        RefreshMapViews();
        std::vector<std::string> expected{"redrawqueue 640 0 703 63", "redrawqueue 0 0 63 63",
                                          "redrawqueue 1280 640 1471 831", "redrawqueue 0 640 191 831"};
        if (shown) expected.push_back("secondview");
        expected.push_back("mainview");
        EXPECT_EQ(gFakePartsCalls, expected) << int(shown);
        EXPECT_TRUE(gViewRequests.terrainQueue.empty());
        EXPECT_EQ(gSquareRedrawRects.count(), 0);
        EXPECT_EQ(gBordersDirty, 0);
    }
    gSpyCamShown = 0;
}

TEST_F(GameTickTest, TheComputerPlayersGetASecondSliceEveryOtherPass) {
    // The alternation may stand either way when the test begins, so the passes are compared with
    // this first value. It flips on each pass and is back where it started after four.
    const bool first = ComputerSliceAlternation();
    for (int pass = 0; pass < 4; ++pass) {
        advance(41);
        ASSERT_TRUE(GameTick(0));
        EXPECT_EQ(ComputerSliceAlternation(), pass % 2 == 0 ? !first : first) << "pass " << pass;
    }
    advance(10);
    GameTick(0);  // a gated pass leaves the alternation alone
    EXPECT_EQ(ComputerSliceAlternation(), first);
}

TEST_F(GameTickTest, ATurnStartSkipsUnitsAndComputerPlayersButKeepsTimersAndDrawing) {
    gGameState = kGameStateStarting;
    gGameTimer.setSeconds(60);
    gGameTimer.start(true);
    const uint32_t steps = gStepSerial;
    // A whole second passes in one tick, so the timer falls from 60 to 59 while no unit step is
    // counted.
    advance(1000);
    EXPECT_TRUE(GameTick(0));
    EXPECT_EQ(gStepSerial, steps);
    EXPECT_EQ(CountFakePartsCalls("computerend"), 0);
    EXPECT_EQ(CountFakePartsCalls("mainview"), 1);
    EXPECT_EQ(gGameTimer.seconds(), 59);
    char text[16];
    TurnTimerText(gGameTimer.seconds(), text, sizeof text);
    EXPECT_STREQ(text, "00:59");
}

TEST_F(GameTickTest, AfterTheGameIsLeftAPassProcessesUnitsAndStops) {
    gGameState = kGameStateLeaving;
    // The step count still rises by one, but the pass ends before the computer players and the
    // drawing.
    const uint32_t steps = gStepSerial;
    advance(41);
    EXPECT_TRUE(GameTick(0));
    EXPECT_EQ(gStepSerial, steps + 1);
    EXPECT_EQ(CountFakePartsCalls("mainview"), 0);
    EXPECT_EQ(CountFakePartsCalls("computerend"), 0);
}

TEST_F(GameTickTest, AGameTickInsideALogicPassRunsNoNestedPass) {
    // Stays -1 if the callback never runs, so the 0 expected below also proves that the inner tick
    // was tried.
    int inner = -1;
    gFakeComputerTurnEnd = [&inner] {
        // More than 41 ms, so time alone would let the inner tick through and only the running
        // pass can hold it back.
        advance(100);
        inner = GameTick(0) ? 1 : 0;
    };
    const uint32_t steps = gStepSerial;
    advance(41);
    EXPECT_TRUE(GameTick(0));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(gStepSerial, steps + 1);
    EXPECT_EQ(CountFakePartsCalls("computerend"), 1);
}

TEST_F(GameTickTest, TheRealTimeHostAsksForASaveOncePerThirtySecondsWhateverItsOwnSetting) {
    gPlayMode = kPlayRealTime;
    gRemotePlay = 1;
    gIsHost = 1;
    gSettings.setInt(kSettingAutoSave, 0);
    gLastAutosaveTick = 1000;
    // 30,001 ms is just past the limit, so the first tick asks for a save. The tick 41 ms later
    // must not ask again.
    advance(30001);
    GameTick(0);
    advance(41);
    GameTick(0);
    EXPECT_EQ(sent(), (Sent{{kMsgAutoSave, 0}})) << "the others asked to save";
    EXPECT_EQ(autosaveDescription(), "");  // its own autosave is off
    // With the 41 ms before it, this makes 30,041 ms since the last request, so a second one is
    // due.
    advance(30000);
    GameTick(0);
    EXPECT_EQ(net().count(kMsgAutoSave), 2);
    gRemotePlay = 0;
}

TEST_F(GameTickTest, TheRealTimeAutosaveWithoutNetworkSavesAsLastSave) {
    gPlayMode = kPlayRealTime;
    gSettings.setInt(kSettingGameFileType, 0);
    gSettings.setInt(kSettingAutoSave, 1);
    gLastAutosaveTick = 1000;
    advance(29959);
    GameTick(0);  // 29,959 ms since the last save
    advance(41);
    GameTick(0);  // 30,000: not yet
    EXPECT_EQ(autosaveDescription(), "");
    // The limit must be exceeded, not just reached: 29,959 + 41 = 30,000 does not save, and 30,041
    // does.
    advance(41);
    GameTick(0);
    EXPECT_EQ(autosaveDescription(), "Last Save");
    EXPECT_TRUE(net().sent.empty());
}

TEST_F(GameTickTest, TheKeepAliveWithoutNetworkFreezesUnitsAndRestartsTheFrame) {
    const uint32_t steps = gStepSerial;
    advance(500);
    RunBackgroundTick(0, 1);
    EXPECT_EQ(gStepSerial, steps);
    // The frame starts again from now, so the 500 ms spent waiting do not count towards the next
    // one.
    EXPECT_EQ(gFrameStartTick, GetTicks());
    EXPECT_EQ(gInBackgroundTick, 0);
}

TEST_F(GameTickTest, TheKeepAliveInANetworkGameRunsTheUnits) {
    gRemotePlay = 1;
    const uint32_t steps = gStepSerial;
    advance(500);
    RunBackgroundTick(0, 1);
    EXPECT_GT(gStepSerial, steps);
    EXPECT_EQ(gInBackgroundTick, 1);
    // A global that would otherwise carry the network game into the next test.
    gRemotePlay = 0;
}

TEST_F(GameTickTest, AFullKeepAliveIsAGameTickUnlessTheGameIsBeingLeftOrSetUp) {
    advance(41);
    RunBackgroundTick(1, 1);
    EXPECT_EQ(CountFakePartsCalls("computerend"), 1);
    gGameState = kGameStateSetup;
    // Opens the time gate again, so that the set-up state is the one reason why no second pass
    // runs.
    advance(41);
    RunBackgroundTick(1, 1);
    EXPECT_EQ(CountFakePartsCalls("computerend"), 1);
}

TEST_F(GameTickTest, TheCheaterLosesOneUnitAtATime) {
    UNITINFO* tanks[2] = {place(kTank, kKitRed, 2, 2), place(kTank, kKitRed, 5, 5)};
    place(kTank, kKitGreen, 9, 9);
    gCheatPenalty = 1;
    gCheatPenaltyTeam = kKitRed;
    auto exploding = [&tanks] {
        int n = 0;
        for (UNITINFO* tank : tanks) n += tank && tank->orders == ORDER_EXPLODE ? 1 : 0;
        return n;
    };
    PunishCheater();
    EXPECT_EQ(exploding(), 1);
    PunishCheater();  // one explosion at a time
    EXPECT_EQ(exploding(), 1);
    // A reference to the array slot, so that clearing it below also takes the removed tank out of
    // the count.
    UNITINFO*& gone = tanks[0]->orders == ORDER_EXPLODE ? tanks[0] : tanks[1];
    // Taking the exploding tank away stands for the end of its explosion and lets the next call
    // pick the other one.
    remove(gone);
    gone = nullptr;
    PunishCheater();
    EXPECT_EQ(exploding(), 1);
    for (UNITINFO*& tank : tanks)
        if (tank) remove(tank);
    // With none of the team's units left, the penalty ends by itself. Green's tank does not keep
    // it going.
    PunishCheater();
    EXPECT_EQ(gCheatPenalty, 0);
}

}  // namespace
