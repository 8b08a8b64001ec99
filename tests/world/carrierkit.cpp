/*
 * Prepares a world for carrier tests and builds its carried units by hand. Setup resets shared
 * globals after the base fixture has run, and teardown clears up before the base fixture goes. A
 * unit is first stowed, then listed for unloading, and passes do the rest.
 */
#include "tests/world/carrierkit.h"

#include "tests/fakes/gamescreen_fake.h"
#include "media/soundmanager.h"
#include "tests/fakes/ui_fake.h"
#include "world/unit.h"
#include "tests/world/messagekit.h"

void CarrierKit::SetUp() {
    WorldKit::SetUp();
    gPlayMode = kPlayTurnBased;
    gGameSpeed = 40;
    gSelectedUnit.release();
    ClearShownMessages();
    gSoundManager.stopAll();
}

void CarrierKit::TearDown() {
    for (const SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            // The list is a plain owned pointer; nulling it prevents a second delete.
            delete unit->activation_list;
            unit->activation_list = nullptr;
        }
    }
    gSelectedUnit.release();
    gPlayMode = kPlayTurnBased;
    WorldKit::TearDown();
}

UNITINFO* CarrierKit::stow(UNITINFO* carrier, int32_t type) {
    UNITINFO* cargo = place(type, carrier->team, carrier->grid_x, carrier->grid_y);
    // Placing entered the cargo in the square index, where a carried unit must not be found.
    gUnitsBySquare.removeUnit(cargo);
    cargo->status |= kStatusOffMap;
    cargo->parent_unit = carrier;
    cargo->scaler_adjust = 4;
    carrier->storage = int16_t(carrier->storage + 1);
    return cargo;
}

void CarrierKit::listForUnload(UNITINFO* carrier, UNITINFO* cargo, int16_t x, int16_t y) {
    if (!carrier->activation_list) carrier->activation_list = new SmartList;
    carrier->activation_list->append(cargo);
    cargo->MoveTo_grid_x = x;
    cargo->MoveTo_grid_y = y;
}

int CarrierKit::passUntil(const std::function<bool()>& done, int limit) {
    int passes = 0;
    // Tested before the first pass, so a condition that already holds gives 0. A result equal to
    // the limit does not tell whether it was met.
    while (!done() && passes < limit) {
        pass();
        ++passes;
    }
    return passes;
}
