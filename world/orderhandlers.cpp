// The order handlers and world services that the state machine reaches, as a unit that
// cannot act carries them out: no path requests exist yet, so there is none to cancel and
// none to queue; the remaining steps have nothing to do.
#include "world/orderhandlers.h"

#include "session/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"




void ReplayPendingMessage(UNITINFO* unit) {
    if (unit->pending_messages.empty()) return;
    if (RMT_ApplyUnitMessage(unit, unit->pending_messages.data(), unit->pending_messages.size()) != 0) {
        unit->pending_messages.clear();
    }
}

void UNITINFO::animateDamage(int16_t) {}
void UNITINFO::spinTurret() {}
