// World scenarios of carriers: a transport takes two tanks in, drives off and puts them
// down on free squares; an aircraft lands in a hangar and comes out repaired; a flag and a
// tank change team for good.
#include <gtest/gtest.h>

#include "ai/unitcensus.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/carrierkit.h"
#include "world/carriers.h"
#include "world/loading.h"
#include "world/reactions.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"

namespace {

constexpr int32_t kApc = 48;
constexpr int32_t kHangar = 3;
constexpr int32_t kStationaryFlag = 133;

using CarrierScenario = CarrierKit;

int16_t centreOf(int16_t square) { return int16_t(square * kPixelsPerSquare + kPixelsPerSquare / 2); }

TEST_F(CarrierScenario, ATransportTakesTwoTanksInDrivesOffAndPutsThemDown) {
    UNITINFO* apc = place(kApc, kKitRed, 4, 4);
    UNITINFO* first = place(kKitTank, kKitRed, 5, 4);
    UNITINFO* second = place(kKitTank, kKitRed, 4, 5);
    first->beginEntering(apc);
    second->beginEntering(apc);
    passUntil([&] { return (first->status & kStatusOffMap) && (second->status & kStatusOffMap); });
    EXPECT_EQ(apc->storage, 2);
    EXPECT_TRUE(unitsAt(5, 4).empty());
    EXPECT_TRUE(unitsAt(4, 5).empty());
    EXPECT_TRUE(IndexesConsistent());

    // The drive itself belongs to the movement step; here the transport is simply moved.
    MoveUnitToPixel(apc, centreOf(10), centreOf(4));
    place(kKitPowerPlant, kKitRed, 11, 5);  // a building beside the drop squares
    listForUnload(apc, first, 11, 4);
    listForUnload(apc, second, 10, 5);
    apc->issueOrders(ORDER_UNLOAD, STATE_START);
    passUntil([&] {
        return apc->orders == ORDER_AWAIT && first->orders == ORDER_AWAIT && second->orders == ORDER_AWAIT;
    });

    EXPECT_EQ(apc->storage, 0);
    EXPECT_EQ(apc->activation_list, nullptr);
    EXPECT_TRUE(apc->parent_unit.isNull());
    for (UNITINFO* tank : {first, second}) {
        EXPECT_EQ(tank->status & kStatusOffMap, 0);
        EXPECT_EQ(tank->scaler_adjust, kFullSize);
    }
    EXPECT_EQ(unitsAt(11, 4), std::vector<UNITINFO*>{first});
    EXPECT_EQ(unitsAt(10, 5), std::vector<UNITINFO*>{second});
    EXPECT_EQ(unitsAt(10, 4), std::vector<UNITINFO*>{apc});
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(CarrierScenario, AnAircraftLandsInAHangarAndComesOutRepaired) {
    gPlayMode = kPlayRealTime;
    gGameSpeed = 40;
    UNITINFO* hangar = place(kHangar, kKitRed, 4, 4);
    UNITINFO* fighter = place(kKitFighter, kKitRed, 4, 4);
    while (!fighter->climbStep()) {}
    fighter->hits = 5;
    fighter->parent_unit = hangar;
    fighter->issueOrders(ORDER_LAND, STATE_START);
    passUntil([&] { return (fighter->status & kStatusOffMap) != 0; });
    ASSERT_TRUE(fighter->status & kStatusOffMap);
    EXPECT_EQ(hangar->storage, 1);
    EXPECT_EQ(fighter->plane_height, 0);
    EXPECT_EQ(fighter->repair_delay, kTicksPerTurn);  // damaged, nobody queued before it

    const int passes = passUntil([&] { return fighter->hits == fighter->max_hits; }, 100);
    EXPECT_EQ(passes, 32);  // a turn's 1280 ticks at 40 a step
    EXPECT_EQ(fighter->hits, fighter->max_hits);
    // An aircraft cannot stand on the hangar's square: the hangar places it beside itself.
    EXPECT_EQ(hangar->orders, ORDER_ACTIVATE);
    EXPECT_EQ(hangar->parent_unit.get(), fighter);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(CarrierScenario, ACapturedUnitChangesTeamEverywhere) {
    UNITINFO* tank = place(kKitTank, kKitRed, 4, 4);
    NoteReactionMover(tank);
    const int16_t redTanks = gUnitCensus[kKitRed].count[kKitTank];
    const int listed = listedCount(tank);
    tank->changeTeam(kKitGreen);
    EXPECT_FALSE(IsUnitInList(gReactionMovers[kKitRed], tank));
    EXPECT_EQ(listedCount(tank), listed);
    EXPECT_TRUE(IsUnitInList(gMobileUnits, tank));
    EXPECT_EQ(gUnitCensus[kKitRed].count[kKitTank], redTanks - 1);
    EXPECT_EQ(tank->flags & 0xFC01u, kTeamFlagWords[kKitGreen]);
    EXPECT_EQ(tank->visible_to[kKitGreen], 1);

    // A green tank beside a red flag takes the flag when the flag next rests.
    UNITINFO* flag = place(kStationaryFlag, kKitRed, 8, 8);
    place(kKitTank, kKitGreen, 9, 8);
    pass();
    EXPECT_EQ(flag->team, kKitGreen);
    EXPECT_EQ(flag->flags & 0xFC01u, kTeamFlagWords[kKitGreen]);
    ASSERT_FALSE(gFakeShownMessages.empty());
    EXPECT_EQ(gFakeShownMessages.back(), "Green Team has captured a flag.");
    EXPECT_TRUE(IndexesConsistent());
}

}  // namespace
