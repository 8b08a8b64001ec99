/** @file carrierkit.h Test kit of carriers, loading and repair: WorldKit with the recorded
 *  fakes of these modules emptied, a chosen play mode and game speed, and helpers that
 *  stow a unit inside a carrier, list it for unloading and run passes until a condition. */
#pragma once
#include <functional>

#include "tests/world/worldkit.h"

class CarrierKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A unit of the type for the carrier's team, carried inside it. */
    static UNITINFO* stow(UNITINFO* carrier, int32_t type);
    /** Lists the carried unit for unloading at the square. */
    static void listForUnload(UNITINFO* carrier, UNITINFO* cargo, int16_t x, int16_t y);
    /** Runs passes until the condition holds, at most the limit; the passes run. */
    static int passUntil(const std::function<bool()>& done, int limit = 40);
};
