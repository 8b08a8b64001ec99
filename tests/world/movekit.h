/** @file movekit.h Test kit of the movement tests: units with movement points ordered to a
 *  square, and the game loop (unit steps, then the path generator) run until every unit
 *  of a list rests. */
#pragma once
#include <utility>
#include <vector>

#include "tests/world/worldkit.h"

class MoveKit : public WorldKit {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A unit of the team with hits, points and a square it is told nothing about yet. */
    static UNITINFO* mover(int32_t type, uint8_t team, int x, int y);
    /** Gives the unit a move order to the square. */
    static void orderMove(UNITINFO* unit, int x, int y);
    /** One pass of the game loop: the unit steps, then the path generator. */
    static void loopPass();
    /** Whether the unit has come to rest (no move order, or a move order waiting). */
    static bool rests(const UNITINFO* unit);
    /** Runs passes until every unit rests, at most `limit`; the number of passes run. */
    static int runUntilStill(const std::vector<UNITINFO*>& units, int limit = 5000);
    /** The unit's square. */
    static std::pair<int, int> squareOf(const UNITINFO* unit) { return {unit->grid_x, unit->grid_y}; }
};
