// The repair of a computer unit at a station of its kind or by a Repair Unit.
#include "ai/repairtask.h"

#include <cstdio>

#include "ai/activatetask.h"
#include "ai/aifrontend.h"
#include "ai/createtasks.h"
#include "ai/planner.h"
#include "ai/searchtasks.h"
#include "ai/taskmanager.h"
#include "world/gamestate.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** How careful a unit on its way to repair is: the most. */
constexpr int16_t kRepairCaution = kCautionHighest;
/** Results of a meeting. */
constexpr int kMeetingDone = 0;
constexpr int kMeetingFailed = 2;

// RepairStationsFor returns kDepot as the first station for land units and for no other kind, so
// this one comparison is enough. An invalid type gives -1 and so counts as not land.
bool IsLandType(int32_t type) {
    const RepairStations stations = RepairStationsFor(type);
    return stations.first == kDepot;
}

// At the end of a round nobody may act. In turn-based play only the team whose turn it is may; in
// the remaining modes every team may at once.
bool TeamMayActNow(int team) {
    if (gPlayMode == kPlayEndOfRound) return false;
    return gPlayMode != kPlayTurnBased || gTurnTeam == team;
}

// Out-of-range types count as 0, so callers can pass the -1 of a missing station without testing
// it first.
int32_t CensusCount(int team, int32_t type) {
    if (team < 0 || team >= kCensusTeamCount || type < 0 || type >= kCensusTypeCount) return 0;
    return gUnitCensus[team].count[type];
}

/** The meeting of the unit and its repairer. The two-unit meeting belongs to the support
 *  tasks, which are not part of this build yet: no task is made. Until it is, no repair task
 *  is started either (a unit would wait for ever for a repairer that never comes). */
Task* NewRepairMeeting(UNITINFO*, UNITINFO*, TaskRepair*) { return nullptr; }
constexpr bool kRepairMeetingBuilt = false;

}  // namespace

RepairStations RepairStationsFor(int32_t unitType) {
    if (!IsValidUnitType(unitType)) return {};
    const uint32_t flags = gUnitTypes[unitType].flags;
    if (flags & kMobileAirUnit) return {kHangar, kNest};
    if (flags & kMobileLandUnit) return {kDepot, kHive};
    if (flags & kMobileSeaUnit) return {kDock, kSeaPen};
    return {};
}

// A null unit falls back to team 0 so that the base class can be built. begin then returns without
// doing anything.
TaskRepair::TaskRepair(UNITINFO* repaired)
    : Task(repaired ? repaired->team : 0, nullptr, kRepairPriority), unit(repaired) {}

bool TaskRepair::canReleaseUnit(UNITINFO* u) { return u != repairedUnit(); }

char* TaskRepair::getStatusText(char* buffer) {
    const UNITINFO* u = repairedUnit();
    if (!u) {
        std::snprintf(buffer, 96, "Finished repair task.");
    } else {
        std::snprintf(buffer, 96, "Repair %s", u->type().singularName);
    }
    return buffer;
}

void TaskRepair::getBounds(TaskBounds* bounds) {
    const UNITINFO* u = repairedUnit();
    if (!u) return;
    UnitRect rect;
    u->getSquareRect(&rect);
    *bounds = TaskBounds{rect.left, rect.top, rect.right, rect.bottom};
}

// When the team has no values for the type, there is nothing to catch up with and the unit counts
// as up to date. When the team has values but the unit has none of its own, it counts as outdated.
bool TaskRepair::isUpToDate() const {
    const UNITINFO* u = repairedUnit();
    if (!u || u->team >= kTeamSlotCount) return false;
    const UnitValues* built = u->base_values.as<UnitValues>();
    const UnitValues* now = GetUnitValues(gTeams[u->team], u->unit_type);
    return !now || (built && built->isAtLeast(*now));
}

// Full hits alone are not enough: armour must be back at the unit's own base value, and those base
// values must match the team's present ones. An undamaged unit of an older make therefore still
// counts as unrepaired.
bool TaskRepair::isRepaired() const {
    const UNITINFO* u = repairedUnit();
    if (!u) return false;
    const UnitValues* built = u->base_values.as<UnitValues>();
    return u->hits >= u->max_hits && (!built || u->armor >= built->armor) && isUpToDate();
}

void TaskRepair::begin() {
    SmartPointer self(this);
    UNITINFO* u = repairedUnit();
    if (!u) return;
    SmartPointer held(u);
    // Pushed first, because giveOrders refuses a unit whose current task is not this one.
    u->pushTask(this);
    const RepairStations stations = RepairStationsFor(u->unit_type);
    requestRepairer(stations.first);
    requestRepairer(stations.second);
    // Asked for under the same conditions as nearestRepairUnit uses to accept one: a Repair Unit
    // is of no use here to an outdated unit, nor to one that is not a land unit.
    if (IsLandType(u->unit_type) && isUpToDate()) requestRepairer(kRepairUnit);
    chooseRepairer();
    ScheduleMoveFinished(u, false);
}

void TaskRepair::requestRepairer(int32_t type) {
    UNITINFO* u = repairedUnit();
    if (!u || type < 0 || type >= kCensusTypeCount || team < 0 || team >= kCensusTeamCount) return;
    // One existing unit or building of the type is enough, even if it is busy at the moment.
    if (!gUnitCensus[team].producible[type] || gUnitCensus[team].count[type] > 0) return;
    // Looks for a create task of this team that is already making the type, so that several
    // damaged units do not each order their own repairer.
    const bool building = WalkList(gTaskManager.tasks, [this, type](SmartObject* item) {
        Task* task = static_cast<Task*>(item);
        if (task->team != team) return false;
        const TaskCreate* create = task->getType() == kTaskCreateBuilding || task->getType() == kTaskCreateUnit
                                       ? AsCreateTask(task)
                                       : nullptr;
        return create && create->unitType == type;
    });
    if (building) return;
    // Structures go through the team's planner, which exists only for player teams. Mobile types
    // get a create task of their own.
    if (gUnitTypes[type].flags & kStationary) {
        if (team < kPlayerTeamCount) gComputerPlayers[team].requestBuilding(type, u->grid_x, u->grid_y, this);
        return;
    }
    SmartPointer production(NewCreateUnitTask(type, this, TaskSquare{u->grid_x, u->grid_y}));
    if (production.isNotNull()) gTaskManager.addTask(production.as<Task>());
}

UNITINFO* TaskRepair::nearestRepairStation() const {
    const UNITINFO* u = repairedUnit();
    if (!u) return nullptr;
    const RepairStations stations = RepairStationsFor(u->unit_type);
    if (stations.first < 0) return nullptr;
    // The census answers cheaply whether the team has such a station at all, which spares the walk
    // over the buildings.
    if (CensusCount(team, stations.first) == 0 && CensusCount(team, stations.second) == 0) return nullptr;
    UNITINFO* nearest = nullptr;
    int16_t nearestDistance = 0;
    WalkList(gBuildingUnits, [&](SmartObject* item) {
        UNITINFO* station = static_cast<UNITINFO*>(item);
        if (station->team != team || (station->unit_type != stations.first && station->unit_type != stations.second)) {
            return false;
        }
        const int16_t distance = UnitStepDistance(station, u);
        // The strict comparison keeps the station found first when two are equally far. The
        // callback returns false throughout so that the walk covers the whole list.
        if (!nearest || distance < nearestDistance) {
            nearest = station;
            nearestDistance = distance;
        }
        return false;
    });
    return nearest;
}

void TaskRepair::nearestRepairUnit() {
    UNITINFO* u = repairedUnit();
    if (!u || !IsLandType(u->unit_type) || !isUpToDate()) return;
    UNITINFO* nearest = nullptr;
    int16_t nearestDistance = 0;
    WalkList(gMobileUnits, [&](SmartObject* item) {
        UNITINFO* candidate = static_cast<UNITINFO*>(item);
        if (candidate == u || candidate->team != team || candidate->hits == 0 || candidate->unit_type != kRepairUnit) {
            return false;
        }
        // Free means awaiting orders, or holding a move order with no speed left.
        if (candidate->orders != ORDER_AWAIT && !(candidate->orders == ORDER_MOVE && candidate->speed == 0)) return false;
        Task* busy = CurrentTaskOf(candidate);
        // A candidate without a task passes. One with a task is taken only if comparePriority
        // against this task's priority comes out above 0.
        if (busy && busy->comparePriority(getPriority()) <= 0) return false;
        const int16_t distance = UnitStepDistance(candidate, u);
        if (!nearest || distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
        return false;
    });
    repairer = nearest;
}

void TaskRepair::chooseRepairer() {
    UNITINFO* u = repairedUnit();
    if (!u) return;
    SmartPointer self(this);
    // Cleared first, because nearestRepairUnit returns early for units that a Repair Unit cannot
    // serve and would then leave the old repairer in place.
    repairer = nullptr;
    UNITINFO* station = nearestRepairStation();
    nearestRepairUnit();
    if (station) {
        const UNITINFO* mobile = repairerUnit();
        // The station must be nearer than half the Repair Unit's distance, in whole numbers. With
        // the Repair Unit 10 steps away, a station at 4 steps wins and one at 5 does not.
        if (!mobile || UnitStepDistance(station, u) < UnitStepDistance(mobile, u) / 2) repairer = station;
    }
    // The repairer carries this task as well as the unit under repair, so both must be released
    // when the task ends; dropRepairer and finish see to the repairer's side.
    if (UNITINFO* chosen = repairerUnit()) chosen->pushTask(this);
}

void TaskRepair::endTurn() {
    UNITINFO* u = repairedUnit();
    if (u && u->getCurrentTask() == this) giveOrders(u);
}

// The pointer keeps a finished child in existence, so being non-null proves nothing. Only a place
// in the manager's list shows that the child is still at work.
bool TaskRepair::childAlive() const {
    return child.isNotNull() && gTaskManager.tasks.findNode(child.get()) != nullptr;
}

bool TaskRepair::startChild(Task* made) {
    if (!made) return false;
    child = made;
    // A task that its maker has already put on the manager's list must not be added a second time.
    if (!gTaskManager.tasks.findNode(made)) gTaskManager.addTask(made);
    return true;
}

void TaskRepair::dropRepairer() {
    UNITINFO* r = repairerUnit();
    if (!r) return;
    SmartPointer held(r);
    // Cleared before the task is taken off the unit, so that a call back into this task finds no
    // repairer. The held pointer keeps the unit alive meanwhile.
    repairer = nullptr;
    r->removeTask(this, true);
    DetachUnitFromMoveTasks(r);
}

void TaskRepair::end() {
    // Releasing the units and leaving the manager can drop the last references to this task, so it
    // holds itself until the function returns.
    SmartPointer self(this);
    dropRepairer();
    if (UNITINFO* u = repairedUnit()) {
        SmartPointer held(u);
        unit = nullptr;
        u->removeTask(this, true);
    }
    gTaskManager.removeTask(this);
}

// Decides the next step from the present state, so it can be called again after any event. A whole
// unit leaves its station or ends the task; without a repairer it goes home; next to the repairer
// it enters the station or is repaired; otherwise it has to be brought closer.
bool TaskRepair::giveOrders(UNITINFO* u) {
    if (!u || u != repairedUnit() || u->getCurrentTask() != this) return false;
    SmartPointer self(this);
    SmartPointer held(u);
    if (isRepaired()) {
        // The task must outlive the repair while the unit is still inside. It ends on a later
        // call, once the unit is back on the map.
        if (u->status & kStatusOffMap) {
            if (!childAlive()) startChild(new TaskActivate(u, this, u->parent_unit.as<UNITINFO>()));
            return true;
        }
        end();
        return true;
    }
    // Reached after the former repairer was lost or dropped, so the choice is made afresh with the
    // units there are now.
    if (repairer.isNull()) chooseRepairer();
    UNITINFO* r = repairerUnit();
    if (!r) {
        if (u->speed == 0 || !u->isCurrentTask(this)) return false;
        if (childAlive()) return true;
        return startChild(NewMoveHomeTask(u, this));
    }
    // Not yet whole and already off the map: there is no move to order, so the unit waits where it
    // is.
    if (u->status & kStatusOffMap) return true;
    if (IsSquareAdjacentToUnit(r, u->grid_x, u->grid_y)) {
        if (!TeamMayActNow(team)) return false;
        if (r->flags & kStationary) {
            int16_t x = r->grid_x;
            const int16_t y = r->grid_y;
            // Keeps the target different from the square the unit is on. With station and unit
            // both at (12, 7), the move goes to (13, 7).
            if (x == u->grid_x && y == u->grid_y) ++x;
            u->MoveTo_grid_x = x;
            u->MoveTo_grid_y = y;
            u->issueOrders(ORDER_MOVE_TO_ENTER, STATE_START);
        } else {
            orderRepair();
        }
        return true;
    }
    // Checked before any travel is started: when the unit retreats, that order stands and no child
    // task is made.
    if (ConsiderRetreat(u, nullptr, kRepairCaution)) return true;
    if (childAlive()) return true;
    return startChild(NewRepairMeeting(u, r, this));
}

void TaskRepair::orderRepair() {
    UNITINFO* u = repairedUnit();
    UNITINFO* r = repairerUnit();
    if (!u || !r || (r->flags & kStationary) || u->getCurrentTask() != this || !TeamMayActNow(team)) return;
    if (!IsUnitReadyForOrders(r) || u->hits >= u->max_hits) return;
    // The order itself names no target; the unit to repair is passed as the repairer's parent, so
    // it must be set before the order is issued.
    r->setParentUnit(u);
    r->issueOrders(ORDER_REPAIR, STATE_START);
}

// Differs from end in that it also lets go of child and parent, and leaves the repairer's move
// tasks alone.
void TaskRepair::finish() {
    SmartPointer self(this);
    if (UNITINFO* u = repairedUnit()) {
        SmartPointer held(u);
        unit = nullptr;
        u->removeTask(this, true);
    }
    if (UNITINFO* r = repairerUnit()) {
        SmartPointer held(r);
        repairer = nullptr;
        r->removeTask(this, true);
    }
    child = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskRepair::unitRemoved(UNITINFO* u) {
    if (!u) return;
    SmartPointer self(this);
    // Without the unit there is nothing left to repair, so the repairer is freed and the task
    // ends. Losing only the repairer keeps the task going, and giveOrders then chooses another.
    if (u == repairedUnit()) {
        dropRepairer();
        unit = nullptr;
        gTaskManager.removeTask(this);
    } else if (u == repairerUnit()) {
        repairer = nullptr;
    }
}

void TaskRepair::RepairRendezvousDone(Task* task, UNITINFO*, int result) {
    auto* repair = dynamic_cast<TaskRepair*>(task);
    if (!repair) return;
    SmartPointer held(repair);
    // A failed meeting frees the repairer, so that the next orders choose again. A successful one
    // schedules the turn end, and endTurn leads back to giveOrders, which now finds the two side
    // by side.
    if (result == kMeetingFailed) {
        repair->dropRepairer();
    } else if (result == kMeetingDone) {
        repair->scheduleTurnEnd(false);
    }
}

bool StartRepairTask(UNITINFO* unit) {
    if (!unit || unit->hits == 0 || !kRepairMeetingBuilt) return false;
    gTaskManager.addTask(new TaskRepair(unit));
    return true;
}
