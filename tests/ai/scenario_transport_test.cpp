// Support tasks on a seeded 32 x 32 map with a lake from shore to shore between a computer
// base and its goal, played pass by pass on the virtual clock (reminders, unit steps, the path
// generator; a new turn when the passes of a turn are spent). A Tank sent across boards the
// team's Sea Transport and is let out on the far shore; a Tank under a Gun Turret's fire
// retreats out of its reach and holds there; an AWACS's Fighter escort follows it. The same
// seed gives the same runs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/retreattasks.h"
#include "ai/supporttasks.h"
#include "ai/taskmanager.h"
#include "ai/transporttasks.h"
#include "tests/ai/movingkit.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/unit.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

constexpr int16_t kSide = 32;
constexpr int kTurns = 14;
constexpr int kPassesPerTurn = 200;

class SupportScenario : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
    }
    void TearDown() override {
        gTaskManager.clear();
        ClearPathRequests();
        gComputerPlayers[kKitGreen].storedPaths.clear();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        MovingKit::TearDown();
    }

    /** The lake across the whole map between x 12 and a seeded eastern shore. */
    void buildWorld(uint32_t seed, bool lake = true) {
        makeMap(kSide, kSide);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        makeTeamsHostile();
        RandomStream draws(seed);
        fEast = 18 + int(draws.below(4));
        if (lake) water(12, 0, fEast, kSide);
        gUnitCensus[kKitGreen].producible[kSeaTransport] = 1;
    }

    /** Plays turns until the move ended or the turns are spent; the trail of the unit. */
    std::vector<int32_t> playUntilDone(UNITINFO* unit) {
        std::vector<int32_t> trail;
        for (int turn = 0; turn < kTurns && gMoveCodes.empty(); ++turn) {
            for (int n = 0; n < kPassesPerTurn && gMoveCodes.empty(); ++n) {
                loopPass();
                const int32_t square = PackSquare(unit->grid_x, unit->grid_y);
                if (trail.empty() || trail.back() != square) trail.push_back(square);
                if (unit->status & kStatusOffMap) fWasAboard = true;
            }
            newTurn(kKitGreen);
        }
        return trail;
    }

    UnitCensus fCensus[kCensusTeamCount];
    int fEast = 0;
    bool fWasAboard = false;
};

TEST_F(SupportScenario, ATankSentAcrossTheLakeBoardsTheTransportAndIsLetOutOnTheFarShore) {
    std::vector<std::vector<int32_t>> trails;
    for (const uint32_t seed : {5u, 5u, 17u}) {
        SCOPED_TRACE(seed);
        gMoveCodes.clear();
        fWasAboard = false;
        buildWorld(seed);
        UNITINFO* boat = mover(kSeaTransport, kKitGreen, 13, 16);
        UNITINFO* tank = mover(kTank, kKitGreen, 6, 16);
        (void)boat;
        send(tank, fEast + 6, 16);
        trails.push_back(playUntilDone(tank));
        ASSERT_EQ(gMoveCodes.size(), 1u);
        EXPECT_TRUE(MoveReachedGoal(gMoveCodes[0])) << gMoveCodes[0];
        EXPECT_TRUE(fWasAboard) << "it crossed aboard the transport";
        EXPECT_GE(tank->grid_x, fEast) << "on the far shore";
        EXPECT_FALSE(tank->status & kStatusOffMap);
        gTaskManager.clear();
        ClearPathRequests();
        gComputerPlayers[kKitGreen].storedPaths.clear();
        for (SmartList* list : {&gMobileUnits, &gBuildingUnits}) ClearUnitList(*list);
        gUnitsBySquare.clear();
        gUnitsById.clear();
    }
    EXPECT_EQ(trails[0], trails[1]) << "the same seed, the same crossing";
}

TEST_F(SupportScenario, ATankUnderTurretFireRetreatsOutOfReachAndHolds) {
    buildWorld(3, false);
    UNITINFO* turret = mover(kGunTurret, kKitRed, 6, 6);
    turret->visible_to[kKitGreen] = 1;
    turret->shots = uint8_t(turret->base_values.as<UnitValues>()->rounds);
    turret->attack = 120;
    turret->updateCombatFootprints();
    seesAll(kKitRed);
    // The Tank stands on the last square of the turret's reach along its row.
    UNITINFO* tank = mover(kTank, kKitGreen, 7, 6);
    tank->attack = 0;  // it cannot answer the turret: it pulls back
    tank->armor = 0;
    int startX = 7;
    for (int x = 7; x < kSide; ++x) {
        if (gCombatMaps[kKitGreen].getThreat(tank, int16_t(x), 6) > 0) startX = x;
    }
    PlaceUnitAt(tank, int16_t(startX), 6);
    ASSERT_GT(gCombatMaps[kKitGreen].getThreat(tank, tank->grid_x, 6), 0);
    ASSERT_TRUE(StartRetreatTask(tank, kCautionHighest));
    for (int turn = 0; turn < 4; ++turn) {
        for (int n = 0; n < kPassesPerTurn; ++n) loopPass();
        newTurn(kKitGreen);
        if (CurrentTaskOf(tank) == nullptr && gCombatMaps[kKitGreen].getThreat(tank, tank->grid_x, tank->grid_y) <= 0) break;
        if (!CurrentTaskOf(tank)) StartRetreatTask(tank, kCautionHighest);
    }
    EXPECT_LE(gCombatMaps[kKitGreen].getThreat(tank, tank->grid_x, tank->grid_y), 0) << "out of the turret's reach";
    // Where it stands now there is nothing to flee: a retreat there holds it.
    StartRetreatTask(tank, kCautionHighest);
    for (int n = 0; n < 20; ++n) loopPass();
    EXPECT_EQ(CurrentTaskOf(tank), nullptr);
}

TEST_F(SupportScenario, AnAwacssFighterEscortFollowsIt) {
    buildWorld(7);
    gUnitCensus[kKitGreen].producible[kFighter] = 1;
    UNITINFO* awacs = mover(kAwacs, kKitGreen, 4, 4);
    UNITINFO* fighter = mover(kFighter, kKitGreen, 4, 28);
    SmartPointer held(NewEscortTask(awacs, kFighter));
    auto* escort = held.as<TaskEscort>();
    escort->addUnit(fighter);
    ASSERT_EQ(escort->escort(), fighter);
    const int16_t before = UnitStepDistance(fighter, awacs);
    for (int turn = 0; turn < 3; ++turn) {
        for (int n = 0; n < kPassesPerTurn; ++n) loopPass();
        newTurn(kKitGreen);
    }
    EXPECT_LT(UnitStepDistance(fighter, awacs), before) << "the escort closed in";
    EXPECT_LE(UnitStepDistance(fighter, awacs), 6);
}

}  // namespace
