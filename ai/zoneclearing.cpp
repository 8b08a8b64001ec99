// Zone clearing: a task that needs squares emptied of its own team's units asks the planner.
#include "ai/zoneclearing.h"

#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/pathtasks.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/ticks.h"
#include "world/building.h"
#include "world/floodfill.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unithelpers.h"
#include "world/unitpath.h"
#include "world/unittype.h"

namespace {

/** Neighbours in direction order 0-7 (north first, clockwise). */
constexpr int kNeighbourX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Read together with kNeighbourX at the same index: direction 3 gives (1, 1), south-east, since y
// grows southward.
constexpr int kNeighbourY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
/** The build state in which a constructor waits and may be asked to make way. */
constexpr int32_t kBuildWaitState = 28;
/** The threat below which a pushed unit may stand, and below which a most careful one may. */
constexpr int16_t kPushThreat = 16, kCarefulPushThreat = 1;
/** Speed below which a unit in a strict zone counts as slow. */
constexpr uint8_t kSlowSpeed = 2;

bool contains(const Array<uint32_t>& squares, uint32_t square) { return squares.find(square) >= 0; }

/** Whether the game lets the team act now: its own turn in turn-based play, never the end of
 *  a round. */
bool teamMayAct(int team) {
    if (gPlayMode == kPlayEndOfRound) return false;
    return gPlayMode != kPlayTurnBased || gTurnTeam == team;
}

bool overBudget() { return int32_t(GetTicks() - gFrameStartTick) > gFrameBudgetMs; }

}  // namespace

Zone::Zone(UNITINFO* forUnit, Task* requestingTask) : unit(forUnit), requester(requestingTask) {}

Zone::Zone(UNITINFO* forUnit, Task* requestingTask, int16_t left, int16_t top, int16_t right, int16_t bottom)
    : Zone(forUnit, requestingTask) {
    // Both right and bottom are exclusive, so left 2, top 3, right 4, bottom 5 adds (2,3), (2,4),
    // (3,3) and (3,4); a rectangle with right <= left or bottom <= top adds nothing.
    for (int16_t x = left; x < right; ++x) {
        for (int16_t y = top; y < bottom; ++y) addSquare(x, y);
    }
}

void Zone::addSquare(int16_t x, int16_t y) {
    const int32_t square = int32_t(PackSquare(x, y));
    squares.append(&square);
}

int AddZoneToTask(Task* zoneTask, Zone* zone) {
    // The type check must come before the cast below; on 0 the zone has not been touched and its
    // requester is not told.
    if (!zoneTask || !zone || zoneTask->getType() != kTaskClearZone) return 0;
    static_cast<TaskClearZone*>(zoneTask)->addZone(zone);
    return 1;
}

TaskClearZone::TaskClearZone(int16_t zoneTeam, uint32_t kinds, int16_t basePriority)
    : Task(zoneTeam, nullptr, basePriority), unitKinds(kinds) {}

int16_t TaskClearZone::getMemoryUse() {
    // A rough figure: 35 per zone, 4 per free or closed square and 8 per unit to move, plus 4. Two
    // zones, three free squares, five closed and one unit to move give 70 + 4 * 10 + 4 = 114.
    return int16_t(35 * zones.count() + 4 * (freeSquares.count() + closedSquares.count() + 2 * unitsToMove.count()) +
                   4);
}

char* TaskClearZone::getStatusText(char* buffer) {
    static const char* const kStateWords[] = {"waiting", "examining zones", "searching map", "waiting for path",
                                              "moving "};
    const char* head = unitKinds == kZoneAirUnits ? "Clear air zones: " : "Clear land / sea zones: ";
    // A state outside the enum's range reads as waiting, so the word table is not indexed out of
    // bounds.
    const char* word = kStateWords[state >= kZoneWaiting && state <= kZoneMoving ? state : kZoneWaiting];
    const UNITINFO* unit = mover();
    std::snprintf(buffer, 96, "%s%s%s", head, word, state == kZoneMoving && unit ? unit->type().singularName : "");
    return buffer;
}

// The reserved mark is a single bit, not a count of zones, so examineZones wipes the bits of all
// zones first and then sets them again zone by zone. Squares or teams outside the planner's map
// are ignored.
void TaskClearZone::markSquare(int x, int y, bool reserved) {
    if (team < 0 || team >= kPlayerTeamCount) return;
    ComputerPlayer& planner = gComputerPlayers[team];
    if (x < 0 || x >= int(planner.exploredMap.size())) return;
    std::vector<uint8_t>& column = planner.exploredMap[size_t(x)];
    if (y < 0 || y >= int(column.size())) return;
    if (reserved) {
        column[size_t(y)] |= kSquareZoneReserved;
    } else {
        column[size_t(y)] &= uint8_t(~kSquareZoneReserved);
    }
}

void TaskClearZone::addZone(Zone* zone) {
    if (!zone) return;
    zones.append(zone);
    for (int i = 0; i < zone->squareCount(); ++i) markSquare(SquareX(uint32_t(zone->squareAt(i))), SquareY(uint32_t(zone->squareAt(i))), true);
    scheduleTurnEnd(false);
}

void TaskClearZone::begin() { scheduleTurnEnd(false); }

// Drives the whole cycle: let go of the unit that was moving, examine zones until a pass ends
// none, then search for a unit to push. One unit moves at a time, and after each move the zones
// are examined afresh, because the map has changed.
void TaskClearZone::endTurn() {
    if (!teamMayAct(team)) return;
    // While zones are examined a requester may call back into this task, and while a path is
    // awaited only pathFound or pathFailed may go on; both cases must not start a second round
    // here.
    if (state == kZoneExamining || state == kZoneWaitingForPath) return;
    SmartPointer self(this);
    if (state == kZoneMoving) {
        state = kZoneWaiting;
        if (UNITINFO* unit = mover()) {
            SmartPointer held(unit);
            // Cleared before removeTask, so that an unitRemoved call for this unit finds no mover
            // and leaves the state alone.
            movingUnit = nullptr;
            unit->removeTask(this, true);
            // The unit goes back to the task manager only when no other task is left on it;
            // otherwise that task keeps it.
            if (!unit->getCurrentTask()) gTaskManager.releaseUnit(unit, false);
        }
    }
    if (state == kZoneWaiting) {
        // Each false means one zone was ended and the lists are stale, so examination starts over.
        // The zone list shrinks with every such pass unless a requester adds more, and an empty
        // list yields true.
        while (!examineZones()) {
            if (overBudget()) {
                // The rest waits for a later slice.
                state = kZoneWaiting;
                scheduleTurnEnd(true);
                return;
            }
        }
        // Every zone still open waits for units to move: the search starts.
        state = kZoneSearching;
    }
    // Also reached directly when an earlier search ran out of frame time; it then resumes with the
    // square lists as they were left.
    if (state == kZoneSearching) searchMap();
}

bool TaskClearZone::giveOrders(UNITINFO* unit) {
    if (unit && unit == mover()) endTurn();
    return true;
}

// Requesters are not told about zones dropped here. The squares are unmarked before the list is
// cleared, since the zones are needed to find them, and the self pointer keeps the task alive
// through removeTask.
void TaskClearZone::finish() {
    SmartPointer self(this);
    WalkList(zones, [this](SmartObject* item) {
        Zone* zone = static_cast<Zone*>(item);
        for (int i = 0; i < zone->squareCount(); ++i) {
            markSquare(SquareX(uint32_t(zone->squareAt(i))), SquareY(uint32_t(zone->squareAt(i))), false);
        }
        return false;
    });
    zones.clear();
    unitsToMove.clear();
    freeSquares.clear();
    closedSquares.clear();
    if (UNITINFO* unit = mover()) {
        SmartPointer held(unit);
        movingUnit = nullptr;
        unit->removeTask(this, true);
    }
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskClearZone::unitRemoved(UNITINFO* unit) {
    if (!unit || unit != mover()) return;
    movingUnit = nullptr;
    // Waiting makes the next work step begin with a new examination instead of treating the lost
    // unit as still moving.
    state = kZoneWaiting;
}

void TaskClearZone::endZone(Zone* zone, bool success) {
    // Leaving the list may drop the last counted reference, and the zone is still needed for its
    // squares and for the report. The requester is called last, when the list and the map marks no
    // longer include this zone.
    SmartPointer held(zone);
    zones.remove(zone);
    for (int i = 0; i < zone->squareCount(); ++i) {
        markSquare(SquareX(uint32_t(zone->squareAt(i))), SquareY(uint32_t(zone->squareAt(i))), false);
    }
    if (Task* requester = zone->requester.as<Task>()) {
        SmartPointer heldRequester(requester);
        requester->requestFinished(zone, success);
    }
}

bool TaskClearZone::isToMove(uint32_t square) const {
    for (int i = 0; i < unitsToMove.count(); ++i) {
        if (PackSquare(unitsToMove[i].x, unitsToMove[i].y) == square) return true;
    }
    return false;
}

// Rebuilds the three square lists from nothing and stops at the first zone that can be decided. A
// zone succeeds when none of its squares holds a unit of the team other than the one it is cleared
// for, so a zone without squares succeeds at once.
bool TaskClearZone::examineZones() {
    SmartPointer self(this);
    state = kZoneExamining;
    unitsToMove.clear();
    freeSquares.clear();
    closedSquares.clear();
    WalkList(zones, [this](SmartObject* item) {
        Zone* zone = static_cast<Zone*>(item);
        for (int i = 0; i < zone->squareCount(); ++i) {
            markSquare(SquareX(uint32_t(zone->squareAt(i))), SquareY(uint32_t(zone->squareAt(i))), false);
        }
        return false;
    });
    Zone* ended = nullptr;
    bool success = false;
    WalkList(zones, [&](SmartObject* item) {
        Zone* zone = static_cast<Zone*>(item);
        Task* requester = zone->requester.as<Task>();
        if (!requester || !gTaskManager.tasks.findNode(requester)) {
            // Nobody waits for the zone any more: it goes without a word.
            SmartPointer held(zone);
            zones.remove(zone);
            return false;
        }
        const UNITINFO* own = zone->forUnit();
        bool occupied = false;
        for (int i = 0; i < zone->squareCount(); ++i) {
            const uint32_t square = uint32_t(zone->squareAt(i));
            const int x = SquareX(square), y = SquareY(square);
            markSquare(x, y, true);
            UNITINFO* unit = FindTeamUnitOfKindAt(x, y, team, unitKinds);
            UNITINFO* stranger = nullptr;
            for (int t = 0; t < kTeamSlotCount && !unit && !stranger; ++t) {
                if (t != team) stranger = FindTeamUnitOfKindAt(x, y, t, unitKinds);
            }
            // Noted before the skip below, so a square already sorted for an earlier overlapping
            // zone still counts as occupied for this one.
            if (unit && unit != own) occupied = true;
            if (contains(closedSquares, square) || isToMove(square)) continue;
            if (stranger) {
                ended = zone;
                return true;
            }
            if (!unit) {
                // Judged by the movement of the unit the zone is for; when that unit is gone, the
                // empty squares count as closed.
                const bool passable =
                    own && GetSquareMoveCost(own->unit_type, own->team, x, y, kBlockOtherTeams) > 0;
                (passable ? freeSquares : closedSquares).append(square);
                continue;
            }
            if (unit == own) {
                closedSquares.append(square);
                continue;
            }
            // Speeds 0 and 1 fail a strict zone whatever the unit's orders are.
            if (zone->strict && unit->speed < kSlowSpeed) {
                ended = zone;
                return true;
            }
            // A unit that is building fails the zone, strict or not. In the wait state it passes
            // on to the next check, where a strict zone fails and any other zone waits.
            if (unit->orders == ORDER_BUILD && unit->state != kBuildWaitState) {
                ended = zone;
                return true;
            }
            if (unit->orders != ORDER_AWAIT) {
                if (zone->strict) {
                    ended = zone;
                    return true;
                }
                closedSquares.append(square);  // busy: the zone waits for it
                continue;
            }
            unitsToMove.append(ZoneSquare{int16_t(x), int16_t(y), unit});
        }
        if (!occupied) {
            ended = zone;
            success = true;
            return true;
        }
        return false;
    });
    // The zone is ended only after the walk, because reporting calls the requester, which may hand
    // in new zones and change the list.
    if (ended) {
        endZone(ended, success);
        return false;
    }
    return true;
}

// A breadth-first search from the occupied squares. Entries are taken from the front, and
// tryMoveUnit may append new ones: a free zone square carrying the same unit, or a neighbouring
// idle unit to be pushed first. It stops as soon as a move or path request begins, or when the
// frame budget is used up.
void TaskClearZone::searchMap() {
    SmartPointer self(this);
    while (unitsToMove.count() > 0 && state == kZoneSearching && !overBudget()) {
        const ZoneSquare entry = unitsToMove[0];
        unitsToMove.removeAt(0);
        closedSquares.append(PackSquare(entry.x, entry.y));
        for (int d = 0; d < 8 && state == kZoneSearching; ++d) {
            const int x = entry.x + kNeighbourX[d], y = entry.y + kNeighbourY[d];
            if (!IsOnMap(x, y)) continue;
            const uint32_t square = PackSquare(x, y);
            if (contains(closedSquares, square) || isToMove(square)) continue;
            tryMoveUnit(entry, int16_t(x), int16_t(y));
        }
    }
    // With the queue used up and no move started, the task falls back to waiting and schedules
    // nothing itself; a later call of endTurn examines the zones again.
    if (unitsToMove.count() == 0) {
        closedSquares.clear();
        if (state == kZoneSearching) state = kZoneWaiting;
    }
    if (state == kZoneSearching) scheduleTurnEnd(false);
}

void TaskClearZone::tryMoveUnit(const ZoneSquare& entry, int16_t x, int16_t y) {
    UNITINFO* unit = entry.unit;
    // The square is left unlisted, so another entry's unit may still try it.
    if (!unit || !IsUnitReadyForOrders(unit)) return;
    const uint32_t square = PackSquare(x, y);
    if (UNITINFO* there = FindTeamUnitOfKindAt(x, y, team, unitKinds)) {
        // A unit with shots that can outrange the threats from its square keeps its place, as does
        // one busy with orders; the square is closed to the rest of this search.
        if ((there->shots > 0 && CanUnitOutrangeThreats(there, x, y)) || there->orders != ORDER_AWAIT) {
            closedSquares.append(square);
        } else {
            unitsToMove.append(ZoneSquare{x, y, there});  // it is pushed on in its turn
        }
        return;
    }
    // Not closed, because a unit of another type reaching this square later in the search may be
    // able to enter it.
    if (GetSquareMoveCost(unit->unit_type, unit->team, x, y, kBlockOtherTeams) == 0) return;
    const int16_t at = freeSquares.find(square);
    if (at >= 0) {
        // A free square inside a zone is only a stepping stone: the unit would go on from it.
        freeSquares.removeAt(at);
        unitsToMove.append(ZoneSquare{x, y, unit});
        return;
    }
    int16_t caution;
    // Holding position skips the threat test below altogether; otherwise the unit's current task
    // sets how much danger is acceptable.
    if (IsUnitHoldingPosition(unit)) {
        caution = kCautionNone;
    } else if (Task* current = CurrentTaskOf(unit)) {
        caution = current->getCautionLevel(unit);
    } else {
        caution = kCautionNormal;
    }
    if (caution > kCautionNone && unit->team < kCombatTeamCount) {
        // A threat of 15 is accepted at ordinary caution and 16 is refused, while at the highest
        // caution 1 is already refused.
        const int16_t limit = caution == kCautionHighest ? kCarefulPushThreat : kPushThreat;
        if (gCombatMaps[unit->team].getThreat(unit, x, y) >= limit) return;
    }
    SmartPointer self(this);
    movingUnit = unit;
    unit->MoveTo_grid_x = x;
    unit->MoveTo_grid_y = y;
    // Makes this the unit's current task, which pathFound checks before it starts the move.
    unit->pushTask(this);
    // Measured from where the unit stands, not from the entry, which may be a stepping stone. A
    // unit at (5,5) searched onward from (5,4) to (5,3) has dy = -2 and needs a path; a
    // neighbouring square gets a one-step path built here.
    const int dx = x - unit->grid_x, dy = y - unit->grid_y;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        SmartPointer step;
        if (!(unit->flags & kMobileAirUnit)) {
            step = new GroundPath(x, y);
            step.as<GroundPath>()->addStep(dx, dy);
        }
        startMove(step.as<GroundPath>());
        return;
    }
    // Set before the request, so that a state left by either callback is not overwritten, and
    // endTurn holds off until the answer comes.
    state = kZoneWaitingForPath;
    SmartPointer request(new TaskPathRequest(unit, kTaskPathUnitsBlock, x, y));
    request.as<TaskPathRequest>()->setOptionFlag(0);
    FindPathForTask(this, request.as<TaskPathRequest>(), onPathFound, onPathFailed);
}

// Air units get a move order without a path. Others receive the path and leave their square before
// the order is set, and in remote play the path is sent once both are in place.
void TaskClearZone::startMove(GroundPath* path) {
    UNITINFO* unit = mover();
    if (!unit) return;
    state = kZoneMoving;
    if (unit->flags & kMobileAirUnit) {
        unit->issueOrders(ORDER_MOVE, STATE_START);
        return;
    }
    unit->path = path;
    unit->releaseFromSquare();
    unit->setOrders(ORDER_MOVE, STATE_GO);
    if (gRemotePlay) RMT_SendUnitPath(unit, 0);
}

void TaskClearZone::pathFound(GroundPath* path) {
    UNITINFO* unit = mover();
    // Time may have passed since the request: the unit may have died, been given another task, or
    // the team's turn may be over. Each of these, like a null path, is handled as a failure.
    if (path && unit && unit->hits > 0 && unit->isCurrentTask(this) && teamMayAct(team)) {
        startMove((unit->flags & kMobileAirUnit) ? nullptr : path);
        return;
    }
    pathFailed();
}

// Gives the unit back and schedules a new work step, which examines the zones again rather than
// continuing the old search.
void TaskClearZone::pathFailed() {
    SmartPointer self(this);
    if (UNITINFO* unit = mover()) {
        SmartPointer held(unit);
        movingUnit = nullptr;
        unit->removeTask(this, true);
        if (!unit->getCurrentTask()) gTaskManager.releaseUnit(unit, false);
    }
    state = kZoneWaiting;
    scheduleTurnEnd(false);
}

void TaskClearZone::onPathFound(Task* parent, TaskPathRequest*, int32_t, GroundPath* path, bool) {
    // The cast relies on tryMoveUnit passing this task as the parent of the request; an answer
    // without a parent is dropped.
    if (parent) static_cast<TaskClearZone*>(parent)->pathFound(path);
}

void TaskClearZone::onPathFailed(Task* parent, TaskPathRequest*) {
    if (parent) static_cast<TaskClearZone*>(parent)->pathFailed();
}
