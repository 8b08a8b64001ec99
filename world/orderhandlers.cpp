// The order handlers and world services that the state machine reaches, as a unit that
// cannot act carries them out: no path requests exist yet, so there is none to cancel and
// none to queue; no shot or build can start, so those orders wait as they
// are; the remaining real-time clocks have nothing to count down. Leaving the map on
// explosion needs nothing more and is complete.
#include "world/orderhandlers.h"

#include "session/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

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

void HandleBuildOrder(UNITINFO*) {}
void HandleActivateOrder(UNITINFO*) {}

void HandleExplodeOrder(UNITINFO* unit) {
    SmartPointer keep(unit);
    TakeUnitOffMap(unit);
    unit->resetOrders(ORDER_EXPLODE, STATE_REMOVE);
}

void HandleClearOrder(UNITINFO*) {}
void HandleLayMinesOrder(UNITINFO*) {}
void RevealFinishedBuilding(UNITINFO*) {}

void ReplayPendingMessage(UNITINFO* unit) {
    if (unit->pending_messages.empty()) return;
    if (RMT_ApplyUnitMessage(unit, unit->pending_messages.data(), unit->pending_messages.size()) != 0) {
        unit->pending_messages.clear();
    }
}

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
void UNITINFO::stopBuild(bool) {}
void UNITINFO::placeTape() {}
void UNITINFO::processBuildTurn(int16_t) {}
void UNITINFO::fireDelayStep(int16_t) {}
void UNITINFO::animateDamage(int16_t) {}
void UNITINFO::spinTurret() {}
void UNITINFO::refreshBonuses() {}
