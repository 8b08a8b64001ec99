/** @file sessionkit.h Test fixture of the game session's share: the world kit (virtual clock,
 *  a small land map, red and green present), the settings at their defaults, both timers
 *  stopped and the recording fakes emptied; helpers that set the team kinds and drive the
 *  clock. */
#pragma once
#include <vector>

#include "tests/world/worldkit.h"

class SessionKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Team slots 0 to 5 get the kinds (missing ones 0); every team gets a catalogue. */
    static void setKinds(const std::vector<int>& kinds);
    /** Moves the virtual clock on by ms. */
    static void advance(uint32_t ms);
};
