// Computer moves on a seeded 32 x 32 map with a lake in the middle and an enemy Gun Turret
// covering the shorter way round it, played pass by pass on the virtual clock (reminders,
// unit steps, the path generator; a new turn when the movers are spent). A Tank that a task
// takes from a less urgent holder through a unit request is sent across: it goes round by the
// far side, never entering the turret's fire, and reports that it got there; a second Tank
// follows the path the first one stored; a Tank whose corridor an idle Tank of its own team
// holds asks once for the corridor to be cleared and goes on when it is. The team's combat
// maps equal a rebuild from the applied footprints after every pass, and the same seed gives
// the same moves.
#include <gtest/gtest.h>

#include <vector>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "ai/zoneclearing.h"
#include "tests/ai/movingkit.h"
#include "world/building.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"
#include "world/unitpath.h"

namespace {

constexpr int16_t kSide = 32;
constexpr int kTurns = 12;
constexpr int kPassesPerTurn = 200;

/** A zone task that keeps what it is handed. */
class KeepingZones : public TaskClearZone {
public:
    KeepingZones() : TaskClearZone(kKitGreen, kZoneLandAndSeaUnits, 384) {}
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    void finish() override { gTaskManager.removeTask(this); }
    void addZone(Zone* zone) override { zones.emplace_back(zone); }
    std::vector<SmartPointer> zones;
};

/** What one run did: the trail of each mover, its codes, the threats it met. */
struct Outcome {
    std::vector<int32_t> trail;
    std::vector<int> codes;
    int16_t worstThreat = kThreatUndetected;
    bool secondReused = false;
    bool gridsHeld = true;
};

class MoveScenario : public MovingKit {
protected:
    /** The lake between x 11 and 20, its north and south shores drawn from the seed; the
     *  turret by the shorter way round. */
    void buildWorld(uint32_t seed) {
        makeMap(kSide, kSide);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        makeTeamsHostile();
        RandomStream draws(seed);
        fNorth = 4 + draws.below(4);
        fSouth = 24 + draws.below(4);
        water(11, fNorth, 21, fSouth);
        const bool northShorter = (16 - fNorth) <= (fSouth - 16);
        fTurret = place(kGunTurret, kKitRed, 16, int16_t(northShorter ? fNorth - 2 : fSouth + 1));
        fTurret->visible_to[kKitGreen] = 1;
        fTurret->shots = uint8_t(fTurret->base_values.as<UnitValues>()->rounds);
        fTurret->updateCombatFootprints();
        seesAll(kKitRed);
        gUnitCensus[kKitGreen].producible[kTank] = 1;
    }

    /** Plays the sending of two tanks across; what happened. */
    Outcome play(uint32_t seed) {
        buildWorld(seed);
        fEnds.clear();
        Outcome run;
        // A less urgent holder keeps the first tank; the parent's request takes it.
        UNITINFO* first = mover(kTank, kKitGreen, 3, 10);
        UNITINFO* second = mover(kTank, kKitGreen, 3, 11);
        ScriptTask* idler = makeTask("idler", kKitGreen, 6000);
        idler->addUnit(first);
        SmartPointer request(new TaskObtainUnits(fParent, TaskSquare{3, 10}));
        request.as<TaskObtainUnits>()->addWish(kTank);
        second->aiFlags |= kAiHoldPosition;  // not free to be taken: it waits for its turn
        gTaskManager.addTask(request.as<Task>());
        for (int n = 0; n < 5; ++n) loopPass();
        EXPECT_EQ(CurrentTaskOf(first), fParent) << "taken from the idler";
        second->aiFlags &= ~kAiHoldPosition;
        first->clearTasks();
        send(first, 28, 22);
        SmartPointer follower;
        for (int turn = 0; turn < kTurns && gMoveCodes.size() < 2; ++turn) {
            for (int n = 0; n < kPassesPerTurn && gMoveCodes.size() < 2; ++n) {
                loopPass();
                if (follower.isNull() && gMoveCodes.size() == 1) {
                    // The first is there: it moves on out of the way, the second follows its path.
                    fEnds.push_back(PackSquare(first->grid_x, first->grid_y));
                    StartMoveTask(first, fParent, kCautionNormal, 30, 29, nullptr);
                    follower = send(second, 28, 23);
                }
                if (follower.isNotNull() && follower.as<TaskMove>()->pathWasStored) run.secondReused = true;
                for (const UNITINFO* unit : {first, second}) {
                    const int32_t square = PackSquare(unit->grid_x, unit->grid_y);
                    if (run.trail.empty() || run.trail.back() != square) run.trail.push_back(square);
                    run.worstThreat =
                        std::max(run.worstThreat, gCombatMaps[kKitGreen].getThreat(unit, unit->grid_x, unit->grid_y));
                }
                if (!CombatGridsMatchARebuild(kKitGreen)) run.gridsHeld = false;
            }
            newTurn(kKitGreen);
        }
        run.codes = gMoveCodes;
        fEnds.push_back(PackSquare(second->grid_x, second->grid_y));
        return run;
    }

    int fNorth = 0, fSouth = 0;
    UNITINFO* fTurret = nullptr;
    std::vector<int32_t> fEnds;
};

TEST_F(MoveScenario, TanksGoRoundTheLakeOutOfTheTurretsFire) {
    for (const uint32_t seed : {3u, 11u, 40u}) {
        SCOPED_TRACE(seed);
        gMoveCodes.clear();
        const Outcome run = play(seed);
        ASSERT_EQ(run.codes.size(), 2u);
        for (const int code : run.codes) EXPECT_TRUE(MoveReachedGoal(code)) << code;
        EXPECT_LT(run.worstThreat, 1) << "no mover ever stood in the turret's fire";
        EXPECT_TRUE(run.secondReused) << "the second tank followed the stored path";
        EXPECT_TRUE(run.gridsHeld);
        ASSERT_EQ(fEnds.size(), 2u);
        EXPECT_EQ(fEnds[0], PackSquare(28, 22));
        EXPECT_LE(StepDistanceBetween(fEnds[1], PackSquare(28, 23)), 2) << "the stored path's end, next to its goal";
        fEnds.clear();
        gTaskManager.clear();
        ClearPathRequests();
        gComputerPlayers[kKitGreen].storedPaths.clear();
        for (SmartList* list : {&gMobileUnits, &gBuildingUnits}) ClearUnitList(*list);
        gUnitsBySquare.clear();
        gUnitsById.clear();
    }
}

TEST_F(MoveScenario, TheSameSeedGivesTheSameMoves) {
    gMoveCodes.clear();
    const Outcome once = play(11);
    gTaskManager.clear();
    ClearPathRequests();
    gComputerPlayers[kKitGreen].storedPaths.clear();
    for (SmartList* list : {&gMobileUnits, &gBuildingUnits}) ClearUnitList(*list);
    gUnitsBySquare.clear();
    gUnitsById.clear();
    gMoveCodes.clear();
    const Outcome again = play(11);
    EXPECT_EQ(once.trail, again.trail);
    EXPECT_EQ(once.codes, again.codes);
}

TEST_F(MoveScenario, AnIdleTankInTheCorridorIsAskedToStepAsideOnce) {
    makeMap(kSide, kSide);
    AllocateTeamMaps();
    for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
    water(12, 0, 18, kSide);
    for (int x = 12; x < 18; ++x) gTerrainMap[size_t(20) * kSide + size_t(x)] = kTerrainLand;
    SmartPointer zones(new KeepingZones);
    gComputerPlayers[kKitGreen].landZoneTask = zones;
    UNITINFO* idle = mover(kTank, kKitGreen, 14, 20);
    UNITINFO* tank = mover(kTank, kKitGreen, 6, 20);
    send(tank, 24, 20);
    auto* kept = zones.as<KeepingZones>();
    for (int turn = 0; turn < kTurns && gMoveCodes.empty(); ++turn) {
        for (int n = 0; n < kPassesPerTurn && gMoveCodes.empty(); ++n) {
            loopPass();
            if (kept->zones.size() == 1 && idle->grid_y == 20) {
                // The zone task's work: the idle tank steps out, the zone is reported clear.
                PlaceUnitAt(idle, 8, 25);
                Zone* zone = kept->zones[0].as<Zone>();
                zone->requester.as<Task>()->requestFinished(zone, true);
            }
            ASSERT_TRUE(CombatGridsMatchARebuild(kKitGreen));
        }
        newTurn(kKitGreen);
    }
    EXPECT_EQ(kept->zones.size(), 1u);
    EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveStopped});
    EXPECT_EQ(tank->grid_x, 24);
    gComputerPlayers[kKitGreen].landZoneTask = nullptr;
}

}  // namespace
