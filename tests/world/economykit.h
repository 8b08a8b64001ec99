/** @file economykit.h Test kit of the economy: WorldKit with empty deposits, settings that
 *  keep builds at their catalogue turns, team stores set in whole units and a build list
 *  filled in one call. */
#pragma once
#include "tests/world/worldkit.h"
#include "world/building.h"
#include "world/unitvalues.h"

/** Unit types the economy tests use. */
constexpr int32_t kEcoLightPlant = 15;    ///< factory, large, power -2

class EconomyKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** The team's economy totals. */
    static Complex& complexOf(uint8_t team);
    /** Material in whole units and the capacity of the team's stores. */
    static void setStores(uint8_t team, int32_t units, int16_t capacity);
    /** The team has production above its plants' upkeep and 12 points of power to spare. */
    static void givePower(uint8_t team);
    /** Appends (type, site) entries to the unit's build list. */
    static void addBuild(UNITINFO* unit, int32_t type, int16_t siteX = 0, int16_t siteY = 0);
    /** Real-time play at the given ticks per step. */
    static void playRealTime(int16_t ticksPerStep);
    /** Runs the given number of logic passes. */
    static void passes(int count);
};
