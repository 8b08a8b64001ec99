// The scavenging of a computer team: its Bulldozers clear rubble for the material.
#include "ai/scavenge.h"

#include <cstring>

#include "ai/cleartasks.h"
#include "ai/combatmaps.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "world/building.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/attackrules.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unittype.h"

namespace {

/** How careful a Bulldozer is on its way to rubble: the most. */
constexpr int16_t kScavengeCaution = kCautionHighest;

bool IsRubbleType(int32_t type) { return type == kLargeRubble || type == kSmallRubble; }

/** Whether a Bulldozer of the team, not yet on the map, would be under threat on the square
 *  (the danger test at the highest caution, asked by type: no unit is made for it). */
bool IsSquareDangerousForNewBulldozer(int team, int x, int y) {
    // A team without combat maps or a square off the map counts as not dangerous, and the team
    // test keeps the index into gCombatMaps in range.
    if (!IsComputerTeam(team) || team >= kCombatTeamCount || !IsOnMap(x, y)) return false;
    ShortGrid window;
    // A non-zero result also counts as no threat, and the window is then not read.
    if (gCombatMaps[team].buildTypeThreatGrid(kBulldozer, window, int16_t(x), int16_t(y), int16_t(x + 1),
                                              int16_t(y + 1)) != 0) {
        return false;
    }
    return window.at(0, 0) >= 1;
}

/** Calls visit(rubble) for each rubble the team sees, in list order, until visit is true. */
template <class Visit>
void ForVisibleRubble(int team, Visit&& visit) {
    WalkList(gGroundCoverUnits, [team, &visit](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (!IsRubbleType(unit->unit_type) || !TeamSeesUnit(unit, team)) return false;
        return visit(unit);
    });
}

}  // namespace

bool TaskScavenge::wantsUnit(UNITINFO* unit) {
    return unit && (unit->unit_type == kBulldozer || unit->unit_type == kAlienBulldozer);
}

char* TaskScavenge::getStatusText(char* buffer) {
    std::strcpy(buffer, "Scavenge materials");
    return buffer;
}

void TaskScavenge::addUnit(UNITINFO* unit) {
    // A unit already held is left alone, which keeps the list free of duplicates and avoids
    // pushing the task on it again.
    if (!unit || units.findNode(unit)) return;
    units.append(unit);
    unit->pushTask(this);
    ScheduleMoveFinished(unit, false);
}

void TaskScavenge::beginTurn() {
    if (!IsUnitTypeBuildable(kBulldozer)) return;
    SmartPointer self(this);
    if (units.count() == 0 && !requestPending) {
        UNITINFO* first = nullptr;
        // With no Bulldozer to measure a distance from, the first rubble in list order that passes
        // the danger test is taken, not the nearest.
        ForVisibleRubble(team, [this, &first](UNITINFO* rubble) {
            if (IsSquareDangerousForNewBulldozer(team, rubble->grid_x, rubble->grid_y)) return false;
            first = rubble;
            return true;
        });
        if (first) {
            SmartPointer request(new TaskObtainUnits(this, TaskSquare{first->grid_x, first->grid_y}));
            auto* asking = request.as<TaskObtainUnits>();
            asking->addWish(kBulldozer);
            asking->addWish(kAlienBulldozer);
            // Set before the request is added, so that a request ending during the add could still
            // clear it through childFinished.
            requestPending = 1;
            gTaskManager.addTask(asking);
            return;
        }
    }
    scheduleTurnEnd(false);
}

void TaskScavenge::childFinished(Task* child) {
    // The rubble clearings are children of this task too, so the type is checked: the end of a
    // clearing must not clear the mark of a request still out.
    if (child && child->getType() == kTaskObtainUnits) requestPending = 0;
}

void TaskScavenge::endTurn() {
    SmartPointer self(this);
    // The walk stops as soon as giveOrders returns true, so one call starts at most one clearing.
    WalkList(units, [this](SmartObject* item) { return giveOrders(static_cast<UNITINFO*>(item)); });
}

bool TaskScavenge::giveOrders(UNITINFO* unit) {
    // A Bulldozer whose current task is another one, such as a clearing, is not given new orders.
    if (!unit || !unit->isCurrentTask(this)) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    UNITINFO* nearest = nullptr;
    int16_t nearestDistance = 0;
    // Visits the whole list, as the visitor returns false throughout. The distance is compared
    // first, which spares farther rubble the threat and clearing tests; at equal distance the
    // rubble found earlier stays, so of two at squared distance 25 the first in the list wins.
    ForVisibleRubble(team, [this, unit, &nearest, &nearestDistance](UNITINFO* rubble) {
        const int16_t distance = SquaredDistanceBetweenUnits(unit, rubble);
        if (nearest && distance >= nearestDistance) return false;
        if (IsSquareDangerousForUnit(unit, rubble->grid_x, rubble->grid_y, kScavengeCaution)) return false;
        if (FindClearableRubbleAt(team, rubble->grid_x, rubble->grid_y) == nullptr) return false;
        nearest = rubble;
        nearestDistance = distance;
        return false;
    });
    if (!nearest) return false;
    // The clearing gets this task as its parent and receives its Bulldozer before the task manager
    // sees it.
    SmartPointer clearing(new TaskRemoveRubble(this, PackSquare(nearest->grid_x, nearest->grid_y), kScavengePriority));
    clearing.as<Task>()->addUnit(unit);
    gTaskManager.addTask(clearing.as<Task>());
    return true;
}

void TaskScavenge::finish() {
    SmartPointer self(this);
    ReleaseListedUnits(units);
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskScavenge::unitRemoved(UNITINFO* unit) {
    // The scavenging itself goes on: once the list is empty, isNeeded is true again and a later
    // beginTurn may ask for a replacement.
    if (unit) units.remove(unit);
}

Task* NewScavengeTask(int16_t team) {
    auto* task = new TaskScavenge(team);
    gTaskManager.addTask(task);
    return task;
}
