// The kill task as the holder of an attack's units against one target: its points rule, the
// attack points a unit brings and takes away, how urgent a target is; the search for an
// attack square; the carrier type a land unit could use; and the planner's step when an
// attack ends.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/movingkit.h"
#include "world/attackrules.h"
#include "world/fireorder.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/unitcensus.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {


class KillTaskTest : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
        fLineOfSight = gSettings.getInt(kSettingLineOfSight);
    }
    void TearDown() override {
        fKill = nullptr;
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        gSettings.setInt(kSettingLineOfSight, fLineOfSight);
        gCornerHeights.clear();
        MovingKit::TearDown();
    }
    /** A kill task of the kit's parent against the target, held by the test. */
    TaskKillUnit* killTask(UNITINFO* target) {
        fKill = new TaskKillUnit(fParent, target, 4000);
        return fKill.as<TaskKillUnit>();
    }
    SmartPointer fKill;
    UnitCensus fCensus[kCensusTeamCount];
    int32_t fLineOfSight = 0;
};

int16_t roundsOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>()->rounds; }

TEST_F(KillTaskTest, PointsNeededAndAllowedFollowTheTarget) {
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
    ASSERT_TRUE(CanTypeAttackType(kTank, kTank));
    ASSERT_FALSE(CanTypeAttackType(kTank, kFighter)) << "a Tank cannot hit a Fighter";
    const int16_t shot = ScaleDamageBySplash(tank, enemy, 0, 50);
    EXPECT_EQ(GetAttackPoints(tank, enemy), shot * roundsOf(tank)) << "it can fire back: no bonus";
    const int16_t fighterShot = ScaleDamageBySplash(fighter, enemy, 0, 50);
    EXPECT_EQ(GetAttackPoints(fighter, enemy), fighterShot * roundsOf(fighter) + 15 - 1);
    enemy->attack = 0;
    EXPECT_EQ(GetAttackPoints(fighter, enemy), fighterShot * roundsOf(fighter)) << "an unarmed target adds nothing";
}

TEST_F(KillTaskTest, TargetValueRanksSeenArmedEconomyAndWeakTargets) {
    UNITINFO* tank = mover(kTank, kKitGreen, 4, 4);
    const int16_t range = tank->base_values.as<UnitValues>()->range;
    ASSERT_GE(range, 2);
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
    const int16_t joined = kill->joinedPoints(fighter);
    EXPECT_EQ(kill->pointsGathered, joined + kill->joinedPoints(tank));
    enemy->hits = 5;  // the bonus of the target's hits now differs
    ASSERT_NE(GetAttackPoints(fighter, enemy), joined);
    fighter->clearTasks();  // the fighter leaves
    EXPECT_EQ(kill->pointsGathered, kill->joinedPoints(tank)) << "no drift";
    EXPECT_EQ(kill->recruits.count(), 1);
    char text[160];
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
    dropReminders();
}

TEST_F(KillTaskTest, TheTargetsDestructionGivesEveryUnitBack) {
    UNITINFO* enemy = mover(kTank, kKitRed, 10, 10);
    UNITINFO* tank = mover(kTank, kKitGreen, 3, 4);
    TaskKillUnit* kill = killTask(enemy);
    gTaskManager.addTask(kill);
    kill->addUnit(tank);
    EXPECT_TRUE(kill->isNeeded());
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
    ASSERT_TRUE(finder.find(PackSquare(target->grid_x, target->grid_y), 3));
    // Every square is seen and out of fire alike: the nearest one to the tank wins.
    EXPECT_EQ(finder.bestSquare, PackSquare(7, 8));
    EXPECT_EQ(finder.bestDistance, 25);
}

TEST_F(AttackSquareTest, SquaresBehindHigherGroundAreSkippedForLineOfFireUnits) {
    seesAll(kKitRed);
    gSettings.setInt(kSettingLineOfSight, 1);
    // A high ridge at corner column 8 hides column 7 and below from a target at column 10.
    std::vector<int16_t> columns(size_t(gMapWidth) + 1, 0);
    columns[8] = 400;
    columns[9] = 400;
    gCornerHeights.clear();
    for (int y = 0; y <= gMapHeight; ++y) {
        for (int x = 0; x <= gMapWidth; ++x) gCornerHeights.push_back(columns[size_t(x)]);
    }
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 8);
    const UNITINFO* target = mover(kTank, kKitRed, 11, 8);
    ASSERT_TRUE(gUnitTypes[kTank].flags & kDirectFire);
    AttackSquareFinder finder(tank, false);
    ASSERT_TRUE(finder.find(PackSquare(target->grid_x, target->grid_y), 4));
    EXPECT_GE(SquareX(finder.bestSquare), 8) << "not a square the ridge hides";
    gSettings.setInt(kSettingLineOfSight, 0);
    AttackSquareFinder flat(tank, false);
    ASSERT_TRUE(flat.find(PackSquare(target->grid_x, target->grid_y), 4));
    EXPECT_EQ(flat.bestSquare, PackSquare(7, 8)) << "without heights the nearest square";
}

TEST_F(AttackSquareTest, ReservedAndWaterSquaresAreNeverTakenButAnAmphibianMayStandInWater) {
    seesAll(kKitRed);
    water(6, 0, 8, kMapSide);
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    planner.exploredMap.assign(size_t(gMapWidth), std::vector<uint8_t>(size_t(gMapHeight), 0));
    planner.exploredMap[8][8] |= kSquareZoneReserved;
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 8);
    const UNITINFO* target = mover(kTank, kKitRed, 11, 8);
    AttackSquareFinder finder(tank, false);
    ASSERT_TRUE(finder.find(PackSquare(target->grid_x, target->grid_y), 3));
    EXPECT_NE(finder.bestSquare, PackSquare(8, 8)) << "reserved for a zone";
    EXPECT_GE(SquareX(finder.bestSquare), 8);
    remove(tank);
    UNITINFO* scout = mover(kScout, kKitGreen, 2, 8);
    const uint8_t terrain = scout->type().terrainMask;
    ASSERT_TRUE((terrain & kTerrainLand) && (terrain & kTerrainWater)) << "the Scout is amphibious";
    AttackSquareFinder amphibious(scout, true);
    EXPECT_TRUE(amphibious.find(PackSquare(target->grid_x, target->grid_y), 4));
    EXPECT_EQ(amphibious.checkReach, 0) << "an amphibian drops the reach test";
    EXPECT_EQ(amphibious.bestSquare, PackSquare(7, 8)) << "the nearest square, in the water";
}

TEST_F(AttackSquareTest, TransportTypesFollowTheCensus) {
    UNITINFO* tank = mover(kTank, kKitGreen, 2, 2);
    UNITINFO* infantry = mover(kInfantry, kKitGreen, 3, 2);
    UNITINFO* fighter = mover(kFighter, kKitGreen, 4, 2);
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
        gUnitCensus[kKitGreen].clear();
        for (int32_t type : c.owned) gUnitCensus[kKitGreen].count[type] = 1;
        for (int32_t type : c.producible) gUnitCensus[kKitGreen].producible[type] = 1;
        EXPECT_EQ(GetTransportTypeFor(c.unit, c.allowUnbuilt), c.expected);
    }
}

// The planner's step when an attack ends ------------------------------------------------------

TEST_F(KillTaskTest, AnEndedAttackLeavesItsSlotAndTheLastOneQueuesTheAddAttacksStep) {
    ComputerPlayer& planner = gComputerPlayers[kKitGreen];
    ScriptTask* first = makeTask("first", kKitGreen, 3000, kTaskAttack);
    ScriptTask* second = makeTask("second", kKitGreen, 4000, kTaskAttack);
    ScriptTask* stranger = makeTask("stranger", kKitGreen, 4000, kTaskAttack);
    planner.attackSlots[0] = first;
    planner.attackSlots[2] = second;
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
    planner.attackSlots[1] = first;
    planner.attackFinished(first);
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1) << "one step is pending already";
    dropReminders();
    planner.addAttacksPending = 0;
}

}  // namespace
