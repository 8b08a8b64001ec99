// The unit production task: a factory asked for, the production ordered and watched, the new
// unit brought out, escorted and handed to the task manager.
#include "ai/unitproduction.h"

#include <cstdio>

#include "ai/activatetask.h"
#include "ai/buildingtask.h"
#include "ai/planner.h"
#include "ai/supporttasks.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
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

/** Whether the unit's build list holds an entry of the type. */
bool listsType(const UNITINFO* unit, int32_t type) {
    for (int i = 0; i < unit->build_list.count(); ++i)
        if (unit->build_list.at<BuildListEntry>(i).type == type) return true;
    return false;
}

/** The double build rate needs this difficulty and more than this much stored material. */
constexpr int32_t kFastRateOpponent = 2;
constexpr int32_t kFastRateMaterial = 100;
constexpr int16_t kFastRate = 2, kNormalRate = 1;

bool isStationary(const UNITINFO* unit) { return unit && (unit->flags & kStationary); }

// Outside turn-based play each team may act at any time.
bool isTeamsTurn(int team) { return gPlayMode != kPlayTurnBased || gTurnTeam == team; }

}  // namespace

// Both slots are set to -1 first, so the caller need not prepare the array, and addUnit skips the
// slots left at -1. The alien types get the alien counterparts of the same escorts.
void ProductionEscortTypes(int32_t unitType, int32_t escorts[2]) {
    escorts[0] = escorts[1] = -1;
    switch (unitType) {
        case kMissileCrawler:
        case kScanner:
            escorts[0] = kTank;
            escorts[1] = kMobileAntiAircraft;
            break;
        case kMobileAntiAircraft:
        case kEscort:
        case kGroundAttackPlane:
        case kAwacs: escorts[0] = kFighter; break;
        case kAlienMobileAntiAircraft:
        case kAlienEscort:
        case kAlienGroundAttackPlane:
        case kAlienAwacs: escorts[0] = kAlienFighter; break;
        case kAlienScanner:
        case kBiobombCrawler:
            escorts[0] = kShockTank;
            escorts[1] = kAlienMobileAntiAircraft;
            break;
        default: break;
    }
}

TaskCreateUnit::TaskCreateUnit(int32_t type, Task* parentTask, TaskSquare square) : TaskCreate(type, parentTask, square) {}

// For a factory that is already building: the task starts in the producing state, skips the
// factory request and takes the factory's square as its site.
TaskCreateUnit::TaskCreateUnit(Task* parentTask, UNITINFO* producing) : TaskCreate(parentTask, producing) {
    state = kCreateUnitProducing;
    if (producing) site = TaskSquare{producing->grid_x, producing->grid_y};
}

// The parent's priority is asked for at each call, so the production follows it when it changes;
// the stored one serves when the parent is gone.
int16_t TaskCreateUnit::getPriority() {
    Task* owner = parent.as<Task>();
    return owner ? owner->getPriority() : priority;
}

// The buffer must hold 80 bytes; longer text is cut. An invalid type leaves the name empty.
char* TaskCreateUnit::getStatusText(char* buffer) {
    const char* name = IsValidUnitType(unitType) ? gUnitTypes[unitType].singularName : "";
    const UNITINFO* plant = factory();
    std::snprintf(buffer, 80, "Create a %s%s", name ? name : "", plant && plant->build_rate > 1 ? " at x2 rate" : "");
    return buffer;
}

void TaskCreateUnit::begin() {
    if (UNITINFO* plant = factory()) plant->pushTask(this);
    scheduleTurnStart(true);
}

void TaskCreateUnit::endTurn() {
    SmartPointer self(this);
    if (state == kCreateUnitNew) {
        // The holder keeps the task alive while abandon or addTask may drop it from the manager.
        const int16_t builder = BuilderOfType(unitType);
        if (builder < 0) {
            abandon();  // nothing builds the type
            return;
        }
        auto* request = new TaskObtainUnits(this, site);
        SmartPointer held(request);
        request->addWish(builder);
        // The state is set before the request is handed over, because addUnit accepts a factory in
        // this state alone.
        state = kCreateUnitFactoryRequested;
        gTaskManager.addTask(request);
    }
    // Adding the request may have ended this task, so it is checked only while the manager still
    // lists it.
    if (state != kCreateUnitFinished && gTaskManager.tasks.findNode(this)) checkProduction();
}

void TaskCreateUnit::beginTurn() {
    SmartPointer self(this);
    // startProduction leaves this state unchanged while material or power is short, so each turn
    // start tries again.
    if (state == kCreateUnitFactoryHeld) {
        startProduction();
    } else if (state == kCreateUnitProducing) {
        UNITINFO* plant = factory();
        // A finished unit hangs on the factory's parent_unit until it is brought out. TaskActivate
        // does that, and the unit comes back through addUnit or giveOrders.
        UNITINFO* made = plant ? plant->parent_unit.as<UNITINFO>() : nullptr;
        if (plant && plant->state == STATE_BUILT && made) {
            state = kCreateUnitBringingOut;
            made->pushTask(this);
            gTaskManager.addTask(new TaskActivate(made, this, plant));
        } else if (plant && plant->state != STATE_BUILT && !listsType(plant, unitType)) {
            // The factory's build list lost the entry (a halt for another production clears
            // the whole list): the production would wait on it for ever, so it is ordered
            // again.
            state = kCreateUnitFactoryHeld;
            startProduction();
        }
    }
    // startProduction can abandon the task, hence the test before going on to the turn end work.
    if (gTaskManager.tasks.findNode(this)) endTurn();
}

void TaskCreateUnit::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    if (state == kCreateUnitFactoryRequested && isStationary(unit)) {
        producer = unit;
        state = kCreateUnitFactoryHeld;
        // The need may have passed while the factory was being found. checkProduction then
        // abandons the task and the factory is not claimed.
        if (checkProduction()) {
            unit->pushTask(this);
            startProduction();
        }
        return;
    }
    // A factory that arrives after the end is released at once, so it does not stay tied to this
    // task.
    if (state == kCreateUnitFinished) {
        if (isStationary(unit)) gTaskManager.releaseUnit(unit, false);
        return;
    }
    if (unit->unit_type != unitType) return;
    // The state changes before the escorts and the release, so that a giveOrders call during them
    // returns at once instead of handling the unit twice.
    state = kCreateUnitFinished;
    int32_t escorts[2];
    ProductionEscortTypes(unitType, escorts);
    for (int32_t escort : escorts) {
        if (escort >= 0) NewEscortTask(unit, escort);
    }
    unit->removeTask(this, false);
    gTaskManager.releaseUnit(unit, false);
    abandon();
}

// The answer is false in every case: the call is just a way into addUnit for the new unit or
// beginTurn for the factory.
bool TaskCreateUnit::giveOrders(UNITINFO* unit) {
    if (state == kCreateUnitFinished || !unit) return false;
    SmartPointer self(this);
    if (unit->unit_type == unitType) {
        addUnit(unit);
    } else if (unit == factory()) {
        beginTurn();
    }
    return false;
}

void TaskCreateUnit::startProduction() {
    UNITINFO* plant = factory();
    if (!plant || !isTeamsTurn(team) || team >= kPlayerTeamCount) return;
    SmartPointer self(this);
    SmartPointer held(plant);
    ComputerPlayer& planner = gComputerPlayers[team];
    // Short material delays a type the team already owns; the first unit of a type is ordered all
    // the same.
    const bool have = team < kCensusTeamCount && IsValidUnitType(unitType) && gUnitCensus[team].count[unitType] > 0;
    if (have && planner.isShortOfMaterial()) return;  // waits for material
    if (planner.needsPower(unitType)) return;          // waits for power
    if (IsProducerRedundant(unitType, plant->unit_type, team)) {
        abandon();
        return;
    }
    state = kCreateUnitProducing;
    int16_t rate = kNormalRate;
    const UnitCatalogue* catalogue = gTeams[team].catalogue;
    const Complex* complex = catalogue ? catalogue->complex() : nullptr;
    // Stored material is compared in whole storage units, so exactly 100 still gives the normal
    // rate and 101 the double one.
    if (gSettings.getInt(kSettingOpponent) >= kFastRateOpponent && complex &&
        complex->material.storage / ResourceLedger::kStorageUnit > kFastRateMaterial && !planner.isShortOfMaterial()) {
        rate = kFastRate;
    }
    plant->build_rate = rate;
    const BuildListEntry entry{unitType, 0};
    plant->build_list.append(&entry);
    // The build order is given just for the first entry. With others ahead of it the list is
    // already in work and the new entry waits its turn.
    if (plant->build_list.count() == 1) plant->orderBuild();
    if (Task* manager = planner.findBaseManager(plant->grid_x, plant->grid_y)) manager->scheduleTurnStart(true);
}

bool TaskCreateUnit::checkProduction() {
    // Relies on the order of the state values: past producing there is nothing left to stop.
    if (state > kCreateUnitProducing) return true;
    if (!isTeamsTurn(team)) return true;
    const UnitValues* values =
        IsValidUnitType(unitType) && team < kTeamSlotCount ? GetUnitValues(gTeams[team], unitType) : nullptr;
    Task* owner = parent.as<Task>();
    // The unit must be ready before the last turn: 5 build turns pass with 6 turns left and fail
    // with 5. The parent must also still need it.
    if (values && values->turns < TurnsLeftInGame() && owner && owner->isNeeded()) return true;
    UNITINFO* plant = factory();
    if (plant && state == kCreateUnitProducing) {
        // Production counts as begun once the remaining build time differs from the full one,
        // which is the build turns times the ticks per turn.
        const bool begun = plant->build_time != int32_t(GetBuildTurns(unitType, team)) * kTicksPerTurn;
        if (plant->state != STATE_READY || begun) return true;  // begun production goes on
    }
    SmartPointer self(this);
    // The halt comes before abandon, while the task still has its factory.
    if (plant && state == kCreateUnitProducing) plant->issueOrders(ORDER_HALT_BUILD, STATE_STOP_BUILD);
    abandon();
    return false;
}

void TaskCreateUnit::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    if (unit == factory()) {
        producer = nullptr;
        // Also covers a loss before or during production. The return keeps the task alive, unlike
        // a loss while the unit comes out.
        if (state <= kCreateUnitProducing) {
            state = kCreateUnitNew;  // the next turn end asks for a factory again
            return;
        }
    }
    // The factory or the new unit lost while the unit comes out: a production left waiting
    // would block its type for the rest of the game.
    if (state == kCreateUnitBringingOut) abandon();
}

// The caller has to add the task to the manager; NewFactoryProductionTask below adds its own. Null
// for an invalid type or without a request.
Task* NewCreateUnitTask(int32_t unitType, Task* request, TaskSquare site) {
    if (!IsValidUnitType(unitType) || !request) return nullptr;
    return new TaskCreateUnit(unitType, request, site);
}

// The factory needs a build list entry, since this task watches a production and does not order
// one at the start.
Task* NewFactoryProductionTask(Task* parent, UNITINFO* factory) {
    if (!factory || factory->build_list.count() == 0) return nullptr;
    auto* task = new TaskCreateUnit(parent, factory);
    gTaskManager.addTask(task);
    return task;
}

void TaskCreateUnit::finish() {
    // Set first, so that calls coming back during the base finish find the task closed.
    state = kCreateUnitFinished;
    TaskCreate::finish();
}
