// The support and escort tasks (TaskSupportAttack, task type 39; TaskEscort, task type 11).
#include "ai/supporttasks.h"

#include <algorithm>
#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/attacktask.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "ai/unitrequests.h"
#include "world/orders.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// Goes up on each NewSupportAttackTask call, even one with a null attack that makes no task.
int32_t gSupportRequests = 0;

/** Build turns up to which a unit sees with its own scan; from which a unit counts as heavy;
 *  the least range that counts as a long one. */
constexpr int16_t kLightBuildTurns = 4, kHeavyBuildTurns = 8, kLongRange = 10;
/** The share of hits at or below which a support unit, and an escort, go for repair. */
constexpr int16_t kSupportRepairPercent = 25;
constexpr int16_t kEscortRepairPercent = 50;

const UnitValues* valuesOf(const UNITINFO* unit) { return unit ? unit->base_values.as<UnitValues>() : nullptr; }

bool isSubmarine(int32_t type) { return type == kSubmarine || type == kAlienSubmarine; }

bool canMove(const UNITINFO* unit) { return unit->max_speed > 0; }

// The range check comes first because team and type both index the census; a type of -1 therefore
// gives false. One finished unit is enough even when the team can no longer produce the type.
bool teamHasOrCanBuild(int team, int32_t type) {
    if (team < 0 || team >= kCensusTeamCount || type < 0 || type >= kCensusTypeCount) return false;
    return gUnitCensus[team].count[type] > 0 || gUnitCensus[team].producible[type] != 0;
}

/** A request of the parent at the square for one unit of the type, added to the manager. */
SmartPointer requestUnit(Task* parent, TaskSquare site, int32_t type) {
    // The pointer returned keeps the request referenced, and the callers store it so that
    // childFinished can tell this request from other children.
    SmartPointer made(new TaskObtainUnits(parent, site));
    made.as<TaskObtainUnits>()->addWish(type);
    gTaskManager.addTask(made.as<Task>());
    return made;
}

// A destroyed escort, or one with no speed left, gets no reminder, so a spent unit does not keep
// asking for steps it cannot take.
void escortMoveDone(Task*, UNITINFO* unit, int) {
    // Any end of the step asks for the escort's next one at the next reminder or turn.
    if (unit && unit->hits > 0 && unit->speed > 0) ScheduleMoveFinished(unit, false);
}

}  // namespace

// With 4 build turns and scan 5 the answer is 5, whatever the range; 6 turns and range 12 give 12;
// 8 turns and range 6 give 10; 6 turns and range 6 give 6. The order of the tests matters: a
// stealthy unit that builds in 4 turns still answers with its scan.
int16_t NeededSightOf(const UNITINFO* unit) {
    const UnitValues* values = valuesOf(unit);
    if (!values) return 0;
    if (values->turns <= kLightBuildTurns) return values->scan;
    if (values->range >= kLongRange || (unit->status & kStatusStealthy) || isSubmarine(unit->unit_type)) {
        return values->range;
    }
    return values->turns >= kHeavyBuildTurns ? kLongRange : values->range;
}

bool IsAntiAirEscortType(int32_t type) {
    switch (type) {
        case kMobileAntiAircraft:
        case kEscort:
        case kFighter:
        case kAlienMobileAntiAircraft:
        case kAlienEscort:
        case kAlienFighter: return true;
        default: return false;
    }
}

// Looks first for a hostile building that makes aircraft, then for aircraft in flight, so a plant
// counts before it has built anything. A team outside the player range gets false before it can
// index the planners.
bool IsHostileAirPresent(int team) {
    if (team < 0 || team >= kPlayerTeamCount) return false;
    const ComputerPlayer& planner = gComputerPlayers[team];
    const auto hostile = [&](const UNITINFO* unit) { return unit->team != team && planner.isHostileTo(unit->team); };
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if ((unit->unit_type == kAirUnitsPlant || unit->unit_type == kAirBreeder) && hostile(unit)) return true;
    }
    for (ListNode* node = gAirEffectUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if ((unit->flags & kMobileAirUnit) && hostile(unit)) return true;
    }
    return false;
}

// TaskSupportAttack ------------------------------------------------------------------------

TaskSupportAttack::TaskSupportAttack(Task* attack, int16_t basePriority) : Task(attack->team, attack, basePriority) {
    // The base constructor swaps a negative priority for the parent's; this puts back the value
    // that was passed in.
    priority = basePriority;
}

char* TaskSupportAttack::getStatusText(char* buffer) {
    std::snprintf(buffer, 32, "Support attack.");
    return buffer;
}

// getPosition reads its square from here, so the Repair Unit request in review is placed at the
// top left corner of the attack's area.
void TaskSupportAttack::getBounds(TaskBounds* bounds) {
    if (Task* attack = parent.as<Task>()) {
        attack->getBounds(bounds);
    } else {
        Task::getBounds(bounds);
    }
}

void TaskSupportAttack::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    if (parent.isNull()) {
        gTaskManager.releaseUnit(unit, false);
        return;
    }
    unit->pushTask(this);
    units.append(unit);
    unit->AI_destination_x = 0;
    unit->AI_destination_y = 0;
    // The wish ends on arrival; from then on it is the unit's place in the list that keeps review
    // from asking again.
    if (unit->unit_type == kRepairUnit) requestedSupportType = -1;
}

void TaskSupportAttack::beginTurn() {
    // The cast is unchecked, so the task given to the constructor must be a TaskAttack.
    auto* attack = static_cast<TaskAttack*>(parent.as<Task>());
    if (!attack) return;
    SmartPointer self(this);
    // The review runs before the turn end is scheduled, so units it lets go are no longer in the
    // list when wakeUnits walks it.
    review(attack->domainMask);
    scheduleTurnEnd(false);
}

void TaskSupportAttack::review(uint32_t domain) {
    auto* attack = static_cast<TaskAttack*>(parent.as<Task>());
    if (!attack) return;
    SmartPointer self(this);
    supportDomain = domain;
    const int16_t bestScan = attack->getBestScan();
    // A sea or air attack takes no Repair Unit along.
    bool repairer = (domain & kAttackLand) == 0;
    WalkList(units, [&](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        // A unit stays only if it shares a domain bit with the attack and needs no more sight than
        // the force has. With a best scan of 8, a unit of 8 build turns and range 6 needs 10 and
        // is let go.
        if (!(unit->flags & domain) || NeededSightOf(unit) > bestScan) {
            // Holds the unit across its removal from the list, since releaseUnit still uses it.
            SmartPointer held(unit);
            units.remove(unit);
            gTaskManager.releaseUnit(unit, false);
        } else if (unit->unit_type == kRepairUnit) {
            // Reached only by a Repair Unit that stays; one let go in this same walk does not
            // count, so a new one can be asked for at once.
            repairer = true;
        }
        return false;
    });
    // A wish still open blocks a second request, which keeps it to one at a time.
    if (repairer || requestedSupportType != -1 || !teamHasOrCanBuild(team, kRepairUnit)) return;
    requestedSupportType = kRepairUnit;
    request = requestUnit(this, getPosition(), kRepairUnit);
}

void TaskSupportAttack::childFinished(Task* child) {
    if (!child || child != request.get()) return;
    request = nullptr;
    // The request ended without a Repair Unit: a later review asks again.
    if (requestedSupportType == kRepairUnit) requestedSupportType = -1;
}

// The order of the checks is the order of preference: retreat, repair at 25 percent of hits or
// less, then the attack's own orders. ConsiderRetreat may also start an attack, so true from it
// means only that the unit has something to do.
bool TaskSupportAttack::giveOrders(UNITINFO* unit) {
    if (!unit) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    auto* attack = static_cast<TaskAttack*>(parent.as<Task>());
    if (!attack) {
        // With the attack gone the unit is taken off both sides, this task's list and its own
        // tasks, so neither keeps pointing at the other.
        unitRemoved(unit);
        unit->removeTask(this, true);
        return false;
    }
    if (CurrentTaskOf(unit) != this) return false;
    if (ConsiderRetreat(unit, this, kCautionNormal)) return true;
    if (ConsiderRepair(unit, kSupportRepairPercent)) return true;
    return attack->orderUnit(this, unit);
}

// One unit under way holds back the reminders for all the others. A move order whose state is
// already ready does not count as under way.
bool TaskSupportAttack::wakeUnits() {
    const bool moving = WalkList(units, [](SmartObject* item) {
        const UNITINFO* unit = static_cast<UNITINFO*>(item);
        return unit->orders == ORDER_MOVE && unit->state != STATE_READY;
    });
    if (moving) return true;
    WalkList(units, [this](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (canMove(unit) && CurrentTaskOf(unit) == this) ScheduleMoveFinished(unit, false);
        return false;
    });
    return false;
}

// Unlike wakeUnits this does not wait for moving units, and it tests the speed left this turn
// rather than the top speed.
void TaskSupportAttack::remindReadyUnits() {
    WalkList(units, [this](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        if (unit->speed > 0 && IsUnitReadyForOrders(unit) && CurrentTaskOf(unit) == this) {
            ScheduleMoveFinished(unit, true);
        }
        return false;
    });
}

void TaskSupportAttack::finish() {
    SmartPointer self(this);
    // Cleared first, so isNeeded answers false and review and giveOrders no longer reach the
    // attack while the rest is taken down.
    parent = nullptr;
    if (Task* asked = request.as<Task>()) {
        SmartPointer held(asked);
        // Cleared before the request is finished, so that a childFinished call for it finds no
        // match and does nothing.
        request = nullptr;
        asked->finish();
    }
    WalkList(units, [this](SmartObject* item) {
        UNITINFO* unit = static_cast<UNITINFO*>(item);
        SmartPointer held(unit);
        units.remove(unit);
        gTaskManager.releaseUnit(unit, false);
        return false;
    });
    units.clear();
    gTaskManager.removeTask(this);
}

void TaskSupportAttack::unitRemoved(UNITINFO* unit) { units.remove(unit); }

// TaskEscort -------------------------------------------------------------------------------

TaskEscort::TaskEscort(UNITINFO* protectedUnit, int32_t type)
    : Task(protectedUnit->team, nullptr, kEscortPriority), escortedUnit(protectedUnit), escortType(type) {
    team = protectedUnit->team;
}

// Refuses only the current escort, and only while the protected unit has hits left; any other unit
// may go.
bool TaskEscort::canReleaseUnit(UNITINFO* unit) {
    const UNITINFO* guarded = escorted();
    return !(unit && unit == escort() && guarded && guarded->hits > 0);
}

char* TaskEscort::getStatusText(char* buffer) {
    // The caller's buffer must hold at least 96 bytes. Squares are shown counted from 1, so grid 0
    // reads as 1.
    constexpr size_t kSize = 96;
    if (const UNITINFO* guarded = escorted()) {
        const char* name = IsValidUnitType(guarded->unit_type) ? gUnitTypes[guarded->unit_type].singularName : "";
        std::snprintf(buffer, kSize, "Escort %s at [%i,%i]", name, guarded->grid_x + 1, guarded->grid_y + 1);
    } else {
        std::snprintf(buffer, kSize, "Completed escort task");
    }
    return buffer;
}

void TaskEscort::addUnit(UNITINFO* unit) {
    if (!unit || escort() || unit->unit_type != escortType || !escorted()) return;
    // Set before the unit is told of the task, because giveOrders turns away any unit that is not
    // the escort.
    escortUnit = unit;
    unit->pushTask(this);
    unit->reportToTasks(true);
    requestPending = 0;
}

void TaskEscort::begin() {
    if (UNITINFO* guarded = escorted()) guarded->addDependentTask(this);
    // The inherited beginTurn calls endTurn, which is where the first request for an escort is
    // made.
    scheduleTurnStart(true);
}

void TaskEscort::childFinished(Task* child) {
    if (!child || child != request.get()) return;
    request = nullptr;
    // With the flag down and no escort arrived, the next endTurn may ask again.
    requestPending = 0;
}

void TaskEscort::endTurn() {
    UNITINFO* guarded = escorted();
    if (!guarded) return;
    SmartPointer self(this);
    if (guarded->hits == 0 || guarded->team != team) {
        finish();
        return;
    }
    if (UNITINFO* guard = escort()) {
        // An escort busy with another task, such as a repair, is left alone and no replacement is
        // asked for.
        if (CurrentTaskOf(guard) != this) return;
        SmartPointer held(guard);
        if (!ConsiderRepair(guard, kEscortRepairPercent) && canMove(guard)) ScheduleMoveFinished(guard, true);
        return;
    }
    if (requestPending || !teamHasOrCanBuild(team, escortType)) return;
    // The flag is still clear here, so the check is repeated at later turn ends until hostile
    // aircraft appear.
    if (IsAntiAirEscortType(escortType) && !IsHostileAirPresent(team)) return;
    requestPending = 1;
    request = requestUnit(this, TaskSquare{guarded->grid_x, guarded->grid_y}, escortType);
}

bool TaskEscort::giveOrders(UNITINFO* unit) {
    UNITINFO* guarded = escorted();
    if (!guarded || !unit) return false;
    SmartPointer self(this);
    if (guarded->hits == 0) {
        finish();
        return false;
    }
    if (unit != escort() || !canMove(unit) || CurrentTaskOf(unit) != this) return false;
    SmartPointer held(unit);
    if (ConsiderRetreat(unit, this, getCautionLevel(unit))) return true;
    return followEscorted(unit);
}

bool TaskEscort::followEscorted(UNITINFO* guard) {
    UNITINFO* guarded = escorted();
    if (!guard || !guarded) return false;
    SmartPointer self(this);
    SmartPointer held(guard);
    uint32_t goal = PackSquare(guarded->grid_x, guarded->grid_y);
    // A protected unit on the move is met at the end of its path, not at the square it is leaving;
    // without a path its present square serves.
    if (guarded->orders == ORDER_MOVE) {
        if (const UnitPath* path = guarded->path.as<UnitPath>()) goal = PackSquare(path->x_end, path->y_end);
    }
    ReachabilityMap reach(guard, kBlockOtherTeams, kCautionNormal, GetTransportTypeFor(guard, true));
    const uint32_t best = FindLowThreatStep(guard, goal, reach, nullptr);
    // No better square means no move task, and false tells the caller the escort has no new order.
    if (best == PackSquare(guard->grid_x, guard->grid_y)) return false;
    guard->AI_destination_x = int16_t(SquareX(best));
    guard->AI_destination_y = int16_t(SquareY(best));
    SmartPointer move(new TaskMove(guard, this, kCautionNormal, MoveSquare{guard->AI_destination_x, guard->AI_destination_y},
                                   escortMoveDone));
    move.as<TaskMove>()->endAtTurnEnd = 1;
    gTaskManager.addTask(move.as<Task>());
    return true;
}

void TaskEscort::finish() {
    SmartPointer self(this);
    if (UNITINFO* guard = escort()) {
        SmartPointer held(guard);
        guard->removeTask(this, false);
        // Also takes the escort out of a step that followEscorted may have started, which would
        // otherwise outlive this task.
        DetachUnitFromMoveTasks(guard);
    }
    // Undoes the registration made in begin, and must come before escortedUnit is cleared, since
    // escorted() reads it.
    if (UNITINFO* guarded = escorted()) guarded->removeDependentTask(this);
    escortUnit = nullptr;
    escortedUnit = nullptr;
    requestPending = 0;
    if (Task* asked = request.as<Task>()) {
        SmartPointer held(asked);
        request = nullptr;
        asked->finish();
    }
    gTaskManager.removeTask(this);
}

void TaskEscort::unitRemoved(UNITINFO* unit) {
    // The protected unit stays set, so a later endTurn can ask for a new escort.
    if (unit && unit == escort()) escortUnit = nullptr;
}

// Creation points --------------------------------------------------------------------------

Task* NewEscortTask(UNITINFO* unit, int32_t escortType) {
    if (!unit || !IsValidUnitType(escortType)) return nullptr;
    SmartPointer task(new TaskEscort(unit, escortType));
    gTaskManager.addTask(task.as<Task>());
    // The plain pointer carries no reference of its own; the task lives on through the manager
    // once the local pointer is gone.
    return task.as<Task>();
}

Task* NewSupportAttackTask(Task* attack, int16_t priority) {
    ++gSupportRequests;
    if (!attack) return nullptr;
    SmartPointer task(new TaskSupportAttack(attack, priority));
    gTaskManager.addTask(task.as<Task>());
    return task.as<Task>();
}

int32_t SupportAttackRequests() { return gSupportRequests; }
