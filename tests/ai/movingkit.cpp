/*
 * Drives computer units through their move tasks, with each pass of the game loop stepped by hand.
 * SetUp changes shared globals and saves the opponent setting and the random streams, which
 * TearDown puts back. A test places units, starts a move with send and runs passes; the move's
 * callback appends to gMoveCodes, and runUntilDone watches that list grow. To play a scenario
 * twice, clearWorld empties the world, seedStreams fixes the starting state and worldHash
 * condenses the outcome for comparison.
 */
#include "tests/ai/movingkit.h"

#include <algorithm>

#include "ai/combatmaps.h"
#include "ai/pathtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "core/ticks.h"
#include "platform/systime.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathrequest.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"

// Cleared in SetUp but not by clearWorld, so codes of several runs in one test pile up.
std::vector<int> gMoveCodes;

namespace {

/** The budget of a pass: large, so the virtual clock never cuts a pass short. */
constexpr int32_t kPassBudgetMs = 1000000;

}  // namespace

void RecordMoveCode(Task*, UNITINFO*, int code) { gMoveCodes.push_back(code); }

void MovingKit::SetUp() {
    TaskKit::SetUp();
    fOpponent = gSettings.getInt(kSettingOpponent);
    gSettings.setInt(kSettingOpponent, 0);
    ResetComputerPlannerRecords();  // the planners as a new game at this opponent setting has them
    gGameSpeed = 4;
    gPlayMode = kPlayTurnBased;
    gTurnTeam = kKitGreen;
    gAllSquaresVisible = 0;
    gFrameBudgetMs = kPassBudgetMs;
    ClearPathRequests();
    AllocateTeamMaps();
    for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
    makeTeamsHostile();
    gMoveCodes.clear();
    fParent = makeTask("parent", kKitGreen, 100);
    // Saved here because seedStreams overwrites these streams during a test.
    fWorldStream = WorldRandomState();
    for (int slot = 0; slot < kComputerRandomSlots; ++slot) fStreams[slot] = ComputerRandom(slot).state();
}

void MovingKit::TearDown() {
    gTaskManager.clear();
    ClearPathRequests();
    ResetComputerPlannerRecords();
    for (CombatMaps& maps : gCombatMaps) maps.release();
    gSettings.setInt(kSettingOpponent, fOpponent);
    gGameSpeed = 0;
    // The streams as the next test finds them in a fresh process.
    SeedWorldRandom(fWorldStream);
    for (int slot = 0; slot < kComputerRandomSlots; ++slot) ComputerRandom(slot).seed(fStreams[slot]);
    TaskKit::TearDown();
}

UNITINFO* MovingKit::mover(int32_t type, uint8_t team, int x, int y, int speed) {
    UNITINFO* unit = place(type, team, int16_t(x), int16_t(y));
    // Raises weak types to 10 hits and leaves stronger ones alone: 4 becomes 10, 24 stays 24.
    unit->hits = std::max<uint8_t>(unit->hits, 10);
    unit->max_speed = int16_t(speed);
    unit->speed = uint8_t(speed);
    unit->visible_to[team] = 1;
    return unit;
}

// The upper bounds are excluded, and the rectangle must lie on the map since the index is not
// checked. Squares are stored row by row: on a map 16 wide, (6, 2) is entry 2 * 16 + 6 = 38.
void MovingKit::water(int x0, int y0, int x1, int y1) {
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kTerrainWater;
    }
}

void MovingKit::seesAll(uint8_t team) {
    std::fill(gTeams[team].sight_counts.begin(), gTeams[team].sight_counts.end(), uint8_t(1));
    std::fill(gTeams[team].radar_counts.begin(), gTeams[team].radar_counts.end(), uint8_t(1));
}

// The frame start is set first, so the time budget counts from this pass. The path generator runs
// last, after the reminders and unit steps that may have queued requests.
void MovingKit::loopPass() {
    gFrameStartTick = GetTicks();
    gTaskManager.runReminders();
    pass();
    RunPathGenerator();
}

// Only codes recorded after the call count. A code arriving in the third pass returns 3; one
// arriving in the very last pass returns limit, the same as no code, so check gMoveCodes to tell
// them apart.
int MovingKit::runUntilDone(int limit) {
    const size_t before = gMoveCodes.size();
    for (int n = 0; n < limit; ++n) {
        if (gMoveCodes.size() > before) return n;
        loopPass();
    }
    return limit;
}

// Movement is refilled before beginTeamTurn, so tasks that act at the turn's start find their
// units able to move. gTurnTeam is left as it is.
void MovingKit::newTurn(uint8_t team) {
    ++gTurnNumber;  // as a new round of the game moves it on
    for (const SmartList* list : {&gMobileUnits, &gAirEffectUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            UNITINFO* unit = node->item.as<UNITINFO>();
            if (unit->team == team) unit->speed = uint8_t(unit->max_speed);
        }
    }
    gTaskManager.beginTeamTurn(team);
}

SmartPointer MovingKit::send(UNITINFO* unit, int x, int y, int16_t caution) {
    return StartMoveTask(unit, fParent, caution, int16_t(x), int16_t(y), RecordMoveCode);
}

TaskPathRequest* MovingKit::pendingRequest(const UNITINFO* unit) {
    Task* current = CurrentTaskOf(unit);
    // The type check is what makes the cast below valid.
    if (!current || current->getType() != kTaskFindPath) return nullptr;
    return static_cast<TaskFindPath*>(current)->request.as<TaskPathRequest>();
}

// Tasks are finished while their units still exist, and the combat maps are reset once the units
// are gone. Terrain, random streams and the turn number stay as they are.
void MovingKit::clearWorld() {
    WalkList(gTaskManager.tasks, [](SmartObject* item) {
        static_cast<Task*>(item)->finish();
        return false;
    });
    gTaskManager.clear();
    ClearPathRequests();
    ResetComputerPlannerRecords();
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) ClearUnitList(*list);
    gUnitsBySquare.clear();
    gUnitsById.clear();
    for (UnitCensus& census : gUnitCensus) census.clear();
    for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
}

void MovingKit::fillStores(uint8_t team) {
    Complex* complex = gTeams[team].catalogue->complex();
    complex->material.storage = 400 * ResourceLedger::kStorageUnit;
    complex->material.capacity = 500;
    complex->material.production = 40;
    complex->power_capacity = 60;
    complex->usable_power = 60;
}

uint64_t MovingKit::worldHash() {
    uint64_t hash = 1469598103934665603ull;
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const UNITINFO* unit = node->item.as<UNITINFO>();
            for (int32_t value : {int32_t(unit->team), unit->unit_type, int32_t(unit->grid_x), int32_t(unit->grid_y), unit->orders}) {
                // Folds whole 32-bit values in FNV-1a fashion, so the order of units in the lists
                // matters too. The cast through uint32_t keeps a negative value from spreading its
                // sign into the upper half.
                hash = (hash ^ uint64_t(uint32_t(value))) * 1099511628211ull;
            }
        }
    }
    return hash;
}

void MovingKit::seedStreams(uint32_t seed) {
    SeedComputerRandom(seed);
    SeedWorldRandom(seed);
    gTurnNumber = 1;
    sysClockSetVirtual(true, 1000);
    gFrameStartTick = 1000;
    // Restarting the ids lets a repeated run number its units alike.
    for (int team = 0; team < kTeamSlotCount; ++team) gTeams[team].last_unit_id = 0;
}
