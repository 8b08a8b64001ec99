// Requests for units of given types (TaskObtainUnits, task type 24).
#include "ai/unitrequests.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/createtasks.h"
#include "ai/killtask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/ticks.h"
#include "world/building.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** A holder's priority must be this much less urgent for its unit to be taken, and pending
 *  production this urgent to count. */
constexpr int32_t kUrgencyMargin = 250;
/** Turns a production must leave before the game ends; a Constructor needs more. */
constexpr int16_t kProductionSpareTurns = 5;
// Compared with the turns left on its own, without the build time, so a Constructor that would be
// built within 20 remaining turns is still refused.
constexpr int16_t kConstructorTurnsLeft = 25;
/** Wished types named in the status text. */
constexpr int kNamedWishes = 3;
// Lets findUnit tell a mobile unit that is carrying out a build order from a structure with the
// same order.
constexpr uint32_t kMobileKinds = kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;

bool isStationaryType(int32_t type) { return IsValidUnitType(type) && (gUnitTypes[type].flags & kStationary); }
bool isAirType(int32_t type) { return IsValidUnitType(type) && (gUnitTypes[type].flags & kMobileAirUnit); }
// Guards the indexing of gUnitCensus by team and by type; call it before reading a census entry.
bool inCensus(int team, int32_t type) {
    return team >= 0 && team < kCensusTeamCount && type >= 0 && type < kCensusTypeCount;
}

/** The list that holds units of the type. */
const SmartList& unitListFor(int32_t type) {
    // The stationary flag is tested first, so it decides even when a type has other kind flags. An
    // invalid type fails both tests and gets the mobile list.
    if (isStationaryType(type)) return gBuildingUnits;
    return isAirType(type) ? gAirEffectUnits : gMobileUnits;
}

// Gives 0 for an invalid team or type and for missing values. The turn checks then treat the build
// as taking no time, so callers must test elsewhere whether the type can be built.
int16_t turnsToBuild(int team, int32_t type) {
    if (team < 0 || team >= kTeamSlotCount || !IsValidUnitType(type)) return 0;
    const UnitValues* values = GetUnitValues(gTeams[team], type);
    return values ? values->turns : 0;
}

/** The priority value with the margin, kept inside 16 bits. */
int16_t withMargin(int16_t priority) {
    // A larger number is less urgent. The sum is made in 32 bits and then capped: 32700 + 250
    // gives 32767, where a plain 16-bit sum would wrap to a negative and therefore very urgent
    // priority.
    return int16_t(std::min<int32_t>(int32_t(priority) + kUrgencyMargin, INT16_MAX));
}

bool isMoveOrder(int32_t orders) {
    return orders == ORDER_MOVE || orders == ORDER_MOVE_TO_ENTER || orders == ORDER_PURSUE;
}

}  // namespace

// Without a parent the request belongs to team 0 at the orphan priority. With one, the stored
// priority is only -1, because getPriority asks the parent each time.
TaskObtainUnits::TaskObtainUnits(Task* parentTask, TaskSquare at)
    : Task(parentTask ? parentTask->team : 0, parentTask, parentTask ? int16_t(-1) : kOrphanPriority), site(at) {}

int16_t TaskObtainUnits::getPriority() {
    return parent.isNotNull() ? parent.as<Task>()->getPriority() : kOrphanPriority;
}

// The caller's buffer must hold at least 128 bytes. Each append is given the room left less one
// byte for the terminator, so long names are cut short instead of running over.
char* TaskObtainUnits::getStatusText(char* buffer) {
    constexpr size_t kSize = 128;
    std::snprintf(buffer, kSize, "Obtain units: ");
    if (wishList.count() == 0) {
        std::strncat(buffer, "(finished)", kSize - std::strlen(buffer) - 1);
        return buffer;
    }
    for (int i = 0; i < wishList.count() && i < kNamedWishes; ++i) {
        const int32_t type = wishList.at<int32_t>(i);
        if (i > 0) std::strncat(buffer, ", ", kSize - std::strlen(buffer) - 1);
        std::strncat(buffer, IsValidUnitType(type) ? gUnitTypes[type].singularName : "?",
                     kSize - std::strlen(buffer) - 1);
    }
    if (wishList.count() > kNamedWishes) std::strncat(buffer, "...", kSize - std::strlen(buffer) - 1);
    return buffer;
}

// The parent's answer counts only while something is still wished for; an empty list or a lost
// parent settles it at once.
bool TaskObtainUnits::isNeeded() {
    if (wishList.count() == 0 || parent.isNull()) return false;
    return parent.as<Task>()->isNeeded();
}

bool TaskObtainUnits::wishes(int32_t unitType) const { return wishCount(unitType) > 0; }

// Duplicates are meaningful: a list of tank, tank, scout gives 2 for the tank, and
// startUnitProduction uses that number as the most productions to start.
int16_t TaskObtainUnits::wishCount(int32_t unitType) const {
    int16_t count = 0;
    for (int i = 0; i < wishList.count(); ++i) {
        if (wishList.at<int32_t>(i) == unitType) ++count;
    }
    return count;
}

void TaskObtainUnits::removeWish(int i) { wishList.data()->removeAt(i); }

// A wish the team can neither build nor already owns is dropped silently, so the list may be
// shorter than the number of calls. Otherwise it could keep the request open, since endTurn ends
// it only when the list is empty.
void TaskObtainUnits::addWish(int32_t unitType) {
    if (!inCensus(team, unitType)) return;
    const UnitCensus& census = gUnitCensus[team];
    if (census.producible[unitType] || census.count[unitType] > 0) wishList.append(&unitType);
}

void TaskObtainUnits::addCreator(Task* creator) {
    if (creator) creators.append(creator);
}

// The order matters. The local pointers hold the request and its parent through the calls, and the
// parent link is cleared before childFinished, so code that calls back into the request already
// sees it as detached. Leaving the manager comes last.
void TaskObtainUnits::ended() {
    SmartPointer self(this);
    SmartPointer told(parent);
    parent = nullptr;
    if (Task* waiting = told.as<Task>()) waiting->childFinished(this);
    gTaskManager.removeTask(this);
}

void TaskObtainUnits::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    for (int i = 0; i < wishList.count(); ++i) {
        if (wishList.at<int32_t>(i) != unit->unit_type) continue;
        // The wish goes before the unit is handed over, so a parent that calls back from its
        // addUnit sees the shortened list. One unit satisfies one wish, even if its type is listed
        // several times.
        removeWish(i);
        if (Task* waiting = parent.as<Task>()) waiting->addUnit(unit);
        // The parent may already have ended the request inside its addUnit; its cleared link then
        // prevents a second ending.
        if (wishList.count() == 0 && parent.isNotNull()) ended();
        return;
    }
}

// Runs once until beginTurn sets beginPending again. Setting needsWork makes the next endTurn
// search for units and start productions anew.
void TaskObtainUnits::begin() {
    if (!beginPending) return;
    scheduleTurnEnd(true);
    needsWork = 1;
    beginPending = 0;
}

// Allows begin to run again and performs the work step at once. That step searches only if
// needsWork is still set; otherwise it just checks whether the request is over.
void TaskObtainUnits::beginTurn() {
    beginPending = 1;
    endTurn();
}

void TaskObtainUnits::childFinished(Task* child) { creators.remove(child); }

// Unlike ended(), this drops the parent without telling it that the request is done.
void TaskObtainUnits::finish() {
    SmartPointer self(this);
    creators.clear();
    wishList.data()->clear();
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskObtainUnits::endTurn() {
    SmartPointer self(this);
    // Emptying the list here makes both loops below pass over nothing, and the final test then
    // ends the request.
    if (parent.isNull() || !parent.as<Task>()->isNeeded()) wishList.data()->clear();
    if (needsWork) {
        // Units there are: from the last wish to the first. The parent may end the request
        // from its addUnit; the walk then stops.
        for (int i = wishList.count() - 1; i >= 0 && parent.isNotNull(); --i) {
            // A parent's addUnit can remove several wishes at once. If three wishes shrink to none
            // while index 2 is handled, index 1 is past the end and must be skipped.
            if (i >= wishList.count()) continue;
            UNITINFO* unit = findUnit(wishList.at<int32_t>(i), false);
            if (!unit) continue;
            SmartPointer held(unit);
            removeWish(i);
            // A unit taken from another task is freed from it and stopped first, so that it
            // reaches the parent without its old task or move. A unit without a task keeps its
            // order.
            if (unit->getCurrentTask()) {
                unit->clearTasks();
                if (unit->orders != ORDER_AWAIT) unit->issueOrders(ORDER_AWAIT, STATE_STOP);
            }
            if (Task* waiting = parent.as<Task>()) waiting->addUnit(unit);
        }
        // Types a production already works for.
        std::vector<int32_t> marked;
        // A type with a production listed here is passed over completely below, even if more units
        // of it are wished for than are being made.
        for (ListNode* node = creators.head(); node; node = node->nextNode()) {
            if (const TaskCreate* creator = AsCreateTask(node->item.as<Task>())) marked.push_back(creator->unitType);
        }
        auto isMarked = [&marked](int32_t type) { return std::find(marked.begin(), marked.end(), type) != marked.end(); };
        // Starting a production leaves the wish in the list; it is removed when a matching unit
        // arrives through addUnit or is found by a later search.
        for (int i = 0; i < wishList.count() && parent.isNotNull(); ++i) {
            const int32_t type = wishList.at<int32_t>(i);
            if (isMarked(type)) continue;
            // Structures and the constructor types are not marked, so each of their wishes is
            // checked by canProduceUnitType separately. Only teams below kPlayerTeamCount have a
            // computer player to pass a structure to.
            if (isStationaryType(type)) {
                if (gTaskManager.canProduceUnitType(type, team, getPriority()) && team < kPlayerTeamCount) {
                    gComputerPlayers[team].requestBuilding(type, site.x, site.y, this);
                }
            } else if (type == kConstructor || type == kEngineer || type == kAlienConstructor ||
                       type == kAlienEngineer) {
                if (gTaskManager.canProduceUnitType(type, team, getPriority())) {
                    if (Task* made = NewCreateUnitTask(type, this, site)) gTaskManager.addTask(made);
                }
            } else if (type == kSpawn || type == kPsiSpawn) {
                marked.push_back(type);
                if (Task* made = NewCreateSpawnTask(this, site)) gTaskManager.addTask(made);
            } else {
                // Marked because the call passes the whole wish count at once. Without the mark,
                // three tank wishes would ask three times for three tanks.
                marked.push_back(type);
                gTaskManager.startUnitProduction(type, wishCount(type), this, site);
            }
        }
        needsWork = 0;
    }
    if (wishList.count() == 0) ended();
}

bool TaskObtainUnits::isUnitAvailable(UNITINFO* unit, bool strict) {
    if (!unit || unit->team != team || unit->hits == 0 || (unit->status & kStatusOffMap)) return false;
    if (unit->orders != ORDER_AWAIT && !(isMoveOrder(unit->orders) && unit->state == STATE_READY)) return false;
    // A unit the kill task gave back this turn is not fetched for it again.
    if (RefusedByKillTask(parent.as<Task>(), unit)) return false;
    // A unit without a task can be taken at any priority, while a strict search refuses every unit
    // that has one.
    Task* holder = CurrentTaskOf(unit);
    if (!holder) return true;
    if (strict) return false;
    SmartPointer held(holder);
    // The holder must agree to the release and be less urgent than this request; at equal priority
    // it keeps the unit.
    return holder->canReleaseUnit(unit) && holder->comparePriority(getPriority()) > 0;
}

UNITINFO* TaskObtainUnits::findUnit(int32_t unitType, bool strict) {
    UNITINFO* best = nullptr;
    bool bestReady = false;
    int32_t bestCost = 0;
    for (ListNode* node = unitListFor(unitType).head(); node; node = node->nextNode()) {
        UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->unit_type != unitType) continue;
        const int32_t distance = StepDistance(site.x - unit->grid_x, site.y - unit->grid_y);
        int32_t cost = 0;
        bool ready = false;
        if (unit->team == team && (unit->flags & kMobileKinds) && unit->orders == ORDER_BUILD) {
            // A builder still at work is charged its distance plus its whole remaining build turns
            // times its maximum speed: distance 6, 3 turns and speed 8 cost 30. A ready unit costs
            // only its distance.
            cost = distance + (unit->build_time / kTicksPerTurn) * int32_t(unit->max_speed);
        } else if (isUnitAvailable(unit, strict)) {
            cost = distance;
            ready = true;
        } else {
            continue;
        }
        if (!best || cost < bestCost) {
            best = unit;
            bestReady = ready;
            bestCost = cost;
        }
    }
    // When a busy builder is cheapest, even a ready unit further away is not returned. The wish
    // then stays in the list.
    return bestReady ? best : nullptr;
}

TaskObtainUnits* AsUnitRequest(Task* task) {
    return task && task->getType() == kTaskObtainUnits ? dynamic_cast<TaskObtainUnits*>(task) : nullptr;
}

// The task manager's production checks ---------------------------------------------------

bool TaskManager::canProduceUnitType(int32_t unitType, int team, int16_t priority) {
    if (!inCensus(team, unitType) || !gUnitCensus[team].producible[unitType]) return false;
    const int16_t turnsLeft = TurnsLeftInGame();
    // For example, a type that takes 6 turns needs at least 11 turns left.
    if (turnsLeft < turnsToBuild(team, unitType) + kProductionSpareTurns) return false;
    if (unitType == kConstructor && turnsLeft < kConstructorTurnsLeft) return false;
    int32_t counted = 0;
    const SmartList& units = isStationaryType(unitType) ? gBuildingUnits : gMobileUnits;
    for (ListNode* node = units.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->team != team || unit->unit_type != unitType) continue;
        if (!unit->getCurrentTask()) return false;  // it will be found instead
        ++counted;
    }
    // Widens the range of requests and productions that count: a priority of 1000 includes those
    // up to 1250.
    const int16_t urgent = withMargin(priority);
    int32_t wanted = 0;
    for (ListNode* node = requests.head(); node; node = node->nextNode()) {
        TaskObtainUnits* request = AsUnitRequest(node->item.as<Task>());
        if (request && request->team == team && request->comparePriority(urgent) <= 0) {
            wanted += request->wishCount(unitType);
        }
    }
    for (ListNode* node = tasks.head(); node; node = node->nextNode()) {
        Task* task = node->item.as<Task>();
        const int type = task->getType();
        if (task->team != team || (type != kTaskCreateBuilding && type != kTaskCreateUnit)) continue;
        TaskCreate* creator = AsCreateTask(task);
        if (!creator || creator->unitType != unitType) continue;
        // A production already started blocks another one whatever its priority; one not yet
        // started blocks it only when it is urgent enough.
        if (creator->isStarted() || creator->comparePriority(urgent) <= 0) return false;
    }
    // Units found here all have tasks, so new ones are justified only if the wishes at least equal
    // them: with 3 owned, 2 wishes refuse and 3 allow.
    if (wanted < counted) return false;
    return !(team < kPlayerTeamCount && gComputerPlayers[team].isShortOfMaterial());
}

int16_t TaskManager::startUnitProduction(int32_t unitType, int16_t count, Task* request, TaskSquare site) {
    if (!request) return 0;
    const int team = request->team;
    // No spare turns are added here, unlike in canProduceUnitType: a build that takes exactly the
    // turns left is accepted.
    if (turnsToBuild(team, unitType) > TurnsLeftInGame()) return 0;
    const int16_t urgent = withMargin(request->getPriority());
    std::vector<int32_t> pending;
    for (ListNode* node = tasks.head(); node; node = node->nextNode()) {
        Task* task = node->item.as<Task>();
        if (task->team != team || task->getType() != kTaskCreateUnit || task->comparePriority(urgent) > 0) continue;
        if (const TaskCreate* creator = AsCreateTask(task)) pending.push_back(creator->unitType);
    }
    const int16_t builder = BuilderOfType(unitType);
    const SmartArray made = BuildableTypes(builder);
    int32_t factories = 0;
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        const UNITINFO* unit = node->item.as<UNITINFO>();
        if (unit->team == team && unit->unit_type == builder) ++factories;
    }
    int32_t busy = 0;
    // Only pending productions that the same builder type can make are counted, since others do
    // not compete for these factories.
    for (const int32_t type : pending) {
        for (int i = 0; i < made.count(); ++i) {
            if (made.at<int32_t>(i) == type) {
                ++busy;
                break;
            }
        }
    }
    // Allows two productions per factory plus one, less those pending, up to the count asked for.
    // With 2 factories, 3 pending and 4 wanted, 4 - 3 + 1 = 2 are started. With no factory and
    // nothing pending the result is still 1.
    const int32_t n = std::min<int32_t>(factories * 2 - busy + 1, count);
    if (n <= 0) return 0;
    for (int32_t i = 0; i < n; ++i) {
        if (Task* production = NewCreateUnitTask(unitType, request, site)) addTask(production);
    }
    return int16_t(n);
}
