// The area search tasks: exploring the map, and the search for mines.
#include "ai/searchtasks.h"

#include <cmath>
#include <cstring>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/movehome.h"
#include "ai/planner.h"
#include "ai/searchdestination.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

constexpr int16_t kExplorePriority = 6144;
constexpr int16_t kFindMinesPriority = 7424;
/** The damage (percent) at which a searcher goes for repair before searching on. */
constexpr int16_t kSearcherRepairPercent = 50;
/** How many Scouts explore at once; one unit of every other type. */
constexpr int kScoutSearchers = 3;

/** The scouting types, in the order a request asks for them, with the opponent setting
 *  each needs. */
struct ScoutType {
    int32_t type;
    int32_t leastOpponent;
};
// The order matters, since requestUnits adds its wishes row by row. The constructor reads the same
// table, so a type without a row here is neither wanted nor asked for.
constexpr ScoutType kScoutTypes[] = {
    {kScout, 0},        {kAwacs, 0},        {kEscort, 0},           {kSubmarine, 2},     {kInfiltrator, 3},
    {kAlienScout, 0},   {kAlienAwacs, 0},   {kAlienEscort, 0},      {kAlienSubmarine, 2}, {kPsiSpawn, 3},
};

bool isScout(int32_t type) { return type == kScout || type == kAlienScout; }

/** Whether the type searches water (the escorts and submarines) rather than land. */
bool searchesWater(int32_t type) {
    return type == kEscort || type == kSubmarine || type == kAlienEscort || type == kAlienSubmarine;
}

int16_t scanOf(const UNITINFO* unit) {
    const auto* values = unit->base_values.as<UnitValues>();
    return values ? values->scan : 0;
}

}  // namespace

// The shared search ----------------------------------------------------------------------

TaskAbstractSearch::TaskAbstractSearch(int16_t teamNumber, int32_t centreSquare, int16_t priorityValue)
    : Task(teamNumber, nullptr, priorityValue), centre(centreSquare) {}

// A packed square holds x in the low 16 bits and y in the high 16: (5, 3) is 0x00030005. centreY
// shifts as unsigned so that a set top bit is not spread downwards.
int16_t TaskAbstractSearch::centreX() const { return int16_t(centre & 0xFFFF); }
int16_t TaskAbstractSearch::centreY() const { return int16_t(uint32_t(centre) >> 16); }

void TaskAbstractSearch::addUnit(UNITINFO* unit) {
    if (!unit) return;
    searchers.append(unit);
    unit->pushTask(this);
    ScheduleMoveFinished(unit, false);
}

// Only a finished TaskObtainUnits counts; a finished search step leaves pending alone. With
// pending back at 0, endTurn may ask again if there are still no searchers.
void TaskAbstractSearch::childFinished(Task* child) {
    if (child && child->getType() == kTaskObtainUnits && pending > 0) --pending;
}

void TaskAbstractSearch::endTurn() {
    SmartPointer self(this);
    if (searchers.count() == 0) {
        // pending rises only when requestUnits reports a request. TaskExplore thus waits on one
        // request instead of adding another each turn, while TaskFindMines reports none and stays
        // idle without searchers.
        if (pending == 0 && requestUnits()) pending = 1;
        return;
    }
    WalkList(searchers, [this](SmartObject* item) {
        auto* unit = static_cast<UNITINFO*>(item);
        if (unit->speed == 0) return false;
        SmartPointer held(unit);
        // The repair check comes first, and a searcher it takes gets no reminder. The held pointer
        // keeps the unit alive across both calls.
        if (unit->isCurrentTask(this) && !ConsiderRepair(unit, kSearcherRepairPercent)) ScheduleMoveFinished(unit, false);
        return !unit->isCurrentTask(this);
    });
}

void TaskAbstractSearch::finish() {
    SmartPointer self(this);
    // The list is copied and emptied before the releases, so an unitRemoved call made during them
    // cannot alter the list being walked. self keeps the task alive until it has left the manager.
    SmartList former(searchers);
    searchers.clear();
    WalkList(former, [](SmartObject* item) {
        gTaskManager.releaseUnit(static_cast<UNITINFO*>(item), false);
        return false;
    });
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskAbstractSearch::unitRemoved(UNITINFO* unit) { RemoveUnitFromTaskList(searchers, unit); }

void LaunchSearchStep(TaskAbstractSearch* search, UNITINFO* unit, int16_t reach) {
    if (!search || !unit) return;
    SmartPointer held(search);
    // The retreat check stands ahead of the active test, so it runs even when no step may start.
    if (ConsiderRetreat(unit, search, kCautionHighest)) return;
    if (!search->active || unit->speed == 0) return;
    // Cleared before the step is added, so a nested call finds the flag down and cannot start a
    // second step. One flag serves the whole search, not one per searcher.
    search->active = 0;
    SmartPointer step(new TaskSearchDestination(search, unit, reach));
    gTaskManager.addTask(step.as<Task>());
}

void RemoveUnitFromTaskList(SmartList& units, UNITINFO* unit) {
    if (unit) units.remove(unit);
}

// Exploring ---------------------------------------------------------------------------------

TaskExplore::TaskExplore(int16_t teamNumber, int32_t centreSquare)
    : TaskAbstractSearch(teamNumber, centreSquare, kExplorePriority) {
    const int32_t opponent = gSettings.getInt(kSettingOpponent);
    // Both conditions must hold. An opponent setting of 2 admits the submarines but not the rows
    // that need 3; wanted starts all 0, so a skipped type stays unwanted.
    for (const ScoutType& scout : kScoutTypes) {
        if (opponent >= scout.leastOpponent && CanTeamField(team, scout.type)) wanted[scout.type] = 1;
    }
}

bool TaskExplore::wantsUnit(UNITINFO* unit) {
    // The range test must precede the array read: wanted has kCensusTypeCount entries, and a type
    // outside them would index past its ends.
    if (!unit || unit->unit_type < 0 || unit->unit_type >= kCensusTypeCount || !wanted[unit->unit_type]) return false;
    int held = 0;
    WalkList(searchers, [&](SmartObject* item) {
        // Exact types are compared, so three kScout units held rule out a fourth but leave room
        // for kAlienScout units, which have their own count.
        if (static_cast<UNITINFO*>(item)->unit_type == unit->unit_type) ++held;
        return false;
    });
    return held < (isScout(unit->unit_type) ? kScoutSearchers : 1);
}

char* TaskExplore::getStatusText(char* buffer) {
    std::strcpy(buffer, "Explore map.");
    return buffer;
}

bool TaskExplore::giveOrders(UNITINFO* unit) {
    if (!unit || !unit->isCurrentTask(this) || unit->speed == 0) return false;
    SmartPointer self(this);
    LaunchSearchStep(this, unit, scanOf(unit));
    // In real time the searchers are looked at again right after the launch. The result is true
    // even when LaunchSearchStep started nothing.
    if (gPlayMode == kPlayRealTime) endTurn();
    return true;
}

void TaskExplore::releaseUnit(UNITINFO* unit) {
    if (!unit) return;
    // A unit that ran out of squares retires its whole type: wantsUnit refuses it and requestUnits
    // no longer lists it. The mark is cleared before the release, so the same unit is already
    // unwanted when it becomes free.
    if (unit->unit_type >= 0 && unit->unit_type < kCensusTypeCount) wanted[unit->unit_type] = 0;
    gTaskManager.releaseUnit(unit, false);
}

bool TaskExplore::isSquareDone(UNITINFO* unit, int32_t square) {
    const int x = int16_t(square & 0xFFFF), y = int16_t(uint32_t(square) >> 16);
    const uint8_t sought = searchesWater(unit->unit_type) ? kTerrainWater : kTerrainLand;
    // Terrain the unit does not search counts as done, so the walk passes over it. Shore matches
    // neither kind and is therefore done for every searcher.
    if (GetTerrain(x, y) != sought) return true;
    const ComputerPlayer& planner = gComputerPlayers[team];
    if (x < 0 || x >= int(planner.exploredMap.size()) || y < 0 || y >= int(planner.exploredMap[size_t(x)].size())) {
        // A square outside the explored map's arrays has no record and counts as still to be
        // searched.
        return false;
    }
    return (planner.exploredMap[size_t(x)][size_t(y)] & kSquareExplored) != 0;
}

bool TaskExplore::requestUnits() {
    // All wanted types go into a single request, which endTurn counts as one pending however many
    // wishes it carries.
    SmartPointer request(new TaskObtainUnits(this, TaskSquare{centreX(), centreY()}));
    for (const ScoutType& scout : kScoutTypes) {
        if (wanted[scout.type]) request.as<TaskObtainUnits>()->addWish(scout.type);
    }
    gTaskManager.addTask(request.as<Task>());
    return true;
}

// The mine search -------------------------------------------------------------------------

TaskFindMines::TaskFindMines(int16_t teamNumber, int32_t centreSquare)
    : TaskAbstractSearch(teamNumber, centreSquare, kFindMinesPriority) {}

char* TaskFindMines::getStatusText(char* buffer) {
    std::strcpy(buffer, "Look for enemy land/sea mines");
    return buffer;
}

int16_t TaskFindMines::wantedSearchers() {
    const auto* first = static_cast<const UNITINFO*>(searchers.headItem());
    const ComputerPlayer& planner = gComputerPlayers[team];
    int32_t count = 0;
    for (int x = 0; x < int(planner.mineMap.size()); ++x) {
        for (int y = 0; y < int(planner.mineMap[size_t(x)].size()); ++y) {
            if (planner.mineMap[size_t(x)][size_t(y)] <= 0) continue;
            // Threat is judged for the first searcher only, standing for all of them. Without a
            // searcher, or for a team without a combat map, no square is left out for threat.
            if (first && team < kCombatTeamCount && gCombatMaps[team].getThreat(first, int16_t(x), int16_t(y)) >= 1) continue;
            ++count;
        }
    }
    // The root is cut to a whole number before the division: 100 squares give 10 and then 2
    // searchers, 16 give 1, and 15 give 3 and then 0.
    return int16_t(int32_t(std::sqrt(double(count))) / 4);
}

void TaskFindMines::beginTurn() {
    SmartPointer self(this);
    // More searchers are wanted only through requests of its own, and it makes none.
    if (searchers.count() > 0 && pending == 0 && searchers.count() < wantedSearchers() && requestUnits()) ++pending;
    endTurn();
}

bool TaskFindMines::giveOrders(UNITINFO* unit) {
    if (!unit || !unit->isCurrentTask(this) || unit->speed == 0) return false;
    LaunchSearchStep(this, unit, 1);
    return true;
}

void TaskFindMines::releaseUnit(UNITINFO* unit) {
    // Nothing is released once the search has neither searchers nor requests, as after finish()
    // has emptied the list.
    if (unit && (searchers.count() > 0 || pending > 0)) gTaskManager.releaseUnit(unit, false);
}

bool TaskFindMines::isSquareDone(UNITINFO*, int32_t square) {
    // The unit plays no part, so a square is done for all searchers at once when the team's
    // suspicion there falls below 1.
    return gComputerPlayers[team].mineSuspicion(uint32_t(square)) < 1;
}

// Creation points ---------------------------------------------------------------------------

Task* NewExploreTask(int16_t team, int16_t x, int16_t y) {
    auto* task = new TaskExplore(team, PackSquare(x, y));
    // The local reference covers the call to addTask. The caller gets a plain pointer that carries
    // no reference of its own.
    SmartPointer held(task);
    gTaskManager.addTask(task);
    return task;
}

Task* NewFindMinesTask(int16_t team, int16_t x, int16_t y) {
    auto* task = new TaskFindMines(team, PackSquare(x, y));
    SmartPointer held(task);
    gTaskManager.addTask(task);
    return task;
}

Task* NewMoveHomeTask(UNITINFO* unit, Task* parent) {
    if (!unit) return nullptr;
    auto* task = new TaskMoveHome(unit, parent);
    SmartPointer held(task);
    gTaskManager.addTask(task);
    return task;
}
