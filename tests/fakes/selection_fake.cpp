// The selection and the deferred screen updates of the game session, for the test programs
// of the layers below it (the session's own tests take the real ones): each call counted or
// recorded in the game screen fake's records.
#include "tests/fakes/gamescreen_fake.h"

#include <string>

#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unit.h"

bool IsUnitInView(const UNITINFO*) { return gFakeUnitInView; }

void DeferredUiUpdate::apply() {
    ++gFakeDeferredApplies;
    gFakeLastDeferredFlags = flags;
    flags = 0;
    unit.release();
    soundUnit.release();
}

UNITINFO* PlaceNewUnit(uint8_t team, int32_t unitType, int16_t x, int16_t y, uint16_t) {
    return CreateUnit(unitType, team, x, y, 0, 0, false).as<UNITINFO>();  // the lists hold it
}

void SelectUnit(UNITINFO* unit) {
    gFakeSelectedUnits.push_back(unit);
    gSelectedUnit = unit;
}

void ClearScreenRegion(int, uint16_t, int16_t) {}

void DisableUnitPanelButton() { gFakeScreenCalls.push_back("panel-off"); }

void RefreshTurnPanel(UNITINFO* unit) {
    gFakeScreenCalls.push_back(unit ? "turnpanel " + std::to_string(unit->id) : std::string("turnpanel none"));
}

void AdvanceAutoSelect(UNITINFO* unit) { gFakeScreenCalls.push_back("autoselect " + std::to_string(unit->id)); }

// Without a game screen nothing is up and no unit is being placed.
bool IsGameScreenUp() { return false; }
void ClearPlacementUnit(UNITINFO*) {}
