// World scenarios of carriers: a transport takes two tanks in, drives off and puts them
// down on free squares; an aircraft lands in a hangar and comes out repaired; a flag and a
// tank change team for good.
#include <gtest/gtest.h>

#include "world/unitcensus.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/carrierkit.h"
#include "tests/world/coveragecheck.h"
#include "world/carriers.h"
#include "world/coverage.h"
#include "world/loading.h"
#include "world/reactions.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "tests/world/messagekit.h"

namespace {


class CarrierScenario : public CarrierKit {
protected:
    /** Places a unit whose coverage is on its team's maps. */
    static UNITINFO* placeCovering(int32_t type, uint8_t team, int16_t x, int16_t y) {
        UNITINFO* unit = place(type, team, x, y);
        UpdateUnitMaps(unit, true);
        return unit;
    }
};

int16_t centreOf(int16_t square) { return int16_t(square * kPixelsPerSquare + kPixelsPerSquare / 2); }

TEST_F(CarrierScenario, ATransportTakesTwoTanksInDrivesOffAndPutsThemDown) {
    UNITINFO* apc = place(kApc, kKitRed, 4, 4);
    UNITINFO* first = place(kTank, kKitRed, 5, 4);
    UNITINFO* second = place(kTank, kKitRed, 4, 5);
    first->beginEntering(apc);
    second->beginEntering(apc);
    passUntil([&] { return (first->status & kStatusOffMap) && (second->status & kStatusOffMap); });
    EXPECT_EQ(apc->storage, 2);
    EXPECT_TRUE(unitsAt(5, 4).empty());
    EXPECT_TRUE(unitsAt(4, 5).empty());
    EXPECT_TRUE(IndexesConsistent());

    // The drive itself belongs to the movement step; here the transport is simply moved.
    MoveUnitToPixel(apc, centreOf(10), centreOf(4));
    place(kPowerPlant, kKitRed, 11, 5);  // a building beside the drop squares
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
    UNITINFO* fighter = place(kFighter, kKitRed, 4, 4);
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
    // An aircraft cannot stand on the hangar's square: in the same pass the hangar hands it
    // out towards the first square of the ring around itself, its north-west corner.
    EXPECT_EQ(hangar->storage, 0);
    EXPECT_TRUE(hangar->parent_unit.isNull());
    EXPECT_EQ(fighter->status & kStatusOffMap, 0);
    EXPECT_TRUE(fighter->parent_unit.isNull());
    EXPECT_EQ(std::make_pair(fighter->MoveTo_grid_x, fighter->MoveTo_grid_y), std::make_pair(int16_t(3), int16_t(3)));
    EXPECT_TRUE(IndexesConsistent());

    // It grows back, climbs and flies there.
    passUntil([&] { return fighter->orders == ORDER_AWAIT && fighter->grid_x == 3 && fighter->grid_y == 3; }, 200);
    EXPECT_EQ(std::make_pair(fighter->grid_x, fighter->grid_y), std::make_pair(int16_t(3), int16_t(3)));
    EXPECT_EQ(fighter->orders, ORDER_AWAIT);
    EXPECT_EQ(fighter->scaler_adjust, kFullSize);
    EXPECT_EQ(fighter->plane_height, kFlyingHeight);
    EXPECT_EQ(fighter->hits, fighter->max_hits);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(CarrierScenario, ACapturedUnitChangesTeamEverywhere) {
    AllocateTeamMaps();
    UNITINFO* tank = placeCovering(kTank, kKitRed, 4, 4);
    ASSERT_TRUE(CoverageMatchesRebuild());
    ASSERT_GT(gTeams[kKitRed].sight_counts[size_t(4 * gMapWidth + 4)], 0);
    NoteReactionMover(tank);
    const int16_t redTanks = gUnitCensus[kKitRed].count[kTank];
    const int listed = listedCount(tank);
    tank->changeTeam(kKitGreen);
    EXPECT_FALSE(IsUnitInList(gReactionMovers[kKitRed], tank));
    EXPECT_EQ(listedCount(tank), listed);
    EXPECT_TRUE(IsUnitInList(gMobileUnits, tank));
    EXPECT_EQ(gUnitCensus[kKitRed].count[kTank], redTanks - 1);
    EXPECT_EQ(tank->flags & 0xFC01u, kTeamFlagWords[kKitGreen]);
    EXPECT_EQ(tank->visible_to[kKitGreen], 1);
    // Its sight moved to the green maps; red, with nothing left that sees the square, lost it.
    EXPECT_EQ(tank->visible_to[kKitRed], 0);
    EXPECT_EQ(gTeams[kKitRed].sight_counts[size_t(4 * gMapWidth + 4)], 0);
    EXPECT_GT(gTeams[kKitGreen].sight_counts[size_t(4 * gMapWidth + 4)], 0);
    EXPECT_TRUE(CoverageMatchesRebuild());

    // A green tank beside a red flag takes the flag when the flag next rests.
    UNITINFO* flag = placeCovering(kStationaryFlag, kKitRed, 8, 8);
    placeCovering(kTank, kKitGreen, 9, 8);
    pass();
    EXPECT_EQ(flag->team, kKitGreen);
    EXPECT_EQ(flag->flags & 0xFC01u, kTeamFlagWords[kKitGreen]);
    ASSERT_FALSE(LoggedTexts().empty());
    EXPECT_EQ(LoggedTexts().back(), "Green Team has captured a flag.");
    EXPECT_TRUE(IndexesConsistent());
    EXPECT_TRUE(CoverageMatchesRebuild());
}

TEST_F(CarrierScenario, TheOldTeamKeepsSeeingACapturedUnitOnlyWhereItStillHasSight) {
    AllocateTeamMaps();
    UNITINFO* watched = placeCovering(kTank, kKitRed, 4, 4);
    placeCovering(kScout, kKitRed, 5, 4);  // red keeps sight of (4, 4)
    UNITINFO* alone = placeCovering(kTank, kKitRed, 13, 13);
    watched->changeTeam(kKitGreen);
    alone->changeTeam(kKitGreen);
    EXPECT_EQ(watched->visible_to[kKitRed], 1);
    EXPECT_EQ(alone->visible_to[kKitRed], 0);
    EXPECT_EQ(watched->visible_to[kKitGreen], 1);
    EXPECT_EQ(alone->visible_to[kKitGreen], 1);
    EXPECT_TRUE(CoverageMatchesRebuild());
}

}  // namespace
