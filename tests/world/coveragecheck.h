/** @file coveragecheck.h Test kit of the coverage code: SightKit (WorldKit with team maps,
 *  corner heights and helpers to place, move and scan units) and the rebuild checker, which
 *  rebuilds every team's coverage from scratch and compares it with the maps kept step by
 *  step. */
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/worldkit.h"

class SightKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Every row of corners gets these heights, corner column x = entry x (the map is
     *  heights.size() - 1 squares wide). */
    static void setCornerColumns(const std::vector<int16_t>& heights);
    /** Places a unit and adds its coverage. */
    static UNITINFO* placeCovering(int32_t type, uint8_t team, int16_t x, int16_t y);
    /** Moves the unit to the centre of the square and refreshes its coverage. */
    static void moveTo(UNITINFO* unit, int16_t x, int16_t y);
    /** Gives the unit's type values the scan and range (shared by the team's units). */
    static void setScan(UNITINFO* unit, int16_t scan);
    /** The team's sight and radar counts at the square. */
    static int sightAt(int team, int x, int y);
    static int radarAt(int team, int x, int y);

private:
    int32_t fLineOfSight = 0;
    int32_t fEnemyHalt = 0;
};

/** Rebuilds every present team's coverage from the units and compares the four maps and
 *  three alien layers with what they held before; the failure lists the first squares that
 *  differ. The rebuilt maps stay. */
testing::AssertionResult CoverageMatchesRebuild();
