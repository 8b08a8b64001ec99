// The turn timer and the pause-budget refill on the virtual clock.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "session/game/gametimer.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnkit.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

namespace {

using GameTimerTest = TurnKit;

// Drives the global game timer and pause timer on TurnKit's virtual clock. A test sets the
// seconds, starts the timer, moves the clock with advance and then calls tick, which turns the
// milliseconds passed into whole seconds. The two timers are linked: a full interval of the pause
// timer pays a second into the game timer, so the refill test watches both. Play mode, local team
// and remote play are globals that change what zero, pause and the warning mean.
TEST_F(GameTimerTest, NoLimitShowsInfiniteAndNeverCountsDown) {
    gGameTimer.setSeconds(GameTimer::kNoLimit);
    gGameTimer.start(true);
    EXPECT_FALSE(gGameTimer.running());
    advance(5000);
    EXPECT_FALSE(gGameTimer.tick());
    EXPECT_EQ(gGameTimer.seconds(), GameTimer::kNoLimit);
    char text[16];
    EXPECT_EQ(TurnTimerText(gGameTimer.seconds(), text, sizeof text), 2);
    EXPECT_STREQ(text, "infinite");
}

TEST_F(GameTimerTest, ATickAfterTwoAndAHalfSecondsTakesTwoAndLosesTheHalf) {
    gGameTimer.setSeconds(100);
    gGameTimer.start(true);
    advance(2500);
    EXPECT_TRUE(gGameTimer.tick());
    // Of the 2500 ms, two whole seconds are taken: 100 - 2 = 98.
    EXPECT_EQ(gGameTimer.seconds(), 98);
    advance(500);  // the half second before was dropped with the new stamp
    // Measured from the new stamp just 500 ms have passed, less than a second, so nothing is
    // taken.
    EXPECT_FALSE(gGameTimer.tick());
    EXPECT_EQ(gGameTimer.seconds(), 98);
    char text[16];
    EXPECT_EQ(TurnTimerText(gGameTimer.seconds(), text, sizeof text), 5);
    // 98 seconds are 1 * 60 + 38.
    EXPECT_STREQ(text, "01:38");
}

TEST_F(GameTimerTest, ReachingZeroStopsAndExpiresOutsideRealTime) {
    gGameTimer.setSeconds(2);
    gGameTimer.start(true);
    advance(5000);
    EXPECT_TRUE(gGameTimer.tick());
    // Five seconds passed with two left, and the count stops at 0 instead of going to -3.
    EXPECT_EQ(gGameTimer.seconds(), 0);
    EXPECT_FALSE(gGameTimer.running());
    EXPECT_TRUE(gGameTimer.isExpired());
    EXPECT_TRUE(IsTurnTimerExpired());
    gPlayMode = kPlayRealTime;
    // In real time a count of zero does not end the turn; leaving the game does, whatever the play
    // mode.
    EXPECT_FALSE(gGameTimer.isExpired());
    gGameState = kGameStateLeaving;
    EXPECT_TRUE(gGameTimer.isExpired());
}

TEST_F(GameTimerTest, RealTimeExpiryEndsTheLocalTeamsPause) {
    gPlayMode = kPlayRealTime;
    gLocalTeam = 1;
    gGameTimer.setSeconds(1);
    gGameTimer.start(true);
    advance(1000);
    gGameTimer.tick();
    // The 1 in the recorded call is the local team set above.
    EXPECT_EQ(CountFakePartsCalls("resume 1"), 1);
}

TEST_F(GameTimerTest, TheWarningPlaysOncePerArmingForTheTeamWhoseTurnItIs) {
    gGameTimer.setSeconds(21);
    EXPECT_TRUE(gGameTimer.warningArmed());
    gGameTimer.draw(false);
    EXPECT_TRUE(gGameTimer.warningArmed());  // more than 20 s left
    // At exactly 20 the warning is due, and drawing it uses up the arming.
    gGameTimer.setSeconds(20);
    gGameTimer.draw(false);
    EXPECT_FALSE(gGameTimer.warningArmed());
    gGameTimer.setSeconds(19);  // 20 or fewer do not re-arm
    EXPECT_FALSE(gGameTimer.warningArmed());
    gGameTimer.setSeconds(25);
    EXPECT_TRUE(gGameTimer.warningArmed());
    gTurnTeam = 1;  // another team's turn: the warning stays armed
    gGameTimer.setSeconds(20);
    gGameTimer.draw(false);
    EXPECT_TRUE(gGameTimer.warningArmed());
}

TEST_F(GameTimerTest, PauseStopsOutsideANetworkGameAndResumeRestarts) {
    gGameTimer.setSeconds(60);
    gGameTimer.start(true);
    gGameTimer.pause();
    EXPECT_FALSE(gGameTimer.running());
    gGameTimer.resume();
    EXPECT_TRUE(gGameTimer.running());
    gRemotePlay = 1;
    gGameTimer.pause();
    EXPECT_TRUE(gGameTimer.running());  // the turn goes on behind a menu
    // The flag is global, so it is put back before the test ends.
    gRemotePlay = 0;
}

TEST_F(GameTimerTest, GameTimeCountsFromTheSetSeconds) {
    gGameTimer.setGameTime(100);
    advance(3500);
    // 3500 ms hold three whole seconds: 100 + 3.
    EXPECT_EQ(GameTimeSeconds(), 103);
}

struct PauseIncomeCase {
    int32_t pauseMaxTime;
    int16_t seconds;
};

// TurnKit serves the plain tests too, so the parameter interface is added here by a second base.
class PauseIncomeInterval : public TurnKit, public testing::WithParamInterface<PauseIncomeCase> {};

// 720 / 10 gives 72 and 720 / 720 gives 1. 720 / 10000 is 0 in whole numbers and is raised to 1. A
// budget of 0 has no interval, so the timer shows no limit and does not run.
TEST_P(PauseIncomeInterval, IsSevenHundredTwentyOverTheBudgetAtLeastOne) {
    gSettings.setInt(kSettingPauseMaxTime, GetParam().pauseMaxTime);
    // The reset works the interval out from the setting, so the setting must be written first.
    gPauseTimer.reset();
    EXPECT_EQ(gPauseTimer.seconds(), GetParam().seconds);
    if (GetParam().pauseMaxTime == 0) EXPECT_FALSE(gPauseTimer.running());
}

INSTANTIATE_TEST_SUITE_P(Budgets, PauseIncomeInterval,
                         testing::Values(PauseIncomeCase{0, GameTimer::kNoLimit}, PauseIncomeCase{10, 72},
                                         PauseIncomeCase{720, 1}, PauseIncomeCase{10000, 1}));

TEST_F(GameTimerTest, TheIncomeTimerGivesASecondBackPerIntervalUntilTheBudgetIsFull) {
    gSettings.setInt(kSettingPauseMaxTime, 10);
    gGameTimer.setSeconds(8);
    gPauseTimer.reset();
    gPauseTimer.start(true);
    advance(72000);
    EXPECT_TRUE(gPauseTimer.tick());
    EXPECT_EQ(gGameTimer.seconds(), 9);
    // The interval begins again by itself: no reset or start is called between the ticks.
    EXPECT_EQ(gPauseTimer.seconds(), 72);
    advance(72000);
    gPauseTimer.tick();
    EXPECT_EQ(gGameTimer.seconds(), 10);
    advance(72000);
    gPauseTimer.tick();
    EXPECT_EQ(gGameTimer.seconds(), 10);  // full: the income stops
    EXPECT_FALSE(gPauseTimer.running());
}

}  // namespace
