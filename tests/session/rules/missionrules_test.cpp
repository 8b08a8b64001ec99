// The campaign and scenario mission rules: one table per rule family over small worlds and
// lists, the unit and event rules that fill the lists, and the list queries.
#include "session/rules/missionrules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/settings.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "tests/session/turnkit.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitvalues.h"

namespace {

// Small worlds, counters, censuses and mission lists are set up by hand and handed to the campaign
// and scenario evaluators, and the returned outcome is compared with the expected one. The
// evaluators work on shared globals: gObjectives, gUnitCensus, the four mission lists and
// gOutcome. A test therefore picks its mission first, then fills in the state, then evaluates. The
// table tests keep that filling step as a lambda in each row. The tests after each table call the
// unit and event rules directly and look at what those leave in the lists and tallies.
constexpr uint8_t kLocal = 0, kEnemy = 1, kThird = 2;

// The helpers are public and static so that the lambdas in the case tables, which have no fixture
// object at hand, can call them.
class MissionRules : public TurnKit {
public:
    // Three teams are needed because several rules differ between one beaten opponent and all of
    // them. gObjectivesChanged is raised since most campaign rules are skipped while it is 0, and
    // the campaign reset comes after the counters are blanked so that it starts from zeros.
    void SetUp() override {
        TurnKit::SetUp();
        setKinds({kTeamLocalHuman, kTeamComputer, kTeamComputer});
        gObjectives = ObjectiveCounters();
        gOutcome = kOutcomeInPlay;
        gObjectivesChanged = 1;
        ResetCampaignObjectives();
    }
    // The mission lists and censuses are globals that SetUp does not clear itself, so a unit or
    // count left here would be seen by the next test. They are emptied before the base fixture
    // takes its own state down.
    void TearDown() override {
        gMissionSpotList.clear();
        gMissionDestinationList.clear();
        gMissionDisableList.clear();
        gMissionCaptureList.clear();
        for (UnitCensus& census : gUnitCensus) census.clear();
        TurnKit::TearDown();
    }
    // The mission number must be set before the reset, which picks the mission's area by it.
    // Counters belong after this call, so that the reset cannot disturb them.
    static void campaign(int mission) {
        gSettings.setInt(kSettingGameFileType, kFileCampaign);
        gMissionNumber = int16_t(mission);
        ResetCampaignObjectives();
    }
    // Unlike campaign(), this runs no reset, so a scenario test that needs a mission area has to
    // write missionDestRect itself.
    static void scenario(int mission) {
        gSettings.setInt(kSettingGameFileType, kFileScenario);
        gMissionNumber = int16_t(mission);
    }
    /** Teams that had units, with their counted units now. */
    static void counts(std::initializer_list<int32_t> units) {
        // Counts go to the teams from slot 0 upwards. A team past the end of the list keeps
        // teamHadUnits at 0, and so is not taken for a beaten one: counts({1, 0}) leaves team 1
        // beaten and team 2 as if it had never played.
        int team = 0;
        for (int32_t n : units) {
            gObjectives.teamHadUnits[team] = 1;
            gObjectives.unitCount[team++] = n;
        }
    }
    /** A unit that stands on the map pixel (its drawn rectangles one pixel there). */
    static UNITINFO* put(int32_t type, uint8_t team, int16_t x, int16_t y) { return place(type, team, x, y); }
    // The square (1, 1) is just somewhere to place the unit; the rectangles written afterwards
    // give it its pixel position. With z at 0 and both rectangles equal, the drawn image and the
    // shadow agree on where it stands.
    static UNITINFO* at(int32_t type, uint8_t team, int32_t px, int32_t py) {
        UNITINFO* unit = place(type, team, 1, 1);
        unit->z = 0;
        unit->image_rect = unit->shadow_rect = UnitRect{px, py, px + 1, py + 1};
        return unit;
    }
    /** A unit on the destination list with an area around (0, 0)-(99, 99). */
    static UNITINFO* listed(int32_t type, uint8_t team, bool inside) {
        // Just x tells the two cases apart: 10 lies within the area that ends at 99, 500 lies
        // beyond it, and y is 10 in both.
        UNITINFO* unit = at(type, team, inside ? 10 : 500, 10);
        unit->destRect_lrx = unit->destRect_lry = 99;
        gMissionDestinationList.append(unit);
        return unit;
    }
    // The count is written without placing a unit, so a row can make the census and the lists
    // disagree and show which of them a rule reads.
    static void census(uint8_t team, int32_t type, int16_t n) { gUnitCensus[team].count[type] = n; }
    // A unit's value is its turns times its cost per turn, so 10 and 64 make it worth 640. The
    // ASSERT ends just this helper when the type has no values, not the calling test.
    static void cost(uint8_t team, int32_t type, int16_t turns, int16_t perTurn) {
        UnitValues* values = GetUnitValues(gTeams[team], type);
        ASSERT_NE(values, nullptr);
        values->turns = turns;
        values->build_cost_per_turn = perTurn;
    }
};

// ---------------------------------------------------------------------------------------
// Campaign outcomes

struct CampaignCase {
    // Used as the test's name suffix, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char* name;
    int mission;
    // The turn handed to the evaluator, one below the turn in the row names: 29 is the check that
    // ends at turn 30, 14 the one at turn 15.
    int32_t turn;
    // Runs inside the test body after campaign(), not when the table is built, so it finds the
    // fixture ready and its counters outlast the reset.
    std::function<void()> setUp;
    int32_t outcome;
};

class CampaignOutcomes : public MissionRules, public testing::WithParamInterface<CampaignCase> {};

TEST_P(CampaignOutcomes, DecideTheMission) {
    const CampaignCase& c = GetParam();
    campaign(c.mission);
    c.setUp();
    EXPECT_EQ(EvaluateCampaignMission(c.turn), c.outcome);
    // The evaluator must store its verdict as well as return it, because the game-over test works
    // from the global.
    EXPECT_EQ(gOutcome, c.outcome);
}

using M = MissionRules;
constexpr int32_t kPlay = kOutcomeInPlay, kWon = kOutcomeWon, kLost = kOutcomeLost;

// Neighbouring rows differ in one input to pin a limit or an order of tests. Mission 25 with the
// enemy beaten wins at turn value 13 but loses at 14, so its deadline is tested before the win.
// Missions 11 and 16 share the plain rule: a team that had units and has none left is beaten.
INSTANTIATE_TEST_SUITE_P(
    Families, CampaignOutcomes,
    testing::Values(
        CampaignCase{"D_LocalWipedOutLoses", 11, 1, [] { M::counts({0, 3}); }, kLost},
        CampaignCase{"D_EnemyWipedOutWins", 11, 1, [] { M::counts({2, 0}); }, kWon},
        CampaignCase{"D_LowerSlotBeatenFirstHidesTheLocalWipeOut", 11, 1,
                     [] {
                         // Teams 0 and 1 are both at zero, and team 1 is made the local one. The
                         // scan starts at slot 0, finds a beaten opponent there and wins before it
                         // reaches the local team's own zero.
                         M::counts({0, 0, 2});
                         gLocalTeam = kEnemy;
                     },
                     kWon},
        CampaignCase{"D_NothingBeaten", 16, 1, [] { M::counts({1, 1}); }, kPlay},
        CampaignCase{"TimedBuildings12PlaysOnBeforeTurn30", 12, 28, [] { M::counts({1, 1}); }, kPlay},
        CampaignCase{"TimedBuildings12LostAtTurn30", 12, 29, [] { M::counts({1, 1}); }, kLost},
        CampaignCase{"TimedBuildings12WonWithAllSix", 12, 29,
                     [] {
                         M::counts({1, 1});
                         int16_t x = 2;
                         // x grows before each placement, giving columns 5, 8, 11, 14, 17 and 20,
                         // so the six buildings stand apart. The turn is that of the lost row
                         // above; the buildings alone turn the loss into a win.
                         for (int32_t type : {0, 2, 3, 15, 16, 28}) M::put(type, kLocal, x += 3, 10);
                     },
                     kWon},
        CampaignCase{"Timed15LostAtTurn15", 15, 14, [] { M::counts({1, 1}); }, kLost},
        CampaignCase{"Timed25LostAtTurn15", 25, 14, [] { M::counts({1, 0}); }, kLost},
        CampaignCase{"Timed25BeatenBeforeWins", 25, 13, [] { M::counts({1, 0}); }, kWon},
        CampaignCase{"Value19ReachedWins", 19, 1,
                     [] {
                         M::counts({1, 1});
                         // 10 turns at 64 make 640, enough for mission 19 with a single unit
                         // inside the area.
                         M::cost(kLocal, kTank, 10, 64);
                         M::listed(kTank, kLocal, true);
                     },
                     kWon},
        CampaignCase{"Value19OutsideLostAtTurn25", 19, 24,
                     [] {
                         M::counts({1, 1});
                         M::cost(kLocal, kTank, 10, 64);
                         // The same 640 stands outside the area and counts for nothing, so the
                         // deadline decides.
                         M::listed(kTank, kLocal, false);
                     },
                     kLost},
        CampaignCase{"Value27ShortPlaysOn", 27, 40,
                     [] {
                         M::counts({1, 1});
                         // 10 times 59 is 590, short of the goal. Turn value 40 is well past
                         // mission 19's deadline, yet mission 27 stays undecided.
                         M::cost(kLocal, kTank, 10, 59);
                         M::listed(kTank, kLocal, true);
                     },
                     kPlay},
        CampaignCase{"Value49Above32767Counts", 49, 1,
                     [] {
                         M::counts({1, 0});
                         M::cost(kLocal, kTank, 200, 200);  // 40,000: negative in 16 bits
                         M::listed(kTank, kLocal, true);
                     },
                     kWon},
        CampaignCase{"Value49WaitsForEveryOtherTeam", 49, 1,
                     [] {
                         // The value is there and team 1 is beaten, but team 2 still has 4 units,
                         // so the win is held back.
                         M::counts({1, 0, 4});
                         M::cost(kLocal, kTank, 200, 200);
                         M::listed(kTank, kLocal, true);
                     },
                     kPlay},
        CampaignCase{"Aboard21SeaTransportWins", 21, 1,
                     [] {
                         M::counts({1, 1});
                         M::census(kLocal, 49, 1);
                         M::census(kLocal, 56, 1);
                         // The ship stands at pixel (0, 0), inside the passenger's area that
                         // reaches to 99.
                         UNITINFO* ship = M::at(56, kLocal, 0, 0);
                         UNITINFO* spy = M::listed(49, kLocal, true);
                         // Being aboard takes both marks: the parent link to the carrier and the
                         // off-map status.
                         spy->parent_unit = ship;
                         spy->status |= kStatusOffMap;
                     },
                     kWon},
        CampaignCase{"Aboard21NestedInAnApcWins", 21, 1,
                     [] {
                         M::counts({1, 1});
                         M::census(kLocal, 49, 1);
                         M::census(kLocal, 56, 1);
                         UNITINFO* ship = M::at(56, kLocal, 0, 0);
                         UNITINFO* apc = M::at(48, kLocal, 0, 0);
                         // The passenger's parent is the APC and the APC's parent is the ship, so
                         // the rule has to climb more than one link to find the sea transport.
                         apc->parent_unit = ship;
                         UNITINFO* spy = M::listed(49, kLocal, true);
                         spy->parent_unit = apc;
                         spy->status |= kStatusOffMap;
                     },
                     kWon},
        CampaignCase{"Aboard21WithoutSeaTransportLoses", 21, 1,
                     [] {
                         M::counts({1, 1});
                         // The passenger type is still counted but type 56 is not, and without a
                         // ship the mission cannot be won any more.
                         M::census(kLocal, 49, 1);
                     },
                     kLost},
        CampaignCase{"Aboard21EmptyListDecidesNothing", 21, 1,
                     [] {
                         // Both types are in the census, so the loss test passes, but no passenger
                         // is listed. An empty list must not be read as everybody aboard.
                         M::counts({1, 1});
                         M::census(kLocal, 49, 1);
                         M::census(kLocal, 56, 1);
                     },
                     kPlay},
        CampaignCase{"Escort31LandedAirTransportsStillCount", 31, 1,
                     [] {
                         M::counts({14, 1});
                         // Twelve infantry and two air transports make up the 14 units counted
                         // above. Twelve is the least that keeps the mission open; the next row
                         // has eleven and loses.
                         for (int i = 0; i < 12; ++i) M::put(50, kLocal, int16_t(1 + i), 4);
                         M::put(61, kLocal, 2, 8);
                         M::put(61, kLocal, 4, 8);
                     },
                     kPlay},
        CampaignCase{"Escort31FewerThanTwelveInfantryLoses", 31, 1,
                     [] {
                         M::counts({13, 1});
                         for (int i = 0; i < 11; ++i) M::put(50, kLocal, int16_t(1 + i), 4);
                         M::put(61, kLocal, 2, 8);
                         M::put(61, kLocal, 4, 8);
                     },
                     kLost},
        CampaignCase{"Share34BelowEightyPercentLoses", 34, 1,
                     [] {
                         M::counts({1, 1});
                         gObjectives.campaignValues[kCampaignStartTally] = 10;
                         // 7 of 10 is 70 percent, below the 80 that mission 34 asks for. The
                         // following row has 8 of 10, exactly 80, and plays on, so the limit
                         // itself is still enough.
                         gObjectives.campaignValues[kCampaignTally] = 7;
                     },
                     kLost},
        CampaignCase{"Share34AtEightyPercentPlaysOn", 34, 1,
                     [] {
                         M::counts({1, 1});
                         gObjectives.campaignValues[kCampaignStartTally] = 10;
                         gObjectives.campaignValues[kCampaignTally] = 8;
                     },
                     kPlay},
        CampaignCase{"Share37SunkAndBeatenWins", 37, 1,
                     [] {
                         // The win needs both parts: the sea tally of 7 against a start of 10, and
                         // the enemy without units.
                         M::counts({1, 0});
                         gObjectives.campaignValues[kCampaignStartTally] = 10;
                         gObjectives.campaignValues[kCampaignSeaTally] = 7;
                     },
                     kWon},
        CampaignCase{"Share37EnemyArrivedLoses", 37, 1,
                     [] {
                         M::counts({1, 1});
                         // lastEnemyTeam names the team whose arrivals count, so it has to match
                         // the owner of the unit listed below.
                         gObjectives.lastEnemyTeam = kEnemy;
                         M::listed(103, kEnemy, true);
                     },
                     kLost},
        CampaignCase{"Research36NeverBuiltWinsAtTurn15", 36, 14, [] { M::counts({1, 1}); }, kWon},
        CampaignCase{"Research36StampedWaitsFifteenMore", 36, 14,
                     [] {
                         M::counts({1, 1});
                         // Without a stamp this turn value wins, as the row above shows. With a
                         // stamp of 5 the fifteen turns run from there to 20, and at 14 just nine
                         // have passed.
                         gObjectives.campaignValues[kCampaignTurnStamp] = 5;
                     },
                     kPlay},
        CampaignCase{"Clear43LastOtherTeamWins", 43, 1, [] { M::counts({1, 0}); }, kWon},
        CampaignCase{"Clear43AnotherTeamLeftPlaysOn", 43, 1, [] { M::counts({1, 0, 3}); }, kPlay}),
    [](const testing::TestParamInfo<CampaignCase>& info) { return std::string(info.param.name); });

// Teams 1 and 2 are both beaten, but one evaluation deals with a single team: it clears team 1's
// teamHadUnits and leaves the mission open. The second pass no longer stops at team 1, reaches
// team 2 and wins.
TEST_F(MissionRules, Mission43ClearsTheBeatenTeamSoTheNextOneIsSeen) {
    campaign(43);
    counts({1, 0, 0});
    EXPECT_EQ(EvaluateCampaignMission(1), kOutcomeInPlay);
    EXPECT_EQ(gObjectives.teamHadUnits[kEnemy], 0);
    // Mission 43 is evaluated on a change alone, so the flag must be raised again for the second
    // pass.
    gObjectivesChanged = 1;
    EXPECT_EQ(EvaluateCampaignMission(1), kOutcomeWon);
}

TEST_F(MissionRules, Mission49ClearsTheBeatenTeamOnceTheValueIsThere) {
    campaign(49);
    counts({1, 0, 0});
    // A value of 1000 inside the area meets the first half of the rule. Without it the beaten team
    // would not be cleared and the second pass could not win.
    cost(kLocal, kTank, 10, 100);
    listed(kTank, kLocal, true);
    EXPECT_EQ(EvaluateCampaignMission(1), kOutcomeInPlay);
    EXPECT_EQ(gObjectives.teamHadUnits[kEnemy], 0);
    EXPECT_EQ(EvaluateCampaignMission(1), kOutcomeWon);  // evaluated every time
}

TEST_F(MissionRules, AnUnchangedMissionIsNotEvaluatedUnlessItsRuleSaysSo) {
    campaign(11);
    counts({1, 0});
    // The counts amount to a win for mission 11, so staying in play can come from nothing but the
    // lowered flag. Mission 36 depends on the turn, which moves on without any event, and has to
    // be looked at regardless.
    gObjectivesChanged = 0;
    EXPECT_EQ(EvaluateCampaignMission(1), kOutcomeInPlay);
    campaign(36);
    EXPECT_EQ(EvaluateCampaignMission(14), kOutcomeWon);
}

// ---------------------------------------------------------------------------------------
// Campaign unit and event rules

TEST_F(MissionRules, Mission23ListsABuiltTurretTwiceAndCountsItTwice) {
    campaign(23);
    UNITINFO* turret = place(23, kLocal, 3, 3);
    UNITINFO* built = place(23, kLocal, 5, 5);
    // Anything that placing the turrets may have listed or counted is dropped, so that the figures
    // below come from the rule calls alone.
    gMissionDestinationList.clear();
    gObjectives.unitCount[kLocal] = 0;
    EXPECT_TRUE(CampaignUnitRule(turret, true));  // listed, not counted
    EXPECT_EQ(gMissionDestinationList.count(), 1);
    // One event appends the same unit twice, taking the list from 1 to 3. The list query counts
    // entries, not distinct units, and so gives 3 for two turrets.
    CampaignUnitEvent(kLocal, built, nullptr, kUnitEventCreated);
    EXPECT_EQ(gMissionDestinationList.count(), 3);  // the event rule and the unit rule
    EXPECT_EQ(CountListUnitsOfType(gMissionDestinationList, kLocal, 23), 3);
    EXPECT_EQ(gObjectives.unitCount[kLocal], 0);
    EXPECT_EQ(built->destRect_ulx, 5888);
}

struct CaptureCase {
    const char* name;
    int mission;
    int32_t type;
    // The team reported as losing the unit. It cannot be read from the unit, whose team has
    // already changed.
    uint8_t formerOwner;
    // The expected length of the capture list, which also selects the expected count and outcome:
    // 1 means the capture wins, 0 that it is ignored.
    int listed;
};

class CaptureMissions : public MissionRules, public testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureMissions, TakeTheCaptureAsReported) {
    const CaptureCase& c = GetParam();
    campaign(c.mission);
    counts({3, 1});
    UNITINFO* unit = place(c.type, kLocal, 4, 4);  // already the new owner's
    CampaignUnitEvent(c.formerOwner, unit, unit, kUnitEventCaptured);
    EXPECT_EQ(gMissionCaptureList.count(), c.listed);
    // A listed capture takes the enemy's count from 1 to 0. In the ignored row the former owner is
    // the local team, and its count stays at 3.
    EXPECT_EQ(gObjectives.unitCount[c.formerOwner], c.listed ? 0 : 3);
    // Raised by hand so that the ignored capture is evaluated too, and its in-play result is a
    // real verdict rather than a skipped one.
    gObjectivesChanged = 1;
    EXPECT_EQ(EvaluateCampaignMission(1), c.listed ? kOutcomeWon : kOutcomeInPlay);
}

INSTANTIATE_TEST_SUITE_P(Missions, CaptureMissions,
                         testing::Values(CaptureCase{"CommandUnitIn38", 38, 84, kEnemy, 1},
                                         CaptureCase{"AnyUnitIn48", 48, kTank, kEnemy, 1},
                                         CaptureCase{"TheLocalTeamsOwnLossIsNotListed", 48, kTank, kLocal, 0}),
                         [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST_F(MissionRules, StartTalliesAndEventsKeepTheCampaignValues) {
    campaign(34);
    UNITINFO* plant = place(kKitFactory, kLocal, 3, 3);
    EXPECT_TRUE(CampaignUnitRule(plant, true));  // a building is not counted in 34
    EXPECT_EQ(gObjectives.campaignValues[kCampaignStartTally], 1);
    CampaignUnitEvent(kLocal, plant, nullptr, kUnitEventDestroyed);
    // The start tally is 1, so a running tally of 0 is a share of 0 percent, under the 80 that
    // mission 34 requires.
    EXPECT_EQ(gObjectives.campaignValues[kCampaignTally], 0);
    campaign(36);
    // The stamp is taken from gTurnNumber at the moment of the event, so the turn has to be set
    // first.
    gTurnNumber = 7;
    CampaignUnitEvent(kLocal, place(18, kLocal, 8, 8), nullptr, kUnitEventCreated);
    EXPECT_EQ(gObjectives.campaignValues[kCampaignTurnStamp], 7);
}

TEST_F(MissionRules, ResetSetsTheMissionsArea) {
    // The area appears without any unit being placed: campaign() has set the number, and the reset
    // derives the rectangle from it.
    campaign(28);
    EXPECT_EQ(gObjectives.missionDestRect.right, 319);
    EXPECT_EQ(gObjectives.missionDestRect.bottom, 319);
}

// ---------------------------------------------------------------------------------------
// Scenario outcomes

struct ScenarioCase {
    const char* name;
    int mission;
    // Runs after scenario() and before the evaluation, which is done at turn 1 for the whole
    // table.
    std::function<void()> setUp;
    int32_t outcome;
};

class ScenarioTable : public MissionRules, public testing::WithParamInterface<ScenarioCase> {};

TEST_P(ScenarioTable, DecideTheMission) {
    const ScenarioCase& c = GetParam();
    scenario(c.mission);
    c.setUp();
    EXPECT_EQ(EvaluateScenarioMission(1), c.outcome);
}

/** A table set-up's helpers. */
void buildings(uint8_t team, int16_t n) { gUnitCensus[team].count[2] = n; }
// Here the area is given in map squares, 2 to 4 on both axes, where listed() uses pixels. Column 3
// is inside and column 9 outside; the row is 3 either way.
UNITINFO* inSquares(int32_t type, uint8_t team, bool inside) {
    UNITINFO* unit = M::put(type, team, inside ? 3 : 9, 3);
    unit->destRect_ulx = unit->destRect_uly = 2;
    unit->destRect_lrx = unit->destRect_lry = 4;
    gMissionDestinationList.append(unit);
    return unit;
}

INSTANTIATE_TEST_SUITE_P(
    Families, ScenarioTable,
    testing::Values(
        ScenarioCase{"R_OthersWithoutBuildingsWin", 3, [] { buildings(kLocal, 1); }, kWon},
        ScenarioCase{"R_LocalWithoutBuildingsLoses", 3, [] { buildings(kEnemy, 1); }, kLost},
        ScenarioCase{"R_BothStandingPlayOn", 17,
                     [] {
                         buildings(kLocal, 1);
                         buildings(kThird, 1);
                     },
                     kPlay},
        ScenarioCase{"R_AnEliminatedTeamsBuildingsDoNotCount", 22,
                     [] {
                         buildings(kLocal, 1);
                         buildings(kEnemy, 1);
                         // The census still holds this team's building, yet the elimination takes
                         // the team out of the count, and no opponent with buildings remains.
                         gTeams[kEnemy].kind = kTeamEliminated;
                     },
                     kWon},
        ScenarioCase{"Arrivals5LossTestedFirst", 5,
                     [] {
                         for (int32_t type : {39, 40, 41, 109})
                             for (int i = 0; i < 2; ++i) inSquares(type, kLocal, true);
                         for (int32_t type : {39, 40, 41}) gUnitCensus[kLocal].count[type] = 2;
                         // Two of each type are listed inside, which would win, but the census has
                         // just one of type 109. Fewer than two left is a loss, and it is found
                         // before the arrivals are looked at.
                         gUnitCensus[kLocal].count[109] = 1;
                     },
                     kLost},
        ScenarioCase{"Arrivals5TwoOfEachWin", 5,
                     [] {
                         for (int32_t type : {39, 40, 41, 109}) {
                             for (int i = 0; i < 2; ++i) inSquares(type, kLocal, true);
                             gUnitCensus[kLocal].count[type] = 2;
                         }
                     },
                     kWon},
        ScenarioCase{"Arrivals5OneOutsidePlaysOn", 5,
                     [] {
                         for (int32_t type : {39, 40, 41, 109}) {
                             inSquares(type, kLocal, true);
                             // The first unit of each type is inside. The second is too, except
                             // for kZuverodTank, which ends with one arrival out of two and holds
                             // up the win.
                             inSquares(type, kLocal, type != kZuverodTank);
                             gUnitCensus[kLocal].count[type] = 2;
                         }
                     },
                     kPlay},
        ScenarioCase{"Aboard8ListedOfEachTypeWins", 8,
                     [] {
                         // The entries are the enemy's, stand outside their squares and have no
                         // hits left, and still win: one entry of each type on the list is what
                         // counts.
                         for (int32_t type : {92, 93, 110}) inSquares(type, kEnemy, false)->hits = 0;
                     },
                     kWon},
        ScenarioCase{"Aboard8WithoutSeaTransportLoses", 8,
                     [] {
                         for (int32_t type : {92, 93, 110}) gUnitCensus[kLocal].count[type] = 1;
                     },
                     kLost},
        ScenarioCase{"Reach11PlaysOnForTheVictoryType", 11,
                     [] {
                         gUnitCensus[kLocal].count[2] = 1;
                         gObjectives.enemySums.armedMobileUnits = 1;
                         // The listed unit is alive but outside, so the mission rule itself
                         // decides nothing. The next row drops this one entry and loses.
                         inSquares(49, kLocal, false);
                     },
                     kPlay},
        ScenarioCase{"Reach11EmptyListLoses", 11,
                     [] {
                         gUnitCensus[kLocal].count[2] = 1;
                         gObjectives.enemySums.armedMobileUnits = 1;
                     },
                     kLost},
        ScenarioCase{"Reach13TwoInSquaresWin", 13,
                     [] {
                         buildings(kLocal, 1);
                         inSquares(93, kLocal, true);
                         inSquares(93, kLocal, true);
                         gUnitCensus[kLocal].count[93] = 2;
                     },
                     kWon},
        ScenarioCase{"Reach13FewerThanTwoProjectorsLoses", 13,
                     [] {
                         buildings(kLocal, 1);
                         buildings(kEnemy, 1);
                         // The single unit of type 93 belongs to the enemy. Both sides still have
                         // buildings, so the loss comes from there being fewer than two of that
                         // type.
                         gUnitCensus[kEnemy].count[93] = 1;
                     },
                     kLost},
        ScenarioCase{"Hatch14WinsWithTwoSpawn", 14,
                     [] {
                         buildings(kLocal, 1);
                         inSquares(95, kLocal, true);
                         // The win combines one listed unit inside its squares with two units of
                         // another type that are just in the census.
                         gUnitCensus[kLocal].count[97] = 2;
                     },
                     kWon},
        ScenarioCase{"Hatch14WithoutIncubatorOrBreederLoses", 14,
                     [] {
                         buildings(kLocal, 1);
                         buildings(kEnemy, 1);
                     },
                     kLost}),
    [](const testing::TestParamInfo<ScenarioCase>& info) { return std::string(info.param.name); });

TEST_F(MissionRules, Scenario11FallsThroughToTheVictoryType) {
    scenario(11);
    gVictoryType = kVictoryMiningStations;
    gUnitCensus[kLocal].count[2] = 1;
    gObjectives.enemySums.armedMobileUnits = 1;
    // The scenario rule leaves the mission open because its unit is outside, and EvaluateOutcome
    // then applies the victory type, where this single station is enough.
    gObjectives.miningStations[kLocal] = 1;
    inSquares(49, kLocal, false);
    gObjectivesChanged = 1;
    EXPECT_EQ(EvaluateOutcome(1), kOutcomeWon);  // the others have no mining station
}

TEST_F(MissionRules, ScenarioUnitRuleListsTheNumberedInfiltratorWithTheSquareArea) {
    scenario(11);
    // The scenario set-up runs no reset, so the area that the unit rule copies to the listed unit
    // is supplied here.
    gObjectives.missionDestRect = UnitRect{22, 4, 25, 7};
    UNITINFO* other = place(49, kLocal, 2, 2);
    other->unit_id = 17;
    UNITINFO* spy = place(49, kLocal, 3, 3);
    spy->unit_id = 18;
    // Both units are of the same type, and just the one with unit_id 18 is listed. The rule
    // returns false for both, so the listed unit still goes through the ordinary counting, unlike
    // the campaign turret.
    EXPECT_FALSE(ScenarioUnitRule(other, true));
    EXPECT_FALSE(ScenarioUnitRule(spy, true));
    ASSERT_EQ(gMissionDestinationList.count(), 1);
    EXPECT_EQ(gMissionDestinationList.headItem(), spy);
    EXPECT_EQ(spy->destRect_lrx, 25);
    // The destroyed event takes the unit off the list again, which keeps a lost unit from being
    // tested for arrival.
    ScenarioUnitEvent(kLocal, spy, nullptr, kUnitEventDestroyed);
    EXPECT_EQ(gMissionDestinationList.count(), 0);
}

TEST_F(MissionRules, ListValueInDestRectSumsCostsIn32Bits) {
    cost(kLocal, kTank, 200, 200);
    listed(kTank, kLocal, true);
    listed(kTank, kLocal, true);
    listed(kTank, kLocal, false);
    // Two tanks inside give 2 times 40,000, or 80,000. The tank outside and this enemy tank must
    // add nothing.
    listed(kTank, kEnemy, true);
    EXPECT_EQ(ListValueInDestRect(gMissionDestinationList, kLocal), 80000);
    // The value needed is met exactly, and the query returns the two units inside. With the third
    // argument true, one local unit outside is enough to make the result 0.
    EXPECT_EQ(ListUnitsAtDestination(gMissionDestinationList, kLocal, false, 80000), 2);
    EXPECT_EQ(ListUnitsAtDestination(gMissionDestinationList, kLocal, true, 0), 0);  // one is outside
}

}  // namespace
