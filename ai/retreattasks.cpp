// The retreat of a threatened unit (TaskRetreat, task type 35).
#include "ai/retreattasks.h"

#include <algorithm>
#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/pathtasks.h"
#include "ai/taskmanager.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unithelpers.h"
#include "world/unittype.h"

namespace {

/** The squares looked at around the unit. */
constexpr int kRetreatReach = 3;
/** A square an enemy weapon covers counts this much more threat (below the undetected
 *  values' range). */
constexpr int32_t kCoveredPenalty = 1000;
// Threats from here up get no penalty, so the largest value the penalty can produce is 30999 +
// 1000 = 31999.
constexpr int32_t kCoveredPenaltyBelow = 31000;
/** Threats up to this are good enough, but at the highest caution only none is. */
constexpr int32_t kTolerableThreat = 4;

// Whatever the result code, the end of the step ends the retreat too. The cast holds because
// retreatStep passes this call-back only with the retreat itself as the move's parent.
void retreatMoveDone(Task* parent, UNITINFO*, int) { static_cast<TaskRetreat*>(parent)->end(false); }

/** The nearest whole number of part / whole (|part| at most whole), halves away from zero. */
int roundedStep(int32_t part, int32_t whole) {
    // With a whole of 7, a part of 3 gives 0 (6 < 7) and a part of 4 gives 1. The whole must be at
    // least 1: 0 of 0 would pass this test and give 1.
    if (2 * std::abs(part) < whole) return 0;
    return part < 0 ? -1 : 1;
}

}  // namespace

// The unit must not be null, as its team is read here. The unit itself is left untouched until
// begin() pushes the task on it.
TaskRetreat::TaskRetreat(UNITINFO* unit, Task* parentTask, int16_t basePriority, int32_t caution)
    : Task(unit->team, parentTask, basePriority), retreatingUnit(unit), retreatCaution(caution) {
    team = unit->team;
}

bool TaskRetreat::canReleaseUnit(UNITINFO* unit) { return unit != retreating(); }

char* TaskRetreat::getStatusText(char* buffer) {
    std::snprintf(buffer, 32, "Retreat from danger");
    return buffer;
}

// Shared exit of the retreat, also for one whose unit is already gone: then only the task manager
// has to let go. The local pointer keeps the task referenced until the method returns, while unit
// and manager drop it.
void TaskRetreat::end(bool startNext) {
    SmartPointer self(this);
    if (UNITINFO* unit = retreating()) {
        SmartPointer held(unit);
        unit->removeTask(this, startNext);
    }
    retreatingUnit = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskRetreat::begin() {
    SmartPointer self(this);
    UNITINFO* unit = retreating();
    if (!unit) {
        end(false);
        return;
    }
    // The scan has to come before the push below, or the task would find itself. Clearing the unit
    // first makes end() leave the unit's task list alone, so the older retreat carries on.
    for (ListNode* node = unit->tasks.head(); node; node = node->nextNode()) {
        if (node->item.as<Task>()->getType() == kTaskRetreat) {
            retreatingUnit = nullptr;  // it retreats already
            end(false);
            return;
        }
    }
    unit->pushTask(this);
    scheduleTurnEnd(true);
}

void TaskRetreat::endTurn() {
    UNITINFO* unit = retreating();
    if (!unit || !unit->isCurrentTask(this)) return;
    // The team test guards the index into gCombatMaps. The threat is read afresh at the unit's
    // present square, so a danger that has passed ends the retreat without a move.
    if (unit->team < kCombatTeamCount && gCombatMaps[unit->team].getThreat(unit, unit->grid_x, unit->grid_y) > 0) {
        retreatStep();
    } else {
        end(false);
    }
}

void TaskRetreat::finish() { end(true); }

void TaskRetreat::unitRemoved(UNITINFO* unit) {
    if (unit && unit == retreating()) end(false);
}

// Scores the squares around the unit, picks the nearest of the least threatened, and falls back on
// a single step away from the danger when even that one is above the tolerated threat. A computer
// team gets a move task, other teams a direct order.
void TaskRetreat::retreatStep() {
    SmartPointer self(this);
    UNITINFO* unit = retreating();
    if (!unit || unit->team >= kCombatTeamCount) return;
    SmartPointer held(unit);
    const int ux = unit->grid_x, uy = unit->grid_y;
    // The window is clipped to the map and its upper bounds are exclusive: a unit at x = 1 looks
    // at columns 0 to 4 (x0 = 0, x1 = 5).
    const int x0 = std::max(ux - kRetreatReach, 0), y0 = std::max(uy - kRetreatReach, 0);
    const int x1 = std::min<int>(ux + kRetreatReach + 1, gMapWidth), y1 = std::min<int>(uy + kRetreatReach + 1, gMapHeight);
    if (x0 >= x1 || y0 >= y1) return;
    const CombatMaps& maps = gCombatMaps[unit->team];
    ShortGrid threats;
    maps.buildThreatGrid(unit, threats, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    // The threat grid is indexed from the window's corner, but these counts use map coordinates,
    // hence the two ways of indexing in valueAt.
    const ShortGrid& counts = (unit->flags & kMobileAirUnit) ? maps.antiAirCount : maps.antiSurfaceCount;
    auto valueAt = [&](int x, int y) {
        const int32_t threat = threats.at(x - x0, y - y0);
        const bool covered = counts.contains(x, y) && counts.at(x, y) > 0;
        return threat + (covered && threat < kCoveredPenaltyBelow ? kCoveredPenalty : 0);
    };
    const int32_t floor = retreatCaution == kCautionHighest ? 0 : kTolerableThreat;
    ReachabilityMap reach(unit, kTaskPathTerrain, kCautionNone, -1);
    // The unit's own value is not raised to the floor. At a tolerated threat of 4 and an own value
    // of 3, each other square counts at least 4 and is passed over, so the unit stays.
    int32_t best = valueAt(ux, uy);
    int bestX = ux, bestY = uy;
    int32_t bestDistance = 0;
    int32_t sumX = 0, sumY = 0;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            const int32_t value = valueAt(x, y);
            // Each square pushes the unit away in proportion to its value: 50 at two columns east
            // adds -100, a pull to the west. The sums are taken before the tests below, so squares
            // the unit cannot enter count as well.
            sumX += value * (ux - x);
            sumY += value * (uy - y);
            // Values under the floor count as equal, so distance decides among them: with a floor
            // of 4, a square of 4 next to the unit beats one of 0 three squares off.
            const int32_t v = std::max(value, floor);
            if (v > best) continue;
            if (GetSquareMoveCost(unit->unit_type, unit->team, x, y, kTaskPathUnitsBlock) == 0) continue;
            if (!reach.canReach(x, y)) continue;
            const int32_t distance = (x - ux) * (x - ux) + (y - uy) * (y - uy);
            if (v < best || distance < bestDistance) {
                bestX = x;
                bestY = y;
                bestDistance = distance;
                best = v;
            }
        }
    }
    // This can also replace a better square found above if its value is still over the floor. That
    // square stands when the sums cancel out or the step is off the map or blocked.
    if (best > floor) {
        // No better square near: a step straight away from the weighted threats.
        if ((sumX < 0 && ux == 0) || (sumX > 0 && ux == gMapWidth - 1)) sumX = 0;
        // A push off the map's edge is dropped, so the unit can still slide along the edge instead
        // of losing the whole step to the map test.
        if ((sumY < 0 && uy == 0) || (sumY > 0 && uy == gMapHeight - 1)) sumY = 0;
        const int32_t larger = std::max(std::abs(sumX), std::abs(sumY));
        if (larger >= 1) {
            // Sums of -300 and 100 give a step due west, as 2 * 100 < 300; with -300 and 150 the
            // step is diagonal.
            const int sx = ux + roundedStep(sumX, larger), sy = uy + roundedStep(sumY, larger);
            if (IsOnMap(sx, sy) && GetSquareMoveCost(unit->unit_type, unit->team, sx, sy, kTaskPathUnitsBlock) != 0) {
                bestX = sx;
                bestY = sy;
            }
        }
    }
    // With nowhere better to go the unit is told to hold its position, and the retreat ends.
    if (bestX == ux && bestY == uy) {
        unit->aiFlags |= kAiHoldPosition;
        end(false);
        return;
    }
    // The retreat stays open under the move and is ended by retreatMoveDone. In the other branch
    // no call-back is involved, so the task ends as soon as the order is issued.
    if (IsComputerTeam(unit->team)) {
        SmartPointer move(new TaskMove(unit, this, kCautionNone, MoveSquare{int16_t(bestX), int16_t(bestY)},
                                       retreatMoveDone));
        move.as<TaskMove>()->endAtTurnEnd = 1;
        gTaskManager.addTask(move.as<Task>());
        return;
    }
    unit->MoveTo_grid_x = int16_t(bestX);
    unit->MoveTo_grid_y = int16_t(bestY);
    unit->issueOrders(ORDER_MOVE, STATE_START);
    end(false);
}

// True means only that the task was queued: begin() still drops it if the unit is already
// retreating.
bool StartRetreatTask(UNITINFO* unit, int16_t caution) {
    if (!unit) return false;
    SmartPointer task(new TaskRetreat(unit, nullptr, 0, caution));
    gTaskManager.addTask(task.as<Task>());
    return true;
}

// The rendezvous of two units (TaskRendezvous, task type 33) ---------------------------------

namespace {

TaskRendezvous* asRendezvous(Task* task) { return static_cast<TaskRendezvous*>(task); }

// Tests the unit's top speed, not what is left this turn: a unit that has used up its moves still
// counts as mobile. The spent case is tested through speed instead.
bool canMove(const UNITINFO* unit) { return unit->max_speed > 0; }

bool isCurrentFor(const UNITINFO* unit, Task* task) { return CurrentTaskOf(unit) == task; }

/** Whether the unit still answers to the rendezvous: it cannot move (it never took the task)
 *  or the task is its current one. */
bool answersTo(const UNITINFO* unit, Task* task) { return !canMove(unit) || isCurrentFor(unit, task); }

/** The common start of the move call-backs: true for a move that found no way while both
 *  units are there; a move that got there reminds its unit; a cancelled one does nothing. */
bool foundNoWay(TaskRendezvous* meeting, UNITINFO* unit, int code) {
    if (!meeting->first() || !meeting->second()) return false;
    if (MoveReachedGoal(code)) {
        ScheduleMoveFinished(unit, false);
        return false;
    }
    return code == kMoveNoWay;
}

const char* typeName(const UNITINFO* unit) {
    return IsValidUnitType(unit->unit_type) ? gUnitTypes[unit->unit_type].singularName : "";
}

}  // namespace

// Both units are required, as the constructor reads the second one's team when there is no parent.
Task* NewRendezvousTask(Task* parent, UNITINFO* first, UNITINFO* second, RendezvousDoneCallback done) {
    if (!first || !second) return nullptr;
    SmartPointer task(new TaskRendezvous(parent, first, second, done));
    gTaskManager.addTask(task.as<Task>());
    return task.as<Task>();
}

TaskRendezvous::TaskRendezvous(Task* parentTask, UNITINFO* firstOne, UNITINFO* secondOne, RendezvousDoneCallback done)
    : Task(parentTask ? parentTask->team : secondOne->team, parentTask, -1),
      firstUnit(firstOne),
      secondUnit(secondOne),
      rendezvousDone(done) {}

char* TaskRendezvous::getStatusText(char* buffer) {
    constexpr size_t kSize = 96;
    if (first() && second()) {
        std::snprintf(buffer, kSize, "Bring %s and %s together.", typeName(second()), typeName(first()));
    } else {
        std::snprintf(buffer, kSize, "Completed rendezvous task.");
    }
    return buffer;
}

// Does not take the task off the units or tell the parent. Callers that come after begin() has
// pushed the task must first remove it from the units.
void TaskRendezvous::end() {
    SmartPointer self(this);
    firstUnit = nullptr;
    secondUnit = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskRendezvous::begin() {
    SmartPointer self(this);
    UNITINFO* one = first();
    UNITINFO* two = second();
    if (!one || !two) {
        end();
        return;
    }
    for (UNITINFO* unit : {one, two}) {
        if (canMove(unit)) unit->pushTask(this);
    }
    // A first unit that cannot move never takes the task: the second one is reminded in its
    // stead, so the rendezvous starts now rather than at the next turn.
    ScheduleMoveFinished(canMove(one) ? one : two, false);
}

void TaskRendezvous::endTurn() {
    UNITINFO* one = first();
    UNITINFO* two = second();
    if (!one || !two) return;
    // Only a mobile unit that is idle and has this meeting as its current task is prompted. The
    // second unit is asked first, because the first one travels only when the second finds no way.
    const auto ready = [this](UNITINFO* unit) {
        return unit->orders == ORDER_AWAIT && isCurrentFor(unit, this) && canMove(unit);
    };
    if (ready(two)) {
        giveOrders(two);
    } else if (ready(one)) {
        giveOrders(one);
    }
}

// True means a move for the second unit was created. False covers everything else, including the
// fallback at the end, which may have sent the first unit off.
bool TaskRendezvous::giveOrders(UNITINFO* unit) {
    SmartPointer self(this);
    if (gPlayMode == kPlayTurnBased && gTurnTeam != team) return false;
    if (gPlayMode == kPlayEndOfRound) return false;
    UNITINFO* one = first();
    UNITINFO* two = second();
    if (!one || !two || (unit != one && unit != two)) return false;
    // A first unit busy with other work waits; one that cannot move never took the task, so
    // its own work (a factory's production) does not hold the meeting up.
    if (Task* busy = CurrentTaskOf(one); canMove(one) && busy && busy != this && busy->getType() != kTaskMove) {
        return false;
    }
    SmartPointer heldOne(one), heldTwo(two);
    // Tested before any move, so this is where an arrival is recognised: a finished move reminds
    // its unit, which asks for orders again. The report ends the task, so nothing may follow it.
    if (IsSquareAdjacentToUnit(one, two->grid_x, two->grid_y)) {
        report(kRendezvousMet);
        return false;
    }
    if (canMove(two) && isCurrentFor(two, this)) {
        if (!IsUnitReadyForOrders(one) || ConsiderRetreat(two, nullptr, kCautionHighest)) return false;
        // Spent for this turn: it sets off again at the next turn start (a move given now
        // would end at once and ask again without end).
        if (two->speed == 0) return false;
        if (sendNextTo(two, one, RendezvousMoverDone)) return true;
    }
    // Reached when the second unit cannot move, is on another task or has no square to go to. It
    // is treated like a move that failed, which gives the first unit its turn.
    RendezvousMoverDone(this, two, kMoveNoWay);
    return false;
}

bool TaskRendezvous::sendNextTo(UNITINFO* unit, UNITINFO* other, MoveDoneCallback done) {
    int16_t x = 0, y = 0;
    // Squares free of blocking units are preferred. If there are none, a square passable by
    // terrain alone will do, so a ring of units around the target does not stop the approach.
    if (!FindSquareNextTo(unit, other, kTaskPathUnitsBlock, x, y) &&
        !FindSquareNextTo(unit, other, kTaskPathTerrain, x, y)) {
        return false;
    }
    SmartPointer move(new TaskMove(unit, this, kCautionHighest, MoveSquare{x, y}, done));
    // A partner that can move may be elsewhere next turn, so the move lasts one turn and the
    // target square is then chosen anew. Towards an immobile partner the move may run on.
    move.as<TaskMove>()->endAtTurnEnd = canMove(other) ? 1 : 0;
    gTaskManager.addTask(move.as<Task>());
    return true;
}

void TaskRendezvous::report(int result) {
    SmartPointer self(this);
    UNITINFO* one = first();
    UNITINFO* two = second();
    if (!one || !two) return;
    SmartPointer heldOne(one), heldTwo(two);
    // Parent and call-back are copied first because end() clears the parent. The call-back runs
    // last, when both units are already free for new work, and is skipped without a parent.
    SmartPointer told(parent);
    const RendezvousDoneCallback done = rendezvousDone;
    for (UNITINFO* unit : {one, two}) unit->removeTask(this, false);
    // Their moves end too (their call-backs see the cancel and do nothing).
    for (UNITINFO* unit : {one, two}) DetachUnitFromMoveTasks(unit);
    end();
    if (done && told.isNotNull()) done(told.as<Task>(), two, result);
}

// Unlike report(), this leaves the parent untold and passes true to removeTask.
void TaskRendezvous::finish() {
    SmartPointer self(this);
    for (UNITINFO* unit : {first(), second()}) {
        if (!unit) continue;
        SmartPointer held(unit);
        unit->removeTask(this, true);
    }
    end();
}

void TaskRendezvous::unitRemoved(UNITINFO* unit) {
    SmartPointer self(this);
    UNITINFO* one = first();
    UNITINFO* two = second();
    if (!unit || (unit != one && unit != two)) return;
    // Only the partner needs the task taken off. The meeting then closes without a call-back to
    // the parent.
    if (UNITINFO* other = unit == one ? two : one) {
        SmartPointer held(other);
        other->removeTask(this, false);
    }
    end();
}

// Searches the ring around a size by size block whose lowest corner is (tx, ty): at tx = 10 and
// size 2, columns 9 to 12 are scanned and 10 to 11 are inside. On failure x and y keep their old
// values.
bool FindSquareBeside(UNITINFO* mover, int tx, int ty, int size, uint32_t flags, int32_t proxyType, int16_t& x,
                      int16_t& y) {
    if (!mover) return false;
    ReachabilityMap reach(mover, kTaskPathTerrain, kCautionNone, proxyType);
    bool found = false;
    int16_t bestDistance = 0;
    for (int sx = tx - 1; sx <= tx + size; ++sx) {
        for (int sy = ty - 1; sy <= ty + size; ++sy) {
            const bool inside = sx >= tx && sx < tx + size && sy >= ty && sy < ty + size;
            if (inside || !IsOnMap(sx, sy)) continue;
            const int16_t distance = StepDistance(sx - mover->grid_x, sy - mover->grid_y);
            // Equal distances keep the square found first, that is the one with the lower x, then
            // the lower y.
            if (found && distance >= bestDistance) continue;
            // The caller's flags apply to the final square only; the reach test uses terrain alone
            // whatever they are.
            if (GetSquareMoveCost(mover->unit_type, mover->team, sx, sy, flags) == 0) continue;
            if (!reach.canReach(sx, sy)) continue;
            found = true;
            bestDistance = distance;
            x = int16_t(sx);
            y = int16_t(sy);
        }
    }
    return found;
}

bool FindSquareNextTo(UNITINFO* mover, const UNITINFO* target, uint32_t flags, int16_t& x, int16_t& y) {
    if (!mover || !target) return false;
    // A land unit passes the air transport to the reach test as its proxy type, but only where
    // that type may be built; -1 means no proxy.
    const int32_t proxy =
        (mover->flags & kMobileLandUnit) && IsUnitTypeBuildable(kAirTransport) ? int32_t(kAirTransport) : -1;
    return FindSquareBeside(mover, target->grid_x, target->grid_y, (target->flags & kBuilding) ? 2 : 1, flags, proxy,
                            x, y);
}

void RendezvousMoverDone(Task* task, UNITINFO* unit, int code) {
    TaskRendezvous* meeting = asRendezvous(task);
    SmartPointer self(meeting);
    if (!foundNoWay(meeting, unit, code)) return;
    UNITINFO* one = meeting->first();
    UNITINFO* two = meeting->second();
    // The second unit cannot get there: the first goes to it instead.
    if (one->speed == 0 || !isCurrentFor(one, meeting)) {
        // The first unit has no moves left or is on other work, so the failure goes straight on to
        // the last stage.
        RendezvousWaiterDone(meeting, one, kMoveNoWay);
        return;
    }
    // A second unit without moves stays where it is, so these checks are skipped for it. Returning
    // here reports nothing and leaves the meeting open for a later try.
    if (two->speed != 0) {
        const Task* busy = CurrentTaskOf(two);
        const bool free = busy == nullptr || busy == meeting || const_cast<Task*>(busy)->getType() == kTaskMove;
        if (!IsUnitReadyForOrders(two) || !free || ConsiderRetreat(one, nullptr, kCautionHighest)) return;
    }
    if (!meeting->sendNextTo(one, two, RendezvousWaiterDone)) RendezvousWaiterDone(meeting, one, kMoveNoWay);
}

// Last stage, when neither unit found a way. Failure is reported only if both still answer to the
// meeting; if one is on another task, the meeting stays open.
void RendezvousWaiterDone(Task* task, UNITINFO* unit, int code) {
    TaskRendezvous* meeting = asRendezvous(task);
    SmartPointer self(meeting);
    if (!foundNoWay(meeting, unit, code)) return;
    UNITINFO* one = meeting->first();
    UNITINFO* two = meeting->second();
    if (answersTo(one, meeting) && answersTo(two, meeting)) meeting->report(kRendezvousFailed);
}
