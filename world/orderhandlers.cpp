// The order handlers and world services that the state machine reaches, as a unit that
// cannot act carries them out: no path requests exist yet, so there is none to cancel and
// none to queue; no shot, build, load or scaling can start, so those orders wait as they
// are; the real-time clocks have nothing to count down. The await order's one-step jobs
// (stop, target lost) and leaving the map on explosion need nothing more and are complete.
#include "world/orderhandlers.h"

#include "session/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

/** Types that never act in the await order: roads, platforms, deposits and trees. */
bool isInertType(int32_t type) {
    switch (type) {
    case 13: case 83:    // Roads
    case 19: case 81:    // Water Platform, Platform
    case 131: case 132:  // material, Gold deposit
    case 136:            // Tree
        return true;
    default:
        return false;
    }
}

/** Orders that a stop gives up: moves, builds, repairs and clearing. */
bool isStoppableOrder(int32_t orders) {
    return IsMoveOrder(orders) || orders == ORDER_BUILD || orders == ORDER_REPAIR || orders == ORDER_CLEAR;
}

/** The selected unit's panel and the map view follow a given-up order. */
void refreshSelected(UNITINFO* unit) {
    if (gSelectedUnit.get() != unit) return;
    constexpr uint8_t kLoopingSound = 3;
    constexpr int32_t kStopSoundEvent = 5;
    if (unit->sound == kLoopingSound) {
        gDeferredUiUpdate.unit = unit;
        gDeferredUiUpdate.soundEvent = kStopSoundEvent;
        gDeferredUiUpdate.request(kDeferPlayUnitSound);
    }
    gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    InvalidateMapView();
}

}  // namespace

bool PlanMove(UNITINFO* unit) {
    unit->path.release();
    if (gTeams[unit->team].kind == kTeamRemoteHuman) {
        unit->replaceOrders(unit->orders, STATE_WAIT_PATH);
        return false;
    }
    if (RequestUnitPath(unit, 0, false)) unit->replaceOrders(unit->orders, STATE_WAIT_PATH);
    return false;
}

bool CheckPursuitTarget(UNITINFO*) { return false; }
void PlanNextWaypoint(UNITINFO*) {}
void RunBridgeStep(UNITINFO*) {}
bool TurnTowardTarget(UNITINFO*) { return false; }
void ServeFireQueue() {}
void RunReactionCheck() {}

void NoteReactionMover(UNITINFO* unit) {
    if (unit->team >= kTeamSlotCount) return;
    SmartList& movers = gReactionMovers[unit->team];
    if (!IsUnitInList(movers, unit)) movers.append(unit);
}

void HandleAwaitOrder(UNITINFO* unit) {
    if (isInertType(unit->unit_type)) return;
    switch (unit->state) {
    case STATE_TARGET_LOST:
        unit->path.release();
        unit->restorePriorOrders();
        refreshSelected(unit);
        return;
    case STATE_STOP:
        unit->path.release();
        unit->waypoints.clear();
        // Everything the unit was on its way to do is given up, down to the first other
        // order; an empty stack ends the unwinding.
        unit->restorePriorOrders();
        while (isStoppableOrder(unit->orders) && unit->prior_orders.count() > 0) unit->restorePriorOrders();
        if (isStoppableOrder(unit->orders) || (unit->orders == ORDER_AWAIT && unit->state == STATE_STOP)) {
            unit->resetOrders(ORDER_AWAIT, STATE_READY);
        }
        if (unit->build_list.data()) unit->build_list.data()->clear();
        refreshSelected(unit);
        break;
    case STATE_READY:
        break;
    default:
        return;
    }
    if (unit->orders == ORDER_AWAIT && unit->build_list.count() > 0 &&
        gTeams[unit->team].kind != kTeamRemoteHuman) {
        unit->issueOrders(ORDER_BUILD, STATE_START);
        return;
    }
    AnimateIdleUnit(unit);
}

void AnimateIdleUnit(UNITINFO*) {}
void HandleBuildOrder(UNITINFO*) {}
void HandleActivateOrder(UNITINFO*) {}

void HandleExplodeOrder(UNITINFO* unit) {
    SmartPointer keep(unit);
    TakeUnitOffMap(unit);
    unit->resetOrders(ORDER_EXPLODE, STATE_REMOVE);
}

void HandleUnloadOrder(UNITINFO*) {}
void HandleClearOrder(UNITINFO*) {}
void RunLandingStep(UNITINFO*) {}
void HandleTakeOffOrder(UNITINFO*) {}
void HandleLoadOrder(UNITINFO*) {}
void HandleScaleOrder(UNITINFO*) {}
void HandleLayMinesOrder(UNITINFO*) {}
void RevealFinishedBuilding(UNITINFO*) {}

void UpdateTeamMining(int, int16_t) {}
void UpdateWind(int16_t) {}
void UpdateTeamStores(int) {}

void TakeUnitOffMap(UNITINFO* unit) {
    SmartPointer keep(unit->refCount() > 0 ? unit : nullptr);
    unit->clearDuplicateSquare();
    gUnitsBySquare.removeUnit(unit);
    gUnitsById.removeUnit(unit);
    RemoveFromLists(unit);
}

bool UNITINFO::startMoving() { return false; }
void UNITINFO::moveStep() {}
void UNITINFO::fireStep() {}
void UNITINFO::powerUp() {}
void UNITINFO::powerDown() {}
void UNITINFO::startRepair() {}
void UNITINFO::repairStep() {}
void UNITINFO::stopBuild(bool) {}
void UNITINFO::placeTape() {}
void UNITINFO::startUpgrade() {}
bool UNITINFO::freezeStep(int16_t) { return (status & kStatusFrozen) != 0; }
void UNITINFO::processBuildTurn(int16_t) {}
void UNITINFO::disableStep(int16_t) {}
void UNITINFO::infectionStep(int16_t) {}
bool UNITINFO::dissipateStep(int16_t) { return false; }
void UNITINFO::regenerate(int16_t) {}
void UNITINFO::fireDelayStep(int16_t) {}
void UNITINFO::serviceInParent(int16_t) {}
void UNITINFO::refreshBonuses() {}
