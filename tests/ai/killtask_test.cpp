// The kill task as the holder of an attack's units against one target: its points rule, the
// attack points a unit brings and takes away, how urgent a target is; the search for an
// attack square; the carrier type a land unit could use; and the planner's step when an
// attack ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/attacktask.h"
#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/movingkit.h"
#include "world/attackrules.h"
#include "world/fireorder.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


// Fixture that holds one kill task at a time and keeps copies of the global state its tests
// overwrite: the census of every team, green's counter lists and the line of sight setting. A test
// that changes other globals, such as the turn limit or the frame budget, has to put them back
// itself.
class KillTaskTest : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        // The size is that of the whole array, so the censuses of all kCensusTeamCount teams are
        // saved in one go.
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        fLineOfSight = gSettings.getInt(kSettingLineOfSight);
        // Tests that fill green's counter lists put back what other tests find there.
        for (int i = 0; i < kCounterListCount; ++i) {
            // Entries are added in list order, so TearDown can match each one to its list by
            // index.
            fCounters.emplace_back(gComputerPlayers[kKitGreen].counterList(i), true);
        }
    }
    void TearDown() override {
        // The lists are put back before the saved ones are cleared, and the test's hold on its
        // task is dropped before the base class tears the world down.
        for (int i = 0; i < kCounterListCount; ++i) gComputerPlayers[kKitGreen].counterList(i) = fCounters[size_t(i)];
        fCounters.clear();
        fKill = nullptr;
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        gSettings.setInt(kSettingLineOfSight, fLineOfSight);
        // The ridge test fills the corner heights; emptied here, they cannot block a line of fire
        // in a later test.
        gCornerHeights.clear();
        MovingKit::TearDown();
    }
    /** A kill task of the kit's parent against the target, held by the test. */
    TaskKillUnit* killTask(UNITINFO* target) {
        // The fixture's pointer keeps the task alive after it finishes or leaves the manager, so
        // tests may still query it. A second call replaces the held task, so a pointer from an
        // earlier call should no longer be used.
        fKill = new TaskKillUnit(fParent, target, 4000);
        return fKill.as<TaskKillUnit>();
    }
    SmartPointer fKill;
    std::vector<TypeWeightList> fCounters;
    UnitCensus fCensus[kCensusTeamCount];
    int32_t fLineOfSight = 0;
};

// Attack points are the damage of one shot times these rounds, so the expectations below are built
// from this value.
int16_t roundsOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>()->rounds; }

TEST_F(KillTaskTest, PointsNeededAndAllowedFollowTheTarget) {
    // An armed enemy with 12 hits needs 12 points and may gather up to 24. An alien or an unarmed
    // target needs a single point and may gather no more than its 12 hits.
    struct Case {
        const char* name;
        int32_t type;
        uint8_t team;
        int16_t attack;
        int16_t needed;  // -1: the target's hits
        int16_t allowedTimesHits;
    } cases[] = {
        {"armed enemy", kTank, kKitRed, 20, -1, 2},
        {"armed alien", kTank, kAlienTeam, 20, 1, 1},
        {"unarmed enemy", kPowerPlant, kKitRed, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNITINFO* target = mover(c.type, c.team, 8, 8);
        // Hits and attack are set before the task is made, because the points needed and allowed
        // are checked straight after its construction.
        target->hits = 12;
        target->attack = c.attack;
        TaskKillUnit* kill = killTask(target);
        EXPECT_EQ(kill->pointsNeeded, c.needed < 0 ? 12 : c.needed);
        EXPECT_EQ(kill->pointsMax, 12 * c.allowedTimesHits);
        EXPECT_EQ(kill->pointsGathered, 0);
        EXPECT_EQ(kill->getType(), kTaskKillUnit);
        kill->finish();
        remove(target);
    }
}

TEST_F(KillTaskTest, AttackPointsAddTheHitsOfATargetThatCannotFireBack) {
    UNITINFO* tank = mover(kTank, kKitGreen, 4, 4);
    UNITINFO* fighter = mover(kFighter, kKitGreen, 5, 4);
    UNITINFO* enemy = mover(kTank, kKitRed, 8, 4);
    enemy->hits = 15;
    ASSERT_GT(enemy->attack, 0);
    // The bonus depends on whether the target's type can hit the attacker's type, so these two
    // facts of the unit types are settled before any points are compared.
    ASSERT_TRUE(CanTypeAttackType(kTank, kTank));
    ASSERT_FALSE(CanTypeAttackType(kTank, kFighter)) << "a Tank cannot hit a Fighter";
    const int16_t shot = ScaleDamageBySplash(tank, enemy, 0, 50);
    EXPECT_EQ(GetAttackPoints(tank, enemy), shot * roundsOf(tank)) << "it can fire back: no bonus";
    const int16_t fighterShot = ScaleDamageBySplash(fighter, enemy, 0, 50);
    // The enemy is armed but cannot hit a Fighter, so its hits less one are added: 15 - 1 = 14 on
    // top of the damage.
    EXPECT_EQ(GetAttackPoints(fighter, enemy), fighterShot * roundsOf(fighter) + 15 - 1);
    // The bonus is for escaping a target's fire; with no attack there is none to escape, and only
    // the damage counts.
    enemy->attack = 0;
    EXPECT_EQ(GetAttackPoints(fighter, enemy), fighterShot * roundsOf(fighter)) << "an unarmed target adds nothing";
}

TEST_F(KillTaskTest, TargetValueRanksSeenArmedEconomyAndWeakTargets) {
    UNITINFO* tank = mover(kTank, kKitGreen, 4, 4);
    const int16_t range = tank->base_values.as<UnitValues>()->range;
    // The target stands two columns from the tank, so the row that passes the unit needs a range
    // of at least 2 to earn its marks.
    ASSERT_GE(range, 2);
    // The value is 255 less a set of marks, so more marks mean a lower value. Being seen gives
    // 128, the power plant and the mining station 0x18, an armed tank 8, and weak armor up to 7:
    // armor 8 gives 5, armor 0 gives 7, armor 28 or 30 nothing. The first row is 255 - (128 + 24 +
    // 5) = 98.
    struct Case {
        const char* name;
        int32_t type;
        bool seen;
        int16_t attack;
        int16_t armor;
        bool withUnit;
        int16_t expected;
    } cases[] = {
        {"seen power plant, armor 8", kPowerPlant, true, 0, 8, false, int16_t(255 - (128 | 0x18 | 5))},
        {"unseen mining station, armor 30", kMiningStation, false, 0, 30, false, int16_t(255 - 0x18)},
        {"unseen armed tank next to the unit", kTank, false, 20, 30, true, int16_t(255 - ((64 + 32) | 8))},
        {"seen armed tank, no unit, armor 0", kTank, true, 20, 0, false, int16_t(255 - (128 | 8 | 7))},
        {"unseen unarmed tank, armor 28", kTank, false, 0, 28, false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UNITINFO* target = place(c.type, kKitRed, 6, 4);
        // Sight, attack and armor are overwritten in every row, so the expected values do not
        // depend on the unit table.
        target->visible_to[kKitGreen] = c.seen ? 1 : 0;
        target->attack = c.attack;
        target->armor = c.armor;
        EXPECT_EQ(TargetValue(target, c.withUnit ? tank : nullptr, kKitGreen), c.expected);
        remove(target);
    }
}

TEST_F(KillTaskTest, ExactlyTheJoiningPointsLeaveWithARecruit) {
    UNITINFO* enemy = mover(kTank, kKitRed, 10, 10);
    enemy->hits = 20;
    UNITINFO* fighter = mover(kFighter, kKitGreen, 3, 3);
    UNITINFO* tank = mover(kTank, kKitGreen, 3, 4);
    TaskKillUnit* kill = killTask(enemy);
    kill->addUnit(fighter);
    kill->addUnit(tank);
    EXPECT_EQ(CurrentTaskOf(fighter), kill);
    EXPECT_EQ(kill->recruits.count(), 2);
    // The points a unit brought are remembered when it joins; the total is the sum of these
    // remembered figures, not of fresh calculations.
    const int16_t joined = kill->joinedPoints(fighter);
    EXPECT_EQ(kill->pointsGathered, joined + kill->joinedPoints(tank));
    // The Fighter's bonus drops from 20 - 1 = 19 to 5 - 1 = 4. Were its points worked out anew on
    // leaving, too few would be taken off and the surplus would stay in the total.
    enemy->hits = 5;  // the bonus of the target's hits now differs
    ASSERT_NE(GetAttackPoints(fighter, enemy), joined);
    fighter->clearTasks();  // the fighter leaves
    EXPECT_EQ(kill->pointsGathered, kill->joinedPoints(tank)) << "no drift";
    EXPECT_EQ(kill->recruits.count(), 1);
    char text[160];
    // Squares are shown counted from one, so 10,10 reads [11,11]. The ending depends on whether
    // the tank's points alone are enough.
    EXPECT_STREQ(kill->getStatusText(text), (std::string("Kill Tank at [11,11]") +
                                             (kill->pointsGathered < kill->pointsNeeded
                                                  ? " (" + std::to_string(kill->pointsNeeded - kill->pointsGathered) +
                                                        " points needed)"
                                                  : std::string(" (ready)")))
                                                .c_str());
    kill->finish();
    EXPECT_EQ(CurrentTaskOf(tank), nullptr) << "the recruits are given back";
    EXPECT_STREQ(kill->getStatusText(text), "Completed Kill Unit task.");
    EXPECT_FALSE(kill->isNeeded());
    // Reminders still queued would otherwise reach a finished task in a later run of the queue.
    dropReminders();
}

TEST_F(KillTaskTest, TheTargetsDestructionGivesEveryUnitBack) {
    UNITINFO* enemy = mover(kTank, kKitRed, 10, 10);
    UNITINFO* tank = mover(kTank, kKitGreen, 3, 4);
    TaskKillUnit* kill = killTask(enemy);
    // The task has to be in the manager first, or the check that it left would pass without
    // proving anything.
    gTaskManager.addTask(kill);
    kill->addUnit(tank);
    EXPECT_TRUE(kill->isNeeded());
    // The notice is given by hand. The fixture still holds the task, so it can be asked for its
    // target after it has left the manager.
    kill->unitDestroyed(enemy);
    EXPECT_EQ(kill->target(), nullptr);
    EXPECT_EQ(CurrentTaskOf(tank), nullptr);
    EXPECT_EQ(gTaskManager.tasks.findNode(kill), nullptr) << "it left the manager";
    dropReminders();
}

// Attack squares ---------------------------------------------------------------------------

class AttackSquareTest : public KillTaskTest {};

TEST_F(AttackSquareTest, TheLeastThreatThenTheNearestSquareIsChosen) {
    seesAll(kKitRed);
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 8);
    const UNITINFO* target = mover(kTank, kKitRed, 10, 8);
    AttackSquareFinder finder(tank, false);
    // From column 10 a range of 3 reaches back to column 7 on the target's row, the side on which
    // the tank waits.
    ASSERT_TRUE(finder.find(PackSquare(target->grid_x, target->grid_y), 3));
    // Every square is seen and out of fire alike: the nearest one to the tank wins.
    EXPECT_EQ(finder.bestSquare, PackSquare(7, 8));
    // Distances are squared: from column 2 to column 7 is 5, hence 25.
    EXPECT_EQ(finder.bestDistance, 25);
}

TEST_F(AttackSquareTest, SquaresBehindHigherGroundAreSkippedForLineOfFireUnits) {
    seesAll(kKitRed);
    gSettings.setInt(kSettingLineOfSight, 1);
    // A high ridge at corner column 8 hides column 7 and below from a target at column 10.
    std::vector<int16_t> columns(size_t(gMapWidth) + 1, 0);
    // With the target at column 11 and a range of 4, column 7 would be the nearest square; the
    // raised corners 8 and 9 lie between the two.
    columns[8] = 400;
    columns[9] = 400;
    gCornerHeights.clear();
    // Heights belong to the corners of squares, one more than the squares in each direction, so
    // both loops include the upper bound. They are stored row by row, and every row gets the same
    // profile.
    for (int y = 0; y <= gMapHeight; ++y) {
        for (int x = 0; x <= gMapWidth; ++x) gCornerHeights.push_back(columns[size_t(x)]);
    }
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 8);
    const UNITINFO* target = mover(kTank, kKitRed, 11, 8);
    // The ridge matters only to a unit that fires directly, so the Tank must have this flag for
    // the test to mean anything.
    ASSERT_TRUE(gUnitTypes[kTank].flags & kDirectFire);
    AttackSquareFinder finder(tank, false);
    ASSERT_TRUE(finder.find(PackSquare(target->grid_x, target->grid_y), 4));
    EXPECT_GE(SquareX(finder.bestSquare), 8) << "not a square the ridge hides";
    // The ridge stays in place and only the setting is switched off; a new finder then takes the
    // square at column 7 that was refused before.
    gSettings.setInt(kSettingLineOfSight, 0);
    AttackSquareFinder flat(tank, false);
    ASSERT_TRUE(flat.find(PackSquare(target->grid_x, target->grid_y), 4));
    EXPECT_EQ(flat.bestSquare, PackSquare(7, 8)) << "without heights the nearest square";
}

TEST_F(AttackSquareTest, ReservedAndWaterSquaresAreNeverTakenButAnAmphibianMayStandInWater) {
    seesAll(kKitRed);
    // The strip of water takes in column 7, so the land squares a Tank can fire from begin at
    // column 8.
    water(6, 0, 8, kMapSide);
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    planner.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
    // The explored map is indexed by column, then row. Square 8,8 is the one on the target's row
    // at exactly range 3, so without the mark it would be the natural choice.
    planner.exploredMap[8][8] |= kSquareZoneReserved;
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 8);
    const UNITINFO* target = mover(kTank, kKitRed, 11, 8);
    AttackSquareFinder finder(tank, false);
    ASSERT_TRUE(finder.find(PackSquare(target->grid_x, target->grid_y), 3));
    EXPECT_NE(finder.bestSquare, PackSquare(8, 8)) << "reserved for a zone";
    EXPECT_GE(SquareX(finder.bestSquare), 8);
    // The Scout starts from the same square as the Tank did, so the Tank has to go first.
    remove(tank);
    UNITINFO* scout = mover(kScout, kKitGreen, 2, 8);
    const uint8_t terrain = scout->type().terrainMask;
    ASSERT_TRUE((terrain & kTerrainLand) && (terrain & kTerrainWater)) << "the Scout is amphibious";
    // The reach test is asked for here, and the check on checkReach below shows that the finder
    // turned it off by itself for a unit that moves on both land and water.
    AttackSquareFinder amphibious(scout, true);
    EXPECT_TRUE(amphibious.find(PackSquare(target->grid_x, target->grid_y), 4));
    EXPECT_EQ(amphibious.checkReach, 0) << "an amphibian drops the reach test";
    EXPECT_EQ(amphibious.bestSquare, PackSquare(7, 8)) << "the nearest square, in the water";
}

TEST_F(AttackSquareTest, TransportTypesFollowTheCensus) {
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 2);
    UNITINFO* infantry = mover(kInfantry, kKitGreen, 3, 2);
    UNITINFO* fighter = mover(kFighter, kKitGreen, 4, 2);
    // Types are tried in a fixed order, alien before ordinary and air before sea, and -1 means no
    // carrier. An APC serves infantry alone, comes before a Sea Transport, and must already be
    // owned: being able to build one is not enough.
    struct Case {
        const char* name;
        std::vector<int32_t> owned;
        std::vector<int32_t> producible;
        UNITINFO* unit;
        bool allowUnbuilt;
        int32_t expected;
    } cases[] = {
        {"nothing", {}, {}, tank, true, -1},
        {"an owned Sea Transport", {kSeaTransport}, {}, tank, false, kSeaTransport},
        {"air before sea", {kSeaTransport, kAirTransport}, {}, tank, false, kAirTransport},
        {"alien air first", {kAirTransport, kAlienAirTransport}, {}, tank, false, kAlienAirTransport},
        {"an APC only for infantry", {kApc}, {}, tank, false, -1},
        {"an APC for infantry", {kApc, kSeaTransport}, {}, infantry, false, kApc},
        {"unbuilt not allowed", {}, {kSeaTransport}, tank, false, -1},
        {"unbuilt allowed", {}, {kSeaTransport, kAlienSeaTransport}, tank, true, kAlienSeaTransport},
        {"no unbuilt APC", {}, {kApc}, infantry, true, -1},
        {"not a land unit", {kAirTransport}, {}, fighter, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so that neither the units placed above nor the previous row's
        // types count as owned or producible.
        gUnitCensus[kKitGreen].clear();
        for (int32_t type : c.owned) gUnitCensus[kKitGreen].count[type] = 1;
        for (int32_t type : c.producible) gUnitCensus[kKitGreen].producible[type] = 1;
        EXPECT_EQ(GetTransportTypeFor(c.unit, c.allowUnbuilt), c.expected);
    }
}

// Recruiting and requests -------------------------------------------------------------------

TEST_F(KillTaskTest, RecruitingTakesTheNearestUsefulTanksUpToTheMaximumAndResumesAfterABudgetCut) {
    UNITINFO* plant = mover(kPowerPlant, kKitRed, 12, 12);
    std::vector<UNITINFO*> tanks;
    // The tanks stand at columns 10, 7 and 4, that is 2, 5 and 8 squares from the plant, so the
    // order of recruiting is unambiguous.
    for (int i = 0; i < 3; ++i) tanks.push_back(mover(kTank, kKitGreen, 10 - 3 * i, 12));
    const int16_t points = GetAttackPoints(tanks[0], plant);
    ASSERT_GT(points, 0);
    // An unarmed target's maximum equals its hits. With one point more than a Tank brings, the
    // first Tank falls one short and the second passes the maximum, which leaves the third out.
    // Hits do not alter the points here, as an unarmed target gives no bonus.
    plant->hits = uint8_t(points + 1);  // two Tanks reach the maximum
    // The counter lists must be filled before the useful types are built, since those take their
    // weights from them.
    gComputerPlayers[kKitGreen].fillCounterLists(2);
    TaskKillUnit* kill = killTask(plant);
    kill->buildUsefulTypes();
    ASSERT_GT(WeightOfType(kill->usefulTypes, kTank), 0) << "Tanks are good against a plant";
    UNITINFO* turret = mover(kGunTurret, kKitGreen, 11, 12);  // armed, but stationary: of no use
    gTaskManager.addTask(kill);
    dropReminders();
    // A spent budget: one unit, then the rest in a later slice.
    const int32_t budget = gFrameBudgetMs;
    // With no time left recruiting still takes one unit, then marks itself pending to go on later.
    // The budget is global, so it is put back right after the call.
    gFrameBudgetMs = 0;
    EXPECT_TRUE(kill->recruit());
    gFrameBudgetMs = budget;
    EXPECT_EQ(kill->recruits.count(), 1);
    EXPECT_TRUE(kill->recruits.findNode(tanks[0])) << "the nearest first";
    EXPECT_EQ(kill->turnStartPending, 1);
    // The continuation that was queued is thrown away and the second slice called by hand, so the
    // test controls when it runs.
    dropReminders();
    kill->recruit();
    EXPECT_EQ(kill->recruits.count(), 2);
    EXPECT_TRUE(kill->recruits.findNode(tanks[1]));
    EXPECT_FALSE(kill->recruits.findNode(tanks[2])) << "the maximum is reached";
    EXPECT_FALSE(kill->recruits.findNode(turret));
    EXPECT_EQ(kill->pointsGathered, 2 * points);
    EXPECT_EQ(kill->active, 0) << "once a turn";
    EXPECT_EQ(kill->pendingRequests, 0) << "nothing missing, nothing requested";
    char text[96];
    EXPECT_NE(std::string(kill->getStatusText(text)).find(" (ready)"), std::string::npos);
    kill->finish();
    dropReminders();
}

TEST_F(KillTaskTest, RequestsAskForTheMissingPointsOfTypesBuiltInTimeAndWorthAnything) {
    UNITINFO* plant = mover(kPowerPlant, kKitRed, 12, 12);
    const int16_t points = GetAttackPoints(mover(kTank, kKitGreen, 2, 2), plant);
    // Hits are stored in a byte, hence the cap at 250. The expected number of requests is the hits
    // divided by a Tank's points, rounded up: hits of 60 at 20 points each make (60 + 19) / 20 =
    // 3.
    plant->hits = uint8_t(std::min(3 * points, 250));
    gUnitCensus[kKitGreen].producible[kTank] = 1;
    // The Constructor is marked producible so that its row fails on its worth alone; the Scout is
    // left unmarked so that its row fails on production.
    gUnitCensus[kKitGreen].producible[kConstructor] = 1;
    const int16_t victory = gVictoryType, limit = gTurnLimit;
    struct Row {
        const char* name;
        std::vector<int32_t> types;
        int16_t turnsLeft;  // 0: no limit
        int expected;       // requests made
    };
    const std::vector<Row> rows = {
        {"Tanks for the missing points", {kTank}, 0, (plant->hits + points - 1) / points},
        {"too late to build a Tank", {kTank}, 1, 0},
        {"an unarmed type is worth nothing: the loop ends", {kConstructor}, 0, 0},
        {"a type the team cannot build", {kScout}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The turn limit counts only under victory type 0, so rows without a limit use 1. One turn
        // left is too short to build a Tank.
        gVictoryType = row.turnsLeft ? 0 : 1;
        gTurnLimit = int16_t(gTurnNumber + row.turnsLeft);
        TaskKillUnit* kill = killTask(plant);
        // The list is filled by hand instead of by buildUsefulTypes, so each row offers exactly
        // the types it names.
        for (int32_t type : row.types) kill->usefulTypes.append(TypeWeight(type, 10));
        gTaskManager.addTask(kill);
        // Worth is measured on probe units made for the purpose. Live units, the mobile list and
        // the census are noted here to show that the probes leave no trace.
        const int16_t liveUnits = UNITINFO::liveCount();
        const int32_t listed = gMobileUnits.count();
        const UnitCensus census = gUnitCensus[kKitGreen];
        kill->active = 0;  // nothing to take: requests only
        EXPECT_EQ(kill->recruit(), true);
        EXPECT_EQ(kill->pendingRequests, row.expected);
        int requests = 0;
        // The requests are also counted in the manager, as tasks whose parent is this kill task,
        // so the counter is checked against what was really added.
        for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
            Task* task = node->item.as<Task>();
            if (task->getType() == kTaskObtainUnits && task->parent.get() == kill) ++requests;
        }
        EXPECT_EQ(requests, row.expected);
        EXPECT_EQ(UNITINFO::liveCount(), liveUnits) << "the probes are gone";
        EXPECT_EQ(gMobileUnits.count(), listed) << "no probe joined a list";
        EXPECT_TRUE(std::equal(std::begin(census.count), std::end(census.count), std::begin(gUnitCensus[kKitGreen].count)))
            << "no probe was counted in the census";
        // A finished request lowers the count and recruits again.
        if (row.expected > 0) {
            for (ListNode* node = gTaskManager.tasks.head(); node; node = node->nextNode()) {
                Task* task = node->item.as<Task>();
                if (task->getType() != kTaskObtainUnits) continue;
                kill->childFinished(task);
                // One finished request is enough for the check, and the walk stops at once because
                // the call may change the list it runs over.
                break;
            }
            EXPECT_EQ(kill->pendingRequests, row.expected - 1) << "no new requests while others are pending";
        }
        kill->finish();
        // The next row counts the manager's tasks from the start, so this row's requests must not
        // remain there.
        gTaskManager.clear();
        dropReminders();
    }
    gVictoryType = victory;
    gTurnLimit = limit;
}

TEST_F(KillTaskTest, AUnitGivenBackIsNotTakenAgainUntilTheNextTurnStart) {
    gComputerPlayers[kKitGreen].fillCounterLists(2);
    UNITINFO* plant = mover(kPowerPlant, kKitRed, 12, 12);
    UNITINFO* tank = mover(kTank, kKitGreen, 8, 12);
    TaskKillUnit* kill = killTask(plant);
    gTaskManager.addTask(kill);
    kill->recruit();
    ASSERT_TRUE(kill->recruits.findNode(tank));
    kill->refuse(tank);
    EXPECT_FALSE(kill->recruits.findNode(tank));
    // Recruiting clears this flag to run once a turn. Setting it again leaves the refusal as the
    // only reason the tank is passed over.
    kill->active = 1;
    kill->recruit();
    EXPECT_FALSE(kill->recruits.findNode(tank)) << "refused this turn";
    // The refusal lasts for the turn in which it was made, so the start of the next turn is played
    // under a raised turn number, which is then put back for the other tests.
    ++gTurnNumber;
    kill->active = 1;
    kill->beginTurn();
    --gTurnNumber;
    EXPECT_TRUE(kill->recruits.findNode(tank)) << "taken again at the next turn start";
    kill->finish();
    dropReminders();
}

TEST_F(KillTaskTest, UsefulTypesKeepToTheAttacksDomains) {
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    planner.fillCounterLists(2);
    UNITINFO* tank = mover(kTank, kKitRed, 12, 12);
    struct Row {
        const char* name;
        uint32_t domains;
        uint32_t required;  // every weighted type but agents has one of these flags
    };
    // Each row pairs the domains an attack allows with the unit flags that a weighted type must
    // then have at least one of.
    const std::vector<Row> rows = {
        {"every domain", kAttackAir | kAttackSea | kAttackLand, kMobileAirUnit | kMobileSeaUnit | kMobileLandUnit},
        {"land only", kAttackLand, kMobileLandUnit},
        {"air only", kAttackAir, kMobileAirUnit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SmartPointer attack(new TaskAttack(tank, kKitGreen, 7168));
        // The attack has already made its kill task against the tank when the mask is changed; the
        // mask still takes effect because the useful types are built only afterwards.
        attack.as<TaskAttack>()->domainMask = row.domains;
        auto* kill = static_cast<TaskKillUnit*>(attack.as<TaskAttack>()->activeKillTasks.headItem());
        kill->buildUsefulTypes();
        int weighted = 0;
        for (int i = 0; i < kill->usefulTypes.count(); ++i) {
            const TypeWeight& entry = kill->usefulTypes.at(i);
            // Types without a positive weight are passed over, and the two agents are exempt from
            // the domain rule, so neither may be judged by the flags below.
            if (entry.weight <= 0 || entry.type == kInfiltrator || entry.type == kPsiSpawn) continue;
            ++weighted;
            EXPECT_TRUE(gUnitTypes[entry.type].flags & row.required) << entry.type;
            EXPECT_FALSE(gUnitTypes[entry.type].flags & kStationary) << "stationary types weigh 0";
        }
        // Guards against an empty list, for which the loop would pass without checking a single
        // type.
        EXPECT_GT(weighted, 0);
        attack.as<TaskAttack>()->finish();
    }
}

// The planner's step when an attack ends ------------------------------------------------------

TEST_F(KillTaskTest, AnEndedAttackLeavesItsSlotAndTheLastOneQueuesTheAddAttacksStep) {
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    ScriptTask* first = makeTask("first", kKitGreen, 3000, kTaskAttack);
    ScriptTask* second = makeTask("second", kKitGreen, 4000, kTaskAttack);
    ScriptTask* stranger = makeTask("stranger", kKitGreen, 4000, kTaskAttack);
    // Slot 1 is left empty between the two attacks, so a planner that moved the others up after
    // one ended would be noticed.
    planner.attackSlots[0] = first;
    planner.attackSlots[2] = second;
    // The flag and the queue both start out clear, so that the one step expected later can only
    // come from the last attack ending.
    planner.addAttacksPending = 0;
    dropReminders();
    planner.attackFinished(stranger);
    EXPECT_TRUE(planner.attackSlots[0].get() == first) << "not in a slot: nothing";
    planner.attackFinished(first);
    EXPECT_TRUE(planner.attackSlots[0].isNull());
    EXPECT_TRUE(planner.attackSlots[2].get() == second) << "the others keep their places";
    EXPECT_EQ(gTaskManager.normalQueue.count(), 0) << "an attack still runs";
    planner.attackFinished(second);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1);
    EXPECT_EQ(planner.addAttacksPending, 1);
    // With this attack gone the slots are empty a second time, but the flag is still set, and that
    // alone keeps a second step out of the queue.
    planner.attackSlots[1] = first;
    planner.attackFinished(first);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1) << "one step is pending already";
    dropReminders();
    // The queued step has been dropped unrun, so the flag is cleared by hand; left set, it would
    // keep the planner from queuing the step again.
    planner.addAttacksPending = 0;
}

}  // namespace
