/*
 * Places units with movement points and runs them to rest, alternating unit steps with the path
 * generator; path requests are dropped before and after each test, so none carries over.
 */
#include "tests/world/movekit.h"

#include "world/pathrequest.h"
#include "world/unit.h"

void MoveKit::SetUp() {
    WorldKit::SetUp();
    gGameSpeed = 4;
    ClearPathRequests();
}

void MoveKit::TearDown() {
    ClearPathRequests();
    gGameSpeed = 0;
    WorldKit::TearDown();
}

UNITINFO* MoveKit::mover(int32_t type, uint8_t team, int x, int y) {
    UNITINFO* unit = place(type, team, int16_t(x), int16_t(y));
    unit->hits = 10;
    unit->max_speed = 10;
    unit->speed = 10;
    unit->visible_to[team] = 1;
    return unit;
}

void MoveKit::orderMove(UNITINFO* unit, int x, int y) {
    unit->MoveTo_grid_x = int16_t(x);
    unit->MoveTo_grid_y = int16_t(y);
    unit->issueOrders(ORDER_MOVE, STATE_START);
}

void MoveKit::loopPass() {
    pass();
    RunPathGenerator();
}

bool MoveKit::rests(const UNITINFO* unit) {
    if (!IsMoveOrder(unit->orders)) return true;
    return unit->state == STATE_READY;
}

int MoveKit::runUntilStill(const std::vector<UNITINFO*>& units, int limit) {
    for (int n = 0; n < limit; ++n) {
        bool still = true;
        for (const UNITINFO* u : units) still = still && rests(u);
        // The first check cannot end the run, so one pass is made even if every unit rests at the
        // start.
        if (still && n > 0) return n;
        loopPass();
    }
    // The limit itself comes back only when no check found every unit at rest.
    return limit;
}
