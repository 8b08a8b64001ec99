// Tests of the carrier side of unloading, the climb and descent of aircraft and the capture
// of a unit by another team.
#include <gtest/gtest.h>

#include "ai/planner.h"
#include "world/unitcensus.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/carrierkit.h"
#include "world/carriers.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "tests/world/messagekit.h"

namespace {


using Carriers = CarrierKit;

// One row of the unloading table: where the carrier starts, what stands on the drop square, and
// the order, state and list expected after a single pass.
struct UnloadCase {
    const char* name;
    int32_t carrierType;
    int16_t carrierX, carrierY;  ///< the drop square is always (6, 6)
    int32_t occupantType;        ///< -1: the drop square is free
    int32_t expectOrders;
    int32_t expectState;
    bool expectListed;           ///< the cargo is still listed afterwards
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class UnloadStep : public CarrierKit, public testing::WithParamInterface<UnloadCase> {};

TEST_P(UnloadStep, BringsTheCarrierIntoPositionOrGivesUp) {
    const UnloadCase& c = GetParam();
    // The water has to be there before the transport is placed. The map is stored row by row, so
    // (7, 7) is entry 7 * gMapWidth + 7; just the carrier's own square is changed.
    if (c.carrierType == kSeaTransport) {
        gTerrainMap[size_t(c.carrierY) * size_t(gMapWidth) + size_t(c.carrierX)] = kTerrainWater;
    }
    UNITINFO* carrier = place(c.carrierType, kKitRed, c.carrierX, c.carrierY);
    UNITINFO* cargo = stow(carrier, kTank);
    listForUnload(carrier, cargo, 6, 6);
    if (c.occupantType >= 0) place(c.occupantType, kKitRed, 6, 6);
    carrier->issueOrders(ORDER_UNLOAD, STATE_START);
    pass();
    EXPECT_EQ(carrier->orders, c.expectOrders) << c.name;
    EXPECT_EQ(carrier->state, c.expectState) << c.name;
    // The list has to outlast a move towards the square or a wait for it, or the unload could not
    // go on afterwards. It goes when the drop is given up.
    EXPECT_EQ(carrier->activation_list != nullptr, c.expectListed) << c.name;
    // While a unit is being put down, carrier and cargo point at each other. A carrier that merely
    // waits in ORDER_UNLOAD is left out by the state check.
    if (c.expectOrders == ORDER_UNLOAD && c.expectState == STATE_PUTTING_DOWN) {
        EXPECT_EQ(carrier->parent_unit.get(), cargo);
        EXPECT_EQ(cargo->parent_unit.get(), carrier);
    }
}

// Ground and sea carriers unload onto a neighbouring square, diagonals included: from (5, 5) to
// (6, 6) is one step on both axes, while (4, 6) is two columns off and needs a move. An air
// transport has to be over the square itself, so (5, 6) still moves. A unit on the square may
// leave and is waited for; a building ends the attempt. Test names use the index because the
// descriptions contain spaces, which GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Carriers, UnloadStep,
    testing::Values(
        UnloadCase{"APC diagonal beside the square unloads where it stands", kApc, 5, 5, -1, ORDER_UNLOAD,
                   STATE_PUTTING_DOWN, true},
        UnloadCase{"APC two squares away moves first", kApc, 4, 6, -1, ORDER_MOVE, STATE_START, true},
        UnloadCase{"sea transport beside the shore unloads", kSeaTransport, 7, 7, -1, ORDER_UNLOAD,
                   STATE_PUTTING_DOWN, true},
        UnloadCase{"sea transport three squares away moves", kSeaTransport, 3, 6, -1, ORDER_MOVE, STATE_START,
                   true},
        UnloadCase{"air transport beside the square moves onto it", kAirTransport, 5, 6, -1, ORDER_MOVE,
                   STATE_START, true},
        UnloadCase{"air transport on the square unloads", kAirTransport, 6, 6, -1, ORDER_UNLOAD,
                   STATE_PUTTING_DOWN, true},
        UnloadCase{"own tank on the square makes a ground carrier wait", kApc, 5, 5, kTank, ORDER_UNLOAD,
                   STATE_START, true},
        UnloadCase{"a building on the square drops the unit", kApc, 5, 5, kPowerPlant, ORDER_AWAIT, STATE_READY,
                   false},
        UnloadCase{"an APC standing on the square moves off it", kApc, 6, 6, -1, ORDER_MOVE, STATE_START, true}),
    [](const testing::TestParamInfo<UnloadCase>& info) { return "Case" + std::to_string(info.index); });

// With nothing listed the unload ends in its first pass. The count of 0 shows that the resumed
// order was taken off the saved ones, not left there to come back again.
TEST_F(Carriers, AnUnloadWithAnEmptyListResumesThePriorOrders) {
    UNITINFO* apc = place(kApc, kKitRed, 5, 5);
    apc->issueOrders(ORDER_UNLOAD, STATE_START);
    pass();
    EXPECT_EQ(apc->orders, ORDER_AWAIT);
    EXPECT_EQ(apc->prior_orders.count(), 0);
}

// The layout is that of the first table row, where red's carrier reaches STATE_PUTTING_DOWN in one
// pass; green's must still be in STATE_START after the same pass.
TEST_F(Carriers, ComputerCarriersLeaveUnloadPositioningAlone) {
    UNITINFO* apc = place(kApc, kKitGreen, 5, 5, ORDER_UNLOAD, STATE_START);
    UNITINFO* cargo = stow(apc, kTank);
    listForUnload(apc, cargo, 6, 6);
    pass();
    EXPECT_EQ(apc->orders, ORDER_UNLOAD);
    EXPECT_EQ(apc->state, STATE_START);
}

// Step counts include the final call, the one that reports the end of the climb or descent.
struct HeightCase {
    int16_t gameSpeed;
    int descentSteps;
    int climbSteps;
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << "game speed " << c.gameSpeed; }

class AircraftHeight : public CarrierKit, public testing::WithParamInterface<HeightCase> {};

TEST_P(AircraftHeight, LandsAndClimbsByTheGameSpeed) {
    gGameSpeed = GetParam().gameSpeed;
    UNITINFO* fighter = place(kFighter, kKitRed, 4, 4);
    int climbs = 0;
    // Both loops call first and test afterwards, so the call that returns true is counted and one
    // step is the least possible result.
    do {
        ++climbs;
    } while (!fighter->climbStep());
    EXPECT_EQ(climbs, GetParam().climbSteps);
    EXPECT_EQ(fighter->plane_height, kFlyingHeight);
    EXPECT_TRUE(fighter->flags & kHovering);
    // An aircraft changes lists with its height: it is in gAirEffectUnits while up and in
    // gMobileUnits once landed, and must not be in both.
    EXPECT_TRUE(IsUnitInList(gAirEffectUnits, fighter));
    EXPECT_FALSE(IsUnitInList(gMobileUnits, fighter));

    int descents = 0;
    do {
        ++descents;
    } while (!fighter->descendStep());
    EXPECT_EQ(descents, GetParam().descentSteps);
    EXPECT_EQ(fighter->plane_height, 0);
    EXPECT_FALSE(fighter->flags & kHovering);
    EXPECT_TRUE(IsUnitInList(gMobileUnits, fighter));
    EXPECT_FALSE(IsUnitInList(gAirEffectUnits, fighter));
    EXPECT_EQ(fighter->shadow_offset_x, 0);
}

// Doubling the speed from 40 to 80 halves both counts, 4 to 2 and 2 to 1. The extremes guard the
// limits: speed 0 must still finish, in 64 calls, and speed 1000 must stop exactly at the final
// height after one.
INSTANTIATE_TEST_SUITE_P(Carriers, AircraftHeight,
                         testing::Values(HeightCase{40, 4, 2}, HeightCase{80, 2, 1}, HeightCase{0, 64, 64},
                                         HeightCase{1000, 1, 1}));

// Reporting success at once matters to callers that repeat a step until it is done: for a ground
// unit such a loop ends after one call.
TEST_F(Carriers, GroundUnitsAreAlwaysOnTheGround) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    EXPECT_TRUE(tank->descendStep());
    EXPECT_TRUE(tank->climbStep());
    EXPECT_EQ(tank->plane_height, 0);
}

TEST_F(Carriers, CaptureMovesTheUnitBetweenTeamsEverywhere) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    // Red is made a computer team and its planner is given the tank, so that the capture has an
    // entry to remove there.
    gTeams[kKitRed].kind = kTeamComputer;
    gComputerPlayers[kKitRed].attackUnits.append(tank);
    const int16_t redBefore = gUnitCensus[kKitRed].count[kTank];
    const int16_t greenBefore = gUnitCensus[kKitGreen].count[kTank];
    const uint16_t id = tank->id;
    // Taken before the capture: an equal count afterwards shows that the unit was neither lost
    // from a list nor entered twice.
    const int listed = listedCount(tank);
    tank->changeTeam(kKitGreen);
    EXPECT_EQ(tank->team, kKitGreen);
    // Not one bit of red's word may remain, while green's must be there in full; that is why the
    // second check compares with the whole word.
    EXPECT_EQ(tank->flags & kTeamFlagWords[kKitRed], 0u);
    EXPECT_EQ(tank->flags & kTeamFlagWords[kKitGreen], kTeamFlagWords[kKitGreen]);
    EXPECT_EQ(gUnitCensus[kKitRed].count[kTank], redBefore - 1);
    EXPECT_EQ(gUnitCensus[kKitGreen].count[kTank], greenBefore + 1);
    EXPECT_EQ(listedCount(tank), listed);
    EXPECT_TRUE(IsUnitInList(gMobileUnits, tank));
    EXPECT_EQ(gUnitsById.findUnit(id), tank);
    EXPECT_EQ(tank->visible_to[kKitGreen], 1);
    EXPECT_FALSE(gComputerPlayers[kKitRed].attackUnits.findNode(tank));  // red's planner let it go
    EXPECT_TRUE(IndexesConsistent());
}

// Being idle shows in the state, not the order: ORDER_MOVE stays and STATE_MOVING becomes
// STATE_READY. The old path must go with it, or the tank could carry on with its former team's
// journey.
TEST_F(Carriers, ACaptureWhileMovingEndsIdleWithoutPathOrWaitingMessages) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4, ORDER_MOVE, STATE_MOVING);
    tank->path = new GroundPath(8, 4);
    tank->pending_messages = {1, 2, 3};
    tank->changeTeam(kKitGreen);
    EXPECT_EQ(tank->orders, ORDER_MOVE);
    EXPECT_EQ(tank->state, STATE_READY);
    EXPECT_TRUE(tank->path.isNull());
    EXPECT_TRUE(tank->pending_messages.empty());
}

// Clearing the status bit is not enough; recoil_delay has to return from 7 to 0 as well.
TEST_F(Carriers, CapturingADisabledUnitReEnablesIt) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->status |= kStatusDisabled;
    tank->recoil_delay = 7;
    tank->changeTeam(kKitGreen);
    EXPECT_EQ(tank->status & kStatusDisabled, 0);
    EXPECT_EQ(tank->recoil_delay, 0);
}

TEST_F(Carriers, ACapturedFlagIsAnnouncedWithTheNewTeamsName) {
    UNITINFO* flag = place(kStationaryFlag, kKitRed, 4, 4);
    flag->changeTeam(kKitGreen);
    // Asserted, not merely expected, because the next line reads the first entry.
    ASSERT_EQ(LoggedTexts().size(), 1u);
    EXPECT_EQ(LoggedTexts()[0], "Green Team has captured a flag.");
}

// This unit was created directly and not placed, so the pointer here keeps it alive. A change of
// team must not enter it in lists it was not in before.
TEST_F(Carriers, CapturingAUnitOutsideTheListsKeepsItOutside) {
    SmartPointer preview(new UNITINFO(kTank, kKitRed, kNoUnitId, 0));
    preview.as<UNITINFO>()->changeTeam(kKitGreen);
    EXPECT_EQ(preview.as<UNITINFO>()->team, kKitGreen);
    EXPECT_EQ(listedCount(preview.as<UNITINFO>()), 0);
}

// Neither side effect of a real capture may show: the state stays STATE_MOVING instead of becoming
// STATE_READY, and red's planner keeps the tank.
TEST_F(Carriers, CapturingForTheOwnTeamChangesNothing) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4, ORDER_MOVE, STATE_MOVING);
    gTeams[kKitRed].kind = kTeamComputer;
    gComputerPlayers[kKitRed].attackUnits.append(tank);
    tank->changeTeam(kKitRed);
    EXPECT_EQ(tank->state, STATE_MOVING);
    EXPECT_TRUE(gComputerPlayers[kKitRed].attackUnits.findNode(tank));
}

// In the map's corner the factory covers (0, 0) to (1, 1), and part of the ring round it lies off
// the map. The five squares left are (0, 2), (1, 2), (2, 2), (2, 0) and (2, 1); with all of them
// built over, the tank has to stay inside.
TEST_F(Carriers, AFactoryWithoutAFreeSquareKeepsItsUnitInside) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 0, 0);
    UNITINFO* tank = stow(factory, kTank);
    for (int16_t x = 0; x <= 2; ++x) place(kPowerPlant, kKitRed, x, 2);
    place(kPowerPlant, kKitRed, 2, 0);
    place(kPowerPlant, kKitRed, 2, 1);
    factory->placeAroundSelf(tank);
    EXPECT_EQ(factory->orders, ORDER_AWAIT);
    EXPECT_TRUE(tank->status & kStatusOffMap);
}

// The search starts at the ring's upper left corner, (3, 3) for a factory at (4, 4). Here the
// factory just notes the square and takes the tank as its partner; putting it on the map is left
// to ORDER_ACTIVATE.
TEST_F(Carriers, AFactoryHandsItsUnitOutOntoTheFirstFreeSquare) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 4);
    UNITINFO* tank = stow(factory, kTank);
    factory->placeAroundSelf(tank);
    EXPECT_EQ(factory->orders, ORDER_ACTIVATE);
    EXPECT_EQ(factory->state, STATE_READY);
    EXPECT_EQ(factory->parent_unit.get(), tank);
    EXPECT_EQ(tank->MoveTo_grid_x, 3);
    EXPECT_EQ(tank->MoveTo_grid_y, 3);
}

// The copy must not share the route, and making it must not take the route from the original;
// hence the checks on both units.
TEST_F(Carriers, ACloneHasNoPathAndNoWaypoints) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->path = new GroundPath(8, 4);
    tank->waypoints.append(new GroundPath(9, 9));
    SmartPointer copy = CloneUnit(tank);
    ASSERT_TRUE(copy.isNotNull());
    EXPECT_TRUE(copy.as<UNITINFO>()->path.isNull());
    EXPECT_EQ(copy.as<UNITINFO>()->waypoints.count(), 0);
    EXPECT_TRUE(tank->path.isNotNull());
    EXPECT_EQ(tank->waypoints.count(), 1);
}

// The factory's path serves as its rally point, and the tank finds the factory through the parent
// link that stow has set.
TEST_F(Carriers, AUnitLeavingItsParentHeadsForTheRallyPoint) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 2, 2);
    UNITINFO* tank = stow(factory, kTank);
    factory->path = new GroundPath(12, 12);
    tank->headForRallyPoint();
    EXPECT_EQ(tank->MoveTo_grid_x, 12);
    EXPECT_EQ(tank->MoveTo_grid_y, 12);
}

// The power plant makes (12, 12) unusable, so the ring one step round it is tried, from its upper
// left corner: 12 - 1 gives (11, 11).
TEST_F(Carriers, ABlockedRallyPointSendsTheUnitToTheNearestRingSquare) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 2, 2);
    UNITINFO* tank = stow(factory, kTank);
    place(kPowerPlant, kKitRed, 12, 12);
    factory->path = new GroundPath(12, 12);
    tank->headForRallyPoint();
    EXPECT_EQ(tank->MoveTo_grid_x, 11);
    EXPECT_EQ(tank->MoveTo_grid_y, 11);
}

// A factory without a path has no rally point, so the target already in the MoveTo fields must not
// be overwritten.
TEST_F(Carriers, WithoutARallyPointTheChosenSquareStays) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 2, 2);
    UNITINFO* tank = stow(factory, kTank);
    tank->MoveTo_grid_x = 5;
    tank->MoveTo_grid_y = 1;
    tank->headForRallyPoint();
    EXPECT_EQ(tank->MoveTo_grid_x, 5);
    EXPECT_EQ(tank->MoveTo_grid_y, 1);
}

}  // namespace
