/** @file worldkit.h Test kit of the game world: a small in-memory map with red (human) and
 *  green (computer) teams, units placed in one line each, steps run on the virtual clock,
 *  and an invariant check of the square and id indexes against the global unit lists.
 *  Later world tests derive their fixtures from WorldKit. */
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/recordingnet.h"
#include "tests/world/world_fixture.h"
#include "world/mapstate.h"
#include "world/orders.h"

/** Unit types the tests use. */
constexpr int32_t kKitFactory = 15;        ///< a 2x2 building (Light Units Plant)
/** The teams of the kit. */
constexpr uint8_t kKitRed = 0;
constexpr uint8_t kKitGreen = 1;

class WorldKit : public WorldTest {
protected:
    /** Default map side of the kit. */
    static constexpr int16_t kMapSide = 16;

    void SetUp() override;
    void TearDown() override;

    /** Makes the map width x height squares of land with empty indexes. */
    static void makeMap(int16_t width, int16_t height);
    /** Creates a unit for the game (its team's next id) and gives it the orders. */
    static UNITINFO* place(int32_t type, uint8_t team, int16_t x, int16_t y, int32_t orders = ORDER_AWAIT,
                           int32_t state = STATE_READY);
    /** Takes the unit out of the game's indexes and lists. */
    static void remove(UNITINFO* unit);
    /** Pushes (orders, state) pairs on the unit's stack, bottom first. */
    static void stack(UNITINFO* unit, std::initializer_list<UnitState> pairs);
    /** Runs one logic pass (ProcessAllUnits). */
    static void pass();
    /** The units on a square, in index order. */
    static std::vector<UNITINFO*> unitsAt(int16_t x, int16_t y);

    /** Every unit of the walked lists but those carried inside another stands in the square
     *  index under each square it covers (and its reserved square) exactly once and, with an id, in the id index once;
     *  every indexed unit is listed, sits in the bucket of its key, and no square entry is
     *  empty. */
    static testing::AssertionResult IndexesConsistent();
    /** Every computer team's planner treats every other team as an enemy. */
    static void makeTeamsHostile();

    /** What the multiplayer layer sent and received: the game's network object while the
     *  test runs. */
    RecordingNet& net() { return fNetScope.net; }
    /** Queues the message on the unit as one that arrived for it. */
    static void queueMessage(UNITINFO* unit, const TestMessage& m);
    /** The type and id (unit or team) of each message sent since the last clear. */
    using Sent = std::vector<std::pair<int, int>>;
    Sent sent() const;

    /** Units kept alive by the test. */
    std::vector<SmartPointer> fHeld;

private:
    RecordingNetScope fNetScope;
};
