// The reserve tasks: the attack reserve that passes armed units on and keeps factories and
// constructors busy, the defence reserve with its eight categories, and joining the nearest
// attack.
#include "ai/reservetasks.h"

#include <algorithm>
#include <cstdio>

#include "ai/aifrontend.h"
#include "ai/attacktask.h"
#include "ai/combatmaps.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/searchtasks.h"
#include "ai/taskmanager.h"
#include "ai/unitattack.h"
#include "ai/unitrequests.h"
#include "world/computerplayer.h"
#include "world/mapstate.h"
#include "world/pathsearch.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

// The two limits go to JoinNearestAttack, which skips an attack when its comparePriority against
// the limit is above 0.
constexpr int16_t kAttackJoinLimit = 7424;
constexpr int16_t kDefenseJoinLimit = 5632;
constexpr int16_t kAttackRepairPercent = 50;
constexpr int16_t kDefenseRepairPercent = 100;
constexpr int16_t kResearchWeight = 10;
/** Threat a square on the way to an attack may carry at most. */
constexpr int16_t kJoinThreat = 4;
// Cost totals are stored in 16 bits, so sums are made in a wider type and capped here before being
// stored.
constexpr int32_t kCostCap = 32767;
constexpr uint32_t kMobileFlags = kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;

/** The unit's own values (what it was built with), or null. */
const UnitValues* valuesOf(const UNITINFO* unit) { return unit ? unit->base_values.as<UnitValues>() : nullptr; }

// A null unit, or one without values of its own, counts as unarmed, so callers may pass null.
bool isArmed(const UNITINFO* unit) {
    const UnitValues* values = valuesOf(unit);
    return values && values->rounds >= 1;
}

bool canMove(const UNITINFO* unit) { return unit->max_speed > 0; }

// For example 32000 + 1500 = 33500 is stored as 32767; a plain cast would turn it into -32036.
int16_t clampCost(int64_t cost) { return int16_t(std::clamp<int64_t>(cost, -kCostCap, kCostCap)); }

/** Whether the planner's record lacks every unit of at least one of the three types. */
bool lacksOneOf(int team, int32_t a, int32_t b, int32_t c) {
    const UnitCensus& census = gUnitCensus[team];
    return census.count[a] == 0 || census.count[b] == 0 || census.count[c] == 0;
}

// Squares outside the planner's map count as not reserved, which also covers a map that has not
// been set up.
bool isReservedSquare(const ComputerPlayer& planner, int x, int y) {
    const auto& map = planner.exploredMap;
    return x >= 0 && x < int(map.size()) && y >= 0 && y < int(map[size_t(x)].size()) &&
           (map[size_t(x)][size_t(y)] & kSquareZoneReserved);
}

/** The task of a unit's task chain one level up: a move, path or kill task's parent. */
Task* parentOf(Task* task) { return task ? task->parent.as<Task>() : nullptr; }

/** One row of the defence table: the category, the type, its weight and the strategies that
 *  leave it out (a bit per strategy number). */
struct DefenseRow {
    // Index into the reserve's categories. A type may stand in several: kFighter has rows in 2 and
    // 7, kGunTurret in 0 and 5.
    int category;
    int32_t type;
    // Relative chance in the draw of planRequests, compared only with the other types of the same
    // category.
    int16_t weight;
    uint16_t unlessStrategies;
    /** Set: only for these strategies (instead of "unless"). */
    bool only;
};

// S(3) | S(5) | S(7) is 8 + 32 + 128 = 168; strategy 5 gives the bit 32, which is in that mask.
constexpr uint16_t S(int s) { return uint16_t(1u << s); }

// Rows for types that cannot move still matter. planRequests does not draw a type of speed 0, but
// categoryFor takes such a unit into its category whatever the cost already held. Category 3 has
// no rows, so it neither holds nor requests units.
const DefenseRow kDefenseRows[] = {
    {0, kGunTurret, 1, 0, false},
    {0, kGunPod, 1, 0, false},
    {0, kTank, 12, S(3) | S(5) | S(7), false},
    {0, kShockTank, 12, S(3) | S(5) | S(7), false},
    {0, kInfiltrator, 4, S(9), true},
    {0, kPsiSpawn, 4, S(9), true},
    {0, kGroundAttackPlane, 6, S(6), false},
    {0, kAlienGroundAttackPlane, 6, S(6), false},
    {1, kArtilleryTurret, 1, 0, false},
    {1, kMissileTurret, 1, 0, false},
    {1, kEwPod, 1, 0, false},
    {1, kBiobombPod, 1, 0, false},
    {1, kLightningCannon, 4, S(2), false},
    {1, kAssaultGun, 4, S(2), false},
    {1, kRocketLauncher, 5, S(5) | S(7), false},
    {1, kMissileCrawler, 10, S(5) | S(7), false},
    {1, kStasisProjector, 5, S(5) | S(7), false},
    {1, kBiobombCrawler, 10, S(5) | S(7), false},
    {2, kAntiAircraftTurret, 1, 0, false},
    {2, kAntiAirPod, 1, 0, false},
    {2, kFighter, 12, S(7), false},
    {2, kAlienFighter, 12, S(7), false},
    {2, kMobileAntiAircraft, 6, S(3), false},
    {2, kAlienMobileAntiAircraft, 6, S(3), false},
    {4, kCorvette, 12, 0, false},
    {4, kAlienCorvette, 12, 0, false},
    {5, kSubmarine, 6, S(3) | S(5) | S(6) | S(7), false},
    {5, kAlienSubmarine, 6, S(3) | S(5) | S(6) | S(7), false},
    {5, kGunboat, 6, S(3) | S(5) | S(7), false},
    {5, kAlienGunboat, 6, S(3) | S(5) | S(7), false},
    {5, kGunTurret, 1, 0, false},
    {5, kGunPod, 1, 0, false},
    {5, kGroundAttackPlane, 6, S(4) | S(6), false},
    {5, kAlienGroundAttackPlane, 6, S(4) | S(6), false},
    {6, kMissileCruiser, 20, 0, false},
    {6, kArtilleryTurret, 1, 0, false},
    {6, kMissileTurret, 1, 0, false},
    {6, kBiobombShip, 20, 0, false},
    {6, kBiobombPod, 1, 0, false},
    {7, kAntiAircraftTurret, 1, 0, false},
    {7, kAntiAirPod, 1, 0, false},
    {7, kEscort, 6, S(3), false},
    {7, kAlienEscort, 6, S(3), false},
    {7, kFighter, 12, S(4) | S(5) | S(7), false},
    {7, kAlienFighter, 12, S(4) | S(5) | S(7), false},
};

/** Calls visit(unit) for every unit of the lists, in list order. */
template <class Visit>
void forUnits(std::initializer_list<const SmartList*> lists, Visit&& visit) {
    // The next node is read after the visit, so a visitor must not take units off the list being
    // walked.
    for (const SmartList* list : lists)
        for (ListNode* node = list->head(); node; node = node->nextNode()) visit(node->item.as<UNITINFO>());
}

}  // namespace

// The attack reserve -------------------------------------------------------------------

TaskAttackReserve::TaskAttackReserve(int16_t reserveTeam, TaskSquare square)
    : Task(reserveTeam, nullptr, kPriority), reserveSquare(square) {}

Task* NewAttackReserveTask(int16_t team, int16_t x, int16_t y) {
    auto* task = new TaskAttackReserve(team, TaskSquare{x, y});
    gTaskManager.addTask(task);
    return task;
}

bool TaskAttackReserve::wantsUnit(UNITINFO* unit) {
    if (!unit) return false;
    // The constructor flag covers both factories and mobile constructors. They are wanted not as
    // fighters but because addUnit turns each into a production request.
    return (isArmed(unit) && unit->max_speed >= 1) || (unit->flags & kConstructorUnit);
}

int16_t TaskAttackReserve::getMemoryUse() { return int16_t(units.memorySize() - 6); }

char* TaskAttackReserve::getStatusText(char* buffer) {
    std::snprintf(buffer, 80, "Maintain an attack reserve.");
    return buffer;
}

void TaskAttackReserve::addUnit(UNITINFO* unit) {
    if (!unit) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    // An armed unit is lent on to the nearest task that wants it and stays in the reserve only if
    // there is none. An unarmed factory or constructor is not kept; it only triggers a request for
    // something to build.
    if (isArmed(unit)) {
        if (unit->speed == 0) {
            // Left free: a release would offer it straight back to the reserve within the
            // turn; the next turn start frees the idle units again.
            unit->clearTasks();
            return;
        }
        // The unit joins the reserve first, so it has an owner even when the search below finds no
        // taker.
        if (!units.findNode(unit)) units.append(unit);
        unit->pushTask(this);
        SmartPointer nearest;
        int32_t nearestDistance = 0;
        WalkList(gTaskManager.tasks, [&](SmartObject* item) {
            Task* task = static_cast<Task*>(item);
            // Attack reserves are skipped, otherwise a unit could be handed from one reserve to
            // another, or back to this one, without end.
            if (task->team != team || task->getType() == kTaskAttackReserve || !task->wantsUnit(unit)) return false;
            const TaskSquare corner = task->getPosition();
            const int32_t dx = int32_t(corner.x) - unit->grid_x, dy = int32_t(corner.y) - unit->grid_y;
            // Squared distances order the tasks just as true ones would, without a root: offsets
            // of 3 and 4 give 25, which beats 5 and 1 with 26.
            const int32_t distance = dx * dx + dy * dy;
            if (nearest.isNull() || distance < nearestDistance) {
                nearest = task;
                nearestDistance = distance;
            }
            return false;
        });
        if (nearest.isNotNull()) {
            // The unit sheds its task chain before the new task takes it, so this reserve does not
            // remain beneath the new owner.
            unit->clearTasks();
            nearest.as<Task>()->addUnit(unit);
        }
        return;
    }
    if (unit->team != team || (unit->status & kStatusOffMap)) return;
    // Both bits must be present: constructor and stationary make a factory, constructor and mobile
    // land make a constructor. Anything else is ignored.
    if ((unit->flags & (kConstructorUnit | kStationary)) == (kConstructorUnit | kStationary)) {
        requestForFactory(unit);
    } else if ((unit->flags & (kConstructorUnit | kMobileLandUnit)) == (kConstructorUnit | kMobileLandUnit)) {
        requestForConstructor(unit);
    }
}

// Draws a type this factory can build and files a request for it. Returns the type, or -1 when
// material is short, the team has no planner or nothing can be drawn.
int32_t TaskAttackReserve::requestForFactory(UNITINFO* factory) {
    const Complex* complex = TeamComplex(team);
    // Storage must be above the limit; exactly kFactoryMaterial is still too little.
    if (!complex || complex->material.storage <= kFactoryMaterial || team >= kPlayerTeamCount) return -1;
    ComputerPlayer& planner = gComputerPlayers[team];
    TypeWeightList list = planner.filteredCounterList(kNoUnitType, kCounterNoStructures | kCounterProducibleOnly);
    const bool breeder = factory->unit_type == kLightBreeder || factory->unit_type == kHeavyBreeder;
    const bool spawns = breeder && gUnitCensus[team].producible[kSpawn];
    for (int i = 0; i < list.count(); ++i) {
        TypeWeight& entry = list.at(i);
        // A breeder may keep kSpawn in the draw even if another type is listed as its builder, as
        // long as the team can produce it.
        if (entry.type == kSpawn && spawns) continue;
        // A weight of 0 takes a type out of the draw while the list keeps its length, so the loop
        // index stays valid.
        if (!IsValidUnitType(entry.type) || BuilderOfType(entry.type) != factory->unit_type) entry.weight = 0;
    }
    const int32_t type = PickWeightedType(list, planner.random());
    if (type < 0) return -1;
    SmartPointer request(new TaskObtainUnits(this, reserveSquare));
    request.as<TaskObtainUnits>()->addWish(type);
    // The cost counts from the request on, before the unit exists. unitRemoved subtracts the cost
    // of a unit that leaves the reserve.
    reserveValue = clampCost(int32_t(reserveValue) + GetUnitTypeCost(type, team));
    gTaskManager.addTask(request.as<Task>());
    return type;
}

// Draws a type that this constructor can build itself or by way of a factory, then asks the
// planner for the building. Returns what was requested, which may be the factory instead of the
// drawn type, or -1 for nothing.
int32_t TaskAttackReserve::requestForConstructor(UNITINFO* constructor) {
    if (team >= kPlayerTeamCount) return -1;
    ComputerPlayer& planner = gComputerPlayers[team];
    if (planner.isShortOfMaterial()) return -1;
    const int32_t own = constructor->unit_type;
    TypeWeightList list = planner.filteredCounterList(kNoUnitType, kCounterProducibleOnly);
    // True while the team lacks at least one of its three kinds of factory. Mobile types whose
    // factory already exists then leave the draw, so the choice leans towards the missing ones.
    // With a light plant but no heavy one, light plant units get weight 0 and heavy plant units
    // keep theirs.
    const bool dropOwnedBuilders = (own == kConstructor && lacksOneOf(team, kLightUnitsPlant, kHeavyUnitsPlant, kAirUnitsPlant)) ||
                                   (own == kAlienConstructor && lacksOneOf(team, kLightBreeder, kHeavyBreeder, kAirBreeder));
    const UnitCensus& census = gUnitCensus[team];
    for (int i = 0; i < list.count(); ++i) {
        TypeWeight& entry = list.at(i);
        if (!IsValidUnitType(entry.type)) continue;
        const int16_t builder = BuilderOfType(entry.type);
        const bool direct = builder == own;
        // Two steps up the chain: the constructor builds the factory and the factory builds the
        // type.
        const bool throughFactory = builder >= 0 && BuilderOfType(builder) == own;
        if (!direct && !throughFactory) entry.weight = 0;
        if (dropOwnedBuilders && (gUnitTypes[entry.type].flags & kMobileFlags) && builder >= 0 && census.count[builder] > 0)
            entry.weight = 0;
    }
    // Appended after the loop, so the filters above cannot zero it. The two sides have different
    // research buildings, and this constructor's type decides which one joins the draw.
    if (BuilderOfType(kResearchStations) == own) {
        list.append(TypeWeight(kResearchStations, kResearchWeight));
    } else if (BuilderOfType(kResearchCenter) == own) {
        list.append(TypeWeight(kResearchCenter, kResearchWeight));
    }
    const int32_t type = PickWeightedType(list, planner.random());
    if (type < 0) return -1;
    const int16_t builder = BuilderOfType(type);
    // A type made by a factory becomes a request for that factory. A type the constructor builds
    // itself is requested as it is.
    const int32_t wanted = builder >= 0 && builder != own ? builder : type;
    planner.requestBuilding(wanted, reserveSquare.x, reserveSquare.y, this);
    return wanted;
}

void TaskAttackReserve::endTurn() {
    SmartPointer self(this);
    std::vector<SmartPointer> held;
    // Copied into held pointers first, because the repair check may move units to other tasks and
    // change the list during the walk.
    for (ListNode* node = units.head(); node; node = node->nextNode()) held.emplace_back(node->item.get());
    for (SmartPointer& each : held)
        if (CurrentTaskOf(each.as<UNITINFO>()) == this) ConsiderRepair(each.as<UNITINFO>(), kAttackRepairPercent);
    // A second pass, so that units which the repair check gave another task are no longer current
    // here and get no orders from the reserve.
    for (SmartPointer& each : held) {
        UNITINFO* unit = each.as<UNITINFO>();
        if (CurrentTaskOf(unit) == this && canMove(unit)) ScheduleMoveFinished(unit, false);
    }
}

bool TaskAttackReserve::giveOrders(UNITINFO* unit) {
    if (!unit || !canMove(unit) || CurrentTaskOf(unit) != this) return false;
    SmartPointer self(this);
    // Danger comes first: a unit that retreats is not sent on to an attack in the same call.
    if (ConsiderRetreat(unit, this, kCautionNormal)) return true;
    return JoinAttackOrGoHome(this, unit, kAttackJoinLimit);
}

void TaskAttackReserve::finish() {
    SmartPointer self(this);
    std::vector<SmartPointer> held;
    for (ListNode* node = units.head(); node; node = node->nextNode()) held.emplace_back(node->item.get());
    // Emptied before the units are released, so that a unitRemoved call during the release finds
    // nothing and returns at once. The held pointers keep the units alive until then.
    units.clear();
    for (SmartPointer& each : held) gTaskManager.releaseUnit(each.as<UNITINFO>(), false);
    parent.release();
    gTaskManager.removeTask(this);
}

void TaskAttackReserve::unitRemoved(UNITINFO* unit) {
    // The membership test keeps reserveValue from being lowered for units this reserve does not
    // list, or twice for the same unit.
    if (!unit || !units.findNode(unit)) return;
    reserveValue = clampCost(int32_t(reserveValue) - unit->getTotalCost());
    units.remove(unit);
}

// The defence reserve ------------------------------------------------------------------

bool DefenseCategory::holdsType(int32_t unitType) const {
    for (int i = 0; i < weightedTypes.count(); ++i)
        if (weightedTypes.at<Weighted>(i).type == unitType) return true;
    return false;
}

int32_t DefenseCategory::requestedCost(int team) const {
    int32_t sum = 0;
    // Every open request counts by itself, so a type requested twice adds its cost twice.
    for (int i = 0; i < requestedTypes.count(); ++i) sum += GetUnitTypeCost(requestedTypes.at<int32_t>(i), team);
    return sum;
}

void DefenseCategory::planRequests(int32_t wanted, TaskObtainUnits* request, int16_t* freeBuilders, RandomStream& random,
                                   int team) {
    // Returns before costWanted is set, so a category without types keeps the wanted cost it had.
    if (weightedTypes.count() == 0) return;
    costWanted = clampCost(wanted);
    // Open requests count along with the units held, otherwise the same shortfall would be ordered
    // again every turn until the units arrive.
    int64_t sum = requestedCost(team);
    TypeWeightList draw;
    const int16_t turnsLeft = TurnsLeftInGame();
    for (int i = 0; i < weightedTypes.count(); ++i) {
        const Weighted& entry = weightedTypes.at<Weighted>(i);
        const UnitValues* values = TeamValues(team, entry.type);
        const int16_t builder = BuilderOfType(entry.type);
        int16_t weight = entry.weight;
        // Left out are types that would take more turns to build than the game has left, types
        // that cannot move and types without a free builder. The test for a negative builder must
        // stay ahead of the array access.
        if (!values || values->turns > turnsLeft || values->speed == 0 || builder < 0 || freeBuilders[builder] <= 0) weight = 0;
        draw.append(TypeWeight(entry.type, weight));
    }
    // Requests until the wanted cost is reached, so the last one may overshoot. Wanted 100, held
    // 30 and requested 20 start at 50; units costing 24 bring it to 74, 98 and 122, which makes
    // three requests.
    while (costHeld + sum < costWanted) {
        const int32_t type = PickWeightedType(draw, random);
        if (type < 0) break;
        const int16_t builder = BuilderOfType(type);
        // The counts belong to the caller and are shared by its categories, so a builder used here
        // is gone for those planned later. At 0, all types of that builder drop out of this draw.
        if (--freeBuilders[builder] <= 0) {
            for (int i = 0; i < draw.count(); ++i)
                if (BuilderOfType(draw.at(i).type) == builder) draw.at(i).weight = 0;
        }
        sum += GetUnitTypeCost(type, team);
        requestedTypes.append(&type);
        if (request) request->addWish(type);
    }
}

void FillDefenseCategories(DefenseCategory (&categories)[TaskDefenseReserve::kCategoryCount], int32_t strategy) {
    // A strategy outside 0 to 15 has no bit. The "unless" rows are then all listed and the "only"
    // rows are not.
    const uint16_t bit = strategy >= 0 && strategy < 16 ? S(int(strategy)) : 0;
    for (const DefenseRow& row : kDefenseRows) {
        // With strategy 7 the bit is 128: the tank row, whose mask is 168, is left out, while the
        // gun turret row with mask 0 stays. An "only" row needs its bit present.
        const bool listed = row.only ? (row.unlessStrategies & bit) != 0 : (row.unlessStrategies & bit) == 0;
        if (!listed || !IsUnitTypeBuildable(row.type)) continue;
        const DefenseCategory::Weighted entry{row.type, row.weight};
        categories[row.category].weightedTypes.append(&entry);
    }
}

TaskDefenseReserve::TaskDefenseReserve(int16_t reserveTeam, TaskSquare square)
    : Task(reserveTeam, nullptr, kPriority), reserveSquare(square) {
    // A team without a planner gets strategy 0, which no row names, so it has the "unless" rows
    // and none of the "only" ones.
    FillDefenseCategories(categories, reserveTeam < kPlayerTeamCount ? gComputerPlayers[reserveTeam].strategy : 0);
}

Task* NewDefenseReserveTask(int16_t team, int16_t x, int16_t y) {
    auto* task = new TaskDefenseReserve(team, TaskSquare{x, y});
    gTaskManager.addTask(task);
    return task;
}

// The first category that fits wins, in index order. A mobile unit fits only while the cost held
// is below the cost wanted: 80 of 80 is full. An immobile one fits regardless, so a gun turret
// ends up in category 0 and not in 5.
int TaskDefenseReserve::categoryFor(const UNITINFO* unit) const {
    if (!unit) return -1;
    for (int c = 0; c < kCategoryCount; ++c) {
        const DefenseCategory& category = categories[c];
        if (category.holdsType(unit->unit_type) && (category.costHeld < category.costWanted || !canMove(unit))) return c;
    }
    return -1;
}

bool TaskDefenseReserve::wantsUnit(UNITINFO* unit) { return isArmed(unit) && categoryFor(unit) >= 0; }

int16_t TaskDefenseReserve::getMemoryUse() {
    int32_t memory = -6;
    for (const DefenseCategory& category : categories)
        memory += category.units.memorySize() + 6 + 6 * category.weightedTypes.count() + 4 * category.requestedTypes.count() - 28;
    return int16_t(memory);
}

char* TaskDefenseReserve::getStatusText(char* buffer) {
    std::snprintf(buffer, 80, "Defense Reserve");
    return buffer;
}

void TaskDefenseReserve::addUnit(UNITINFO* unit) {
    const int c = categoryFor(unit);
    if (c < 0) return;
    SmartPointer self(this);
    DefenseCategory& category = categories[c];
    // The arriving unit settles one open request of its type. Its cost thereby moves from
    // requested to held, and planRequests does not count it twice.
    for (int i = 0; i < category.requestedTypes.count(); ++i) {
        if (category.requestedTypes.at<int32_t>(i) == unit->unit_type) {
            category.requestedTypes.data()->removeAt(i);
            // One unit fills one request; further requests for the same type stay open. Stopping
            // here also avoids walking on over the shifted list.
            break;
        }
    }
    if (!category.units.findNode(unit)) category.units.append(unit);
    category.costHeld = clampCost(int32_t(category.costHeld) + unit->getTotalCost());
    unit->pushTask(this);
    unit->reportToTasks(false);
}

// The reserve plans in endTurn; the turn start only queues it.
void TaskDefenseReserve::beginTurn() { scheduleTurnEnd(false); }

// Sizes each category by the target team's armed forces and by where the team's own buildings
// stand, then requests units for the shortfall. Repairs are considered first, and the wishes of
// all categories go into one request.
void TaskDefenseReserve::endTurn() {
    if (team >= kPlayerTeamCount) return;
    SmartPointer self(this);
    ComputerPlayer& planner = gComputerPlayers[team];
    const int enemy = planner.chooseTargetTeam();
    // Held copies, because the repair check can take units out of the category lists during the
    // walk.
    std::vector<SmartPointer> held;
    for (DefenseCategory& category : categories)
        for (ListNode* node = category.units.head(); node; node = node->nextNode()) held.emplace_back(node->item.get());
    for (SmartPointer& each : held)
        if (CurrentTaskOf(each.as<UNITINFO>()) == this) ConsiderRepair(each.as<UNITINFO>(), kDefenseRepairPercent);
    SmartPointer request(new TaskObtainUnits(this, reserveSquare));
    auto* wishes = request.as<TaskObtainUnits>();

    // Own buildings by the water and inland.
    int64_t coastal = 0, inland = 0;
    forUnits({&gBuildingUnits}, [&](const UNITINFO* building) {
        if (building->team != team || !(building->flags & kBuilding)) return;
        bool water = false;
        for (int dx = -1; dx <= 2 && !water; ++dx)
            for (int dy = -1; dy <= 2 && !water; ++dy) {
                // The loops cover the 4 by 4 block round a building of 2 by 2 squares, and this
                // leaves out the building itself. For one at (10, 10) the 12 squares from (9, 9)
                // to (12, 12) that are not under it are tested.
                const bool inside = dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1;
                const int x = building->grid_x + dx, y = building->grid_y + dy;
                if (!inside && IsOnMap(x, y) && GetEffectiveTerrain(x, y) == kTerrainWater) water = true;
            }
        (water ? coastal : inland) += building->getTotalCost();
    });

    // Free builders by type.
    int16_t freeBuilders[kUnitTypeCount] = {};
    const UnitCensus& census = gUnitCensus[team];
    // One more than the team has when it could still produce such a builder, so a type is not
    // ruled out just because its factory is yet to come. Two factories that are also producible
    // give 3.
    for (int type = 0; type < kUnitTypeCount && type < kCensusTypeCount; ++type)
        if (gUnitTypes[type].flags & kConstructorUnit) freeBuilders[type] = int16_t(census.count[type] + (census.producible[type] ? 1 : 0));
    for (const DefenseCategory& category : categories)
        for (int i = 0; i < category.requestedTypes.count(); ++i) {
            const int16_t builder = BuilderOfType(category.requestedTypes.at<int32_t>(i));
            // Each open request from earlier turns occupies one builder. The count stops at 0.
            if (builder >= 0 && freeBuilders[builder] > 0) --freeBuilders[builder];
        }

    // The enemy's forces.
    int64_t air = 0, agents = 0, submarines = 0, sea = 0, land = 0;
    // Without a target team the sums stay 0, so the categories want nothing new.
    if (enemy >= 0) {
        forUnits({&gAirEffectUnits}, [&](const UNITINFO* unit) {
            if (unit->team == enemy && isArmed(unit)) air += unit->getTotalCost();
        });
        // The air list is walked again here, so an armed aircraft that matches none of the first
        // three tests adds to the land sum as well as to the air sum.
        forUnits({&gMobileUnits, &gAirEffectUnits}, [&](const UNITINFO* unit) {
            if (unit->team != enemy || !isArmed(unit)) return;
            const int32_t type = unit->unit_type;
            const int64_t cost = unit->getTotalCost();
            if (type == kInfiltrator || type == kPsiSpawn) agents += cost;
            else if (type == kSubmarine || type == kAlienSubmarine) submarines += cost;
            else if (unit->flags & kMobileSeaUnit) sea += cost;
            else land += cost;
        });
    }
    const int64_t buildings = coastal + inland;
    int64_t wanted[kCategoryCount] = {};
    if (buildings >= 1) {
        // Anti-air is divided by the value of the buildings it protects. Enemy air worth 900
        // against 300 inland and 100 by the water gives 675 and 225.
        wanted[kLandAntiAir] = air * inland / buildings;
        wanted[kSeaAntiAir] = air * coastal / buildings;
    }
    wanted[kAgents] = agents;
    // The answer to the enemy's land force is split evenly between direct fire and artillery, as
    // the sea force is between surface ships and sea artillery.
    wanted[kLandDirect] = wanted[kLandArtillery] = land / 2;
    wanted[kSubmarines] = submarines;
    wanted[kSeaSurface] = wanted[kSeaArtillery] = sea / 2;
    // The order is a priority: all categories draw on the same freeBuilders, so anti-air gets the
    // first pick and sea artillery what remains.
    for (const int c : {kLandAntiAir, kSeaAntiAir, kAgents, kLandDirect, kLandArtillery, kSubmarines, kSeaSurface, kSeaArtillery}) {
        // Without own buildings the anti-air shares are not known: those keep what they wanted.
        if ((c == kLandAntiAir || c == kSeaAntiAir) && buildings < 1) continue;
        // Capped in 64 bits before the cast, so a very large enemy force cannot wrap to a small or
        // negative amount.
        categories[c].planRequests(int32_t(std::min<int64_t>(wanted[c], kCostCap)), wishes, freeBuilders, planner.random(), team);
    }
    // Handed over last, once the wishes of the categories have been gathered in it.
    gTaskManager.addTask(wishes);
}

bool TaskDefenseReserve::giveOrders(UNITINFO* unit) {
    if (!unit || !canMove(unit) || CurrentTaskOf(unit) != this) return false;
    SmartPointer self(this);
    // Uses the task's own caution for the unit, where the attack reserve uses a fixed level.
    if (ConsiderRetreat(unit, this, getCautionLevel(unit))) return true;
    return JoinAttackOrGoHome(this, unit, kDefenseJoinLimit);
}

void TaskDefenseReserve::finish() {
    SmartPointer self(this);
    std::vector<SmartPointer> held;
    for (DefenseCategory& category : categories) {
        for (ListNode* node = category.units.head(); node; node = node->nextNode()) held.emplace_back(node->item.get());
        // Emptied before the release below, so that unitRemoved finds the unit in no category and
        // leaves the costs alone.
        category.units.clear();
    }
    for (SmartPointer& each : held) gTaskManager.releaseUnit(each.as<UNITINFO>(), false);
    parent.release();
    gTaskManager.removeTask(this);
}

void TaskDefenseReserve::unitRemoved(UNITINFO* unit) {
    if (!unit) return;
    for (DefenseCategory& category : categories) {
        // Only the category that lists the unit loses its cost. The return ends the walk there.
        if (!category.units.findNode(unit)) continue;
        category.costHeld = clampCost(int32_t(category.costHeld) - unit->getTotalCost());
        category.units.remove(unit);
        return;
    }
}

// Joining an attack ----------------------------------------------------------------------

Task* AttackOfUnit(const UNITINFO* unit) {
    Task* task = CurrentTaskOf(unit);
    // Climbs from the unit's current task through move, path and kill tasks to the attack above
    // them. A move under a kill task under an attack takes two steps. Any other type on the way
    // ends the search with null, so a unit on its way to repair does not count as attacking.
    while (task) {
        const int type = task->getType();
        if (type == kTaskAttack) return task;
        if (type != kTaskMove && type != kTaskFindPath && type != kTaskKillUnit) return nullptr;
        task = parentOf(task);
    }
    return nullptr;
}

// Picks a comrade already in an attack and moves the unit towards it over squares of low threat.
// False means that no attack was found; true is also returned when one was found but no better
// square was.
bool JoinNearestAttack(Task* task, UNITINFO* unit, int16_t limit) {
    if (!unit || unit->team >= kPlayerTeamCount) return false;
    const int team = unit->team;
    UNITINFO* chosen = nullptr;
    int32_t chosenDistance = 0;
    bool chosenAdvancing = false;
    forUnits({&gMobileUnits, &gAirEffectUnits}, [&](UNITINFO* other) {
        if (other == unit || other->team != team || (other->status & kStatusOffMap)) return;
        auto* attack = static_cast<TaskAttack*>(AttackOfUnit(other));
        if (!attack || attack->comparePriority(limit) > 0) return;
        const bool advancing = attack->phase >= ATTACK_ADVANCE;
        // Attacks that have reached the advance phase come before those still preparing. Once an
        // advancing one is chosen, the others are passed over however near they are.
        if (chosenAdvancing && !advancing) return;
        const int32_t dx = int32_t(other->grid_x) - unit->grid_x, dy = int32_t(other->grid_y) - unit->grid_y;
        const int32_t distance = dx * dx + dy * dy;
        // The first advancing comrade replaces a nearer one that is not advancing: squared
        // distance 100 beats 4. Among equals in that respect the nearer wins.
        if (!chosen || (advancing && !chosenAdvancing) || distance < chosenDistance) {
            chosen = other;
            chosenDistance = distance;
            chosenAdvancing = advancing;
        }
    });
    if (!chosen) return false;
    ReachabilityMap reach(unit, kBlockAllUnits, kCautionNone, GetTransportTypeFor(unit, false));
    // The search covers the rectangle spanned by the two units, with the upper bounds exclusive.
    // From (10, 20) to (14, 17) it takes in x 10 to 14 and y 17 to 20. The threat grid starts at
    // the same corner, hence the offsets when it is read.
    const int x0 = std::min(unit->grid_x, chosen->grid_x), y0 = std::min(unit->grid_y, chosen->grid_y);
    const int x1 = std::max(unit->grid_x, chosen->grid_x) + 1, y1 = std::max(unit->grid_y, chosen->grid_y) + 1;
    ShortGrid threats;
    gCombatMaps[team].buildThreatGrid(unit, threats, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    const ComputerPlayer& planner = gComputerPlayers[team];
    int bestX = unit->grid_x, bestY = unit->grid_y;
    // The unit's own square sets the mark to beat. Distances are halved in whole numbers, so small
    // gains do not count: from 9, which scores 4, a square at 8 also scores 4 and is refused,
    // while one at 7 scores 3.
    int32_t bestScore = UnitStepDistance(chosen, unit) / 2;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (threats.at(x - x0, y - y0) > kJoinThreat) continue;
            const int32_t score = StepDistance(x - chosen->grid_x, y - chosen->grid_y) / 2;
            // The score is tested first, so the reserved and reachability checks run only for
            // squares that would be an improvement.
            if (score >= bestScore || isReservedSquare(planner, x, y) || !reach.canReach(x, y)) continue;
            // A move cost of 0 marks a square the unit cannot enter.
            if (GetSquareMoveCost(unit->unit_type, team, x, y, kBlockAllUnits) == 0) continue;
            bestScore = score, bestX = x, bestY = y;
        }
    }
    // When no square beats the present one, the unit stays where it is and no move task is made.
    if (bestX != unit->grid_x || bestY != unit->grid_y) {
        SmartPointer move = StartMoveTask(unit, task, kCautionNormal, int16_t(bestX), int16_t(bestY), nullptr);
        if (auto* started = move.as<TaskMove>()) started->endAtTurnEnd = 1;
    }
    return true;
}

// Going home is the fallback when there is no attack to join. The result is true in every case, so
// callers report the unit as dealt with.
bool JoinAttackOrGoHome(Task* task, UNITINFO* unit, int16_t limit) {
    if (!JoinNearestAttack(task, unit, limit) && unit) NewMoveHomeTask(unit, task);
    return true;
}
