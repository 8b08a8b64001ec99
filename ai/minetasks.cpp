// The mine fields of a computer team: the assistant that plans them, the laying that makes them.
#include "ai/minetasks.h"

#include <cstring>

#include "ai/cleartasks.h"
#include "ai/movetask.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "ai/unitrequests.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/power.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

namespace {

/** How careful a layer is: the most. */
constexpr int16_t kLayerCaution = kCautionHighest;

// Gives null for a team outside the planner array, so callers must test the result.
ComputerPlayer* PlannerOf(int team) { return team >= 0 && team < kPlayerTeamCount ? &gComputerPlayers[team] : nullptr; }

// One matching bit is enough. A square outside the explored map counts as unmarked, so callers may
// index the map after a true result.
bool IsMarked(const ComputerPlayer& planner, int x, int y, uint8_t bits) {
    if (x < 0 || x >= int(planner.exploredMap.size())) return false;
    const std::vector<uint8_t>& column = planner.exploredMap[size_t(x)];
    return y >= 0 && y < int(column.size()) && (column[size_t(y)] & bits) != 0;
}

}  // namespace

// The assistant.

char* TaskMineAssistant::getStatusText(char* buffer) {
    std::strcpy(buffer, "Mine placing assistant");
    return buffer;
}

void TaskMineAssistant::beginTurn() {
    if (ComputerPlayer* planner = PlannerOf(team)) planner->planMines();
}

void TaskMineAssistant::finish() {
    // Holds the task so that leaving the manager cannot destroy it before the method returns.
    SmartPointer self(this);
    parent = nullptr;
    gTaskManager.removeTask(this);
}

Task* NewMineAssistantTask(int16_t team, int16_t priority) {
    auto* task = new TaskMineAssistant(team, priority);
    gTaskManager.addTask(task);
    return task;
}

// The laying.

bool TaskPlaceMines::wantsUnit(UNITINFO* unit) {
    return unit && (unit->unit_type == kMinelayer || unit->unit_type == kSeaMinelayer);
}

char* TaskPlaceMines::getStatusText(char* buffer) {
    std::strcpy(buffer, "Place mines");
    return buffer;
}

// Without a planner or a marked square the caller's bounds stay as they were passed in.
void TaskPlaceMines::getBounds(TaskBounds* bounds) {
    const ComputerPlayer* planner = PlannerOf(team);
    if (!planner) return;
    for (int x = 0; x < int(planner->exploredMap.size()); ++x) {
        for (int y = 0; y < int(planner->exploredMap[size_t(x)].size()); ++y) {
            if (IsMarked(*planner, x, y, kSquareMineWanted)) {
                *bounds = TaskBounds{x, y, x + 1, y + 1};
                return;
            }
        }
    }
}

bool TaskPlaceMines::holdsLandLayer() const {
    for (ListNode* node = units.head(); node; node = node->nextNode()) {
        if (node->item.as<UNITINFO>()->unit_type == kMinelayer) return true;
    }
    return false;
}

// Counts every type but the Minelayer, matching the else branch of addUnit.
bool TaskPlaceMines::holdsSeaLayer() const {
    for (ListNode* node = units.head(); node; node = node->nextNode()) {
        if (node->item.as<UNITINFO>()->unit_type != kMinelayer) return true;
    }
    return false;
}

bool TaskPlaceMines::isNeeded() { return !(holdsLandLayer() && holdsSeaLayer()); }

// A unit already held is ignored. A delivery zeroes the pending count of its kind, because from
// then on the held unit itself keeps beginTurn from asking again.
void TaskPlaceMines::addUnit(UNITINFO* unit) {
    if (!unit || units.findNode(unit)) return;
    units.append(unit);
    unit->pushTask(this);
    if (unit->unit_type == kMinelayer) {
        pendingMinelayers = 0;
    } else {
        pendingSeaMinelayers = 0;
    }
    ScheduleMoveFinished(unit, false);
}

// One request carries the wishes for both missing kinds. With a Minelayer held and nothing
// pending, only the Sea Minelayer is wished for and only seaRequest is set; the raised count then
// stops a second request next turn.
void TaskPlaceMines::beginTurn() {
    SmartPointer self(this);
    const bool land = pendingMinelayers > 0 || holdsLandLayer();
    const bool sea = pendingSeaMinelayers > 0 || holdsSeaLayer();
    if (!land || !sea) {
        SmartPointer request(new TaskObtainUnits(this, getPosition()));
        auto* asking = request.as<TaskObtainUnits>();
        if (!land) {
            asking->addWish(kMinelayer);
            ++pendingMinelayers;
            landRequest = request;
        }
        if (!sea) {
            asking->addWish(kSeaMinelayer);
            ++pendingSeaMinelayers;
            seaRequest = request;
        }
        // The counts and request pointers are set before the manager gets the request, so whatever
        // it triggers already finds them in place.
        gTaskManager.addTask(asking);
    }
    endTurn();
}

void TaskPlaceMines::childFinished(Task* child) {
    if (!child) return;
    // Whatever the request delivered has reset its kind's count already; a kind it did not
    // deliver would otherwise never be asked for again.
    if (child == landRequest.get()) {
        landRequest = nullptr;
        pendingMinelayers = 0;
    }
    // Not an else: one request may have asked for both kinds, and its end must then clear both.
    if (child == seaRequest.get()) {
        seaRequest = nullptr;
        pendingSeaMinelayers = 0;
    }
}

void TaskPlaceMines::endTurn() {
    SmartPointer self(this);
    // The walk stops at the first layer for which giveOrders returns true, so the layers behind it
    // wait for a later call.
    WalkList(units, [this](SmartObject* item) { return giveOrders(static_cast<UNITINFO*>(item)); });
}

// The steps run in order of urgency: retreat, check the team's supplies, lay on the present
// square, stop earlier laying, and only then travel. True ends the walk in endTurn; false lets the
// next layer try.
bool TaskPlaceMines::giveOrders(UNITINFO* unit) {
    if (!unit || unit->speed == 0 || !unit->isCurrentTask(this)) return false;
    SmartPointer self(this);
    SmartPointer held(unit);
    if (ConsiderRetreat(unit, this, kLayerCaution)) return true;
    ComputerPlayer* planner = PlannerOf(team);
    const Complex* complex = TeamComplex(team);
    // These tests come before the marks are touched, so a team short of material or power keeps
    // its marks for later.
    if (!planner || !complex || complex->material.storage < kMineLayingStore || planner->isShortOfMaterial() ||
        planner->needsPower(kLandMine) || !planner->hasExploredMap()) {
        return false;
    }
    if (IsMarked(*planner, unit->grid_x, unit->grid_y, kSquareMineWanted)) {
        // Outside the team's turn the layer is left on its marked square with the mark intact;
        // true keeps it from being sent elsewhere.
        if (gPlayMode == kPlayTurnBased && gTurnTeam != team) return true;
        unit->issueOrders(ORDER_LAY_MINES, STATE_MINES_PLACE);
        // The mark goes when the order is given, not when the mine is down, so later searches do
        // not pick this square again. IsMarked has already shown that both indices are in range.
        planner->exploredMap[size_t(unit->grid_x)][size_t(unit->grid_y)] &= uint8_t(~kSquareMineWanted);
        return true;
    }
    // A layer still laying or lifting is stopped first, so that it does neither on its way.
    if (unit->laying_state != 0) {
        unit->issueOrders(ORDER_LAY_MINES, STATE_MINES_STOP);
        return true;
    }
    // Shore equals neither value, so a marked shore square is not chosen as a travel goal.
    const uint8_t terrain = unit->unit_type == kMinelayer ? kTerrainLand : kTerrainWater;
    int16_t best = 0;
    int goalX = -1, goalY = -1;
    for (int x = 0; x < int(planner->exploredMap.size()); ++x) {
        for (int y = 0; y < int(planner->exploredMap[size_t(x)].size()); ++y) {
            if (!IsMarked(*planner, x, y, kSquareMineWanted) || IsMarked(*planner, x, y, kSquareZoneReserved)) continue;
            if (GetTerrain(x, y) != terrain) continue;
            const int16_t distance = StepDistance(x - unit->grid_x, y - unit->grid_y);
            // A negative goalX means no goal yet, so best needs no starting maximum. Only a
            // strictly shorter distance replaces the goal, so ties go to the lowest column, then
            // the lowest row.
            if (goalX < 0 || distance < best) {
                best = distance;
                goalX = x;
                goalY = y;
            }
        }
    }
    if (goalX < 0) return false;
    // The goal keeps its mark during the trip; a later call that finds the layer standing on it
    // gives the laying order and clears the mark.
    SmartPointer move(new TaskMove(unit, this, kLayerCaution, MoveSquare{int16_t(goalX), int16_t(goalY)},
                                   TaskRemoveRubble::onMoveResult));
    gTaskManager.addTask(move.as<Task>());
    return true;
}

// The layers are released before the task leaves the manager, and the request pointers are dropped
// so that the task no longer holds its requests.
void TaskPlaceMines::finish() {
    SmartPointer self(this);
    ReleaseListedUnits(units);
    landRequest = nullptr;
    seaRequest = nullptr;
    parent = nullptr;
    gTaskManager.removeTask(this);
}

// The pending counts stay as they are, so with none pending the next beginTurn asks for a
// replacement.
void TaskPlaceMines::unitRemoved(UNITINFO* unit) {
    if (unit) units.remove(unit);
}
