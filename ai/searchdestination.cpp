// One searcher's next square: rings round the unit, walked from the side facing the search's
// centre.
#include "ai/searchdestination.h"

#include <cstdio>

#include "ai/movetask.h"
#include "ai/searchtasks.h"
#include "ai/taskmanager.h"
#include "core/ticks.h"
#include "world/attackrules.h"
#include "world/building.h"
#include "world/directions.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathsearch.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

/** Steps of a ring walk before the frame budget is looked at. */
constexpr int kStepsBeforeBudget = 20;

// Halving merges neighbouring step distances into one ring: 6 and 7 both give radius 3.
int16_t ringRadius(TaskSquare from, TaskSquare square) { return int16_t(StepDistance(square.x - from.x, square.y - from.y) / 2); }

TaskSquare stepped(TaskSquare square, int direction) {
    // The mask wraps the direction into 0 to 7, so -1 becomes 7 and 8 becomes 0.
    const DirectionOffset& offset = gDirectionOffsets[direction & 7];
    return TaskSquare{int16_t(square.x + offset.dx), int16_t(square.y + offset.dy)};
}

bool same(TaskSquare a, TaskSquare b) { return a.x == b.x && a.y == b.y; }

TaskSquare squareOf(const UNITINFO* unit) { return TaskSquare{unit->grid_x, unit->grid_y}; }

bool typeEnters(const UNITINFO* unit, TaskSquare square) {
    return GetSquareMoveCost(unit->unit_type, unit->team, square.x, square.y, 0) > 0;
}

/** Whether the unit's type may go on water (else its searches plan with an air carrier). */
bool entersWater(const UNITINFO* unit) {
    return IsValidUnitType(unit->unit_type) && (gUnitTypes[unit->unit_type].terrainMask & kTerrainWater) != 0;
}

// The orders under which goTo may let another unit take over the search square.
bool isHandOverOrder(int32_t orders) { return orders == ORDER_AWAIT || orders == ORDER_MOVE || orders == ORDER_MOVE_TO_ENTER; }

}  // namespace

TaskSearchDestination::TaskSearchDestination(TaskAbstractSearch* searchTask, UNITINFO* searching, int16_t reachValue)
    : Task(searchTask ? searchTask->team : (searching ? searching->team : 0), searchTask, -1),
      unit(searching),
      reach(reachValue) {
    // Kept so that continueSearch can tell whether a bold unit has left the square it began on.
    if (searching) start = squareOf(searching);
}

TaskAbstractSearch* TaskSearchDestination::search() const { return static_cast<TaskAbstractSearch*>(parent.as<Task>()); }

char* TaskSearchDestination::getStatusText(char* buffer) {
    std::sprintf(buffer, "Find search square (radius %i)", radius);
    return buffer;
}

void TaskSearchDestination::begin() {
    SmartPointer self(this);
    UNITINFO* u = searcher();
    TaskAbstractSearch* owner = search();
    if (!u || !owner) {
        end();
        return;
    }
    u->pushTask(this);
    target = TaskSquare{owner->centreX(), owner->centreY()};
    // A unit standing on the centre would leave no direction to walk in, so the target moves one
    // square: with both at (10, 10) it becomes (10, 9).
    if (same(target, squareOf(u))) --target.y;
    seed = squareOf(u);
    lastRadius = 0;
    ringOpen = 1;
    nextRing();
}

// Also resumes a ring that walkRing broke off when the frame budget ran out.
void TaskSearchDestination::endTurn() {
    UNITINFO* u = searcher();
    if (u && u->isCurrentTask(this)) continueSearch();
}

bool TaskSearchDestination::ringClosed() const {
    return same(walker[side], seed) || same(walker[0], walker[1]);
}

// Moves the seed outward one square at a time and walks a ring at each new radius, until walkRing
// returns true or a ring has no square on the map. The ringOpen mark carries that last answer: it
// is cleared before the walk, and examine sets it for a square on the map.
void TaskSearchDestination::nextRing() {
    SmartPointer self(this);
    while (ringOpen) {
        UNITINFO* u = searcher();
        if (!u || !search()) return;
        const TaskSquare home = squareOf(u);
        const int d = GetDirection(int16_t(target.x - seed.x), int16_t(target.y - seed.y));
        seed = stepped(seed, d);
        // On reaching the target, the line is extended the same way at twice the distance from the
        // unit: from home (10, 10), target (14, 10) becomes (18, 10).
        if (same(seed, target)) target = TaskSquare{int16_t(2 * target.x - home.x), int16_t(2 * target.y - home.y)};
        radius = ringRadius(home, seed);
        ringOpen = 1;
        // The step stayed on the ring walked last, so the seed moves on without walking it again.
        if (radius == lastRadius) continue;
        lastRadius = radius;
        // Both walkers start at the seed, facing a quarter turn to either side of the outward
        // direction d: for d = 0 they face 2 and 6. walkRing flips side and turn before its first
        // step, so walker 1 goes first, with turn -1.
        walker[0] = walker[1] = seed;
        direction[0] = int16_t((d + 2) & 7);
        direction[1] = int16_t((d + 6) & 7);
        side = 0;
        turn = 1;
        ringOpen = 0;
        ringSteps = 0;
        seedExamined = 0;
        if (walkRing()) return;
    }
    // A whole ring lay off the map: nothing is left to search from here.
    if (UNITINFO* u = searcher()) {
        SmartPointer held(u);
        if (TaskAbstractSearch* owner = search()) owner->releaseUnit(u);
    }
    end();
}

bool TaskSearchDestination::examine(TaskSquare square, ReachabilityMap& reachable) {
    UNITINFO* u = searcher();
    TaskAbstractSearch* owner = search();
    if (!u || !owner || !IsOnMap(square.x, square.y)) return false;
    // Set even for a square already done: the ring still touches the map, so rings farther out are
    // worth trying.
    ringOpen = 1;
    if (owner->isSquareDone(u, PackSquare(square.x, square.y))) return false;
    ++passabilityTests;
    if (!typeEnters(u, square) || !reachable.canReach(square.x, square.y)) return false;
    goTo(square.x, square.y);
    return true;
}

// Returns true when the caller must stop: a square was handed to goTo, the frame budget ran out,
// or the unit or search is gone. Returns false when the ring is used up and the next one is due.
bool TaskSearchDestination::walkRing() {
    SmartPointer self(this);
    UNITINFO* u = searcher();
    if (!u || !search()) return true;
    SmartPointer held(u);
    ReachabilityMap reachable(u, kBlockOtherTeams, bold ? kCautionNone : kCautionHighest, entersWater(u) ? -1 : kAirTransport);
    const TaskSquare home = squareOf(u);
    // The walkers leave the seed at once and mostly meet before coming back to it: it is
    // looked at once the ring closes, so no square of the ring is left out.
    auto closeRing = [&]() {
        if (seedExamined) return false;
        seedExamined = 1;
        walker[side] = seed;  // a blocked move falls back to the seed square itself
        return examine(seed, reachable);
    };
    // Bounds the walk should the walkers never meet: radius 3 allows 32 steps. ringSteps is a
    // member and counts across interrupted calls, whereas steps starts afresh in each call for the
    // budget.
    const int stepLimit = 8 * radius + 8;
    int steps = 0;
    for (;;) {
        side = int16_t(1 - side);
        turn = int16_t(-turn);
        // Backs up two eighths so that the first try below lies one eighth before the last
        // heading, then turns on until a square of the ring turns up. With d = 0, walker 1 goes
        // from 6 to 0 and tries 7, 6, 5 and so on; walker 0 goes from 2 to 0 and tries 1, 2, 3.
        direction[side] = int16_t((direction[side] - 2 * turn) & 7);
        bool found = false;
        TaskSquare next;
        for (int tries = 0; tries < 8 && !found; ++tries) {
            direction[side] = int16_t((direction[side] + turn) & 7);
            next = stepped(walker[side], direction[side]);
            found = ringRadius(home, next) == radius;
        }
        if (!found || ++ringSteps > stepLimit) return closeRing();
        walker[side] = next;
        // A walker that comes back to the seed examines it here, so closeRing need not do so
        // again.
        if (same(next, seed)) seedExamined = 1;
        ++steps;
        ++squaresStepped;
        if (examine(next, reachable)) return true;
        // The walkers, headings and side are members, so the ring goes on from this point at the
        // next turn end.
        if (steps > kStepsBeforeBudget && int32_t(GetTicks() - gFrameStartTick) >= gFrameBudgetMs) {
            scheduleTurnEnd(false);
            return true;
        }
        if (ringClosed()) return closeRing();
    }
}

void TaskSearchDestination::goTo(int16_t x, int16_t y) {
    SmartPointer self(this);
    UNITINFO* u = searcher();
    TaskAbstractSearch* owner = search();
    if (!u || !owner) return;
    // Out beyond the found square, away from the centre, while the squares still need it.
    TaskSquare destination{x, y};
    const int outward = GetDirection(int16_t(x - owner->centreX()), int16_t(y - owner->centreY()));
    // Goes up to reach squares further and stops at the first that fails a test. With reach 3, a
    // find at (20, 10) and the centre at (10, 10), a done square at (23, 10) leaves (22, 10) as
    // the destination.
    for (int i = 0; i < reach; ++i) {
        const TaskSquare further = stepped(destination, outward);
        if (!IsOnMap(further.x, further.y)) break;
        if (!bold && IsSquareDangerousForUnit(u, further.x, further.y, kCautionHighest)) break;
        if (owner->isSquareDone(u, PackSquare(further.x, further.y)) || !typeEnters(u, further)) break;
        destination = further;
    }
    // The nearest idle unit of the type takes over.
    const uint32_t goal = uint32_t(PackSquare(destination.x, destination.y));
    const int32_t type = u->unit_type;
    // Starts at the searcher's own distance, so another unit must be strictly closer to take over.
    int16_t nearest = SquaredDistanceToUnit(u, goal);
    const SmartList& list = (u->flags & kMobileAirUnit) ? gAirEffectUnits : gMobileUnits;
    WalkList(list, [&](SmartObject* item) {
        auto* other = static_cast<UNITINFO*>(item);
        // Read afresh for each item, because a takeover earlier in the walk changes the searcher.
        UNITINFO* current = searcher();
        if (other == current || other->team != team || other->unit_type != type || other->hits == 0) return false;
        if (!isHandOverOrder(other->orders)) return false;
        const int16_t distance = SquaredDistanceToUnit(other, goal);
        if (distance >= nearest) return false;
        Task* busy = CurrentTaskOf(other);
        // A busy unit is taken when its task compares at 1 or more against this priority and
        // agrees to let it go.
        if (busy && (busy->comparePriority(getPriority()) < 1 || !busy->canReleaseUnit(other))) return false;
        SmartPointer heldOther(other), heldCurrent(current);
        other->clearTasks();
        owner->addUnit(other);
        other->pushTask(this);
        // Must come before the old unit drops the task: unitRemoved ends the task for the unit
        // that is still the searcher.
        unit = other;
        nearest = distance;
        current->removeTask(this, false);
        gTaskManager.releaseUnit(current, false);
        return false;
    });
    UNITINFO* mover = searcher();
    if (!mover) return;
    StartMoveTask(mover, this, bold ? kCautionNone : kCautionHighest, destination.x, destination.y, onMoveResult);
}

void TaskSearchDestination::onMoveResult(Task* task, UNITINFO*, int code) {
    auto* self = static_cast<TaskSearchDestination*>(task);
    SmartPointer held(self);
    UNITINFO* u = self->searcher();
    // Any result but a blocked way ends the task, as does the loss of the unit.
    if (code != kMoveNoWay || !u) {
        self->end();
        return;
    }
    // Blocked: the ring square itself, near enough within the reach.
    auto* fallback = new TaskMove(u, self, kCautionHighest, MoveSquare{self->walker[self->side].x, self->walker[self->side].y},
                                  onFallbackMoveResult);
    SmartPointer heldMove(fallback);
    fallback->goalDistance = self->reach;
    fallback->goalFlag = 1;
    gTaskManager.addTask(fallback);
}

void TaskSearchDestination::onFallbackMoveResult(Task* task, UNITINFO*, int code) {
    auto* self = static_cast<TaskSearchDestination*>(task);
    SmartPointer held(self);
    if (code == kMoveNoWay) {
        // The ring square cannot be reached either, so the walk goes on from where the walkers
        // stand.
        self->continueSearch();
    } else {
        self->end();
    }
}

void TaskSearchDestination::continueSearch() {
    SmartPointer self(this);
    UNITINFO* u = searcher();
    if (!u || !u->isCurrentTask(this) || u->speed == 0) {
        end();
        return;
    }
    SmartPointer held(u);
    if (!bold) {
        // Retreat comes before searching, until the unit is found holding its position; from then
        // on bold drops the caution and this check.
        if (ConsiderRetreat(u, this, kCautionHighest)) {
            end();
            return;
        }
        if (IsUnitHoldingPosition(u)) bold = 1;
    }
    if (!bold || same(squareOf(u), start)) {
        // After closeRing has put a walker on the seed, ringClosed is true and the next ring
        // starts at once.
        if (ringClosed() || !walkRing()) nextRing();
        return;
    }
    end();
}

void TaskSearchDestination::end() {
    SmartPointer self(this);
    if (UNITINFO* u = searcher()) {
        SmartPointer held(u);
        // Cleared before the unit drops the task, so that a unitRemoved call for it finds no match
        // and does not enter end again.
        unit = nullptr;
        u->removeTask(this, true);
    }
    unit = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskSearchDestination::finish() { end(); }

void TaskSearchDestination::unitRemoved(UNITINFO* u) {
    if (u && u == searcher()) end();
}
