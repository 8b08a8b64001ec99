// The objective counters and statistics of unit events, the start pass, the outcome by
// victory type, the flag victory and its countdown, and the game-over test.
#include "session/mapview/mapframe.h"
#include "session/rules/objectives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VRK/input.h"
#include "core/settings.h"
#include "session/game/gameover.h"
#include "session/game/savedgame.h"
#include "multiplayer/gamemessage.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/turnkit.h"
#include "tests/world/messagekit.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "session/rules/missionrules.h"

namespace {

// Unit events, the start pass, the outcome by victory type, the flag countdown and the end of the
// game are checked on a small two-team custom game. Tests set the victory type and place units,
// let ResetObjectives count them, and report losses with RecordUnitEvent. EvaluateOutcome turns
// the counters in gObjectives into gOutcome, but just while gObjectivesChanged is raised.
// CheckGameOver then acts on that outcome and leaves the game. All of this lives in globals, so
// the fixture puts them back around each test.
constexpr uint8_t kKitBlue = 2;

class Objectives : public TurnKit {
protected:
    // The custom file type and mission number 0 keep campaign and scenario rules out of the way;
    // tests that want them set both again. Shown messages are cleared because some tests check
    // that a text was logged at all.
    void SetUp() override {
        TurnKit::SetUp();
        setKinds({kTeamLocalHuman, kTeamComputer});
        gSettings.setInt(kSettingGameFileType, kFileCustom);
        gMissionNumber = 0;
        gObjectives = ObjectiveCounters();
        gOutcome = kOutcomeInPlay;
        gOutcomeTick = 0;
        gVictoryCountdown = VictoryCountdown();
        ClearShownMessages();
        gGameEnded = 0;
        // The keys that finish the game summary's typing and close it, should the game end.
        inputPushCode(kKeyEsc);
        inputPushCode(kKeyEsc);
    }
    // SetUp does not reset the hot-seat count, the pause flag or the censuses, so they are put
    // back here. A pause left on would stop the countdown in a later test.
    void TearDown() override {
        gHotSeatPlayers = 0;
        gGamePaused = 0;
        for (UnitCensus& census : gUnitCensus) census.clear();
        TurnKit::TearDown();
    }
};

// ---------------------------------------------------------------------------------------
// Unit events

/** What one event changes: the counters of the team it counts against (T) and of the other
 *  party (N), and two statistics. */
struct EventDeltas {
    // A row names just the fields that move. The rest keep 0 and are compared as well, so an
    // unexpected change in any counter listed here fails the test.
    int32_t unitT = 0, unitN = 0, armedT = 0, armedN = 0, miningT = 0, producersT = 0, constructorsT = 0;
    // lost2T is compared with the counter itself, not with a change, which works because the
    // fixture starts from blank counters.
    int32_t objective1T = 0, objective2T = 0, objective8T = 0, lost2T = 0, animals = 0;
    // An index of -1 matches no statistic, since the check loops from 0, and so means that no
    // statistic of the team may move.
    int statT = -1, statTDelta = 0;  ///< a statistic of T and its change
    int statN = -1, statNDelta = 0;  ///< a statistic of N and its change
    int statT2 = -1;                 ///< a second statistic of T, raised by one
};

struct EventCase {
    const char* name;
    int kind;
    int32_t type;
    uint8_t team;           ///< the unit's team (T)
    uint8_t otherTeam;      ///< the other party's team (N)
    int32_t missionFlags;
    int16_t victoryType;
    int32_t fileType;
    // Extra status bits for the unit, added to those it got when placed.
    uint16_t status;
    int32_t preset8;        ///< objective8Remaining of T before the event
    EventDeltas want;
};

class UnitEvents : public Objectives, public testing::WithParamInterface<EventCase> {};

TEST_P(UnitEvents, ChangeTheCountersAndStatistics) {
    const EventCase& c = GetParam();
    gVictoryType = c.victoryType;
    gSettings.setInt(kSettingGameFileType, c.fileType);
    // Both units are placed before the counters are copied, so nothing that placing does can show
    // up as a change made by the event.
    UNITINFO* unit = place(c.type, c.team, 3, 3);
    UNITINFO* other = place(kTank, c.otherTeam, 6, 6);
    ASSERT_NE(unit, nullptr);
    unit->missionFlags = c.missionFlags;
    unit->status = uint16_t(unit->status | c.status);
    if (c.kind == kUnitEventCaptured || c.kind == kUnitEventCaptureOld) other = unit;  // names the new team
    const int T = c.team, N = c.otherTeam;
    ObjectiveCounters& o = gObjectives;
    // Set before the copy is taken, so the preset itself is not measured as a change. It lets a
    // recovery go from 1 to 0, or be tried at 0.
    o.objective8Remaining[T] = c.preset8;
    const ObjectiveCounters before = o;
    const std::vector<int16_t> statsT(gTeams[T].event_counts, gTeams[T].event_counts + kEventCountCount);
    const std::vector<int16_t> statsN(gTeams[N].event_counts, gTeams[N].event_counts + kEventCountCount);
    // On a capture the unit already belongs to the new team when the event is reported, so the
    // former owner T is known just from the first argument.
    if (other == unit) unit->team = uint8_t(N);
    RecordUnitEvent(T, unit, other, c.kind);
    const EventDeltas& w = c.want;
    EXPECT_EQ(o.unitCount[T] - before.unitCount[T], w.unitT);
    EXPECT_EQ(o.unitCount[N] - before.unitCount[N], w.unitN);
    EXPECT_EQ(o.armedMobileUnits[T] - before.armedMobileUnits[T], w.armedT);
    EXPECT_EQ(o.armedMobileUnits[N] - before.armedMobileUnits[N], w.armedN);
    EXPECT_EQ(o.miningStations[T] - before.miningStations[T], w.miningT);
    EXPECT_EQ(o.producers[T] - before.producers[T], w.producersT);
    EXPECT_EQ(o.constructors[T] - before.constructors[T], w.constructorsT);
    EXPECT_EQ(o.objective1Alive[T] - before.objective1Alive[T], w.objective1T);
    EXPECT_EQ(o.objective2Alive[T] - before.objective2Alive[T], w.objective2T);
    EXPECT_EQ(o.objective8Remaining[T] - before.objective8Remaining[T], w.objective8T);
    EXPECT_EQ(o.objective2Lost[T], w.lost2T);
    EXPECT_EQ(o.animalsAlive - before.animalsAlive, w.animals);
    // The whole statistics array is walked, so a change in a statistic the row does not name is
    // caught too.
    for (int stat = 0; stat < kEventCountCount; ++stat) {
        const int wantT = stat == w.statT ? w.statTDelta : stat == w.statT2 ? 1 : 0;
        const int wantN = stat == w.statN ? w.statNDelta : 0;
        // With one team in both roles the two expectations would be held against the same array
        // and could contradict each other.
        if (T != N) {
            EXPECT_EQ(gTeams[T].event_counts[stat] - statsT[stat], wantT) << "T statistic " << stat;
            EXPECT_EQ(gTeams[N].event_counts[stat] - statsN[stat], wantN) << "N statistic " << stat;
        }
    }
}

// Stands for a victory type other than the custom one, so the counters of the mission flags must
// stay still in rows that use it.
constexpr int16_t kAnyVictory = kVictoryEnemyUnits;

// The rows come in contrasting pairs. Freezing and thawing move the tallies but no built or lost
// statistic. Submarines and stealthy units count as units but not as armed ones. A capture lowers
// the captured statistic of the loser and raises that of the taker. In a campaign a capture leaves
// these counters alone and moves just the statistics.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnitEvents,
    testing::Values(
        EventCase{"TankBuilt", kUnitEventCreated, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = 1, .armedT = 1, .statT = kStatMobileUnitsBuilt, .statTDelta = 1}},
        EventCase{"MiningStationBuilt", kUnitEventCreated, kMiningStation, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = 1, .miningT = 1, .statT = kStatBuildingsBuilt, .statTDelta = 1, .statT2 = kStatMiningStationsBuilt}},
        EventCase{"ConstructorDestroyed", kUnitEventDestroyed, kConstructor, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = -1, .producersT = -1, .constructorsT = -1, .statT = kStatMobileUnitsLost, .statTDelta = 1}},
        EventCase{"TankFrozenLeavesTheTallies", kUnitEventFrozen, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = -1, .armedT = -1}},
        EventCase{"ThawReturnsWithoutBuiltStatistics", kUnitEventThawed, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = 1, .armedT = 1}},
        EventCase{"SubmarineBuiltStaysOutOfArmed", kUnitEventCreated, kSubmarine, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = 1, .statT = kStatMobileUnitsBuilt, .statTDelta = 1}},
        EventCase{"SubmarineLostCountsOutOfUnitsOnly", kUnitEventDestroyed, kSubmarine, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = -1, .statT = kStatMobileUnitsLost, .statTDelta = 1}},
        EventCase{"StealthyTankFrozen", kUnitEventFrozen, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, kStatusStealthy, 0,
                  {.unitT = -1}},
        EventCase{"TankCapturedMovesBetweenTeams", kUnitEventCaptured, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = -1, .unitN = 1, .armedT = -1, .armedN = 1, .statT = kStatMobileUnitsCaptured, .statTDelta = -1,
                   .statN = kStatMobileUnitsCaptured, .statNDelta = 1}},
        EventCase{"OldCaptureKindCountsAlike", kUnitEventCaptureOld, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = -1, .unitN = 1, .armedT = -1, .armedN = 1, .statT = kStatMobileUnitsCaptured, .statTDelta = -1,
                   .statN = kStatMobileUnitsCaptured, .statNDelta = 1}},
        EventCase{"CapturedFlag2UnitIsLost", kUnitEventCaptured, kTank, kKitRed, kKitGreen, kMissionFlag2, kVictoryCustom, kFileCustom, 0, 0,
                  {.unitT = -1, .unitN = 1, .armedT = -1, .armedN = 1, .objective2T = -1, .lost2T = 1,
                   .statT = kStatMobileUnitsCaptured, .statTDelta = -1, .statN = kStatMobileUnitsCaptured, .statNDelta = 1}},
        EventCase{"Flag1UnitDestroyed", kUnitEventDestroyed, kTank, kKitRed, kKitGreen, kMissionFlag1, kVictoryCustom, kFileCustom, 0, 0,
                  {.unitT = -1, .armedT = -1, .objective1T = -1, .statT = kStatMobileUnitsLost, .statTDelta = 1}},
        EventCase{"Flag8UnitRecovers", kUnitEventRecovered, kTank, kKitRed, kKitGreen, kMissionFlag8, kVictoryCustom, kFileCustom, 0, 1,
                  {.objective8T = -1}},
        EventCase{"OtherUnitRecoveryLeavesFlag8", kUnitEventRecovered, kTank, kKitRed, kKitGreen, 0, kVictoryCustom, kFileCustom, 0, 1, {}},
        EventCase{"Flag8RecoveryOutsideCustomVictory", kUnitEventRecovered, kTank, kKitRed, kKitGreen, kMissionFlag8, kAnyVictory, kFileCustom, 0, 1, {}},
        EventCase{"Flag8NeverBelowZero", kUnitEventRecovered, kTank, kKitRed, kKitGreen, kMissionFlag8, kVictoryCustom, kFileCustom, 0, 0, {}},
        EventCase{"CreatureKilledCountsForTheKiller", kUnitEventDestroyed, kKnib, kAlienTeam, kKitRed, 0, kAnyVictory, kFileCustom, 0, 0,
                  {.unitT = -1, .armedT = -1, .animals = -1, .statT = kStatMobileUnitsLost, .statTDelta = 1, .statN = kStatAnimalsKilled, .statNDelta = 1}},
        EventCase{"CampaignCaptureMovesOnlyStatistics", kUnitEventCaptured, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCampaign, 0, 0,
                  {.statT = kStatMobileUnitsCaptured, .statTDelta = -1, .statN = kStatMobileUnitsCaptured, .statNDelta = 1}},
        EventCase{"BoardingCountsNothing", kUnitEventBoarded, kTank, kKitRed, kKitGreen, 0, kAnyVictory, kFileCustom, 0, 0, {}}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(Objectives, FlagsAtBaseCountAndMarkTheObjectivesChanged) {
    // Lowered first, because the fixture or an earlier step may have left it raised and the check
    // below would then prove nothing.
    gObjectivesChanged = 0;
    AddFlagAtBase(kKitRed);
    EXPECT_EQ(gObjectivesChanged, 1);
    AddFlagAtBase(kKitRed);
    RemoveFlagAtBase(kKitRed);
    // Two flags added and one removed leave one, so the counter is a running number and not a yes
    // or no.
    EXPECT_EQ(gObjectives.flagsAtBase[kKitRed], 1);
}

// ---------------------------------------------------------------------------------------
// The start pass

TEST_F(Objectives, TheStartPassCountsTheUnitsInTheGame) {
    // Victory type, file type and mission number must be in place before ResetObjectives, which
    // builds the masks from the first and takes the mission area from the other two.
    gVictoryType = kVictoryCustom;
    gSettings.setInt(kSettingGameFileType, kFileScenario);
    gMissionNumber = 5;
    place(kTank, kKitRed, 1, 1)->missionFlags = kMissionFlag1;
    place(kMiningStation, kKitGreen, 4, 4)->missionFlags = kMissionFlag4;
    place(kSubmarine, kKitGreen, 8, 8);
    UNITINFO* knib = place(kKnib, kAlienTeam, 10, 10);
    // Cleared so that the 1 found afterwards is known to come from the start pass.
    knib->surveying = 0;
    ResetObjectives();
    const ObjectiveCounters& o = gObjectives;
    EXPECT_EQ(o.unitCount[kKitRed], 1);
    EXPECT_EQ(o.armedMobileUnits[kKitRed], 1);
    EXPECT_EQ(o.unitCount[kKitGreen], 2);  // the submarine counts as a unit only
    EXPECT_EQ(o.armedMobileUnits[kKitGreen], 0);
    // The station and the submarine are the two units counted for this team above; the station
    // alone also has its own counter.
    EXPECT_EQ(o.miningStations[kKitGreen], 1);
    EXPECT_EQ(o.animalsAlive, 1);
    EXPECT_EQ(o.animalsTotal, 1);
    EXPECT_EQ(knib->surveying, 1);  // the creature roams on its own
    // The masks are seen from the local team. Its own unit with flag 1 is something it can lose
    // by, while the enemy's unit with flag 4 is something it can win by.
    EXPECT_EQ(o.loseMask, kMissionFlag1);
    EXPECT_EQ(o.winMask, kMissionFlag4);
    EXPECT_EQ(o.enemyObjective4Total, 1);
    // The area comes from scenario 5, although no unit here refers to it.
    EXPECT_EQ(o.missionDestRect.left, 105);
    EXPECT_EQ(o.missionDestRect.bottom, 102);
    EXPECT_TRUE(o.teamHadUnits[kKitGreen]);
}

TEST_F(Objectives, MasksFollowANewLocalTeam) {
    gVictoryType = kVictoryCustom;
    gObjectives.objective1Total[kKitRed] = 1;
    gObjectives.objective4Total[kKitGreen] = 2;
    // With the other team local, the red team's flag 1 total of 1 moves to the enemy side and
    // becomes a way to win. The new local team has just flag 4 units, and those give it no way to
    // lose. The totals are reused, with no new count of the units.
    gLocalTeam = kKitGreen;
    RecomputeObjectiveMasks();
    EXPECT_EQ(gObjectives.enemyObjective1Total, 1);
    EXPECT_EQ(gObjectives.winMask, kMissionFlag1);
    EXPECT_EQ(gObjectives.loseMask, 0);
}

// ---------------------------------------------------------------------------------------
// Victory types

struct KitUnit {
    int32_t type;
    uint8_t team;
    int32_t missionFlags = 0;
    bool lost = false;  ///< destroyed after the start pass
};

struct VictoryCase {
    const char* name;
    int16_t victoryType;
    // Placed in this order along one row, three squares apart, starting at column 1.
    std::vector<KitUnit> units;
    int32_t outcome;
};

class VictoryTypes : public Objectives, public testing::WithParamInterface<VictoryCase> {};

TEST_P(VictoryTypes, DecideTheOutcome) {
    const VictoryCase& c = GetParam();
    gVictoryType = c.victoryType;
    std::vector<UNITINFO*> units;
    int16_t x = 1;
    for (const KitUnit& u : c.units) {
        UNITINFO* unit = place(u.type, u.team, x, 2);
        x = int16_t(x + 3);
        ASSERT_NE(unit, nullptr);
        // Written before the start pass, because that is when the flags are counted into the
        // totals.
        unit->missionFlags = u.missionFlags;
        units.push_back(unit);
    }
    ResetObjectives();
    // Losses are reported after the start pass. The totals then still include the lost unit while
    // the alive counters fall, and that difference is what the flag conditions look for; a unit
    // missing from the start would leave no trace.
    for (size_t i = 0; i < units.size(); ++i)
        if (c.units[i].lost) RecordUnitEvent(units[i]->team, units[i], units[i], kUnitEventDestroyed);
    gObjectivesChanged = 1;
    EXPECT_EQ(EvaluateOutcome(1), c.outcome);
    EXPECT_EQ(gOutcome, c.outcome);
}

// The local team is red. A submarine alone does not keep its team alive under kVictoryEnemyUnits,
// but one APC beside it does. With no creature on the map the animal victory is met at once. In a
// custom game where both sides have lost their flag 1 unit, the win takes precedence.
// kNoVictoryCondition stays open even though the local team has no unit.
INSTANTIATE_TEST_SUITE_P(
    Types, VictoryTypes,
    testing::Values(
        VictoryCase{"NoMiningStationLoses", kVictoryMiningStations, {{kTank, kKitRed}, {kMiningStation, kKitGreen}}, kOutcomeLost},
        VictoryCase{"LastEnemyMiningStationWins", kVictoryMiningStations, {{kMiningStation, kKitRed}, {kTank, kKitGreen}}, kOutcomeWon},
        VictoryCase{"MiningStationsOnBothSides", kVictoryMiningStations, {{kMiningStation, kKitRed}, {kMiningStation, kKitGreen}}, kOutcomeInPlay},
        VictoryCase{"EveryEnemyUnitSubmerged", kVictoryEnemyUnits, {{kTank, kKitRed}, {kSubmarine, kKitGreen}}, kOutcomeWon},
        VictoryCase{"OneEnemyUnitSurfaced", kVictoryEnemyUnits, {{kTank, kKitRed}, {kSubmarine, kKitGreen}, {kApc, kKitGreen}}, kOutcomeInPlay},
        VictoryCase{"NoLocalUnitLoses", kVictoryEnemyUnits, {{kTank, kKitGreen}}, kOutcomeLost},
        VictoryCase{"NoCreaturesOnTheMapWins", kVictoryAnimals, {{kTank, kKitRed}}, kOutcomeWon},
        VictoryCase{"CreaturesAlive", kVictoryAnimals, {{kTank, kKitRed}, {kKnib, kAlienTeam}}, kOutcomeInPlay},
        VictoryCase{"LostFlag2UnitLoses", kVictoryCustom, {{kTank, kKitRed, kMissionFlag2, true}, {kTank, kKitGreen}}, kOutcomeLost},
        VictoryCase{"EnemyFlag2UnitsAllLostWins", kVictoryCustom, {{kTank, kKitRed}, {kTank, kKitGreen, kMissionFlag2, true}}, kOutcomeWon},
        VictoryCase{"BothMasksMetTheWinHolds", kVictoryCustom,
                    {{kTank, kKitRed, kMissionFlag1, true}, {kTank, kKitGreen, kMissionFlag1, true}}, kOutcomeWon},
        VictoryCase{"OnlyTheLoseMaskMet", kVictoryCustom,
                    {{kTank, kKitRed, kMissionFlag1, true}, {kTank, kKitGreen, kMissionFlag1}}, kOutcomeLost},
        VictoryCase{"NoConditionDecidesNothing", kNoVictoryCondition, {{kTank, kKitGreen}}, kOutcomeInPlay}),
    [](const testing::TestParamInfo<VictoryCase>& info) { return std::string(info.param.name); });

TEST_F(Objectives, UnchangedCountersAreNotEvaluatedAgain) {
    gVictoryType = kVictoryAnimals;
    gObjectivesChanged = 0;
    EXPECT_EQ(EvaluateOutcome(1), kOutcomeInPlay);  // no creature left, yet nothing changed
    // Nothing but the flag changes between the two calls, so the win shows that the first call had
    // skipped the counters.
    MarkObjectivesChanged();
    EXPECT_EQ(EvaluateOutcome(1), kOutcomeWon);
}

TEST_F(Objectives, ADefeatedComputerTeamIsEliminated) {
    gVictoryType = kVictoryMiningStations;
    // Replaces the fixture's two teams. A third is needed so that one opponent can fall while the
    // game goes on against the other.
    setKinds({kTeamLocalHuman, kTeamComputer, kTeamComputer});
    place(kMiningStation, kKitRed, 1, 1);
    place(kMiningStation, kKitGreen, 4, 4);
    // A tank but no mining station, which under this victory type means the team is beaten
    // although it still has a unit.
    place(kTank, kKitBlue, 8, 8);
    ResetObjectives();
    gObjectivesChanged = 1;
    EXPECT_EQ(EvaluateOutcome(1), kOutcomeInPlay);
    EXPECT_EQ(gTeams[kKitBlue].kind, kTeamEliminated);
    // The elimination is also written to the team's player setting, found by adding the slot to
    // the red team's key.
    EXPECT_EQ(gSettings.getInt(kSettingRedTeamPlayer + kKitBlue), 4);
    EXPECT_EQ(gTeams[kKitGreen].kind, kTeamComputer);
}

// ---------------------------------------------------------------------------------------
// The flag victory

struct FlagCase {
    const char* name;
    std::vector<int16_t> stationary;  ///< per census slot
    std::vector<int16_t> mobile;
    // 0 asks the leader for more than half of the flags, 1 for all of them.
    int32_t flagCount;
    // 0 starts a countdown, 1 awards the victory at once, and 2 awards it when enough flags are at
    // the leader's base.
    int32_t flagTime;
    int16_t flagsAtBase;  ///< of team 0
    bool realTime;
    bool wantActive;
    // Compared just when a countdown is expected; the other rows leave it at 0.
    int32_t wantCounter;
    int32_t wantOutcome;
};

class FlagVictory : public Objectives, public testing::WithParamInterface<FlagCase> {};

// The census is filled directly instead of placing flags, and slots beyond the end of a row's
// vector stay at zero. The verdict is read from gOutcome, so the value returned by EvaluateOutcome
// can be dropped.
TEST_P(FlagVictory, LeadsCountsDownOrAwards) {
    const FlagCase& c = GetParam();
    gVictoryType = kVictoryFlags;
    gPlayMode = c.realTime ? kPlayRealTime : kPlayTurnBased;
    gSettings.setInt(kSettingFlagCount, c.flagCount);
    gSettings.setInt(kSettingFlagTime, c.flagTime);
    for (size_t i = 0; i < c.stationary.size(); ++i) gUnitCensus[i].count[kStationaryFlag] = c.stationary[i];
    for (size_t i = 0; i < c.mobile.size(); ++i) gUnitCensus[i].count[kMobileFlag] = c.mobile[i];
    gObjectives.flagsAtBase[0] = c.flagsAtBase;
    gObjectivesChanged = 1;
    EvaluateOutcome(1);
    EXPECT_EQ(bool(gVictoryCountdown.active), c.wantActive);
    if (c.wantActive) {
        EXPECT_EQ(gVictoryCountdown.counter, c.wantCounter);
        EXPECT_FALSE(LoggedTexts().empty());  // announced
    }
    EXPECT_EQ(gOutcome, c.wantOutcome);
}

// With 3 of 4 flags a team is over half; with 2 of 4 it is not. Two flags in slot 6 raise the
// total to 4, so team 0's 2 no longer suffice. In the flags-at-base rows team 0 has one stationary
// and two mobile flags, 3 of 4 in all; one flag at base keeps it waiting and two win.
INSTANTIATE_TEST_SUITE_P(
    Settings, FlagVictory,
    testing::Values(
        FlagCase{"MoreThanHalfStartsTheCountdown", {3, 1}, {}, 0, 0, 0, false, true, kFlagCountdownTurns, kOutcomeInPlay},
        FlagCase{"RealTimeCountsTicks", {3, 1}, {}, 0, 0, 0, true, true, kFlagCountdownTicks, kOutcomeInPlay},
        FlagCase{"HalfIsNotEnough", {2, 2}, {}, 0, 0, 0, false, false, 0, kOutcomeInPlay},
        FlagCase{"AlienFlagsRaiseTheThreshold", {2, 0, 0, 0, 0, 0, 2}, {}, 0, 0, 0, false, false, 0, kOutcomeInPlay},
        FlagCase{"FlagCountOneNeedsEveryFlag", {3, 1}, {}, 1, 0, 0, false, false, 0, kOutcomeInPlay},
        FlagCase{"FlagCountOneWithEveryFlag", {4}, {}, 1, 0, 0, false, true, kFlagCountdownTurns, kOutcomeInPlay},
        FlagCase{"FlagTimeOneAwardsAtOnce", {3, 1}, {}, 0, 1, 0, false, false, 0, kOutcomeWon},
        FlagCase{"AnEnemyLeaderWins", {1, 3}, {}, 0, 1, 0, false, false, 0, kOutcomeLost},
        FlagCase{"FlagTimeTwoWaitsForFlagsAtBase", {1, 1}, {2}, 0, 2, 1, false, false, 0, kOutcomeInPlay},
        FlagCase{"FlagTimeTwoWithFlagsAtBase", {1, 1}, {2}, 0, 2, 2, false, false, 0, kOutcomeWon},
        FlagCase{"NoFlagsNoLeader", {}, {}, 0, 0, 0, false, false, 0, kOutcomeInPlay}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST_F(Objectives, ATiedLeadGoesToTheLowerSlotAndNoFlagsNoLead) {
    EXPECT_EQ(FlagVictoryLeader(), -1);
    // The higher slot is filled first, and the two counts are of different flag kinds. Both kinds
    // weigh the same, so it is a tie at 2, and the lower slot takes the lead.
    gUnitCensus[3].count[kStationaryFlag] = 2;
    gUnitCensus[1].count[kMobileFlag] = 2;
    EXPECT_EQ(FlagVictoryLeader(), 1);
}

TEST_F(Objectives, ALeaderBelowTheThresholdStopsTheCountdown) {
    gVictoryType = kVictoryFlags;
    // The fields are the leading team, the active mark and the counter. A countdown is already
    // running for team 1 with 4 left.
    gVictoryCountdown = {1, 1, 4};
    // One flag each is exactly half, which is not enough, so the running countdown is dropped and
    // not merely held.
    gUnitCensus[1].count[kStationaryFlag] = 1;
    gUnitCensus[0].count[kStationaryFlag] = 1;
    gObjectivesChanged = 1;
    EvaluateOutcome(1);
    EXPECT_FALSE(gVictoryCountdown.active);
}

// ---------------------------------------------------------------------------------------
// The countdown

TEST_F(Objectives, RealTimeCountdownAnnouncesOnlyWhenTheTurnsShownDrop) {
    gPlayMode = kPlayRealTime;
    gGameSpeed = 100;
    // 1280 ticks make one shown turn, so this starts at 2 turns. At speed 100 each tick takes 100
    // off the counter.
    gVictoryCountdown = {kKitGreen, 1, 2 * 1280};
    std::vector<int32_t> announcedAt;
    for (int step = 0; step < 14; ++step) {
        const size_t shown = LoggedTexts().size();
        gVictoryCountdown.tick();
        // A longer log after the tick means that it announced something, and the counter at that
        // moment is noted.
        if (LoggedTexts().size() > shown) announcedAt.push_back(gVictoryCountdown.counter);
    }
    // Twelve ticks leave 1360, still shown as 2 turns because a started turn counts as a whole
    // one. The thirteenth leaves 1260, below 1280, and the display drops to 1. The fourteenth
    // changes nothing shown and stays silent.
    EXPECT_EQ(announcedAt, std::vector<int32_t>{1260});  // from 2 turns shown to 1
    EXPECT_EQ(LoggedTexts().back(), "Time until Green Team wins: 1");
    gGamePaused = 1;
    gVictoryCountdown.tick();
    EXPECT_EQ(gVictoryCountdown.counter, 2560 - 1400);  // no count while paused
}

TEST_F(Objectives, TurnCountdownEndsWithTheWinner) {
    // In turns the counter falls by one for each tick. The first tick leaves 1 and announces it;
    // the second reaches 0, switches the countdown off and awards the win to the local team.
    gVictoryCountdown = {kKitRed, 1, 2};
    gVictoryCountdown.tick();
    EXPECT_EQ(LoggedTexts().back(), "Red Team will win in 1 turns");
    EXPECT_EQ(gOutcome, kOutcomeInPlay);
    gVictoryCountdown.tick();
    EXPECT_FALSE(gVictoryCountdown.active);
    EXPECT_EQ(gOutcome, kOutcomeWon);
}

TEST_F(Objectives, ARemoteTeamsExpiryEndsNothingHere) {
    setKinds({kTeamLocalHuman, kTeamRemoteHuman});
    gRemotePlay = 1;
    // The countdown of a remote team runs out here as well, but it just stops: no outcome is set
    // and no message goes out.
    gVictoryCountdown = {kKitGreen, 1, 1};
    gVictoryCountdown.tick();
    EXPECT_FALSE(gVictoryCountdown.active);
    EXPECT_EQ(gOutcome, kOutcomeInPlay);
    EXPECT_EQ(net().count(kMsgVictory), 0);  // the winner's machine tells the others
    // The same expiry for the local team does end the game, and this machine sends the single
    // victory message.
    gVictoryCountdown = {kKitRed, 1, 1};
    gVictoryCountdown.tick();
    EXPECT_EQ(gOutcome, kOutcomeWon);
    EXPECT_EQ(sent(), (Sent{{kMsgVictory, 0}}));
    // The fixture's TearDown does not reset this, and a failed EXPECT does not leave the test
    // early, so the line is reached either way.
    gRemotePlay = 0;
}

// ---------------------------------------------------------------------------------------
// The game-over test

TEST_F(Objectives, RealTimeGameOverWaitsThreeSeconds) {
    gPlayMode = kPlayRealTime;
    // The argument true asks for the delay before the game ends; the next test passes false and
    // gets none.
    SetGameWon(true);
    EXPECT_FALSE(CheckGameOver(1, 1, 0));
    // After exactly the delay the game still goes on. It takes one more millisecond, so the limit
    // has to be passed and not just reached.
    advance(kGameOverDelayMs);
    EXPECT_FALSE(CheckGameOver(1, 1, 0));
    advance(1);
    EXPECT_TRUE(CheckGameOver(1, 1, 0));
    EXPECT_EQ(gGameEnded, 1);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

TEST_F(Objectives, AnImmediateEndDoesNotWait) {
    // Real time is the mode in which the wait applies, so ending on the first check shows that the
    // argument alone skips it.
    gPlayMode = kPlayRealTime;
    SetGameLost(false);
    EXPECT_TRUE(CheckGameOver(1, 1, 0));
    EXPECT_EQ(gGameEnded, 1);
}

TEST_F(Objectives, ADemonstrationStopsAfterFiveTurns) {
    // With no victory condition, nothing but the turn limit can end this game.
    gVictoryType = kNoVictoryCondition;
    // The arguments are the current turn, the starting turn and the demonstration mark. 7 minus 3
    // is 4 turns and plays on; 8 minus 3 is 5 and stops.
    EXPECT_FALSE(CheckGameOver(7, 3, 1));
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
    EXPECT_TRUE(CheckGameOver(8, 3, 1));
    EXPECT_EQ(gGameState, kGameStateLeaving);
    // The demonstration leaves the game without the game-over sequence, so this stays 0, unlike
    // after a win or a loss.
    EXPECT_EQ(gGameEnded, 0);
}

struct HotSeatCase {
    const char* name;
    std::vector<bool> hasUnits;  ///< per human team 0, 2, 4
    // What CheckGameOver should return. A team may be eliminated while this is still false, as
    // long as two humans remain.
    bool over;
    bool gameOver;               ///< the game-over sequence ran
    int eliminated;              ///< human teams eliminated
};

class HotSeatGameOver : public Objectives, public testing::WithParamInterface<HotSeatCase> {};

// The human teams sit in slots 0, 2 and 4 with empty slots between them, so the check has to find
// them by kind and not by counting up to gHotSeatPlayers.
TEST_P(HotSeatGameOver, EndsWhenAtMostOneHumanIsLeft) {
    const HotSeatCase& c = GetParam();
    setKinds({kTeamLocalHuman, kTeamNone, kTeamLocalHuman, kTeamNone, kTeamLocalHuman});
    gHotSeatPlayers = 3;
    gVictoryType = kVictoryEnemyUnits;
    // Index i stands for team 2i, whose tank goes to column 2 + 3i: teams 0, 2 and 4 get columns
    // 2, 5 and 8.
    for (size_t i = 0; i < c.hasUnits.size(); ++i)
        if (c.hasUnits[i]) place(kTank, uint8_t(2 * i), int16_t(2 + 3 * i), 2);
    ResetObjectives();
    // Set after the start pass, so the check begins with the middle human as the local one. In the
    // first row this is the very team that gets eliminated, and it must still be the local team
    // afterwards.
    gLocalTeam = 2;
    EXPECT_EQ(CheckGameOver(1, 1, 0), c.over);
    EXPECT_EQ(gLocalTeam, 2);  // restored
    int eliminated = 0;
    for (int team : {0, 2, 4}) eliminated += gTeams[team].kind == kTeamEliminated ? 1 : 0;
    EXPECT_EQ(eliminated, c.eliminated);
    EXPECT_EQ(gGameEnded, c.gameOver ? 1 : 0);
    // With all three humans eliminated nobody is left to win and the outcome is a loss. With two
    // eliminated the remaining one has won.
    EXPECT_EQ(gOutcome, c.over ? (c.eliminated == 3 ? kOutcomeLost : kOutcomeWon) : kOutcomeInPlay);
}

INSTANTIATE_TEST_SUITE_P(
    Teams, HotSeatGameOver,
    testing::Values(HotSeatCase{"TwoLeftPlayOn", {true, false, true}, false, false, 1},
                    HotSeatCase{"OneLeftWins", {false, true, false}, true, true, 2},
                    HotSeatCase{"NoneLeftLose", {false, false, false}, true, true, 3}),
    [](const testing::TestParamInfo<HotSeatCase>& info) { return std::string(info.param.name); });

}  // namespace
