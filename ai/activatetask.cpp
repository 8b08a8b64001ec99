/*
 * Brings one unit out of the carrier or building that holds it, then hands it on to its next task.
 * The work is done in step, which looks for a free square around the holder and issues the orders;
 * begin, giveOrders and requestFinished lead into it. When every square is taken, step asks for
 * one to be cleared and waits, holding the request in zone, until requestFinished reports back.
 * Once the unit is out, giveOrders ends the task. Methods that may drop the task hold a
 * SmartPointer to it first, so that it outlives its own removal.
 */
#include "ai/activatetask.h"

#include <cstring>

#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/zoneclearing.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unittype.h"

// Walks the squares around the holder, from the one above the lower left corner, up, right, down
// and left, side + 1 steps a leg. Side 1 gives 8 squares and side 2 gives 12, so out needs room
// for 4 * (side + 1). Squares off the map are left out, which makes the count smaller at an edge.
int ActivationRing(int16_t holderX, int16_t holderY, int side, TaskSquare* out) {
    static constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    int x = holderX - 1, y = holderY + side, count = 0;
    for (const auto& direction : kSteps) {
        for (int i = 0; i <= side; ++i) {
            x += direction[0];
            y += direction[1];
            if (IsOnMap(x, y)) out[count++] = TaskSquare{int16_t(x), int16_t(y)};
        }
    }
    return count;
}

TaskActivate::TaskActivate(UNITINFO* activatedUnit, Task* parentTask, UNITINFO* holdingUnit)
    : Task(activatedUnit ? activatedUnit->team : 0, parentTask, parentTask ? parentTask->getPriority() : 0),
      unit(activatedUnit),
      carrier(holdingUnit) {}

bool TaskActivate::canReleaseUnit(UNITINFO* u) { return u != activated(); }

char* TaskActivate::getStatusText(char* buffer) {
    std::strcpy(buffer, "Activate unit");
    return buffer;
}

void TaskActivate::getBounds(TaskBounds* bounds) {
    UNITINFO* u = activated();
    if (!u) return;
    // A unit with a parent unit reports that unit's rectangle in place of its own.
    const UNITINFO* shown = u->parent_unit.as<UNITINFO>() ? u->parent_unit.as<UNITINFO>() : u;
    UnitRect rect;
    shown->getSquareRect(&rect);
    *bounds = TaskBounds{rect.left, rect.top, rect.right, rect.bottom};
}

void TaskActivate::addUnit(UNITINFO* u) {
    if (u && u == activated()) ScheduleMoveFinished(u, true);
}

void TaskActivate::begin() {
    SmartPointer self(this);
    // The push must come before step, which returns at once unless this task heads the unit's
    // tasks.
    if (UNITINFO* u = activated()) u->pushTask(this);
    step();
}

void TaskActivate::endTurn() {
    if (UNITINFO* u = activated()) giveOrders(u);
}

// Right and bottom are exclusive: with left 10 and right 12, columns 10 and 11 are inside. A
// missing unit or carrier counts as not within.
bool TaskActivate::isWithinCarrier() const {
    const UNITINFO* u = activated();
    const UNITINFO* c = holder();
    if (!u || !c) return false;
    UnitRect rect;
    c->getSquareRect(&rect);
    return u->grid_x >= rect.left && u->grid_x < rect.right && u->grid_y >= rect.top && u->grid_y < rect.bottom;
}

// Can be called repeatedly: it returns without effect while it is another team's turn, a clearing
// request is pending or the unit is busy with other orders.
void TaskActivate::step() {
    SmartPointer self(this);
    UNITINFO* u = activated();
    if (!u) return;
    if (gPlayMode == kPlayTurnBased && gTurnTeam != u->team) return;
    if (gPlayMode == kPlayEndOfRound) return;
    // The head of the unit's tasks, not isCurrentTask: a unit inside its carrier or still
    // building is not ready for orders, yet it is this task's to bring out.
    if (u->getCurrentTask() != this || zone.isNotNull()) return;
    const bool offMap = (u->status & kStatusOffMap) != 0;
    if (!offMap && u->orders != ORDER_AWAIT && u->orders != ORDER_BUILD) return;
    UNITINFO* c = holder();
    if (!c) return;
    // Keeps both units alive while orders are issued, whatever those calls release.
    SmartPointer heldUnit(u), heldCarrier(c);
    if (!offMap && u->orders == ORDER_AWAIT && !isWithinCarrier()) {
        // Out already: the next orders end the task.
        scheduleTurnEnd(true);
        return;
    }
    // A unit off the map comes out through an order to its carrier, so a carrier busy with
    // something else has to finish first.
    if (offMap && c->orders != ORDER_AWAIT && c->orders != ORDER_BUILD) return;

    // Side 2 is the larger of the two values and yields 12 squares, exactly the size of ring.
    const int side = (c->flags & kBuilding) ? 2 : 1;
    TaskSquare ring[12];
    const int count = ActivationRing(c->grid_x, c->grid_y, side, ring);
    const TaskSquare* free = nullptr;
    for (int i = 0; i < count && !free; ++i) {
        // A move cost of 0 means the unit can't enter. This pass counts units of every team as
        // obstacles, and the first square that passes wins.
        if (GetSquareMoveCost(u->unit_type, u->team, ring[i].x, ring[i].y, kBlockAllUnits) != 0) free = &ring[i];
    }
    if (free) {
        // Off the map, the carrier carries out the activation, with the unit as its parent unit. A
        // waiting unit on the map simply moves to the square, and one still under ORDER_BUILD gets
        // the activation order itself.
        if (offMap) {
            c->MoveTo_grid_x = free->x;
            c->MoveTo_grid_y = free->y;
            u->MoveTo_grid_x = free->x;
            u->MoveTo_grid_y = free->y;
            c->setParentUnit(u);
            c->issueOrders(ORDER_ACTIVATE, 1);
        } else if (u->orders == ORDER_AWAIT) {
            u->MoveTo_grid_x = free->x;
            u->MoveTo_grid_y = free->y;
            u->issueOrders(ORDER_MOVE, 0);
        } else {
            u->MoveTo_grid_x = free->x;
            u->MoveTo_grid_y = free->y;
            u->issueOrders(ORDER_ACTIVATE, 3);
        }
        return;
    }
    // Set while requestFinished runs; without it, a square still blocked after an answer would
    // lead straight to another request.
    if (fInReport) return;  // the next reminder asks again
    const TaskSquare* blocked = nullptr;
    for (int i = 0; i < count && !blocked; ++i) {
        // No square was free with all units blocking. One that passes now is held by units this
        // weaker test ignores, so clearing it can help.
        if (GetSquareMoveCost(u->unit_type, u->team, ring[i].x, ring[i].y, kBlockOtherTeams) != 0) blocked = &ring[i];
    }
    // The team indexes gComputerPlayers below, so it must be under kPlayerTeamCount.
    if (!blocked || u->team >= kPlayerTeamCount) return;
    auto* clear = new Zone(u, this);
    clear->addSquare(blocked->x, blocked->y);
    // Stored before the request goes out, so that an answer arriving during the call matches in
    // requestFinished. The comparison after the call leaves zone alone if such an answer has
    // already changed it.
    zone = clear;
    SmartPointer asked(clear);
    // Nobody took the zone: nothing is pending, the next reminder tries again.
    if (gComputerPlayers[u->team].requestZoneClear(clear) == 0 && zone.get() == clear) zone = nullptr;
}

// True means the unit is still on its way out and step has been run for it; false means it isn't
// this task's unit, or the task has just ended.
bool TaskActivate::giveOrders(UNITINFO* u) {
    if (!u || u != activated()) return false;
    SmartPointer self(this);
    SmartPointer held(u);
    if ((u->status & kStatusOffMap) || u->orders == ORDER_BUILD || u->orders == ORDER_EXPLODE ||
        u->orders == ORDER_SCALE || u->state == 11 || isWithinCarrier()) {
        step();
        return true;
    }
    // Out of the carrier: the unit goes on with its next task, a new unit to its production.
    u->removeTask(this, true);
    Task* owner = parent.as<Task>();
    // The parent gets the unit back before the test below, so a task it gives the unit here
    // prevents the release.
    if (owner && owner->getType() == kTaskCreateUnit) owner->addUnit(u);
    if (!u->getCurrentTask()) gTaskManager.releaseUnit(u, false);
    unit = nullptr;
    carrier = nullptr;
    gTaskManager.removeTask(this);
    return false;
}

// Ends the task early: the unit loses this task but, unlike in giveOrders, is neither passed to
// the parent nor released.
void TaskActivate::finish() {
    SmartPointer self(this);
    if (UNITINFO* u = activated()) {
        SmartPointer held(u);
        u->removeTask(this, true);
    }
    unit = nullptr;
    carrier = nullptr;
    parent = nullptr;
    zone = nullptr;
    gTaskManager.removeTask(this);
}

// The unit itself is going away, so its task list is left untouched and just the task's own
// references are dropped.
void TaskActivate::unitRemoved(UNITINFO* u) {
    if (!u || u != activated()) return;
    SmartPointer self(this);
    unit = nullptr;
    zone = nullptr;
    parent = nullptr;
    carrier = nullptr;
    gTaskManager.removeTask(this);
}

// Answers to anything but the pending zone are ignored. The success flag is unused because step
// tests the squares afresh either way.
void TaskActivate::requestFinished(SmartObject* request, bool) {
    if (!request || request != zone.get()) return;
    SmartPointer self(this);
    // Must be cleared before step, which returns at once while a zone is set.
    zone = nullptr;
    fInReport = true;
    step();
    fInReport = false;
}
