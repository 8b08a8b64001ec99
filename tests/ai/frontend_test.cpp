// The computer players' front end: each entry's team check, the turn-end check per play mode,
// the power balance, the repair decision, the attack decision, mining sites, build costs and
// the disc iterator.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/world/messagekit.h"
#include "tests/ai/taskkit.h"
#include "tests/fakes/ui_fake.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

// Calls the entry points through which the game reaches its computer players and reads the effect
// in the planner records, the team ledgers, the unit orders and the popup text. Whether a planner
// has acted is mostly read from firstTurn, which is 1 after a reset and 0 once its turn has
// started. The tests share global settings, teams and game state, so the fixture starts from
// turn-based play with a turn running and not paused. PowerBalance builds on it with four power
// plants whose orders show what the balancing decided.
constexpr uint8_t kBlue = 2;

class FrontEnd : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        // The difficulty setting outlives a test, so the value found here is written back in
        // TearDown().
        fOpponent = gSettings.getInt(kSettingOpponent);
        ResetComputerPlayers();
        ClearShownMessages();
        gPlayMode = kPlayTurnBased;
        gGameState = kGameStateTurnInPlay;
        gGamePaused = 0;
    }
    void TearDown() override {
        // Tasks started by a computer turn are cleared before the planner records are reset and
        // before the kit tears down.
        gTaskManager.clear();
        ResetComputerPlannerRecords();
        gSettings.setInt(kSettingOpponent, fOpponent);
        TaskKit::TearDown();
    }
    static ComputerPlayer& planner(int team) { return gComputerPlayers[team]; }
    static Complex& complexOf(int team) { return *gTeams[team].catalogue->complex(); }
    int32_t fOpponent = 0;
};

// Every entry acts for a computer team only.
TEST_F(FrontEnd, EntriesActOnlyForAComputerTeam) {
    // Goes through each team kind in turn and makes the same calls; only for kTeamComputer may
    // they leave a trace.
    for (uint8_t kind = kTeamNone; kind <= kTeamEliminated; ++kind) {
        SCOPED_TRACE(int(kind));
        ResetComputerPlannerRecords();
        ClearShownMessages();
        gTeams[kKitGreen].kind = kind;
        const bool computer = kind == kTeamComputer;
        ComputerPlayer& green = planner(kKitGreen);

        ClearComputerTeamsBusy();
        MarkComputerTeamBusy("Moving", kKitGreen);
        EXPECT_EQ(IsComputerTeamBusy(kKitGreen), computer);

        // The reset above leaves the maps to be set up by hand. Both are indexed by x first and
        // then by y, and must have the size of the map before a square is noted.
        green.mineMap.assign(size_t(gMapWidth), std::vector<int8_t>(size_t(gMapHeight), 0));
        green.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
        NoteSquareSweptForMines(kKitGreen, 3, 4);
        EXPECT_EQ(green.mineMap[3][4], computer ? -1 : 0);
        // The square is packed with y in the upper and x in the lower 16 bits: 0x00040003 is x 3,
        // y 4, the same square that was swept above. Forgetting it brings the mark from -1 back to
        // 0.
        ForgetSweptSquare(0x00040003u, kKitGreen);
        EXPECT_EQ(green.mineMap[3][4], 0);
        // Packed the same way, 0x00020001 means x 1, y 2 and so lands in exploredMap[1][2].
        NoteSquareSeenByComputer(0x00020001u, kKitGreen);
        EXPECT_EQ(green.exploredMap[1][2], computer ? kSquareExplored : 0);

        UNITINFO* enemy = place(kTank, kKitRed, 8, 8);
        NotifyUnitSpotted(enemy, kKitGreen);
        EXPECT_EQ(green.knownEnemies.findNode(enemy) != nullptr, computer);
        UNITINFO* own = place(kTank, kKitGreen, 2, 2);
        // Emptied after the tank has been placed, so that finding it in the list afterwards can
        // only be the work of NotifyUnitAdded().
        green.attackUnits.clear();
        NotifyUnitAdded(own);
        EXPECT_EQ(green.attackUnits.findNode(own) != nullptr, computer);

        gTurnTeam = kKitGreen;
        StartComputerTurn(kKitGreen);
        EXPECT_EQ(green.firstTurn, computer ? 0 : 1);
        EXPECT_EQ(!ShownPopupText().empty(), computer);
        NotifyUnitRemoved(enemy);
        // Holds for each kind: a computer team has to drop the enemy it knew, and the others never
        // listed it.
        EXPECT_FALSE(green.knownEnemies.findNode(enemy));
        gTaskManager.clear();
        remove(enemy);
        remove(own);
    }
}

TEST_F(FrontEnd, AnUnselectableUnitReachesTheTasksButNotThePlanner) {
    ScriptTask* task = addTask("watcher", kKitGreen, 10);
    UNITINFO* enemy = place(kTank, kKitRed, 8, 8);
    // Without the selectable flag the planner does not record the enemy, yet the sighting is still
    // passed on to the team's tasks, which the log entry of the watcher proves.
    enemy->flags &= ~uint32_t(kSelectable);
    NotifyUnitSpotted(enemy, kKitGreen);
    EXPECT_FALSE(planner(kKitGreen).knownEnemies.findNode(enemy));
    EXPECT_NE(std::find(gTaskLog.begin(), gTaskLog.end(), "watcher spotted"), gTaskLog.end());
    (void)task;
}

TEST_F(FrontEnd, TheTurnMessageShowsOnlyInTurnBasedPlay) {
    for (const uint8_t mode : {kPlayTurnBased, kPlaySimultaneous, kPlayRealTime}) {
        ResetComputerPlannerRecords();
        ClearShownMessages();
        gPlayMode = mode;
        StartComputerTurn(kKitGreen);
        if (mode == kPlayTurnBased) {
            EXPECT_EQ(ShownPopupText(), "Green Team Computer Turn.");
        } else {
            EXPECT_TRUE(ShownPopupText().empty()) << int(mode);
        }
        // The started turn leaves tasks in the manager, and these must not reach the next play
        // mode.
        gTaskManager.clear();
    }
}

// In turn-based play only the team whose turn it is takes its end-of-turn steps.
TEST_F(FrontEnd, TurnBasedTurnEndServesTheTeamWhoseTurnItIs) {
    // Two computer teams are needed here: green would act too if the check looked at the team kind
    // alone and not at whose turn it is.
    gTeams[kBlue].kind = kTeamComputer;
    gTurnTeam = kBlue;
    CheckComputerTurnEnd();
    EXPECT_EQ(planner(kBlue).firstTurn, 0);
    EXPECT_EQ(planner(kKitGreen).firstTurn, 1);

    // Brings firstTurn back to 1, so that the three blocked calls below can be told from a turn
    // that was started. Each block is lifted before the next is set, except for the pause at the
    // end.
    ResetComputerPlannerRecords();
    gTeams[kBlue].turn_ended = 1;
    CheckComputerTurnEnd();
    EXPECT_EQ(planner(kBlue).firstTurn, 1) << "its turn has ended";
    gTeams[kBlue].turn_ended = 0;
    gGameState = kGameStateTurnEnded;
    CheckComputerTurnEnd();
    EXPECT_EQ(planner(kBlue).firstTurn, 1) << "no turn in play";
    gGameState = kGameStateTurnInPlay;
    gGamePaused = 1;
    CheckComputerTurnEnd();
    EXPECT_EQ(planner(kBlue).firstTurn, 1) << "paused";
}

// Outside real time the check stops at the first team whose step did work; in real time
// every computer team is tried in each pass.
TEST_F(FrontEnd, SimultaneousPlayStopsAtTheFirstStepOfWork) {
    gTeams[kBlue].kind = kTeamComputer;
    gPlayMode = kPlaySimultaneous;
    CheckComputerTurnEnd();
    // Green comes first in the order of the slots and starts its turn, which counts as work, so
    // the pass ends before it reaches blue.
    EXPECT_EQ(planner(kKitGreen).firstTurn, 0);
    EXPECT_EQ(planner(kBlue).firstTurn, 1);
    CheckComputerTurnEnd();
    // In the second pass green has nothing left that counts as work, and the check moves on to
    // blue.
    EXPECT_EQ(planner(kBlue).firstTurn, 0) << "green's step did no work this time";

    ResetComputerPlannerRecords();
    // The records and the tasks of the simultaneous passes are cleared, so that in real time both
    // teams start from firstTurn 1 again.
    gTaskManager.clear();
    gPlayMode = kPlayRealTime;
    CheckComputerTurnEnd();
    EXPECT_EQ(planner(kKitGreen).firstTurn, 0);
    EXPECT_EQ(planner(kBlue).firstTurn, 0);

    ResetComputerPlannerRecords();
    gPlayMode = kPlayEndOfRound;
    CheckComputerTurnEnd();
    // Game state is still a turn in play at this point; only the play mode has changed, and it
    // does not keep green from its steps.
    EXPECT_EQ(planner(kKitGreen).firstTurn, 0) << "the end of the round still counts";
    // While the game is starting the check does nothing, whatever the play mode.
    gGameState = kGameStateStarting;
    ResetComputerPlannerRecords();
    CheckComputerTurnEnd();
    EXPECT_EQ(planner(kKitGreen).firstTurn, 1) << "no turn in play or ended";
}

TEST_F(FrontEnd, AComputerLocalTeamWhoseTurnEndedEndsTheTurnInPlay) {
    gPlayMode = kPlaySimultaneous;
    gLocalTeam = kKitGreen;
    // The local team is a computer here and has ended its turn, so no human is left at this
    // machine to close it and the check moves the game state on.
    gTeams[kKitGreen].turn_ended = 1;
    CheckComputerTurnEnd();
    EXPECT_EQ(gGameState, kGameStateTurnEnded);
    gGameState = kGameStateTurnInPlay;
    // Green's turn is still marked as ended, but the local team is now red, a human one, so the
    // state must stay as it is.
    gLocalTeam = kKitRed;
    CheckComputerTurnEnd();
    EXPECT_EQ(gGameState, kGameStateTurnInPlay) << "a human local team";
}

/** Four of green's Power Plants, switched on or off as asked. */
class PowerBalance : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        const UnitValues* values = GetUnitValues(gTeams[kKitGreen], kPowerPlant);
        // The tests divide demand into plant outputs, so an output of 0 would make their figures
        // meaningless; the setup stops here in that case.
        ASSERT_TRUE(values && values->power > 0);
        fPlant = values->power;
        for (int i = 0; i < 4; ++i) fPlants.push_back(place(kPowerPlant, kKitGreen, int16_t(2 + 2 * i), 2));
    }
    /** Switches the first n plants on, the rest off, then balances for the demand. */
    void balance(int on, int16_t demand) {
        for (size_t i = 0; i < fPlants.size(); ++i) {
            UNITINFO* plant = fPlants[i];
            // Orders are reset on each call, because ordered() counts orders and would otherwise
            // include those given in an earlier case.
            plant->orders = ORDER_AWAIT;
            plant->state = STATE_READY;
            if (int(i) < on) {
                // Only the power bit is changed. Other status bits, such as disabled or frozen,
                // stay as the test set them.
                plant->status |= kStatusPowerOn;
            } else {
                plant->status &= uint16_t(~kStatusPowerOn);
            }
        }
        // The ledger is first brought in line with the plants just switched. Production and demand
        // are written after that, so that the balancing works with the figures given here.
        RecalculateTeamIncome(kKitGreen);
        Complex& complex = complexOf(kKitGreen);
        complex.material.production = 1000;
        complex.power_consumption = demand;
        BalanceTeamPower(kKitGreen);
    }
    // Counts plants by their present orders, so it shows what the last balancing asked for and not
    // which plants are running.
    int ordered(int32_t orders) const {
        return int(std::count_if(fPlants.begin(), fPlants.end(), [orders](UNITINFO* p) { return p->orders == orders; }));
    }
    int16_t fPlant = 0;
    std::vector<UNITINFO*> fPlants;
};

// The number of plants is the demand divided by one plant's output, rounded up and limited to the
// four that exist. A demand of 2 x fPlant + 1 needs three; 9 x fPlant gets four, of which one
// already runs, so three are switched on. Power production must afterwards equal the plants
// wanted, times fPlant.
TEST_F(PowerBalance, PlantsFollowTheDemand) {
    struct Case {
        const char* what;
        int on;
        int demandPlants;  // demand in plant outputs (x fPlant)
        int extra;         // plus this much
        int switchedOn, switchedOff, production;  // production in plant outputs
    } const cases[] = {
        {"demand 0 switches every running plant off", 3, 0, 0, 0, 3, 0},
        {"an exact multiple runs that many", 0, 2, 0, 2, 0, 2},
        {"a multiple and one more runs one plant more", 0, 2, 1, 3, 0, 3},
        {"more than the plants can give is capped", 1, 9, 0, 3, 0, 4},
        {"already matching: nothing changes", 2, 2, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        balance(c.on, int16_t(c.demandPlants * fPlant + c.extra));
        EXPECT_EQ(ordered(ORDER_POWER_ON), c.switchedOn) << c.what;
        EXPECT_EQ(ordered(ORDER_POWER_OFF), c.switchedOff) << c.what;
        EXPECT_EQ(complexOf(kKitGreen).power_production, c.production * fPlant) << c.what;
    }
}

TEST_F(PowerBalance, DisabledPlantsAndRemoteTeamsAreLeftAlone) {
    // One plant is disabled and one frozen, so a demand for all four can be met by the other two
    // alone, and these two keep their waiting orders.
    fPlants[0]->status |= kStatusDisabled;
    fPlants[1]->status |= kStatusFrozen;
    balance(0, int16_t(4 * fPlant));
    EXPECT_EQ(ordered(ORDER_POWER_ON), 2);
    EXPECT_EQ(fPlants[0]->orders, ORDER_AWAIT);
    EXPECT_EQ(fPlants[1]->orders, ORDER_AWAIT);

    gTeams[kKitGreen].kind = kTeamRemoteHuman;
    balance(0, int16_t(2 * fPlant));
    EXPECT_EQ(ordered(ORDER_POWER_ON), 0) << "a remote team's plants obey its own machine";
    // The ledger still takes the balanced figure of two plants although no plant received an
    // order.
    EXPECT_EQ(complexOf(kKitGreen).power_production, 2 * fPlant);
}

TEST_F(PowerBalance, APlantWithoutPowerChangesNothing) {
    // With an output of 0 the number of plants needed cannot be worked out from the demand. The
    // two running plants stay on, where a demand of 0 would otherwise switch them off.
    GetUnitValues(gTeams[kKitGreen], kPowerPlant)->power = 0;
    balance(2, 0);
    EXPECT_EQ(ordered(ORDER_POWER_OFF), 0);
}

TEST_F(PowerBalance, TheStoresGatheredSinceTheLastSpreadStay) {
    Complex& complex = complexOf(kKitGreen);
    balance(0, 0);
    // The extra 5 is less than one whole storage unit. It is there to show a store that gets
    // rounded or spread anew, which a whole number of units could hide.
    complex.material.storage = 77 * ResourceLedger::kStorageUnit + 5;
    complex.power_consumption = int16_t(fPlant);
    // Called directly and not through balance(), which would recalculate the income first and set
    // the material production again.
    BalanceTeamPower(kKitGreen);
    EXPECT_EQ(ordered(ORDER_POWER_ON), 1);
    EXPECT_EQ(complex.material.storage, 77 * ResourceLedger::kStorageUnit + 5);
}

// Each row changes what decides a repair: a place that fits the unit's kind, damage at or below
// the percentage, and a difficulty above 0. An undamaged unit is wanted only when it is outdated,
// the difficulty is 3 and the place is a depot, not a repair unit.
TEST_F(FrontEnd, RepairIsWantedByKindPlacePercentDifficultyAndAge) {
    struct Case {
        const char* what;
        int32_t unitType;
        int32_t place;     // -1 none
        int hits;          // of the maximum 100
        int16_t percent;
        int32_t opponent;
        bool outdated;
        bool wanted;
    } const cases[] = {
        {"damaged tank, depot, any damage", kTank, kDepot, 99, 100, 1, false, true},
        {"damaged tank, a repair unit", kTank, kRepairUnit, 50, 100, 1, false, true},
        {"no repair place", kTank, -1, 10, 100, 3, false, false},
        {"opponent 0 sends nobody", kTank, kDepot, 10, 100, 0, false, false},
        {"above the percentage", kTank, kDepot, 60, 50, 1, false, false},
        {"at the percentage", kTank, kDepot, 50, 50, 1, false, true},
        {"undamaged", kTank, kDepot, 100, 100, 1, false, false},
        {"a ship needs a dock", kCorvette, kDepot, 50, 100, 1, false, false},
        {"a ship at a dock", kCorvette, kDock, 50, 100, 1, false, true},
        {"a plane at a hangar", kFighter, kHangar, 50, 100, 1, false, true},
        {"a plane at a depot", kFighter, kDepot, 50, 100, 1, false, false},
        {"outdated at difficulty 3", kTank, kDepot, 100, 100, 3, true, true},
        {"outdated at difficulty 2", kTank, kDepot, 100, 100, 2, true, false},
        {"outdated: a repair unit cannot upgrade", kTank, kRepairUnit, 100, 100, 3, true, false},
    };
    for (const Case& c : cases) {
        UnitCensus& census = gUnitCensus[kKitGreen];
        // Clears the repair place of the row before, so that the one set next is the only place
        // green has.
        census.clear();
        if (c.place >= 0) census.count[c.place] = 1;
        gSettings.setInt(kSettingOpponent, c.opponent);
        UNITINFO* unit = place(c.unitType, kKitGreen, 5, 5);
        ASSERT_TRUE(unit) << c.what;
        // With a maximum of 100 the hits can be read as a percentage: 60 is above a limit of 50
        // and refused, 50 is exactly at it and accepted.
        unit->max_hits = 100;
        unit->hits = uint8_t(c.hits);
        UnitValues* current = GetUnitValues(gTeams[kKitGreen], c.unitType);
        if (c.outdated) {
            auto* old = new UnitValues(*current);
            // Seven tenths of the current hits is far enough below them to count as outdated, as 7
            // x 13 = 91 is less than 100.
            old->hits = int16_t(current->hits * 7 / 10);
            unit->base_values = old;
        } else {
            unit->base_values = current;
        }
        EXPECT_EQ(IsRepairWanted(unit, c.percent), c.wanted) << c.what;
        remove(unit);
    }
}

// A unit is outdated when a value of its own times 13 is still below the current value times 10.
// For a current 100 the limit is 1000, so 77 would give 1001 and pass as up to date, while 76
// gives 988 and does not.
TEST_F(FrontEnd, OutdatedNeedsAClearMargin) {
    UNITINFO* tank = place(kTank, kKitGreen, 5, 5);
    UnitValues* current = GetUnitValues(gTeams[kKitGreen], kTank);
    current->hits = 100;
    auto* old = new UnitValues(*current);
    // The tank gets its own copy, so lowering its hits leaves the team's current values at 100.
    tank->base_values = old;
    old->hits = 80;
    EXPECT_FALSE(planner(kKitGreen).isUnitOutdated(tank)) << "80 x 13 = 1040 is not below 1000";
    old->hits = 76;
    EXPECT_TRUE(planner(kKitGreen).isUnitOutdated(tank)) << "76 x 13 = 988";
    tank->base_values = current;
    EXPECT_FALSE(planner(kKitGreen).isUnitOutdated(tank)) << "built with the current values";
}

TEST_F(FrontEnd, AComputerUnitAttacksTheTeamsItIsHostileTo) {
    UNITINFO* attacker = place(kTank, kKitGreen, 2, 2);
    UNITINFO* target = place(kTank, kKitRed, 4, 2);
    EXPECT_FALSE(ShouldComputerAttack(attacker, target));
    // Hostility is read from the attacker's planner, and setting this one byte is enough to turn
    // the refusal into an attack.
    planner(kKitGreen).hostileTo[kKitRed] = 1;
    EXPECT_TRUE(ShouldComputerAttack(attacker, target));
    target->infection_timer = 3;
    EXPECT_FALSE(ShouldComputerAttack(attacker, target)) << "already infected";

    UNITINFO* creature = place(kKnib, kAlienTeam, 6, 6);
    // An alien unit without attack is the wild creature meant here. The hostile mark set next
    // makes sure that the refusal comes from this rule and not from missing hostility.
    creature->attack = 0;
    planner(kKitGreen).hostileTo[kAlienTeam] = 1;
    EXPECT_FALSE(ShouldComputerAttack(attacker, creature)) << "wild creatures only for an infecting unit";
    // The incubator can infect, so the same creature that the tank leaves alone is a target for
    // it.
    UNITINFO* incubator = place(kIncubator, kKitGreen, 8, 8);
    ASSERT_TRUE(incubator);
    EXPECT_TRUE(ShouldComputerAttack(incubator, creature));
}

TEST_F(FrontEnd, APlatformIsAMiningSiteOnlyNextToADiscoveredDeposit) {
    // A mining station passes even though no deposit has been set near it; only the platform is
    // tied to one. A tank is no mining type at all.
    EXPECT_TRUE(IsUsefulMiningSite(kMiningStation, kKitGreen, 5, 5));
    EXPECT_FALSE(IsUsefulMiningSite(kTank, kKitGreen, 5, 5));
    gSquareDeposit[6][6] = 9;
    EXPECT_FALSE(IsUsefulMiningSite(kPlatform, kKitGreen, 5, 5)) << "not discovered by green";
    // The square's bits hold one bit for each team, so this marks the deposit as discovered by
    // green and nobody else.
    gSquareTeamBits[6][6] |= uint8_t(1 << kKitGreen);
    EXPECT_TRUE(IsUsefulMiningSite(kPlatform, kKitGreen, 5, 5));
    // The block round 8,8 covers 7 to 9 in both directions and so misses the deposit at 6,6.
    EXPECT_FALSE(IsUsefulMiningSite(kPlatform, kKitGreen, 8, 8)) << "outside the 3 x 3 block";
    gSquareDeposit[0][0] = 9;
    gSquareTeamBits[0][0] = uint8_t(1 << kKitGreen);
    // At the corner the block would start at -1,-1. It has to be cut to the squares from 0 to 1,
    // and the deposit at 0,0 must still be found.
    EXPECT_TRUE(IsUsefulMiningSite(kPlatform, kKitGreen, 0, 0)) << "clipped at the corner";
}

TEST_F(FrontEnd, ATypesCostIsItsTurnsTimesItsCostPerTurn) {
    UnitValues* values = GetUnitValues(gTeams[kKitGreen], kTank);
    // 3 turns at 7 each give the 21 expected below. An unknown type or a team outside the table
    // costs 0 instead of reading past an array.
    values->turns = 3;
    values->build_cost_per_turn = 7;
    EXPECT_EQ(GetUnitTypeCost(kTank, kKitGreen), 21);
    EXPECT_EQ(GetUnitTypeCost(-1, kKitGreen), 0);
    EXPECT_EQ(GetUnitTypeCost(kTank, 9), 0);
}

TEST_F(FrontEnd, TheDiscWalksTheSquaresOfABruteForceSearchRowByRow) {
    // The four corners and the squares near the edges make the disc lose part of its rows or
    // columns, while 7,8 leaves it whole for the smaller radii.
    const std::pair<int16_t, int16_t> centres[] = {{0, 0}, {15, 15}, {0, 15}, {15, 0}, {7, 8}, {3, 12}};
    for (const auto& [cx, cy] : centres) {
        for (int16_t radius = 0; radius <= 12; ++radius) {
            std::vector<std::pair<int, int>> expected;
            for (int y = 0; y < gMapHeight; ++y) {
                for (int x = 0; x < gMapWidth; ++x) {
                    // The edge belongs to the disc, as the comparison allows equality. Radius 0
                    // therefore gives just the centre, and radius 5 includes a square 3 across and
                    // 4 down, since 9 + 16 = 25.
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) expected.emplace_back(x, y);
                }
            }
            std::vector<std::pair<int, int>> walked;
            SquareDiscIterator disc;
            // A successful start() already stands on the first square, so it is recorded before
            // next() is called. A loop that began with next() would lose that square.
            for (bool more = disc.start(cx, cy, radius); more; more = disc.next()) walked.emplace_back(disc.x, disc.y);
            // Comparing the lists checks the order as well as the set: rows from top to bottom,
            // each from left to right, with no square twice.
            EXPECT_EQ(walked, expected) << "centre " << cx << "," << cy << " radius " << radius;
        }
    }
    SquareDiscIterator disc;
    // When no square is left to visit, start() returns false and the loop above would not run at
    // all; a negative radius is treated the same way.
    EXPECT_FALSE(disc.start(40, 40, 3)) << "a disc off the map";
    EXPECT_FALSE(disc.start(5, 5, -1));
}

}  // namespace
