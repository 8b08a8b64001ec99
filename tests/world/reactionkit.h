/** @file reactionkit.h Test kit of reaction fire, automatic targets, idle units and the turn
 *  start: WorldKit with the reaction state, the settings these modules read and the recorded
 *  fakes reset, and armed units that every team sees. */
#pragma once
#include "tests/world/worldkit.h"

class ReactionKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A unit of the type at the square with its shots, the fire setting and seen by every
     *  team; idle. */
    static UNITINFO* armed(int32_t type, uint8_t team, int16_t x, int16_t y, int32_t autoFire = 1);
    /** Sets a setting row for this test (restored afterwards). */
    void setSetting(int row, int32_t value);

private:
    std::vector<std::pair<int, int32_t>> fSavedSettings;
};
