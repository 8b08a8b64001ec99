// The round loop: the order of the teams' turns by team kind and play mode, resuming a
// loaded game, the end of round, the turn share and the end of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/combatmaps.h"
#include "session/rules/objectives.h"
#include "core/settings.h"
#include "session/game/gametimer.h"
#include "session/mapview/mapterrain.h"
#include "session/game/roundloop.h"
#include "session/game/teamturn.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/gameinput_fake.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/support/exitcatch.h"
#include "tests/session/turnkit.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/unitlists.h"
#include "ui/controlpanel.h"

namespace {

class RoundLoopTest : public TurnKit {
protected:
    /** Plays a game of the kinds in the play mode for the rounds: every turn in play of a
     *  team is recorded once in fTurns, the local player ends the local turn at its first
     *  input, the computer teams end theirs at their end-of-turn check, and the game is left
     *  when the turn number passes the rounds. */
    void play(int playMode, const std::vector<int>& kinds, int rounds, int mode = kPlayGameNew) {
        setKinds(kinds);
        for (int team = kPlayerTeamCount - 1; team >= 0; --team)
            if (gTeams[team].kind == kTeamLocalHuman) gLocalTeam = uint8_t(team);
        gPlayMode = uint8_t(playMode);
        gTurnNumber = 1;
        gFakeStartGame = [](int) {
            makeMap(kMapSide, kMapSide);  // the game start loads a world
            gGameState = kGameStateTurnInPlay;
        };
        gFakeGameInput = [this, rounds] {
            advance(41);  // the next pass is a logic pass
            if (gTurnNumber > rounds) {
                gGameState = kGameStateLeaving;
                return;
            }
            noteTurn();
            if (gGameState == kGameStateTurnInPlay && !gTeams[gLocalTeam].turn_ended &&
                (gPlayMode != kPlayTurnBased || gTurnTeam == gLocalTeam))
                EndTurn(gLocalTeam);
        };
        gFakeComputerTurnEnd = [this] {
            if (gGameState != kGameStateTurnInPlay && gGameState != kGameStateTurnEnded) return;
            for (int team = 0; team < kPlayerTeamCount; ++team) {
                if (gTeams[team].kind != kTeamComputer || gTeams[team].turn_ended) continue;
                if (gPlayMode == kPlayTurnBased && team != gTurnTeam) continue;
                noteTurn(team);
                EndTurn(team);
                return;
            }
        };
        PlayGame(mode);
    }
    void noteTurn(int team = -1) {
        if (team < 0) team = gPlayMode == kPlayTurnBased ? gTurnTeam : gLocalTeam;
        const std::string entry = std::to_string(gTurnNumber) + ":" + std::to_string(team);
        if (std::find(fTurns.begin(), fTurns.end(), entry) == fTurns.end()) fTurns.push_back(entry);
    }
    std::vector<std::string> fTurns;
};

struct TurnOrderCase {
    const char* name;
    int playMode;
    std::vector<int> kinds;
    std::vector<std::string> turns;  ///< "round:team" as each team's turn was in play
    int computerTurnStarts;          ///< StartComputerTurn calls, the third round's start included
};

class TurnOrder : public RoundLoopTest, public testing::WithParamInterface<TurnOrderCase> {};

TEST_P(TurnOrder, FollowsTheTeamKindsAndThePlayMode) {
    const TurnOrderCase& c = GetParam();
    play(c.playMode, c.kinds, 2);
    EXPECT_EQ(fTurns, c.turns);
    EXPECT_EQ(CountFakePartsCalls("computerturn"), c.computerTurnStarts);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TurnOrder,
    testing::Values(
        TurnOrderCase{"TurnBasedHumanThenComputer", kPlayTurnBased, {1, 2}, {"1:0", "1:1", "2:0", "2:1"}, 2},
        TurnOrderCase{"TurnBasedSkipsEmptyAndEliminated", kPlayTurnBased, {0, 2, 4, 1}, {"1:1", "1:3", "2:1", "2:3"}, 3},
        TurnOrderCase{"SimultaneousLocalTurnOnceARound", kPlaySimultaneous, {1, 2, 0, 2}, {"1:0", "1:1", "1:3", "2:0", "2:1", "2:3"}, 6},
        TurnOrderCase{"RealTimeLikeSimultaneous", kPlayRealTime, {2, 1}, {"1:1", "1:0", "2:1", "2:0"}, 3}),
    [](const testing::TestParamInfo<TurnOrderCase>& info) { return std::string(info.param.name); });

TEST_F(RoundLoopTest, TheFirstTeamThatPlaysInARoundAutosaves) {
    gSettings.setInt(kSettingAutoSave, 1);
    gSettings.setInt(kSettingGameFileType, 0);
    play(kPlayTurnBased, {0, 1, 2}, 1);  // slot 0 is empty: team 1 plays first
    // The second round's autosave was written at its first turn, before the game was left.
    EXPECT_EQ(autosaveDescription(), "Auto-Saved turn 2");
    removeAutosave();
    gSettings.setInt(kSettingAutoSave, 0);
    ResetFakeSessionParts();
    play(kPlayTurnBased, {0, 1, 2}, 1);
    EXPECT_EQ(autosaveDescription(), "");
}

TEST_F(RoundLoopTest, ALoadedGameResumesAtItsTurnTeamWithoutItsTurnStart) {
    gTurnTeam = 2;  // the loaded game's
    play(kPlayTurnBased, {1, 2, 2}, 1, kPlayGameResume);
    ASSERT_FALSE(fTurns.empty());
    EXPECT_EQ(fTurns.front(), "1:2");  // teams 0 and 1 are not played in the resumed round
    EXPECT_EQ(CountFakePartsCalls("restoreview"), 1);
}

TEST_F(RoundLoopTest, ARoundWithNoPresentTeamEndsTheGameLoop) {
    gProjectedCorners.assign(4, ProjectedCorner{});
    play(kPlayTurnBased, {0, 4, 0, 0, 0, 0}, 5);
    EXPECT_TRUE(fTurns.empty());
    EXPECT_EQ(gGameState, kGameStateLeaving);
    EXPECT_TRUE(gProjectedCorners.empty());  // the game was torn down
}

TEST_F(RoundLoopTest, TheEndOfRoundShiftsTheScoreHistoryAndCountsTheTurn) {
    setKinds({1, 2});
    gTeams[0].score = 7;
    gTeams[0].score_history[kScoreHistoryTurns - 1] = 3;
    gVictoryCountdown = {1, 1, 5};
    play(kPlayTurnBased, {1, 2}, 1);
    EXPECT_EQ(gTurnNumber, 2);
    EXPECT_EQ(gObjectivesChanged, 0);      // the game-over test evaluated the outcome
    EXPECT_EQ(gVictoryCountdown.counter, 4);  // counted down once
}

TEST_F(RoundLoopTest, QuittingEndsTheProgramAfterTheGame) {
    setKinds({1, 2});
    gFakeStartGame = [](int) { gGameState = kGameStateQuit; };
    ExitCatcher catcher;
    try {
        PlayGame(kPlayGameNew);
        ADD_FAILURE() << "PlayGame returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
}

TEST_F(RoundLoopTest, RealTimePlayStaysRealTimeAfterTheEndOfRoundPhase) {
    play(kPlayRealTime, {1, 2}, 1);
    EXPECT_EQ(gPlayMode, kPlayRealTime);
    play(kPlaySimultaneous, {1, 2}, 1);
    EXPECT_EQ(gPlayMode, kPlaySimultaneous);
}

TEST(TurnShare, IsTheCeilingOfATurnOverThePresentTeams) {
    const int16_t expected[] = {1280, 640, 427, 320, 256, 214};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(TurnShare(n), expected[n - 1]) << n << " teams";
}

TEST_F(RoundLoopTest, EndGameSessionLeavesNothingOfTheGame) {
    place(kTank, kKitRed, 2, 2);
    place(kTank, kAlienTeam, 4, 4);
    gTeams[kAlienTeam].sight_counts.assign(16, 1);
    gGameTimer.setSeconds(30);
    gGameTimer.start(true);
    gCombatMaps[kKitRed].reset(kKitRed);  // a local team's combat maps in use
    ASSERT_EQ(gCombatMaps[kKitRed].team, kKitRed);
    EndGameSession();
    EXPECT_EQ(gCombatMaps[kKitRed].team, -1);
    EXPECT_EQ(gCombatMaps[kKitRed].antiSurfaceCover.width(), 0) << "its grids freed";
    EXPECT_EQ(gMobileUnits.count(), 0);
    EXPECT_EQ(gDrawOrderUnits.count(), 0);
    EXPECT_TRUE(gTeams[kAlienTeam].sight_counts.empty());
    EXPECT_TRUE(gTerrainMap.empty());
    EXPECT_FALSE(gGameTimer.running());
    EXPECT_EQ(gSelectedUnit.get(), nullptr);
    EXPECT_EQ(gControlPanel.shown, 0);
    EXPECT_TRUE(gControlPanel.backdrop.empty()) << "the panel released";
}

}  // namespace
