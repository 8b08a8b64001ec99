// The base planner of a computer team.
#include "ai/basemanager.h"

#include <cstring>

#include "ai/assistants.h"
#include "ai/buildingtask.h"
#include "ai/materialstate.h"
#include "ai/planner.h"
#include "ai/searchtasks.h"
#include "ai/sitesearch.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/building.h"
#include "world/deposits.h"
#include "world/orders.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** Priorities of the planner's own plans. */
constexpr int16_t kLightFactoryPriority = 2048;
constexpr int16_t kFactoryPriority = 3840;
constexpr int16_t kRepairBuildingPriority = 4608;
constexpr int16_t kResearchPriority = 4864;
constexpr int16_t kGoldPriority = 4096;
constexpr int16_t kStoragePriority = 2560;
/** How far above its own priority a request counts the plans waiting for builders. */
constexpr int16_t kRequestPriorityWindow = 250;
/** The defence searches' need value when a site is moved. */
constexpr int16_t kMovedDefenceNeed = 5;
/** No storage is planned once the base holds this much. */
constexpr int32_t kStorageCapacityLimit = 500;
/** Orders of a factory waiting to produce. */
constexpr int32_t kOrdersFactoryWaiting = 17;
/** A complex's stored material per whole unit, and per unit of the shortage test. */
constexpr int32_t kShortStorageUnit = 25600;

// Yields 0 for a team or type outside the census table, so callers can pass slots and types
// without checking them first.
int32_t CountOf(int team, int32_t type) {
    return team >= 0 && team < kCensusTeamCount && type >= 0 && type < kCensusTypeCount ? gUnitCensus[team].count[type] : 0;
}

bool IsRawMiningType(int32_t type) { return type == kMiningStation || type == kMaterialHarvester; }

bool StoresMaterial(int32_t type) { return IsValidUnitType(type) && gUnitTypes[type].storageKind == kStorageMaterial; }

bool IsRadarSiteType(int32_t type) { return type == kRadarStation || type == kRadarPod; }

// Both range tests lean on the order of the unit type numbers: a type inserted between kGunTurret
// and kMissileTurret, or between kEwPod and kAntiAirPod, would be sent to the defence search by
// findSiteOfType.
bool IsDefenceSiteType(int32_t type) {
    return (type >= kGunTurret && type <= kMissileTurret) || (type >= kEwPod && type <= kAntiAirPod);
}

/** The known raw material under the 2 x 2 block at the square. */
int16_t KnownRawAt(int team, TaskSquare at) {
    int16_t raw = 0, gold = 0;
    SumMineralsAround(at.x, at.y, &raw, &gold, false, team);
    return raw;
}

// Calls visit for the create tasks in the list and skips other items. The methods here append to
// planned only after such a walk is over, so the list does not change under it.
template <class Visit>
void ForEachPlanned(const SmartList& planned, Visit&& visit) {
    WalkList(planned, [&](SmartObject* item) {
        if (TaskCreate* task = AsCreateTask(dynamic_cast<Task*>(item))) visit(task);
        return false;
    });
}

}  // namespace

TaskManageBuildings::TaskManageBuildings(int16_t teamSlot, TaskSquare at)
    : Task(teamSlot, nullptr, kBaseManagerPriority), centre(int32_t(PackSquare(at.x, at.y))) {}

TaskManageBuildings* AsBaseManager(Task* task) {
    return task && task->getType() == kTaskManageBuildings ? dynamic_cast<TaskManageBuildings*>(task) : nullptr;
}

int16_t TaskManageBuildings::getMemoryUse() { return int16_t(4 * (structures.count() + planned.count()) - 16); }

char* TaskManageBuildings::getStatusText(char* buffer) {
    std::strcpy(buffer, "Manage buildings.");
    return buffer;
}

void TaskManageBuildings::getBounds(TaskBounds* bounds) {
    const int32_t x = SquareX(centre), y = SquareY(centre);
    *bounds = TaskBounds{x, y, x + 1, y + 1};
}

// The defence and radar assistants join here once they exist; until then the base plans
// no defences of its own.
void TaskManageBuildings::begin() {
    scheduleTurnStart(true);
    AddBaseAssistants(this);
}

// Takes in two kinds of unit. A stationary one joins structures once, and gets a production task
// if it is already building or waiting to produce. Any other unit is handled as a builder at work:
// it gets a TaskCreateBuilding with this planner as parent and manager, and that task enters
// planned so that the counts see it.
void TaskManageBuildings::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    if (unit->flags & kStationary) {
        for (ListNode* node = structures.head(); node; node = node->nextNode()) {
            if (node->item.get() == unit) return;
        }
        structures.append(unit);
        if (unit->orders == ORDER_BUILD || unit->orders == kOrdersFactoryWaiting) NewFactoryProductionTask(this, unit);
        return;
    }
    // A constructor already at work is adopted, once.
    if (AsBuildingTask(CurrentTaskOf(unit))) return;
    SmartPointer task(new TaskCreateBuilding(unit, this));
    planned.append(task.get());
    gTaskManager.addTask(task.as<Task>());
}

// Makes one planning step and then schedules the turn end, where planStorage runs. planStep may
// itself ask for another turn start, which brings control back here.
void TaskManageBuildings::beginTurn() {
    SmartPointer self(this);
    planStep();
    scheduleTurnEnd(false);
}

// A construction reports here both when it is done and when it is given up. Leaving planned frees
// its place in countPlanned and in the builder limit of planBuilding; if it stayed, the type would
// count as planned for good.
void TaskManageBuildings::childFinished(Task* child) {
    if (child && child->getType() == kTaskCreateBuilding) planned.remove(child);
}

void TaskManageBuildings::endTurn() {
    SmartPointer self(this);
    planStorage();
}

// The self pointer keeps the planner alive while its lists and parent are released and the task
// manager drops it. The assistants are finished before the lists are emptied.
void TaskManageBuildings::finish() {
    SmartPointer self(this);
    FinishBaseAssistants(this);
    structures.clear();
    planned.clear();
    parent = nullptr;
    gTaskManager.removeTask(this);
}

void TaskManageBuildings::unitRemoved(UNITINFO* unit) { RemoveUnitFromTaskList(structures, unit); }
void TaskManageBuildings::unitDestroyed(UNITINFO* unit) { RemoveUnitFromTaskList(structures, unit); }

// Power and factories come first, and together they make at most one plan per step: a success asks
// for another turn start and returns, so that the next step counts the new plan before it chooses
// again. The material state is refreshed only in a step where neither planned, and then decides
// between mining and research or gold.
void TaskManageBuildings::planStep() {
    if (planPower() || planFactories()) {
        scheduleTurnStart(false);
        return;
    }
    updateMaterialState();
    if (materialShort) {
        planMining();
    } else {
        planResearchOrGold();
    }
}

// Keeps the output of one Power Plant in reserve: with a consumption of 10 and a plant value of 6,
// a capacity of 16 is enough and 15 leads to a plan. Without values for the plant the reserve is
// 0.
bool TaskManageBuildings::planPower() {
    const Complex* complex = TeamComplex(team);
    if (!complex) return false;
    const UnitValues* plant = TeamValues(team, kPowerPlant);
    if (complex->power_capacity >= complex->power_consumption + (plant ? plant->power : 0)) return false;
    if (CanTeamProduce(team, kPowerPlant) && countPlanned(kPowerPlant, kPowerPlanPriority) == 0) {
        return planBuilding(kPowerPlant, this, kPowerPlanPriority);
    }
    // Reached when the team cannot produce a plant or one already counts as planned, so a plant
    // and a pod can be under way together. A plant that planBuilding refuses does not lead here.
    if (CanTeamProduce(team, kPowerPod) && countPlanned(kPowerPod, kPowerPlanPriority) == 0) {
        return planBuilding(kPowerPod, this, kPowerPlanPriority);
    }
    return false;
}

// The census covers the whole team, while the plans are those of this base alone.
int32_t TaskManageBuildings::countWithPlanned(int32_t type, int16_t priorityValue) {
    return CountOf(team, type) + countPlanned(type, priorityValue);
}

bool TaskManageBuildings::planIfMissing(int32_t type, int16_t priorityValue) {
    if (!CanTeamProduce(team, type) || countWithPlanned(type, priorityValue) != 0) return false;
    return planBuilding(type, this, priorityValue);
}

// The order of the tests is the build order, and each || stops at the first success, so one call
// plans one structure at most. Both types of a pair can be named because planIfMissing passes over
// what the team cannot produce. materialShort is the value left by the last updateMaterialState,
// since planStep calls this first.
bool TaskManageBuildings::planFactories() {
    if (structures.count() == 0 || materialShort) return false;
    if (planIfMissing(kLightUnitsPlant, kLightFactoryPriority) || planIfMissing(kLightBreeder, kLightFactoryPriority) ||
        planIfMissing(kHeavyUnitsPlant, kFactoryPriority) || planIfMissing(kHeavyBreeder, kFactoryPriority)) {
        return true;
    }
    // These counts include plans as well as units. With a priority of 0, a plan that has not
    // started counts only if its comparePriority(0) is not positive.
    const int32_t light = countWithPlanned(kLightUnitsPlant, 0) + countWithPlanned(kLightBreeder, 0);
    const int32_t heavy = countWithPlanned(kHeavyUnitsPlant, 0) + countWithPlanned(kHeavyBreeder, 0);
    if (light > 0 && heavy > 0 &&
        (planIfMissing(kAirUnitsPlant, kFactoryPriority) || planIfMissing(kAirBreeder, kFactoryPriority) ||
         planIfMissing(kResearchCenter, kResearchPriority) || planIfMissing(kResearchStations, kResearchPriority))) {
        return true;
    }
    // Only slots below kPlayerTeamCount have a computer player record; another team takes 0
    // instead of reading past the table.
    const int32_t strategy = team < kPlayerTeamCount ? gComputerPlayers[team].strategy : 0;
    if (strategy == kStrategyAir &&
        (planIfMissing(kAirUnitsPlant, kFactoryPriority) || planIfMissing(kAirBreeder, kFactoryPriority))) {
        return true;
    }
    if (strategy == kStrategySea &&
        (planIfMissing(kShipyard, kFactoryPriority) || planIfMissing(kSeaBreeder, kFactoryPriority))) {
        return true;
    }
    static constexpr int32_t kRepairAfter[][2] = {
        {kDepot, kHeavyUnitsPlant}, {kHive, kHeavyBreeder}, {kHangar, kAirUnitsPlant},
        {kNest, kAirBreeder},       {kDock, kShipyard},     {kSeaPen, kSeaBreeder},
    };
    // Each pair is the structure to plan and the factory that calls for it, tried in table order.
    // With a Shipyard and no Dock, the pair {kDock, kShipyard} plans a Dock, provided the earlier
    // pairs planned nothing.
    for (const auto& pair : kRepairAfter) {
        if (countWithPlanned(pair[1], 0) != 0 && planIfMissing(pair[0], kRepairBuildingPriority)) return true;
    }
    const int32_t air = countWithPlanned(kAirUnitsPlant, 0) + countWithPlanned(kAirBreeder, 0);
    return air > 0 && (planIfMissing(kShipyard, kFactoryPriority) || planIfMissing(kSeaBreeder, kFactoryPriority));
}

// Sets materialThreshold for checkMaterialRecovered, and materialShort for planStep, planFactories
// and siteInfo. Without a complex both keep their last values.
void TaskManageBuildings::updateMaterialState() {
    Complex* complex = TeamComplex(team);
    if (!complex) return;
    // The two sums differ in their start value and in idle constructors, which add to wanted
    // alone. With one idle mobile constructor, one building whose first list entry costs 6 per
    // turn and a power production of 21, which rounds up to 3, demand is 2 + 6 + 3 = 11 and wanted
    // is 3 + 6 + 3 = 12.
    int32_t demand = 2, wanted = 0;
    auto producers = [&](const SmartList& units, int32_t idleWant) {
        for (ListNode* node = units.head(); node; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            if (!unit || unit->team != team || !(unit->flags & kConstructorUnit)) continue;
            if (unit->build_list.count() > 0) {
                const UnitValues* values = TeamValues(team, unit->build_list.at<BuildListEntry>(0).type);
                const int32_t cost = values ? values->build_cost_per_turn : 0;
                demand += cost;
                wanted += cost;
            } else {
                wanted += idleWant;
            }
        }
    };
    producers(gMobileUnits, 3);
    producers(gBuildingUnits, 4);
    int32_t plannedRaw = 0;
    ForEachPlanned(planned, [&](TaskCreate* task) {
        if (IsRawMiningType(task->unitType)) plannedRaw += KnownRawAt(team, task->getPosition());
    });
    const int32_t power = (complex->power_production + 9) / 10;
    demand += power;
    wanted += power;
    materialThreshold = int16_t(MaterialThreshold(demand, complex->material.production, complex->material.capacity));
    MaterialFigures figures;
    figures.wanted = wanted;
    figures.production = complex->material.production;
    figures.plannedRaw = plannedRaw;
    figures.storage = complex->material.storage;
    const UnitValues* plant = TeamValues(team, kPowerPlant);
    figures.plantPower = plant ? plant->power : 0;
    figures.powerConsumption = complex->power_consumption;
    materialShort = IsMaterialShort(figures) ? 1 : 0;
}

// Below opponent setting 2 a mine that counts as planned blocks the next. If local human teams
// play, standing and planned mines together stay under MiningTarget, which is given the mine count
// of the human team with the most. With no such team only the limits of planBuilding hold.
bool TaskManageBuildings::planMining() {
    const int32_t a = CountOf(team, kMaterialHarvester), b = CountOf(team, kMiningStation);
    const int32_t c = countPlanned(kMiningStation, kMiningPriority) + countPlanned(kMaterialHarvester, kMiningPriority);
    const int opponent = int(gSettings.getInt(kSettingOpponent));
    if (opponent < 2 && c > 0) return false;
    bool humans = false;
    int32_t e = 0;
    for (int slot = 0; slot < kPlayerTeamCount; ++slot) {
        if (gTeams[slot].kind != kTeamLocalHuman) continue;
        humans = true;
        e = std::max(e, CountOf(slot, kMiningStation) + CountOf(slot, kMaterialHarvester));
    }
    if (humans && a + b + c >= MiningTarget(opponent, e)) return false;
    // Plans do not count here, so the first-mine priority stays in use until the census shows a
    // mine.
    const int16_t p = a + b != 0 ? kMiningPriority : kFirstMiningPriority;
    if (CanTeamProduce(team, kMaterialHarvester)) return planBuilding(kMaterialHarvester, this, p);
    if (CanTeamProduce(team, kMiningStation)) return planBuilding(kMiningStation, this, p);
    return false;
}

// With no upgrade chosen it goes for research, and with one the team cannot yet pay for it goes
// for gold. If the gold suffices, or there is no catalogue, type stays -1 and nothing is planned.
bool TaskManageBuildings::planResearchOrGold() {
    int32_t type = -1;
    int16_t p = 0;
    if (team < 0 || team >= kTeamSlotCount) return false;
    const ChosenUpgrade& upgrade = gTeams[team].chosen_upgrade;
    if (upgrade.unitType == -1) {
        type = CanTeamProduce(team, kResearchStations) ? kResearchStations : CanTeamProduce(team, kResearchCenter) ? kResearchCenter : -1;
        p = kResearchPriority;
    } else {
        const UnitCatalogue* catalogue = gTeams[team].catalogue;
        if (catalogue && catalogue->gold < upgrade.cost) {
            type = CanTeamProduce(team, kGoldHarvester) ? kGoldHarvester : kGoldMiningStation;
            p = kGoldPriority;
        }
    }
    if (type < 0 || countPlanned(type, p) != 0) return false;
    return planBuilding(type, this, p);
}

// Plans a store when the base mines and its stores are at least three quarters full. With a
// capacity of 100, 74 stored gives 296 < 300 and no plan, while 75 gives 300 and goes on. A mining
// base without a store also goes on, as 0 < 0 is false.
bool TaskManageBuildings::planStorage() {
    int32_t production = 0, stored = 0, capacity = 0;
    for (ListNode* node = structures.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (!unit) continue;
        if (IsRawMiningType(unit->unit_type)) production += unit->raw_mining;
        if (StoresMaterial(unit->unit_type)) {
            stored += unit->storage;
            const UnitValues* values = TeamValues(team, unit->unit_type);
            capacity += values ? values->storage : 0;
        }
    }
    // A planned store adds its capacity before it stands, which stops repeated plans: 80 of 100
    // would ask for a store, but with another 50 planned 320 < 450 holds. A planned mine adds to
    // production only once started.
    ForEachPlanned(planned, [&](TaskCreate* task) {
        if (IsRawMiningType(task->unitType) && task->isStarted()) production += KnownRawAt(team, task->getPosition());
        if (StoresMaterial(task->unitType)) {
            const UnitValues* values = TeamValues(team, task->unitType);
            capacity += values ? values->storage : 0;
        }
    });
    if (production <= 0 || stored * 4 < capacity * 3 || capacity >= kStorageCapacityLimit) return false;
    if (CanTeamProduce(team, kMaterialStorage)) return planBuilding(kMaterialStorage, this, kStoragePriority);
    if (CanTeamProduce(team, kStorageUnit)) return planBuilding(kStorageUnit, this, kStoragePriority);
    return false;
}

// materialLow remembers that the stock fell below the threshold, so the new turn start comes once,
// on the way back up. With a threshold of 5, a stock of 4 sets the flag, 5 clears it and starts
// the turn, and a later 6 does nothing.
void TaskManageBuildings::checkMaterialRecovered() {
    const Complex* complex = TeamComplex(team);
    if (!complex) return;
    if (complex->material.storage / ResourceLedger::kStorageUnit < materialThreshold) {
        materialLow = 1;
    } else if (materialLow) {
        materialLow = 0;
        gTaskManager.beginTeamTurn(team);
    }
}

// A started plan counts whatever its priority, and plans made for other tasks count like the
// planner's own.
int16_t TaskManageBuildings::countPlanned(int32_t type, int16_t priorityValue) {
    int16_t count = 0;
    ForEachPlanned(planned, [&](TaskCreate* task) {
        if (task->unitType == type && (task->isStarted() || task->comparePriority(priorityValue) <= 0)) ++count;
    });
    return count;
}

// Refuses without changing anything when the type cannot be built, the game is too short for it,
// too many requests wait or no site is found. The site search runs last, so a refused request does
// not cost one. The given task becomes the parent of the construction and this planner its
// manager.
bool TaskManageBuildings::planBuilding(int32_t type, Task* task, int16_t priorityValue) {
    if (!IsUnitTypeBuildable(type)) return false;
    const UnitValues* values = TeamValues(team, type);
    if (values && TurnsLeftInGame() < values->turns) return false;
    const int16_t builder = BuilderOfType(type);
    if (builder < 0) return false;
    int32_t waiting[kCensusTypeCount] = {};
    ForEachPlanned(planned, [&](TaskCreate* planTask) {
        if (planTask->unitType >= 0 && planTask->unitType < kCensusTypeCount &&
            planTask->comparePriority(int16_t(priorityValue + kRequestPriorityWindow)) <= 0) {
            ++waiting[planTask->unitType];
        }
    });
    int32_t builders = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        if (unit && unit->team == team && unit->unit_type == builder) ++builders;
    }
    const SmartArray buildable = BuildableTypes(builder);
    int32_t sum = 0;
    for (int16_t i = 0; i < buildable.count(); ++i) {
        const int32_t built = buildable.at<int32_t>(i);
        if (built >= 0 && built < kCensusTypeCount) sum += waiting[built];
    }
    // The sum covers all types this builder can make, not just the requested one. With no builder
    // one request may wait, with one builder three, and with two builders five.
    if (sum >= 2 * builders + 1) return false;
    TaskSquare at;
    if (!findSiteOfType(type, nullptr, priorityValue, &at)) return false;
    SmartPointer made(new TaskCreateBuilding(task, priorityValue, type, at, this));
    planned.append(made.get());
    gTaskManager.addTask(made.as<Task>());
    return true;
}

// The result points at the planner's own lists, so it must not outlive the planner. Here it is
// made afresh for each search.
BaseSiteInfo TaskManageBuildings::siteInfo() const {
    BaseSiteInfo info;
    info.team = team;
    info.structures = &structures;
    info.planned = &planned;
    info.centre = centre;
    info.shortOfMaterial = materialShort != 0;
    if (team >= 0 && team < kPlayerTeamCount) {
        const ComputerPlayer& player = gComputerPlayers[team];
        info.attackFocus = int32_t(PackSquare(player.attackFocusX, player.attackFocusY));
    }
    return info;
}

bool TaskManageBuildings::findSite(int32_t type, Task* requester, TaskSquare* out, int16_t priorityValue) {
    BuildingSiteSearch search(siteInfo());
    int32_t packed = 0;
    if (!search.findSite(type, requester, &packed, priorityValue)) return false;
    *out = TaskSquare{SquareX(packed), SquareY(packed)};
    return true;
}

bool TaskManageBuildings::findSiteFor(TaskCreateBuilding* task, TaskSquare* out) {
    return task && out && findSiteOfType(task->unitType, task, task->getPriority(), out);
}

// Picks one of three searches, which take different arguments. The square is written only on
// success, so a caller's old value survives a failure.
bool TaskManageBuildings::findSiteOfType(int32_t type, Task* requester, int16_t priorityValue, TaskSquare* out) {
    BuildingSiteSearch search(siteInfo());
    int32_t packed = 0;
    bool found = false;
    if (IsRadarSiteType(type)) {
        found = search.findRadarSite(requester, &packed, type);
    } else if (IsDefenceSiteType(type)) {
        found = search.findDefenceSite(type, requester, &packed, kMovedDefenceNeed, priorityValue);
    } else {
        found = search.findSite(type, requester, &packed, priorityValue);
    }
    if (found) *out = TaskSquare{SquareX(packed), SquareY(packed)};
    return found;
}

// The bridge is wanted on this very square, so neither the site search nor the builder limit of
// planBuilding applies. The bounds exclude their right and bottom edges: a 2 x 2 plan at 4,4
// covers squares 4 and 5, not 6. Without a task the planner's own priority is used.
void TaskManageBuildings::planBridgeAt(TaskSquare square, Task* task) {
    bool covered = false;
    ForEachPlanned(planned, [&](TaskCreate* planTask) {
        TaskBounds b;
        planTask->getBounds(&b);
        if (square.x >= b.left && square.x < b.right && square.y >= b.top && square.y < b.bottom) covered = true;
    });
    if (covered) return;
    SmartPointer made(new TaskCreateBuilding(task, task ? task->getPriority() : priority, kBridge, square, this));
    planned.append(made.get());
    gTaskManager.addTask(made.as<Task>());
}
