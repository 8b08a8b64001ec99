// A computer attack on a seeded 32 x 32 map, played pass by pass on the virtual clock
// (reminders, unit steps, the path generator; a new turn when the movers are spent): six
// green Tanks and a Scout against a red Mining Station with a Gun Turret and a Tank behind a
// ridge (the test's own sight model: green sees past the ridge only from its crest). The
// test marks red hostile, starts the attack on the station (the turret and tank join it) and
// gives its kill task the Tanks: the attack waits for them, gathers, advances behind the
// Scout it took as spotter, and engages.
// Then a Tank whose corridor two idle Tanks of its team hold asks for the way to be cleared
// and gets through. The same seed gives the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/airandom.h"
#include "ai/attacktask.h"
#include "ai/killtask.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/zoneclearing.h"
#include "core/settings.h"
#include "platform/systime.h"
#include "core/settingstable.h"
#include "tests/ai/movingkit.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderstate.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

constexpr int16_t kSide = 32;
constexpr int kTurns = 30;
/** The column of the ridge west of the red outpost. */
constexpr int kRidge = 18;
constexpr int kPassesPerTurn = 150;

/** What one run of the attack did. */
struct AttackRun {
    std::vector<int32_t> phases;  // each phase change, in order
    int redHitsLost = 0;
    uint32_t hash = 0;
    bool scoutLed = false;
    int gatherTurns = 0;
    bool seenWhileGathering = false;
    int startDistance = 0;
    int finalDistance = 0;
};

class AttackScenario : public MovingKit {
protected:
    void SetUp() override {
        MovingKit::SetUp();
        std::memcpy(fCensus, gUnitCensus, sizeof fCensus);
    }
    void TearDown() override {
        clearWorld();
        std::memcpy(gUnitCensus, fCensus, sizeof fCensus);
        MovingKit::TearDown();
    }

    /** The map, the red outpost east of a north-south ridge, green's force in the west. */
    void buildWorld(uint32_t seed) {
        makeMap(kSide, kSide);
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        makeTeamsHostile();
        gComputerPlayers[kKitGreen].reset(kKitGreen);
        gComputerPlayers[kKitGreen].exploredMap.assign(size_t(kSide), std::vector<uint8_t>(size_t(kSide), 0));
        gComputerPlayers[kKitGreen].targetTeam = kKitRed;
        gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 1;
        SeedComputerRandom(seed);
        SeedWorldRandom(seed);
        gTurnNumber = 1;
        sysClockSetVirtual(true, 1000);
        gFrameStartTick = 1000;
        for (int team = 0; team < kTeamSlotCount; ++team) gTeams[team].last_unit_id = 0;  // the same unit ids
        RandomStream draws(seed);
        fTurretY = int16_t(12 + draws.below(8));
        fStation = place(kMiningStation, kKitRed, 27, int16_t(fTurretY - 1));
        fStation->combat_footprints[kKitGreen].square = PackSquare(fStation->grid_x, fStation->grid_y);
        fTurret = mover(kGunTurret, kKitRed, 26, fTurretY);
        fTurret->shots = uint8_t(fTurret->base_values.as<UnitValues>()->rounds);
        fGuard = mover(kTank, kKitRed, 27, int16_t(fTurretY + 1));
        for (UNITINFO* red : {fTurret, fGuard}) {
            red->hits = 8;  // a worn outpost that six Tanks can take
            red->combat_footprints[kKitGreen].square = PackSquare(red->grid_x, red->grid_y);
            gComputerPlayers[kKitGreen].knownEnemies.append(red);
        }
        fTanks.clear();
        // Busy at first (with the Scout) with work more urgent than the attack, which must
        // wait for them.
        fBusy = makeTask("busy", kKitGreen, 100);
        for (int i = 0; i < 6; ++i) {
            fTanks.push_back(mover(kTank, kKitGreen, 2 + i % 2, int16_t(10 + 2 * i), 6));
            fTanks.back()->pushTask(fBusy);
        }
        fScout = mover(kScout, kKitGreen, 3, 22, 10);
        fScout->pushTask(fBusy);
        gUnitCensus[kKitGreen].count[kScout] = 1;
        gUnitCensus[kKitGreen].count[kTank] = 6;
        gUnitCensus[kKitGreen].producible[kTank] = 1;
        gUnitCensus[kKitGreen].producible[kScout] = 1;
    }

    /** Green's sight: every square within 8 of a green unit; red's likewise of its units. */
    static void updateSight() {
        for (int team : {int(kKitRed), int(kKitGreen)}) {
            std::vector<uint8_t>& sight = gTeams[team].sight_counts;
            std::fill(sight.begin(), sight.end(), uint8_t(0));
            for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                if (unit->team != team || unit->hits == 0) continue;
                // Red's outpost watches from high ground: it sees farther than its scan.
                const int scan = unit->base_values.as<UnitValues>()->scan + (team == kKitRed ? 5 : 0);
                for (int x = std::max(0, unit->grid_x - scan); x <= std::min(kSide - 1, unit->grid_x + scan); ++x) {
                    for (int y = std::max(0, unit->grid_y - scan); y <= std::min(kSide - 1, unit->grid_y + scan); ++y) {
                        const int dx = x - unit->grid_x, dy = y - unit->grid_y;
                        // The ridge at column kRidge hides what lies east of it from green
                        // units that have not climbed it.
                        const bool hidden = team == kKitGreen && x > kRidge && unit->grid_x < kRidge;
                        if (dx * dx + dy * dy <= scan * scan && !hidden) sight[size_t(y) * kSide + size_t(x)] = 1;
                    }
                }
            }
        }
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) updateSeen(node->item.as<UNITINFO>());
        for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) updateSeen(node->item.as<UNITINFO>());
    }

    /** Whether the other team sees the unit now; its footprint follows. */
    static void updateSeen(UNITINFO* unit) {
        {
            const int other = unit->team == kKitRed ? kKitGreen : kKitRed;
            const bool seen = gTeams[other].sight_counts[size_t(unit->grid_y) * kSide + size_t(unit->grid_x)] != 0;
            if (seen && !unit->visible_to[other]) {
                unit->visible_to[other] = 1;
                unit->combat_footprints[other].square = PackSquare(unit->grid_x, unit->grid_y);
            } else if (!seen) {
                unit->visible_to[other] = 0;
            }
            if (seen) unit->combat_footprints[other].square = PackSquare(unit->grid_x, unit->grid_y);
            unit->updateCombatFootprints();
        }
    }

    AttackRun play(uint32_t seed) {
        buildWorld(seed);
        AttackRun run;
        updateSight();
        fAttack = new TaskAttack(fStation, kKitGreen, 7168);
        TaskAttack* raid = fAttack.as<TaskAttack>();
        gComputerPlayers[kKitGreen].attackSlots[0] = raid;
        gTaskManager.addTask(raid);
        const int redHits = fTurret->hits + fGuard->hits + fStation->hits;
        int32_t last = -1;
        for (int turn = 0; turn < kTurns && !raid->ended; ++turn) {
            if (turn == 1) {
                // The Tanks come free of their more urgent work: the kill task takes them.
                TaskKillUnit* kill = static_cast<TaskKillUnit*>(raid->activeKillTasks.headItem());
                fScout->removeTask(fBusy, false);
                for (UNITINFO* tank : fTanks) {
                    tank->removeTask(fBusy, false);
                    kill->addUnit(tank);
                }
            }
            for (int n = 0; n < kPassesPerTurn; ++n) {
                loopPass();
                updateSight();
                if (raid->phase != last) {
                    last = raid->phase;
                    run.phases.push_back(last);
                }
                if (raid->phase == ATTACK_GATHER) {
                    for (const UNITINFO* t : fTanks) run.seenWhileGathering |= t->visible_to[kKitRed] != 0;
                }
                if (raid->phase == ATTACK_ADVANCE && raid->spotterUnit() == fScout && raid->leaderUnit() == fScout) {
                    run.scoutLed = true;
                }
                if (raid->ended) break;
            }
            if (raid->phase == ATTACK_GATHER) ++run.gatherTurns;
            if (turn == 1) run.startDistance = meanStepDistance();
            for (UNITINFO* unit : fTanks) unit->shots = uint8_t(unit->base_values.as<UnitValues>()->rounds);
            newTurn(kKitGreen);
        }
        run.finalDistance = meanStepDistance();
        run.redHitsLost = redHits - (fTurret->hits + fGuard->hits + fStation->hits);
        for (const SmartList* list : {&gMobileUnits}) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) {
                const UNITINFO* unit = node->item.as<UNITINFO>();
                run.hash = run.hash * 31u + PackSquare(unit->grid_x, unit->grid_y) * 7u + unit->hits;
            }
        }
        return run;
    }

    /** The Tanks' mean step distance to the station. */
    int meanStepDistance() const {
        int sum = 0;
        for (const UNITINFO* t : fTanks) sum += StepDistance(t->grid_x - fStation->grid_x, t->grid_y - fStation->grid_y);
        return sum / int(fTanks.size());
    }

    void clearWorld() {
        if (fAttack.isNotNull()) fAttack.as<TaskAttack>()->finish();
        fAttack = nullptr;
        gTaskManager.clear();
        ClearPathRequests();
        gComputerPlayers[kKitGreen].storedPaths.clear();
        gComputerPlayers[kKitGreen].knownEnemies.clear();
        for (SmartList* list : {&gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits}) ClearUnitList(*list);
        // Shots the Tanks fired leave no queue, engager or combat mark to the next run.
        gFireQueue.clear();
        for (SmartPointer& engager : gPendingEngagers) engager = nullptr;
        gCombatActive = 0;
        gComputerPlayerState = kComputerPlayersIdle;
        gUnitsBySquare.clear();
        gUnitsById.clear();
    }

    SmartPointer fAttack;
    UNITINFO* fStation = nullptr;
    UNITINFO* fTurret = nullptr;
    UNITINFO* fGuard = nullptr;
    UNITINFO* fScout = nullptr;
    std::vector<UNITINFO*> fTanks;
    ScriptTask* fBusy = nullptr;
    int16_t fTurretY = 0;
    UnitCensus fCensus[kCensusTeamCount];
};

TEST_F(AttackScenario, TheForceWaitsGathersUnseenAdvancesAndEngages) {
    const AttackRun run = play(5);
    // Waiting for its Tanks, it gathers them out of the outpost's sight, advances on it behind
    // its Scout and engages once it is in reach and seen over the ridge.
    const std::vector<int32_t> expected = {ATTACK_WAIT, ATTACK_GATHER, ATTACK_ADVANCE, ATTACK_ENGAGE};
    EXPECT_EQ(run.phases, expected);
    EXPECT_TRUE(run.scoutLed) << "the Scout, taken as the spotter, led the advance over the ridge";
    EXPECT_GE(run.gatherTurns, 1) << "it gathered over turns before advancing";
    EXPECT_LT(run.finalDistance, run.startDistance) << "the Tanks closed in";
}

TEST_F(AttackScenario, TheSameSeedGivesTheSameAttack) {
    // Runs compared start from the same state: a first run in the process leaves state the
    // kit does not reset, so a warm-up run goes first.
    play(9);
    clearWorld();
    const AttackRun once = play(9);
    clearWorld();
    const AttackRun again = play(9);
    EXPECT_EQ(once.phases, again.phases);
    EXPECT_EQ(once.hash, again.hash);
}

TEST_F(AttackScenario, ATankWhoseCorridorTwoIdleTanksHoldGetsThrough) {
    makeMap(kSide, kSide);
    AllocateTeamMaps();
    for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
    gComputerPlayers[kKitGreen].reset(kKitGreen);
    gComputerPlayers[kKitGreen].exploredMap.assign(size_t(kSide), std::vector<uint8_t>(size_t(kSide), 0));
    // A causeway over a lake, with a bay on each side where its idle Tanks can make way.
    water(12, 0, 18, kSide);
    for (int x = 12; x < 18; ++x) gTerrainMap[size_t(20) * kSide + size_t(x)] = kTerrainLand;
    for (const auto& [x, y] : {std::pair{14, 21}, std::pair{15, 19}}) {
        gTerrainMap[size_t(y) * kSide + size_t(x)] = kTerrainLand;
    }
    UNITINFO* first = mover(kTank, kKitGreen, 14, 20);
    UNITINFO* second = mover(kTank, kKitGreen, 15, 20);
    UNITINFO* tank = mover(kTank, kKitGreen, 6, 20);
    send(tank, 24, 20);
    for (int turn = 0; turn < 12 && gMoveCodes.empty(); ++turn) {
        for (int n = 0; n < kPassesPerTurn && gMoveCodes.empty(); ++n) loopPass();
        newTurn(kKitGreen);
    }
    EXPECT_EQ(gMoveCodes, std::vector<int>{kMoveStopped});
    EXPECT_EQ(tank->grid_x, 24);
    EXPECT_NE(first->grid_y, 20) << "the first idle Tank stepped aside";
    EXPECT_NE(second->grid_y, 20) << "and the second";
    ASSERT_TRUE(gComputerPlayers[kKitGreen].landZoneTask.isNotNull()) << "the real zone task did it";
}

}  // namespace
