// Tests of entering and leaving carriers: the end of an entry by carrier kind, a carrier
// destroyed meanwhile, landing and take-off on the step clock, the load and unload orders,
// the service delay in depots and the scaling order.
#include <gtest/gtest.h>

#include "session/rules/objectives.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/carrierkit.h"
#include "world/carriers.h"
#include "world/explosions.h"
#include "world/loading.h"
#include "world/orderhandlers.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {


using Loading = CarrierKit;

// Covers shrinking and growing alike; both run under ORDER_SCALE and differ only in the state.
bool isScaling(const UNITINFO* unit) { return unit->orders == ORDER_SCALE; }

// One entry attempt by a red unit into a carrier, with whether it should end inside.
struct EntryCase {
    const char* name;
    int32_t carrierType;
    uint8_t carrierTeam;
    bool fill;           ///< the carrier is full already
    int32_t enteringType;
    bool expectInside;
};

// googletest finds this overload through the type's namespace and shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class Entry : public CarrierKit, public testing::WithParamInterface<EntryCase> {};

TEST_P(Entry, EndsInsideOrBackOutByTheCarrier) {
    const EntryCase& c = GetParam();
    UNITINFO* carrier = place(c.carrierType, c.carrierTeam, 4, 4);
    // Only the counter is raised; no units are stowed, so a full carrier here is one whose storage
    // equals its capacity.
    if (c.fill) carrier->storage = CarrierCapacity(carrier);
    const int16_t before = carrier->storage;
    UNITINFO* unit = place(c.enteringType, kKitRed, 6, 4);
    // Entering does not move the unit inside at once. It begins to shrink on its own square, and
    // whether it gets in shows only when kStatusEntering is cleared.
    unit->beginEntering(carrier);
    EXPECT_EQ(unit->orders, ORDER_SCALE);
    EXPECT_EQ(unit->state, STATE_SHRINK);
    EXPECT_TRUE(unit->status & kStatusEntering);
    const int passes = passUntil([&] { return (unit->status & kStatusEntering) == 0; });
    EXPECT_EQ(passes, 5) << c.name;  // four shrink steps and the finishing step
    if (c.expectInside) {
        EXPECT_TRUE(unit->status & kStatusOffMap) << c.name;
        EXPECT_EQ(carrier->storage, before + 1) << c.name;
        EXPECT_TRUE(unitsAt(6, 4).empty()) << c.name;
    } else {
        EXPECT_FALSE(unit->status & kStatusOffMap) << c.name;
        EXPECT_EQ(carrier->storage, before) << c.name;
        // A refused unit is still scaling when the entering flag goes, so the passes continue
        // until it has grown back.
        passUntil([&] { return !isScaling(unit); });
        EXPECT_EQ(unit->scaler_adjust, kFullSize) << c.name;
    }
    EXPECT_TRUE(IndexesConsistent()) << c.name;
}

// The refusals are a full carrier of either kind and a carrier of another team. A hangar is tried
// with aircraft, an APC and a depot with a tank.
INSTANTIATE_TEST_SUITE_P(
    Loading, Entry,
    testing::Values(EntryCase{"APC with room", kApc, kKitRed, false, kTank, true},
                    EntryCase{"full APC", kApc, kKitRed, true, kTank, false},
                    EntryCase{"another team's APC", kApc, kKitGreen, false, kTank, false},
                    EntryCase{"depot with room", kDepot, kKitRed, false, kTank, true},
                    EntryCase{"hangar with room", kHangar, kKitRed, false, kFighter, true},
                    EntryCase{"full hangar", kHangar, kKitRed, true, kFighter, false}));

TEST_F(Loading, AUnitWhoseCarrierIsDestroyedDuringEntryStaysOnTheMap) {
    UNITINFO* apc = place(kApc, kKitRed, 4, 4);
    UNITINFO* tank = place(kTank, kKitRed, 5, 4);
    tank->beginEntering(apc);
    // An entry takes five passes, so after two the tank is still shrinking when its carrier goes.
    pass();
    pass();
    apc->hits = 0;
    RemoveUnit(apc);
    passUntil([&] { return !isScaling(tank); });
    // Both flags must be clear: the tank is neither entering any more nor counted as being inside
    // something.
    EXPECT_EQ(tank->status & (kStatusEntering | kStatusOffMap), 0);
    EXPECT_EQ(tank->scaler_adjust, kFullSize);
    EXPECT_EQ(unitsAt(5, 4), std::vector<UNITINFO*>{tank});
    EXPECT_TRUE(IsUnitInList(gMobileUnits, tank));
    EXPECT_TRUE(IndexesConsistent());
}

// The fighter shares the hangar's square and is turned away because storage is at capacity. The
// take-off waits on the order stack under the scaling order, so it can begin only once the growing
// is done.
TEST_F(Loading, AnAircraftLeavingAFullHangarTakesOffAfterGrowing) {
    UNITINFO* hangar = place(kHangar, kKitRed, 4, 4);
    hangar->storage = CarrierCapacity(hangar);
    UNITINFO* fighter = place(kFighter, kKitRed, 4, 4);
    fighter->beginEntering(hangar);
    passUntil([&] { return fighter->state == STATE_GROW; });
    ASSERT_EQ(fighter->orders, ORDER_SCALE);
    // Makes sure there is a stacked order before the two calls below read it.
    ASSERT_GT(fighter->prior_orders.count(), 0);
    EXPECT_EQ(fighter->getPriorOrders(), ORDER_TAKE_OFF);
    EXPECT_EQ(fighter->getPriorState(), STATE_START);
}

TEST_F(Loading, LandingRunsOnTheStepClockThenShrinksIntoTheHangar) {
    UNITINFO* hangar = place(kHangar, kKitRed, 4, 4);
    UNITINFO* fighter = place(kFighter, kKitRed, 4, 4);
    // climbStep returns true once the aircraft is at flying height, so the landing starts from the
    // top.
    while (!fighter->climbStep()) {}
    // The landing order finds its hangar through parent_unit, so this has to be set before the
    // order is issued.
    fighter->parent_unit = hangar;
    fighter->issueOrders(ORDER_LAND, STATE_START);
    pass();
    EXPECT_EQ(fighter->orders, ORDER_LAND);
    EXPECT_EQ(fighter->state, STATE_LANDING);
    EXPECT_EQ(fighter->plane_height, 48);
    // The pass above already came down from 64 to 48; the loop adds 32, 16 and 0, which makes four
    // steps with that first one.
    const int descent = 1 + passUntil([&] { return fighter->orders != ORDER_LAND; });
    EXPECT_EQ(descent, 4);  // 64 pixels at 16 a step
    EXPECT_EQ(fighter->plane_height, 0);
    EXPECT_EQ(fighter->orders, ORDER_SCALE);
    EXPECT_EQ(fighter->state, STATE_SHRINK);
    passUntil([&] { return !isScaling(fighter); });
    EXPECT_TRUE(fighter->status & kStatusOffMap);
    EXPECT_EQ(hangar->storage, 1);
}

TEST_F(Loading, LandingWithoutACarrierLeavesTheAircraftIdle) {
    UNITINFO* fighter = place(kFighter, kKitRed, 4, 4);
    // At 16 a step, a height of 20 needs two steps, hence the two passes. With no parent_unit
    // there is nothing to shrink into, and the aircraft simply waits.
    fighter->plane_height = 20;
    fighter->issueOrders(ORDER_LAND, STATE_START);
    pass();
    pass();
    EXPECT_EQ(fighter->orders, ORDER_AWAIT);
    EXPECT_EQ(fighter->state, STATE_READY);
    EXPECT_EQ(fighter->prior_orders.count(), 0);
}

TEST_F(Loading, TakeOffClimbsOnTheStepClockThenResumes) {
    UNITINFO* fighter = place(kFighter, kKitRed, 4, 4);
    fighter->issueOrders(ORDER_TAKE_OFF, STATE_START);
    pass();
    EXPECT_EQ(fighter->state, STATE_TAKING_OFF);
    // Climbing goes 32 a step, twice as fast as landing, so the second pass reaches flying height
    // and ends the order.
    EXPECT_EQ(fighter->plane_height, 32);
    pass();
    EXPECT_EQ(fighter->plane_height, kFlyingHeight);
    EXPECT_EQ(fighter->orders, ORDER_AWAIT);
    EXPECT_TRUE(IsUnitInList(gAirEffectUnits, fighter));
}

TEST_F(Loading, AnAirTransportPicksUpTheUnitUnderIt) {
    UNITINFO* transport = place(kAirTransport, kKitRed, 4, 4);
    // One place is left, so this pickup fills the transport. The cursor starts at 5 to show that
    // it is reset.
    transport->storage = int16_t(CarrierCapacity(transport) - 1);
    transport->cursor = 5;
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    // parent_unit names the unit to pick up while loading. Afterwards the link runs the other way:
    // the tank points to the transport, and the transport's own link is null.
    transport->parent_unit = tank;
    transport->issueOrders(ORDER_LOAD, STATE_START);
    passUntil([&] { return transport->orders != ORDER_LOAD; });
    EXPECT_TRUE(tank->status & kStatusOffMap);
    EXPECT_EQ(tank->parent_unit.get(), transport);
    EXPECT_EQ(transport->storage, CarrierCapacity(transport));
    EXPECT_EQ(transport->cursor, 0);  // the last free place is taken
    EXPECT_TRUE(transport->parent_unit.isNull());
    EXPECT_EQ(transport->plane_height, kFlyingHeight);
    EXPECT_EQ(unitsAt(4, 4), std::vector<UNITINFO*>{transport});
}

TEST_F(Loading, APartnerThatExplodesMeanwhileIsNotTakenIn) {
    UNITINFO* transport = place(kAirTransport, kKitRed, 4, 4);
    // The tank is exploding before the transport reaches it. The order still goes on to
    // STATE_TAKEN_IN, but the storage count and the tank's place on the map stay as they were.
    UNITINFO* tank = place(kTank, kKitRed, 4, 4, ORDER_EXPLODE, STATE_EXPLODING);
    transport->parent_unit = tank;
    transport->issueOrders(ORDER_LOAD, STATE_START);
    pass();
    EXPECT_EQ(transport->state, STATE_TAKEN_IN);
    EXPECT_EQ(transport->storage, 0);
    EXPECT_FALSE(tank->status & kStatusOffMap);
}

// A cargo type and angle, with the image it should show once it stands on the ground.
struct PutDownCase {
    int32_t cargoType;
    uint8_t angle;
    int16_t expectImageBase;
    int16_t expectImage;
};

void PrintTo(const PutDownCase& c, std::ostream* os) { *os << "type " << c.cargoType; }

class PutDownImage : public CarrierKit, public testing::WithParamInterface<PutDownCase> {};

TEST_P(PutDownImage, ShowsTheStandingImageAndCannotActThisTurn) {
    UNITINFO* apc = place(kApc, kKitRed, 5, 5);
    UNITINFO* cargo = stow(apc, GetParam().cargoType);
    cargo->angle = GetParam().angle;
    // Given moves and a shot on purpose, so that the zeros below come from being put down.
    cargo->speed = 5;
    cargo->shots = 1;
    listForUnload(apc, cargo, 6, 5);
    apc->issueOrders(ORDER_UNLOAD, STATE_START);
    // The first pass starts the order and the second puts the cargo on the square it was listed
    // for.
    pass();
    pass();
    EXPECT_EQ(cargo->image_base, GetParam().expectImageBase);
    EXPECT_EQ(cargo->image_index, GetParam().expectImage);
    EXPECT_EQ(cargo->speed, 0);
    EXPECT_EQ(cargo->shots, 0);
    EXPECT_EQ(cargo->grid_x, 6);
    EXPECT_EQ(apc->storage, 0);
}

// The image is the base plus the angle: 8 + 3 = 11 for the APC and 0 + 3 = 3 for the infantry.
INSTANTIATE_TEST_SUITE_P(Loading, PutDownImage,
                         testing::Values(PutDownCase{kApc, 3, 8, 11}, PutDownCase{kInfantry, 3, 0, 3}));

TEST_F(Loading, ACapturedCargoReturnsToItsOriginalTeamWhenPutDown) {
    UNITINFO* apc = place(kApc, kKitRed, 5, 5);
    UNITINFO* cargo = stow(apc, kTank);
    // The cargo is red while aboard. The status bit marks it to go back to green, and putting it
    // down must change the team, clear the bit and count a capture for green.
    cargo->original_team = kKitGreen;
    cargo->status |= kStatusReturnsToOriginalTeam;
    listForUnload(apc, cargo, 6, 5);
    apc->issueOrders(ORDER_UNLOAD, STATE_START);
    pass();
    pass();
    EXPECT_EQ(cargo->team, kKitGreen);
    EXPECT_EQ(cargo->status & kStatusReturnsToOriginalTeam, 0);
    EXPECT_EQ(gTeams[kKitGreen].event_counts[kStatMobileUnitsCaptured], 1);  // back from red
}

TEST_F(Loading, AComputerTransportPutsItsCargoOnItsOwnSquare) {
    UNITINFO* apc = place(kApc, kKitGreen, 5, 5);
    UNITINFO* cargo = stow(apc, kTank);
    // The cargo's own destination is far off, to show that it is put on the transport's square and
    // not there.
    cargo->MoveTo_grid_x = 9;
    cargo->MoveTo_grid_y = 9;
    // This unload has no list of cargo; it starts directly in the putting-down state and takes the
    // unit from parent_unit.
    apc->parent_unit = cargo;
    apc->issueOrders(ORDER_UNLOAD, STATE_PUTTING_DOWN);
    pass();
    EXPECT_EQ(cargo->grid_x, 5);
    EXPECT_EQ(cargo->grid_y, 5);
    EXPECT_EQ(cargo->orders, ORDER_SCALE);
    EXPECT_EQ(cargo->state, STATE_GROW);
}

TEST_F(Loading, ServiceDelayInDepots) {
    gGameSpeed = 40;
    UNITINFO* depot = place(kDepot, kKitRed, 4, 4);
    UNITINFO* waiting = stow(depot, kTank);
    // This tank stands for a queue already in the depot. The healthy tank's delay ignores it and
    // equals the game speed of 40, while the damaged one's 2780 is longer than these 1500.
    waiting->repair_delay = 1500;

    UNITINFO* healthy = stow(depot, kTank);
    SetServiceDelay(healthy, depot);
    EXPECT_EQ(healthy->repair_delay, 40);

    UNITINFO* damaged = stow(depot, kTank);
    damaged->hits = 3;
    SetServiceDelay(damaged, depot);
    EXPECT_EQ(damaged->repair_delay, 2780);

    // Only 767 below INT16_MAX, so adding another repair would overflow a 16-bit delay if it were
    // not capped.
    waiting->repair_delay = 32000;
    UNITINFO* last = stow(depot, kTank);
    last->armor = 1;
    SetServiceDelay(last, depot);
    EXPECT_EQ(last->repair_delay, INT16_MAX);  // a long queue saturates
}

// finishScaling sets the size but leaves the order in place; the next pass sees the full size and
// returns the unit to waiting.
TEST_F(Loading, FinishScalingOnAGrowingUnitLeavesItFullSizeUntilItsNextStep) {
    UNITINFO* tank = place(kTank, kKitRed, 4, 4);
    tank->scaler_adjust = kSmallestSize;
    BeginScaling(tank, STATE_GROW);
    tank->finishScaling();
    EXPECT_EQ(tank->scaler_adjust, kFullSize);
    EXPECT_EQ(tank->orders, ORDER_SCALE);
    pass();
    EXPECT_EQ(tank->orders, ORDER_AWAIT);
}

TEST_F(Loading, AnUnloadDoesNothingWhilePaused) {
    UNITINFO* apc = place(kApc, kKitRed, 5, 5);
    UNITINFO* cargo = stow(apc, kTank);
    listForUnload(apc, cargo, 6, 6);
    apc->issueOrders(ORDER_UNLOAD, STATE_START);
    gGamePaused = 1;
    pass();
    // The pause is a global, so it is lifted before the check, whatever that finds.
    gGamePaused = 0;
    EXPECT_EQ(apc->state, STATE_START);
}

TEST_F(Loading, CancellingAnUnloadClearsTheListAndResumes) {
    UNITINFO* apc = place(kApc, kKitRed, 5, 5);
    UNITINFO* cargo = stow(apc, kTank);
    listForUnload(apc, cargo, 6, 6);
    // Starts in the cancelling state, so one pass is enough to drop the list and take up the
    // waiting order again.
    apc->issueOrders(ORDER_UNLOAD, STATE_UNLOAD_CANCEL);
    pass();
    EXPECT_EQ(apc->activation_list, nullptr);
    EXPECT_EQ(apc->orders, ORDER_AWAIT);
}

}  // namespace
