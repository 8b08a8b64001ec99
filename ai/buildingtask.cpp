// A computer team's construction of one structure on a chosen site.
#include "ai/buildingtask.h"

#include <cstdio>

#include "ai/activatetask.h"
#include "ai/basemanager.h"
#include "ai/cleartasks.h"
#include "ai/mapgrid.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/reminders.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "ai/zoneclearing.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/attackrules.h"
#include "world/building.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/power.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unitcensus.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** How careful a builder is on its way and when it retreats. */
constexpr int16_t kBuilderMoveCaution = 3;
constexpr int16_t kBuilderRetreatCaution = 3;
constexpr int16_t kBuildingRetreatCaution = 2;
/** The danger a builder at work is pulled off at. */
constexpr int32_t kBuildingDangerCaution = 2;
/** How near the site a builder may wait (squared) while the site is prepared. */
constexpr int32_t kPreparedWaitDistance = 8;
constexpr int16_t kPreparedWaitSquares = 2;
/** Moves a builder is given in one turn before it waits for the next. */
constexpr int kMovesPerTurn = 4;
/** The opponent setting from which mining is built at rate 2, and above which an Engineer
 *  always lays Roads on its way. */
constexpr int32_t kFastMiningOpponent = 2;
constexpr int32_t kRoadOpponent = 3;
/** An Engineer carrying more material than this lays Roads on its way. */
constexpr int16_t kRoadStorage = 25;
/** A complex holding this much material (in 1/1280 units) builds at rate 2. */
constexpr int32_t kRichStorage = 128000;
/** Orders-4 state of a builder at work, and the state a pulled-off builder is given. */
constexpr int32_t kStateBuildingNow = 8;
constexpr int32_t kStatePulledOff = 10;

// getStatusText indexes this table by state, so the entries must stay in the order of the state
// numbers. That order matters elsewhere too: isStarted, beginTurn and endTurn compare states with
// < and >.
const char* const kStateSuffix[] = {
    ": initializing",  ": waiting for platform", ": removing mines", ": get builder",
    ": get materials", ": evaluating site",      ": site blocked",   ": move to site",
    ": clear site",    ": building",             ": move off site",  ": finished.",
};

// In turn-based play orders may be given only while it is the team's turn; in the other modes this
// is true at any time.
bool TeamMayAct(int team) { return gPlayMode != kPlayTurnBased || gTurnTeam == team; }

int SiteSizeOf(int32_t type) { return IsValidUnitType(type) && (gUnitTypes[type].flags & kBuilding) ? 2 : 1; }

/** Types whose site is bound to the square: they are never moved elsewhere. */
bool IsSiteBoundType(int32_t type) {
    switch (type) {
    case kWaterPlatform: case kGoldMiningStation: case kBridge: case kMiningStation:
    case kMaterialHarvester: case kGoldHarvester: case kAlienBridge: case kPlatform:
        return true;
    default:
        return false;
    }
}

bool IsShortOfMaterial(int team) { return team >= 0 && team < kPlayerTeamCount && gComputerPlayers[team].isShortOfMaterial(); }

/** Appends the (type, site) entry unless the list holds it already. */
void AppendBuildEntry(UNITINFO* unit, int32_t type, int32_t site) {
    SmartArray list = unit->getBuildList();
    for (int16_t i = 0; i < list.count(); ++i) {
        const BuildListEntry& entry = list.at<BuildListEntry>(i);
        if (entry.type == type && entry.site == site) return;
    }
    const BuildListEntry entry{type, site};
    list.append(&entry);
}

void SendPath(UNITINFO* unit) {
    unit->path.release();
    if (gRemotePlay) RMT_SendUnitPath(unit, 0);
}

/** Finishes every task of the list, which is emptied first. */
void FinishTaskList(SmartList& list) {
    // The walk goes over a copy because a child that reports back while it finishes reaches
    // childFinished, which removes it from the original list.
    SmartList copy;
    for (ListNode* node = list.head(); node; node = node->nextNode()) copy.append(node->item);
    list.clear();
    for (ListNode* node = copy.head(); node; node = node->nextNode()) {
        if (auto* child = dynamic_cast<Task*>(node->item.get())) child->finish();
    }
}

}  // namespace

// For a construction that still needs a builder. Without a parent the team comes from the planner,
// which is how a bridge requested for no task gets its team.
TaskCreateBuilding::TaskCreateBuilding(Task* parentTask, int16_t priorityValue, int32_t type, TaskSquare at,
                                       Task* plannedBy)
    : TaskCreate(type, parentTask, at), manager(plannedBy) {
    priority = priorityValue;
    if (!parentTask && plannedBy) team = plannedBy->team;
}

// Adopts a builder already at work: its present square is taken as the site, and the same task
// serves as parent and manager. The state skips all preparation and starts at building, or at
// moving off if the structure is already built.
TaskCreateBuilding::TaskCreateBuilding(UNITINFO* builder, Task* parentTask)
    : TaskCreate(parentTask, builder), manager(parentTask) {
    if (builder) site = TaskSquare{builder->grid_x, builder->grid_y};
    state = builder && builder->state == STATE_BUILT ? kBuildMoveOffSite : kBuildBuilding;
}

TaskCreateBuilding* AsBuildingTask(Task* task) {
    return task && task->getType() == kTaskCreateBuilding ? dynamic_cast<TaskCreateBuilding*>(task) : nullptr;
}

int32_t TaskCreateBuilding::builderType() const { return BuilderOfType(unitType); }

// Squares are shown counted from 1, so a site at 3,4 reads [4,5]. The range test keeps an unknown
// state from indexing past the suffix table.
char* TaskCreateBuilding::getStatusText(char* buffer) {
    const char* name = IsValidUnitType(unitType) ? gUnitTypes[unitType].singularName : "";
    int n = std::sprintf(buffer, "Create a %s at [%i,%i]", name, site.x + 1, site.y + 1);
    const bool known = state >= kBuildInitializing && state <= kBuildFinished;
    n += std::sprintf(buffer + n, "%s", known ? kStateSuffix[state] : ": UNKNOWN STATE!");
    const UNITINFO* unit = producerUnit();
    if (unit && unit->build_rate > 1) std::sprintf(buffer + n, " at x2 rate");
    return buffer;
}

void TaskCreateBuilding::getBounds(TaskBounds* bounds) {
    const int s = SiteSizeOf(unitType);
    *bounds = TaskBounds{site.x, site.y, site.x + s, site.y + s};
}

bool TaskCreateBuilding::isStarted() { return state > kBuildClearSite; }

// Tells giveOrders whether a newly arrived builder may still trigger a fresh site search. Once the
// builder is moving, or platforms or other preparation have been asked for, changing the site
// would waste that work. While a site is being evaluated or is blocked, only a site-bound type is
// committed.
bool TaskCreateBuilding::isCommitted() {
    if (IsSiteBoundType(unitType)) return true;
    if (state == kBuildEvaluatingSite || state == kBuildSiteBlocked) return false;
    return state > kBuildSiteBlocked || preparation.count() > 0 || platformRequested;
}

// False from the moment building starts. Constructions made as preparation ask this through their
// parent, and give up in beginTurn when it turns false.
bool TaskCreateBuilding::isNeeded() {
    if (state >= kBuildBuilding) return false;
    return parent.isNotNull() ? parent.as<Task>()->isNeeded() : true;
}

bool TaskCreateBuilding::producerOnSite() const {
    const UNITINFO* unit = producerUnit();
    return unit && unit->grid_x == site.x && unit->grid_y == site.y;
}

// An adopted construction already has its builder and only has to take its place among the
// builder's tasks. A planned one has none, and reaches requestBuilder through its first turn
// start.
void TaskCreateBuilding::begin() {
    SmartPointer self(this);
    if (UNITINFO* unit = producerUnit()) {
        unit->pushTask(this);
        if (unit->state == STATE_BUILT) moveOffSite();
        return;
    }
    scheduleTurnStart(true);
}

// Resets the move allowance of moveToSite and lets a blocked site be evaluated again, so a blocked
// path costs the rest of the turn but not the plan. After the check that the parent still needs
// the structure, the ordinary work is that of endTurn.
void TaskCreateBuilding::beginTurn() {
    SmartPointer self(this);
    if (fEnded) return;
    fMovesThisTurn = 0;
    if (state == kBuildSiteBlocked) state = kBuildEvaluatingSite;
    if (state < kBuildBuilding && parent.isNotNull() && !parent.as<Task>()->isNeeded()) {
        abandon();
        return;
    }
    endTurn();
}

// Asks for one unit of the builder type near the site; the unit then arrives through addUnit. The
// state is set before the request is added, and it keeps endTurn from asking twice.
void TaskCreateBuilding::requestBuilder() {
    const int32_t builder = builderType();
    if (builder < 0) return;
    SmartPointer request(new TaskObtainUnits(this, site));
    request.as<TaskObtainUnits>()->addWish(builder);
    state = kBuildGetBuilder;
    gTaskManager.addTask(request.as<Task>());
}

// Moves the construction on by one step according to its state. It runs from beginTurn and
// whenever a turn end was scheduled, so every branch must cope with being entered again in the
// same state.
void TaskCreateBuilding::endTurn() {
    SmartPointer self(this);
    if (fEnded) return;
    UNITINFO* unit = producerUnit();
    if (!unit) {
        // A builder lost at work leaves nothing to wait for: the site is given up, so that
        // it does not count as planned for ever.
        if (state >= kBuildBuilding && state < kBuildFinished) {
            abandon();
            return;
        }
        // While preparation is open no builder is requested. After planPlatforms has released the
        // builder, the last finished platform empties the list, childFinished schedules a turn
        // end, and control gets here to ask for a new one.
        if (state != kBuildGetBuilder && state < kBuildBuilding && preparation.count() == 0) requestBuilder();
        return;
    }
    SmartPointer held(unit);
    switch (state) {
    case kBuildEvaluatingSite:
        chooseNewSite();
        return;
    case kBuildSiteBlocked:
        // A blocked construction looks for another site at once only if active is set, and uses
        // the flag up. Otherwise it waits for beginTurn to change the state.
        if (active) {
            active = 0;
            chooseNewSite();
        }
        return;
    case kBuildMoveToSite:
        if (!layRoadOnTheWay() && unit->orders == ORDER_AWAIT && unit->isCurrentTask(this)) giveOrders(unit);
        return;
    case kBuildBuilding:
        if (unit->getCurrentTask() != this) return;
        // A builder that idles in this state has no build order running, whether the order ended
        // early or startBuilding returned before giving one. Going back to kBuildMoveToSite makes
        // the next turn end go through giveOrders again.
        if (unit->state == STATE_BUILT) {
            moveOffSite();
        } else if (unit->orders == ORDER_AWAIT) {
            state = kBuildMoveToSite;
            scheduleTurnEnd(true);
        } else if (unit->orders == ORDER_BUILD && unit->state == STATE_START &&
                   (unit->type_flags2 & kSiteOccupiedFlag) && zone.isNull() && team < kPlayerTeamCount) {
            // A unit of the team stands on the site, and the ordered build waits until it
            // leaves: the site is cleared again, and the build begins once it is free.
            auto* clear = new Zone(unit, this, site.x, site.y, int16_t(site.x + 2), int16_t(site.y + 2));
            zone = clear;
            SmartPointer asked(clear);
            // The request can be answered during the call itself, and requestFinished then has
            // already cleared zone. The comparison makes sure that only this request's own entry
            // is dropped. Clearing it lets a later turn end ask again.
            if (gComputerPlayers[team].requestZoneClear(clear) == 0 && zone.get() == clear) zone = nullptr;
        } else if (unit->orders == ORDER_BUILD && unit->state == kStateBuildingNow &&
                   IsSquareDangerousForUnit(unit, site.x, site.y, kBuildingDangerCaution)) {
            // The builder is pulled off only when the team may give orders. Its target is set to
            // its own square and the state goes back to kBuildMoveToSite, so the normal path takes
            // the construction up again later.
            if (TeamMayAct(team) && gPlayMode != kPlayEndOfRound) {
                unit->MoveTo_grid_x = unit->grid_x;
                unit->MoveTo_grid_y = unit->grid_y;
                state = kBuildMoveToSite;
                if (unit->orders == ORDER_BUILD) unit->restorePriorOrders();
                unit->issueOrders(ORDER_BUILD, kStatePulledOff);
            }
        }
        return;
    case kBuildFinished:
        finishedStep(unit);
        return;
    default:
        giveOrders(unit);
        return;
    }
}

// Hands the task's own structure to addUnit, which completes the construction if type and square
// match. That call can end the task, so fEnded is tested and the units are read afresh afterwards.
void TaskCreateBuilding::finishedStep(UNITINFO* unit) {
    if (!unit->isCurrentTask(this)) return;
    UNITINFO* built = structureUnit();
    if (built && !(built->status & kStatusOffMap) && built->orders != ORDER_SCALE) addUnit(built);
    if (fEnded) return;
    built = structureUnit();
    if (!producerUnit() || !built) {
        abandon();
        return;
    }
    UnitRect squares;
    built->getSquareRect(&squares);
    const bool inside = unit->grid_x >= squares.left && unit->grid_x < squares.right && unit->grid_y >= squares.top &&
                        unit->grid_y < squares.bottom;
    // A builder already clear of its structure waits for it to show and grow (the world
    // reveals it once the builder has left); another activation would end at once, again.
    if (inside) {
        moveOffSite();
    } else if (!(built->status & kStatusOffMap) && built->orders != ORDER_SCALE) {
        abandon();  // standing and grown, yet not this task's structure
    }
}

// A useful mining site passes even in a shortage, because mining is what relieves it; holding it
// back would prolong the wait. For other types a lack of power or material puts the state at
// kBuildGetMaterials, from where giveOrders tries again.
bool TaskCreateBuilding::checkMaterials() {
    if (!producerUnit()) return false;
    if (IsUsefulMiningSite(unitType, team, site.x, site.y)) return true;
    if (team < kPlayerTeamCount && (gComputerPlayers[team].needsPower(unitType) || IsShortOfMaterial(team))) {
        state = kBuildGetMaterials;
        return false;
    }
    return true;
}

// Works only for an Engineer that has used up its speed short of the site, so the Road costs it no
// movement. Up to opponent setting 3 it needs more than 25 material: 25 is refused and 26 passes.
// Above that setting 2 is enough. The build list is replaced by the single Road entry for the
// builder's own square.
bool TaskCreateBuilding::layRoadOnTheWay() {
    UNITINFO* unit = producerUnit();
    if (!unit || unit->unit_type != kEngineer || !IsUnitReadyForOrders(unit) || unit->speed != 0) return false;
    if (producerOnSite() || unit->storage <= 1) return false;
    if (gSettings.getInt(kSettingOpponent) <= kRoadOpponent && unit->storage <= kRoadStorage) return false;
    if (!TeamMayAct(team)) return false;
    if (GetSquareMoveCost(kRoad, team, unit->grid_x, unit->grid_y, 0) == 0) return false;
    SmartArray list = unit->getBuildList();
    if (list.data()) list.data()->clear();
    const BuildListEntry entry{kRoad, int32_t(PackSquare(unit->grid_x, unit->grid_y))};
    list.append(&entry);
    unit->build_rate = 1;
    SendPath(unit);
    unit->orderBuild();
    return true;
}

// With preparation open the builder only comes near. An offset of 2,2 gives 4 + 4 = 8 and it
// stays; 3,0 gives 9 and it moves. Without preparation the limit is 0, so it must stand on the
// site square itself.
void TaskCreateBuilding::moveToSite(UNITINFO* unit) {
    state = kBuildMoveToSite;
    const bool near = preparation.count() > 0;
    const int32_t dx = unit->grid_x - site.x, dy = unit->grid_y - site.y;
    if (dx * dx + dy * dy <= (near ? kPreparedWaitDistance : 0)) return;
    // Moves that end short of the site without the builder reaching it wait for the next
    // turn beyond this many, so that a move stopping at once cannot spin within a turn.
    if (fMovesThisTurn >= kMovesPerTurn) return;
    ++fMovesThisTurn;
    SmartPointer move(new TaskMove(unit, this, kBuilderMoveCaution, MoveSquare{site.x, site.y}, onMoveResult));
    // The move's goal is a distance in squares: within it the builder stands within the
    // squared wait distance.
    move.as<TaskMove>()->goalDistance = near ? kPreparedWaitSquares : 0;
    move.as<TaskMove>()->goalFlag = 0;
    gTaskManager.addTask(move.as<Task>());
}

// Drives the builder from its arrival to the start of the build. A false result means that the
// unit was not given anything to do by this task. The self and unit pointers are held because
// several of the calls below can end the task or release the builder.
bool TaskCreateBuilding::giveOrders(UNITINFO* unit) {
    if (!unit || unit != producerUnit() || fEnded) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    if (ConsiderRetreat(unit, this, kBuilderRetreatCaution)) return true;
    // A clearing state without an open zone has nothing to wait for, so it falls back to the
    // approach.
    if (state == kBuildClearSite && zone.isNull()) state = kBuildMoveToSite;
    switch (state) {
    case kBuildGetMaterials:
        if (!unit->isCurrentTask(this)) return false;
        if (!checkMaterials()) return true;
        // While the builder was on its way or material was short, a better or the only remaining
        // site may have changed, so an uncommitted construction is placed anew. chooseNewSite then
        // carries on with the preparation and the move.
        if (managerTask() && !isCommitted()) {
            chooseNewSite();
            return true;
        }
        if (prepareSite()) return true;
        state = kBuildMoveToSite;
        return giveOrders(unit);
    case kBuildMoveToSite: {
        if (!unit->isCurrentTask(this)) return false;
        if (layRoadOnTheWay()) return true;
        if (!checkMaterials()) return true;
        if (!producerOnSite()) {
            moveToSite(unit);
            return unit->getCurrentTask() != this || unit->orders != ORDER_AWAIT;
        }
        // The terrain is tested on arrival, as it may have changed since the site was chosen. A
        // one-square structure needs no clearing, because the builder itself stands on its only
        // square; a 2 x 2 one has three more squares that units may occupy.
        const int fit = CheckTerrainForType(unitType, site.x, site.y);
        if (fit == kTerrainUnfit) {
            abandon();
            return true;
        }
        if (SiteSizeOf(unitType) == 1) {
            startBuilding();
            return true;
        }
        state = kBuildClearSite;
        auto* clear = new Zone(unit, this, site.x, site.y, int16_t(site.x + 2), int16_t(site.y + 2));
        zone = clear;
        SmartPointer asked(clear);
        // As the request may be answered within the call, building starts here only if zone still
        // holds this request. Otherwise requestFinished has already acted, and a second
        // startBuilding would repeat its work.
        if (team < kPlayerTeamCount && gComputerPlayers[team].requestZoneClear(clear) == 0 && zone.get() == clear) {
            // No zone clearing took it: build as the site stands.
            zone = nullptr;
            startBuilding();
        }
        return true;
    }
    case kBuildBuilding:
        if (unit->getCurrentTask() == this && unit->state == STATE_BUILT) moveOffSite();
        return true;
    case kBuildMoveOffSite:
    case kBuildFinished:
        finishedStep(unit);
        return true;
    default:
        return true;
    }
}

// Makes the last checks and gives the build order. Nothing happens while preparation is open. A
// failed check either abandons the construction or leaves a state from which endTurn can try
// again.
void TaskCreateBuilding::startBuilding() {
    SmartPointer self(this);
    UNITINFO* unit = producerUnit();
    if (!unit || preparation.count() > 0) return;
    SmartPointer held(unit);
    state = kBuildBuilding;
    const UnitValues* values = TeamValues(team, unitType);
    // Gives up when the structure can no longer pay off: fewer turns remain than it takes, the
    // site cannot hold it, the team has enough builders of this type, or the requesting task has
    // lost its need.
    if ((values && TurnsLeftInGame() < values->turns) ||
        GetSquareMoveCost(unitType, team, site.x, site.y, 0) == 0 ||
        IsProducerRedundant(unitType, builderType(), team, unit, structureUnit()) ||
        (parent.isNotNull() && !parent.as<Task>()->isNeeded() && parent.get() != manager.get())) {
        abandon();
        return;
    }
    if (!unit->isCurrentTask(this)) {
        state = kBuildMoveToSite;
        return;
    }
    // Mines and rubble are looked for once more, since they may have appeared after the first
    // check. If work is planned the state stays kBuildBuilding, and endTurn turns it back into the
    // approach when it finds the builder idle.
    if (prepareSite()) return;
    if (ConsiderRetreat(unit, this, kBuildingRetreatCaution)) {
        state = kBuildMoveToSite;
        return;
    }
    if (!checkMaterials()) return;
    if (!TeamMayAct(team)) return;
    const int32_t opponent = gSettings.getInt(kSettingOpponent);
    const Complex* complex = TeamComplex(team);
    // Rate 2 needs opponent setting 2 or higher, and then either a mining type or a complex with a
    // rich stock and no shortage.
    int16_t rate = 1;
    if (opponent >= kFastMiningOpponent &&
        (unitType == kMiningStation || unitType == kMaterialHarvester ||
         (complex && complex->material.storage >= kRichStorage && !IsShortOfMaterial(team)))) {
        rate = 2;
    }
    unit->build_rate = rate;
    // An idle builder's list is this task's alone; a list already holding this entry does
    // not grow when the build is ordered again.
    SmartArray list = unit->getBuildList();
    if (unit->orders == ORDER_AWAIT && list.data()) list.data()->clear();
    AppendBuildEntry(unit, unitType, int32_t(PackSquare(site.x, site.y)));
    SendPath(unit);
    // The order is given only when this entry is alone in the list. Other entries mean the builder
    // is already busy with a build.
    if (unit->getBuildList().count() == 1) unit->orderBuild();
    scheduleTurnStart(true);
    if (Task* owner = managerTask()) owner->scheduleTurnStart(true);
}

// Each step runs only if the one before had nothing to do, so platforms come before mines and
// mines before rubble. A true result means the caller must stop, since the builder may be gone and
// the site may have changed.
bool TaskCreateBuilding::prepareSite() { return planPlatforms() || planMineRemoval() || planRubbleRemoval(); }

// Plans a platform for each site square that needs one and returns false when the structure can go
// on without. Connector bridges are planned either way, and do not hold the structure up.
bool TaskCreateBuilding::planPlatforms() {
    if (preparation.count() > 0 || CheckTerrainForType(unitType, site.x, site.y) != kTerrainNeedsWater) {
        planConnectorBridges();
        return false;
    }
    int32_t platform = -1;
    if (CanTeamProduce(team, kPlatform)) {
        platform = kPlatform;
    } else if (CanTeamProduce(team, kWaterPlatform)) {
        platform = kWaterPlatform;
    }
    if (platform < 0) {
        // Neither platform can come: the site is moved, or given up without a manager.
        chooseNewSite();
        return true;
    }
    state = kBuildMoveToSite;
    // The builder is let go while platforms are laid, so that it can serve elsewhere. producer is
    // cleared before the task leaves the unit, and a local pointer keeps the unit alive until
    // releaseUnit has it.
    if (UNITINFO* unit = producerUnit()) {
        SmartPointer held(unit);
        state = kBuildWaitingForPlatform;
        producer = nullptr;
        unit->removeTask(this, false);
        gTaskManager.releaseUnit(unit, false);
    }
    const int s = SiteSizeOf(unitType);
    if (s > 1) planMiningBridge();
    planConnectorBridges();
    for (int x = site.x; x < site.x + s; ++x) {
        for (int y = site.y; y < site.y + s; ++y) {
            // Squares where a platform does not fit, such as those that already carry one, get no
            // child. The children have no manager, so a platform that cannot be built is abandoned
            // and never moved to another square.
            if (CheckTerrainForType(platform, int16_t(x), int16_t(y)) != kTerrainFits) continue;
            platformRequested = 1;
            SmartPointer child(new TaskCreateBuilding(this, int16_t(getPriority() - kPlatformPriorityStep), platform,
                                                      TaskSquare{int16_t(x), int16_t(y)}, nullptr));
            preparation.append(child.get());
            gTaskManager.addTask(child.as<Task>());
        }
    }
    return true;
}

// Calls plan at most once per site square, however many units there match. With all false it stops
// after the first matching square. The callbacks are plain function pointers, so their lambdas
// cannot capture and receive the task as an argument.
bool TaskCreateBuilding::firstOnSite(bool (*matches)(const UNITINFO*, int16_t), bool all,
                                     void (*plan)(TaskCreateBuilding*, int16_t, int16_t)) {
    const int s = SiteSizeOf(unitType);
    bool made = false;
    for (int x = site.x; x < site.x + s; ++x) {
        for (int y = site.y; y < site.y + s; ++y) {
            if (!IsOnMap(x, y)) continue;
            bool found = false;
            for (ListNode* node = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); node && !found; node = node->nextNode()) {
                found = matches(node->item.as<UNITINFO>(), team);
            }
            if (!found) continue;
            plan(this, int16_t(x), int16_t(y));
            made = true;
            if (!all) return true;
        }
    }
    return made;
}

// Each site square with a mine of the team gets its own removal task, all at once. Mines of other
// teams are not considered.
bool TaskCreateBuilding::planMineRemoval() {
    if (preparation.count() > 0) return false;
    return firstOnSite(
        [](const UNITINFO* there, int16_t own) { return there && there->team == own && IsMineType(there->unit_type); }, true,
        [](TaskCreateBuilding* self, int16_t x, int16_t y) {
            SmartPointer child(new TaskRemoveMines(self, int32_t(PackSquare(x, y)), kRemoveMinesPriority));
            self->preparation.append(child.get());
            gTaskManager.addTask(child.as<Task>());
        });
}

// Clears one square at a time. When that task is done the site goes through prepareSite again
// before the build, which finds the next square with rubble or a tree.
bool TaskCreateBuilding::planRubbleRemoval() {
    if (preparation.count() > 0) return false;
    return firstOnSite(
        [](const UNITINFO* there, int16_t) {
            return there && (there->unit_type == kLargeRubble || there->unit_type == kSmallRubble || there->unit_type == kTree);
        },
        false,
        [](TaskCreateBuilding* self, int16_t x, int16_t y) {
            SmartPointer child(new TaskRemoveRubble(self, int32_t(PackSquare(x, y)), kRemoveRubblePriority));
            self->preparation.append(child.get());
            gTaskManager.addTask(child.as<Task>());
        });
}

// Asks the planner for another square and restarts the approach from there. A builder that is busy
// with another task is left alone, and nothing changes.
void TaskCreateBuilding::chooseNewSite() {
    SmartPointer self(this);
    UNITINFO* unit = producerUnit();
    if (unit && !unit->isCurrentTask(this) && unit->getCurrentTask() != this) return;
    state = kBuildEvaluatingSite;
    auto* planner = dynamic_cast<TaskManageBuildings*>(managerTask());
    // Only a base planner can search for sites. A platform is not moved even with one, because its
    // square was chosen to carry a particular structure.
    if (!planner || IsPlatformType(unitType)) {
        abandon();
        return;
    }
    TaskSquare moved;
    if (!planner->findSiteFor(this, &moved)) {
        abandon();
        return;
    }
    site = moved;
    state = kBuildMoveToSite;
    if (producerUnit() && !prepareSite() && !turnEndPending) scheduleTurnEnd(false);
}

// Called back by the move with this task as an argument; a task that has ended meanwhile ignores
// it. When there is no way the preparation is finished too, as it served a site that the builder
// cannot reach.
void TaskCreateBuilding::onMoveResult(Task* task, UNITINFO* unit, int code) {
    auto* self = AsBuildingTask(task);
    if (!self || self->fEnded) return;
    if (MoveReachedGoal(code)) {
        // Short of the site with no movement left, the builder goes on next turn.
        if (unit && (unit->speed > 0 || self->producerOnSite())) ScheduleMoveFinished(unit, false);
    } else if (code == kMoveNoWay) {
        SmartPointer held(self);
        self->state = kBuildSiteBlocked;
        FinishTaskList(self->preparation);
    }
}

// Only the answer for the current zone counts; a late one for an earlier request is ignored. zone
// is cleared first, so that the steps below can open a new request. After a success the builder
// may have been pushed off the site, and then has to return before building.
void TaskCreateBuilding::requestFinished(SmartObject* request, bool success) {
    if (!request || request != zone.get()) return;
    SmartPointer self(this);
    zone = nullptr;
    UNITINFO* unit = producerUnit();
    if (state != kBuildClearSite || !unit) return;
    if (!success) {
        chooseNewSite();
    } else if (producerOnSite()) {
        startBuilding();
    } else {
        moveToSite(unit);
    }
}

// The finished structure is read from the builder's parent_unit while the build order still
// stands, and kept in structure for the activation and for finishedStep. The task is also put on
// the structure, unless it is there already.
void TaskCreateBuilding::moveOffSite() {
    SmartPointer self(this);
    UNITINFO* unit = producerUnit();
    if (!unit) return;
    if (structure.isNull() && unit->orders == ORDER_BUILD) {
        if (UNITINFO* built = unit->parent_unit.as<UNITINFO>()) {
            structure = built;
            if (built->getCurrentTask() != this) built->pushTask(this);
        }
    }
    state = kBuildMoveOffSite;
    SmartPointer activate(new TaskActivate(unit, this, structureUnit()));
    gTaskManager.addTask(activate.as<Task>());
}

// Serves two arrivals. A unit of the wanted type standing on the site completes the construction;
// a unit of the builder type becomes the producer if there is none and building has not begun. Any
// other unit is ignored.
void TaskCreateBuilding::addUnit(UNITINFO* unit) {
    if (!unit || fEnded) return;
    SmartPointer self(this);
    SmartPointer held(unit);
    const bool onMap = !(unit->status & kStatusOffMap);
    if (unit->unit_type == unitType && unit->grid_x == site.x && unit->grid_y == site.y && onMap) {
        state = kBuildFinished;
        unit->clearTasks();
        Task* planner = managerTask();
        Task* owner = parent.as<Task>();
        SmartPointer heldPlanner(planner), heldOwner(owner);
        // The planner first drops the plan and then takes the structure, so it does not count as
        // both planned and present. Both tasks are held, as these calls may release the last other
        // pointer to them.
        if (planner) {
            planner->childFinished(this);
            planner->addUnit(unit);
        }
        // When parent and manager are the same task it has been told already. A different parent
        // gets a water platform or bridge handed over directly, while other structures are
        // released for general use.
        const bool ownerIsPlanner = owner && owner == planner;
        if (owner && !ownerIsPlanner && (unitType == kWaterPlatform || unitType == kBridge)) {
            owner->addUnit(unit);
        } else {
            gTaskManager.releaseUnit(unit, false);
        }
        if (owner && !ownerIsPlanner) owner->childFinished(this);
        // The builder of a water platform goes straight to the structure waiting for it if that
        // needs the same builder type, which spares a new request. producer is cleared first, so
        // this task no longer counts the unit as its own.
        UNITINFO* builder = producerUnit();
        if (builder && builder->isCurrentTask(this) && unitType == kWaterPlatform) {
            TaskCreateBuilding* waiting = AsBuildingTask(owner);
            if (waiting && waiting->state == kBuildWaitingForPlatform && waiting->builderType() == builder->unit_type) {
                SmartPointer heldBuilder(builder);
                producer = nullptr;
                builder->clearTasks();
                waiting->addUnit(builder);
            }
        }
        // With these pointers and lists empty, abandon ends the task without reporting to the
        // planner a second time.
        parent = nullptr;
        manager = nullptr;
        structure = nullptr;
        preparation.clear();
        bridges.clear();
        abandon();
        return;
    }
    // The check for redundancy comes only now because the team's units may have changed since the
    // request. Otherwise the scheduled move result leads the builder on to its orders.
    if (unit->unit_type == builderType() && producer.isNull() && state < kBuildBuilding) {
        state = kBuildGetMaterials;
        producer = unit;
        unit->pushTask(this);
        if (IsProducerRedundant(unitType, builderType(), team, unit, structureUnit())) {
            abandon();
        } else {
            ScheduleMoveFinished(unit, false);
        }
    }
}

// Swaps in a builder of the same type that is strictly nearer; at equal distance the present one
// stays, so two builders cannot keep replacing each other. The new one is taken only after the
// release has emptied producer.
bool TaskCreateBuilding::offerUnit(UNITINFO* unit) {
    UNITINFO* current = producerUnit();
    if (!unit || !current || state >= kBuildBuilding || unit->unit_type != current->unit_type) return false;
    const uint32_t at = PackSquare(site.x, site.y);
    if (SquaredDistanceToUnit(unit, at) >= SquaredDistanceToUnit(current, at)) return false;
    SmartPointer self(this);
    SmartPointer held(current);
    gTaskManager.releaseUnit(current, false);
    if (producer.isNull()) addUnit(unit);
    return true;
}

// Only an empty preparation list brings a turn end: of four platforms under a 2 x 2 structure, the
// first three change nothing and the fourth lets the work go on. Open bridges do not delay it.
void TaskCreateBuilding::childFinished(Task* child) {
    if (!child) return;
    SmartPointer self(this);
    preparation.remove(child);
    bridges.remove(child);
    if (preparation.count() == 0) scheduleTurnEnd(true);
}

// Leaves the state as it is. The next endTurn finds no producer and either requests another
// builder or, if building had begun, gives the site up.
void TaskCreateBuilding::unitRemoved(UNITINFO* unit) {
    if (!unit || unit != producerUnit()) return;
    producer = nullptr;
    structure = nullptr;
}

// Tells the planner first, so that the plan stops counting, and clears a parent that is the same
// task, so that the base class does not find it there. Child tasks are finished as well, since
// they serve only this site.
void TaskCreateBuilding::abandon() {
    SmartPointer self(this);
    if (fEnded) return;
    if (Task* planner = managerTask()) {
        SmartPointer held(planner);
        if (parent.get() == planner) parent = nullptr;
        planner->childFinished(this);
    }
    FinishTaskList(preparation);
    FinishTaskList(bridges);
    TaskCreate::abandon();
}

// fEnded is set before anything is released, so calls that come back during the clean-up return at
// once. The child lists are just emptied; finishing the children is the part of abandon.
void TaskCreateBuilding::finish() {
    SmartPointer self(this);
    if (fEnded) return;
    fEnded = true;
    state = kBuildFinished;
    manager = nullptr;
    structure = nullptr;
    zone = nullptr;
    preparation.clear();
    bridges.clear();
    TaskCreate::finish();
}

// Tells whether the team has enough builders of the type without another. Only constructor types
// and the kIncubator type can be redundant. The construction's own builder and structure are left
// out, as they would otherwise argue against themselves.
bool IsProducerRedundant(int32_t type, int32_t builder, int16_t team, const UNITINFO* ownProducer,
                         const UNITINFO* ownStructure) {
    if (!IsValidUnitType(type)) return false;
    if (!(gUnitTypes[type].flags & kConstructorUnit) && type != kIncubator) return false;
    // A census count of zero skips the comparison with existing units, but another builder about
    // to make the type is still found.
    const bool counted = team >= 0 && team < kCensusTeamCount && gUnitCensus[team].count[type] > 0;
    bool redundant = false;
    int moving = 0;
    auto visit = [&](const SmartList& units) {
        for (ListNode* node = units.head(); node && !redundant; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            if (!unit || unit->team != team || unit == ownProducer || unit == ownStructure) continue;
            if (unit->unit_type == builder && unit->build_list.count() > 0 &&
                unit->build_list.at<BuildListEntry>(0).type == type) {
                redundant = true;
            } else if (counted && unit->unit_type == type) {
                // A unit still under construction does not count. One that is not moving is enough
                // to make the type redundant, while one on the move may be needed elsewhere: the
                // first raises moving to 1 and passes, the second makes it 2 and decides. The
                // count runs on across both lists, and moving units never decide for kIncubator.
                if ((unit->status & kStatusBuilding) && unit->orders == ORDER_BUILD) continue;
                if (unit->orders != ORDER_MOVE) {
                    redundant = true;
                } else if (++moving >= 2 && type != kIncubator) {
                    redundant = true;
                }
            }
        }
    };
    visit(gMobileUnits);
    visit(gBuildingUnits);
    return redundant;
}
