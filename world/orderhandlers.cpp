// The order handlers and world services that the state machine reaches, as a unit that
// cannot act carries them out: no path requests exist yet, so there is none to cancel and
// none to queue; no load or scaling can start, so those orders wait as they are; the
// remaining real-time clocks have nothing to count down.
#include "world/orderhandlers.h"

#include "session/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"



void HandleUnloadOrder(UNITINFO*) {}
void RunLandingStep(UNITINFO*) {}
void HandleTakeOffOrder(UNITINFO*) {}
void HandleLoadOrder(UNITINFO*) {}
void HandleScaleOrder(UNITINFO*) {}

void ReplayPendingMessage(UNITINFO* unit) {
    if (unit->pending_messages.empty()) return;
    if (RMT_ApplyUnitMessage(unit, unit->pending_messages.data(), unit->pending_messages.size()) != 0) {
        unit->pending_messages.clear();
    }
}

void UNITINFO::startRepair() {}
void UNITINFO::repairStep() {}
void UNITINFO::startUpgrade() {}
void UNITINFO::regenerate(int16_t) {}
void UNITINFO::animateDamage(int16_t) {}
void UNITINFO::spinTurret() {}
void UNITINFO::serviceInParent(int16_t) {}
