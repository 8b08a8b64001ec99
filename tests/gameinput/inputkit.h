/** @file inputkit.h Test kit of the game input: the map kit's small world with the game
 *  screen up, the default settings, the main view at zoom 16 over the whole map, the panel
 *  counted as shown, red (local, human) and green teams, effects and voices off, the input
 *  state reset; and helpers
 *  that read what the fakes recorded. */
#pragma once
#include <string>

#include "tests/session/mapkit.h"

class InputKit : public MapKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** How many recorded calls (session parts and game screen fakes) begin with the prefix. */
    static int calls(const std::string& prefix);
    /** Selects a unit as the selection sequence would, without its side effects. */
    static void select(UNITINFO* unit);
};
