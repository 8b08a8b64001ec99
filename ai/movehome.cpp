// Sending a computer unit back to the best protected free square of its base.
#include "ai/movehome.h"

#include <algorithm>
#include <cstring>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "world/mapstate.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** How far round a structure its home squares reach. */
constexpr int kHomeMargin = 2;

}  // namespace

// A null unit gives team 0 and a null parent gives priority 0. The unit does not carry the task
// until begin pushes it.
TaskMoveHome::TaskMoveHome(UNITINFO* movedUnit, Task* parentTask)
    : Task(movedUnit ? movedUnit->team : 0, parentTask, parentTask ? parentTask->getPriority() : 0), unit(movedUnit) {
    if (movedUnit) team = movedUnit->team;
}

char* TaskMoveHome::getStatusText(char* buffer) {
    std::strcpy(buffer, "Move back to complex");
    return buffer;
}

void TaskMoveHome::begin() {
    UNITINFO* u = moved();
    if (!u) return;
    u->pushTask(this);
    ScheduleMoveFinished(u, false);
}

// Ends the task if it is still the unit's current one at the end of the turn; while another task
// is on top, it waits.
void TaskMoveHome::endTurn() {
    SmartPointer self(this);
    UNITINFO* u = moved();
    if (!u || !u->isCurrentTask(this)) return;
    SmartPointer held(u);
    // Cleared before the unit is told, so a unitRemoved call arriving meanwhile finds no match and
    // returns.
    unit = nullptr;
    u->removeTask(this, true);
    gTaskManager.removeTask(this);
}

// Writes 1, the lowest home value, round each of the team's structures. A structure on columns 10
// and 11 has left 10 and right 12, so columns 8 to 13 are marked. Clamping to the map keeps the
// writes inside the grid.
void TaskMoveHome::markHomeSquares(MapByteGrid& home) const {
    WalkList(gBuildingUnits, [&](SmartObject* item) {
        const auto* building = static_cast<const UNITINFO*>(item);
        if (building->team != team) return false;
        UnitRect rect;
        building->getSquareRect(&rect);
        const int left = std::max(0, int(rect.left) - kHomeMargin), top = std::max(0, int(rect.top) - kHomeMargin);
        const int right = std::min(int(gMapWidth), int(rect.right) + kHomeMargin);
        const int bottom = std::min(int(gMapHeight), int(rect.bottom) + kHomeMargin);
        for (int x = left; x < right; ++x) {
            for (int y = top; y < bottom; ++y) home[x][y] = 1;
        }
        return false;
    });
}

// Raises only squares that are already nonzero, so markHomeSquares must run first. With 2 rounds
// and attack 12 the weight is 24, and a plain home square goes from 1 to 25; covers of several
// turrets add up to the cap.
void TaskMoveHome::addTurretCover(MapByteGrid& home, int32_t turretType) const {
    WalkList(gBuildingUnits, [&](SmartObject* item) {
        const auto* turret = static_cast<const UNITINFO*>(item);
        if (turret->team != team || turret->unit_type != turretType || (turret->status & kStatusOffMap)) return false;
        const auto* values = turret->base_values.as<UnitValues>();
        // Only an undamaged turret counts as cover.
        if (!values || turret->hits != turret->max_hits || values->range <= 0) return false;
        const int16_t weight = int16_t(values->rounds * turret->attack);
        SquareDiscIterator disc;
        if (!disc.start(turret->grid_x, turret->grid_y, values->range)) return false;
        do {
            uint8_t& value = home[disc.x][disc.y];
            // In this do-while loop continue still runs disc.next(), so the walk moves on.
            if (value == 0) continue;
            // Summed wide, then capped: a strong turret never wraps a square's value.
            value = uint8_t(std::min<int32_t>(int32_t(value) + weight, kHomeCoverCap));
        } while (disc.next());
        return false;
    });
}

// Zero takes a square out of the choice. The moving unit is passed over, so its own square keeps
// its value as the mark to beat.
void TaskMoveHome::clearOccupiedSquares(MapByteGrid& home, const SmartList& units) const {
    const UNITINFO* own = moved();
    WalkList(units, [&](SmartObject* item) {
        const auto* other = static_cast<const UNITINFO*>(item);
        if (other == own || (other->status & kStatusOffMap)) return false;
        UnitRect rect;
        other->getSquareRect(&rect);
        for (int x = std::max(0, int(rect.left)); x < std::min(int(gMapWidth), int(rect.right)); ++x) {
            for (int y = std::max(0, int(rect.top)); y < std::min(int(gMapHeight), int(rect.bottom)); ++y) home[x][y] = 0;
        }
        return false;
    });
}

// Scores the home squares by turret cover, removes the occupied ones and moves the unit to the
// best one left. False means that no move was started.
bool TaskMoveHome::giveOrders(UNITINFO* u) {
    if (!u || u != moved() || !u->isCurrentTask(this) || u->speed == 0) return false;
    SmartPointer self(this);
    SmartPointer held(u);
    MapByteGrid home(gMapWidth, gMapHeight);
    markHomeSquares(home);
    const bool air = (u->flags & kMobileAirUnit) != 0;
    // Aircraft count only anti-aircraft cover and avoid only the units of the air list; others
    // count the three ground turret types and avoid mobile units and structures.
    if (air) {
        addTurretCover(home, kAntiAircraftTurret);
        clearOccupiedSquares(home, gAirEffectUnits);
    } else {
        for (int32_t turret : {kGunTurret, kArtilleryTurret, kMissileTurret}) addTurretCover(home, turret);
        clearOccupiedSquares(home, gMobileUnits);
        clearOccupiedSquares(home, gBuildingUnits);
    }
    if (team < 0 || team >= kPlayerTeamCount) return false;
    const ComputerPlayer& planner = gComputerPlayers[team];
    if (!planner.hasExploredMap()) return false;
    MapByteGrid passable(gMapWidth, gMapHeight);
    BuildPassabilityGrid(u, passable, kBlockAllUnits, kCautionNone, 0, 0, gMapWidth, gMapHeight);

    // The search starts from the unit's own square at distance 0, so an equally good square cannot
    // win and the unit does not shuffle about. A unit standing on 0 is not sent to another 0
    // square either.
    int bestX = u->grid_x, bestY = u->grid_y;
    int bestValue = IsOnMap(bestX, bestY) ? home[bestX][bestY] : 0;
    int bestDistance = 0;
    for (int x = 0; x < gMapWidth; ++x) {
        for (int y = 0; y < gMapHeight; ++y) {
            const int value = home[x][y];
            if (value < bestValue || passable[x][y] == 0) continue;
            // The explored map has its own size, so both indices are checked before the reserved
            // bit is read.
            if (x < int(planner.exploredMap.size()) && y < int(planner.exploredMap[size_t(x)].size()) &&
                (planner.exploredMap[size_t(x)][size_t(y)] & kSquareZoneReserved)) {
                continue;
            }
            if (team < kCombatTeamCount && gCombatMaps[team].getThreat(u, int16_t(x), int16_t(y)) > 0) continue;
            const int distance = StepDistance(u->grid_x - x, u->grid_y - y);
            // Cover comes before distance: from a square worth 1, a square worth 25 wins however
            // far it is, and another 25 replaces it only when nearer. Full ties keep the one
            // scanned first.
            if (value > bestValue || distance < bestDistance) {
                bestX = x;
                bestY = y;
                bestValue = value;
                bestDistance = distance;
            }
        }
    }
    // Nothing better was found, so the task stays current and endTurn can let the unit go.
    if (bestX == u->grid_x && bestY == u->grid_y) return false;
    StartMoveTask(u, this, kCautionHighest, int16_t(bestX), int16_t(bestY), MoveHomeDone);
    return true;
}

// The result code is ignored, so the task ends whether or not the unit arrived. The unit passed in
// stands in when the task no longer holds one.
void MoveHomeDone(Task* task, UNITINFO* u, int) {
    auto* self = static_cast<TaskMoveHome*>(task);
    SmartPointer held(self);
    UNITINFO* own = self->moved();
    if (!own) own = u;
    self->unit = nullptr;
    if (own) {
        SmartPointer heldUnit(own);
        own->removeTask(self, false);
    }
    gTaskManager.removeTask(self);
}

// Unlike endTurn, this hands the unit back through the manager, and does so even when another task
// is the unit's current one.
void TaskMoveHome::finish() {
    SmartPointer self(this);
    if (UNITINFO* u = moved()) {
        SmartPointer held(u);
        unit = nullptr;
        gTaskManager.releaseUnit(u, false);
    }
    unit = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

// The unit is already going, so the task only forgets it and leaves the manager; calls about other
// units are ignored.
void TaskMoveHome::unitRemoved(UNITINFO* u) {
    if (!u || u != moved()) return;
    SmartPointer self(this);
    unit = nullptr;
    gTaskManager.removeTask(this);
}
