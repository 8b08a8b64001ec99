/*
 * Tests the look-ups that find units by square, team, kind or container, and the sums that go with
 * them: production, storage, build cost and usable power. The look-up tests place units on a small
 * map and compare the answer with the pointer that place() returned. Other tests ask whether a
 * unit still keeps the turn open, using a clock that the test advances itself, or cover selection
 * by rectangle and the clearing of a site. Where a test links a unit to a parent by hand, it sets
 * parent_unit directly instead of going through a transfer.
 */
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/settingstable.h"
#include "platform/systime.h"
#include "tests/world/worldkit.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {


class UnitFinders : public WorldKit {};

TEST_F(UnitFinders, WhoMayEnterWhat) {
    struct Case {
        int32_t mover;
        int32_t container;
        bool enters;
    } cases[] = {{kInfantry, kApc, true},      {kTank, kApc, false},   {kTank, kSeaTransport, true},
                 {kSubmarine, kDock, true},    {kFighter, kHangar, true}, {kFighter, kDepot, false}};
    for (const Case& c : cases) {
        UNITINFO* container = place(c.container, kKitRed, 6, 6);
        UNITINFO* mover = place(c.mover, kKitRed, 5, 6);
        // Only this container counts as a hit, so a false case passes whether the finder gives
        // null or some other unit.
        EXPECT_EQ(FindEnterableUnitAt(mover, 6, 6) == container, c.enters) << c.mover << " into " << c.container;
        // All cases use the same two squares, so both units must go before the next one.
        remove(container);
        remove(mover);
    }
}

// Road and tank share the square and both match the mask, so the answer changes from the road to
// the tank as soon as the tank arrives.
TEST_F(UnitFinders, TeamUnitOfKindPrefersTheMoverOverTheRoad) {
    UNITINFO* road = place(kRoad, kKitRed, 3, 3);
    EXPECT_EQ(FindTeamUnitOfKindAt(3, 3, kKitRed, kStationary | kMobileLandUnit), road);
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    EXPECT_EQ(FindTeamUnitOfKindAt(3, 3, kKitRed, kStationary | kMobileLandUnit), tank);
    EXPECT_EQ(FindTeamUnitOfKindAt(30, 3, kKitRed, kStationary), nullptr);
}

// The plant stands at (8, 8), away from the square asked about. The finder comes to it through the
// tape's parent_unit.
TEST_F(UnitFinders, FlagsFinderGivesTheBuildingOfATape) {
    UNITINFO* plant = place(kKitFactory, kKitRed, 8, 8);
    UNITINFO* tape = place(kLargeTape, kKitRed, 2, 2);
    tape->parent_unit = plant;
    EXPECT_EQ(FindUnitWithFlagsAt(2, 2, kStationary), plant);
}

// The rate is not itself the factor: rate 2 costs 4 times the base and rate 3 only 3 times. Rate 4
// has both factors, 4 * 3 = 12.
TEST_F(UnitFinders, BuildCostPerTurnByRate) {
    const UnitValues* values = GetUnitValues(gTeams[kAlienTeam], kTank);
    ASSERT_NE(values, nullptr);
    const int16_t base = values->build_cost_per_turn;
    EXPECT_EQ(GetBuildCostPerTurn(0, kTank, 1), base);
    EXPECT_EQ(GetBuildCostPerTurn(0, kTank, 2), base * 4);
    EXPECT_EQ(GetBuildCostPerTurn(0, kTank, 3), base * 3);
    EXPECT_EQ(GetBuildCostPerTurn(0, kTank, 4), base * 12);
}

// At setting 5 the computer's station yields half as much again, 8 to 12 and 4 to 6, while the
// human's yields just what it mines.
TEST_F(UnitFinders, ComputerMiningRatesRiseWithTheOpponentSetting) {
    const int32_t saved = gSettings.setInt(kSettingOpponent, 5);
    UNITINFO* human = place(kMiningStation, kKitRed, 2, 2);
    UNITINFO* computer = place(kMiningStation, kKitGreen, 8, 8);
    for (UNITINFO* unit : {human, computer}) {
        unit->raw_mining = 8;
        unit->gold_mining = 4;
    }
    ResourcePair pair;
    GetUnitProduction(human, pair, false);
    EXPECT_EQ(pair.material, 8);
    EXPECT_EQ(pair.gold, 4);
    // The pair still holds the human's 8 and 4. Getting 12 and not 20 shows that the call replaces
    // the values instead of adding to them.
    GetUnitProduction(computer, pair, false);
    EXPECT_EQ(pair.material, 12);
    EXPECT_EQ(pair.gold, 6);
    gSettings.setInt(kSettingOpponent, saved);
}

// A production of 7 allows 70 power, and the capacity is a second upper limit. The lower of the
// two is rounded down to whole multiples of one plant's power: 70 / 6 gives 11, and 11 * 6 = 66.
TEST_F(UnitFinders, UsablePowerWithoutAPowerPlantValueIsNotADivisionByZero) {
    Complex* complex = gTeams[kKitRed].catalogue->complex();
    UnitValues* plant = GetUnitValues(gTeams[kKitRed], kPowerPlant);
    ASSERT_NE(plant, nullptr);
    complex->material.production = 7;
    complex->power_capacity = 100;
    plant->power = 6;
    RecalculateTeamPower(kKitRed);
    EXPECT_EQ(complex->usable_power, 66);  // 70 in whole steps of 6
    // With no step to round to, the division is left out and the 70 stands as it is.
    plant->power = 0;
    RecalculateTeamPower(kKitRed);
    EXPECT_EQ(complex->usable_power, 70);
    complex->power_capacity = 50;
    RecalculateTeamPower(kKitRed);
    EXPECT_EQ(complex->usable_power, 50);
}

// Passing the last answer back in walks round the team's units. The green tank is never given, and
// after the second red one the walk returns to the first.
TEST_F(UnitFinders, NextTeamUnitCyclesAndGivesNoneWhenNothingCanAct) {
    UNITINFO* a = place(kTank, kKitRed, 2, 2);
    UNITINFO* b = place(kTank, kKitRed, 4, 2);
    place(kTank, kKitGreen, 6, 2);
    a->speed = b->speed = 4;
    UNITINFO* first = FindNextTeamUnit(kKitRed, nullptr, true);
    ASSERT_NE(first, nullptr);
    UNITINFO* second = FindNextTeamUnit(kKitRed, first, true);
    EXPECT_NE(second, first);
    EXPECT_EQ(FindNextTeamUnit(kKitRed, second, true), first);
    // With two units, the other one is next whichever value the last argument has.
    EXPECT_EQ(FindNextTeamUnit(kKitRed, first, false), second);
    a->speed = b->speed = 0;
    a->shots = b->shots = 0;
    // Out of movement and shots, an idle unit can still take orders.
    EXPECT_EQ(FindNextTeamUnit(kKitRed, a, true), b);
    // Moves resting until the next turn leave nothing that can act.
    a->orders = b->orders = ORDER_MOVE;
    EXPECT_EQ(FindNextTeamUnit(kKitRed, a, true), nullptr);
    EXPECT_EQ(FindNextTeamUnit(kKitRed, nullptr, false), nullptr);
}

TEST_F(UnitFinders, HeldUnitsAreCountedInTheirContainer) {
    UNITINFO* depot = place(kDepot, kKitRed, 5, 5);
    UNITINFO* inside = place(kTank, kKitRed, 5, 5);
    inside->status |= kStatusOffMap;
    inside->parent_unit = depot;
    // Stands beside the depot without being held, so it must not be counted.
    place(kTank, kKitRed, 6, 5);
    EXPECT_EQ(CountHeldUnits(depot), 1);
    // A null cursor starts at the head of the list. After a hit it rests on the unit found, and
    // passing it in again goes on from there until false says there are no more.
    ListNode* cursor = nullptr;
    EXPECT_TRUE(FindNextUnitInside(depot, gMobileUnits, cursor));
    EXPECT_EQ(cursor->item.get(), inside);
    EXPECT_FALSE(FindNextUnitInside(depot, gMobileUnits, cursor));
    // The link was made by hand, so it is also dropped by hand before the fixture goes.
    inside->parent_unit.release();
}

}  // namespace

namespace {

TEST_F(UnitFinders, BusyUnitsKeepTheTurnOpenForTenSecondsAtMost) {
    // Asked first with nothing busy, so no wait is running when the tank starts firing.
    EXPECT_FALSE(AreUnitsStillActive());
    UNITINFO* firing = place(kTank, kKitRed, 3, 3, ORDER_FIRE, STATE_GO);
    place(kTank, kKitRed, 5, 3, ORDER_MOVE, STATE_READY);  // a move at rest is not busy
    EXPECT_TRUE(AreUnitsStillActive());
    sysClockAdvance(9000);
    EXPECT_TRUE(AreUnitsStillActive());
    // 9000 + 2000 = 11000 ms is past the limit, so the turn may end although the tank is still
    // firing.
    sysClockAdvance(2000);
    EXPECT_FALSE(AreUnitsStillActive());
    firing->status |= kStatusDisabled;
    EXPECT_FALSE(AreUnitsStillActive());
}

// A power switch received from another machine is done on the unit's next pass: the turn
// stays open until then, so that no machine ends it with the switch undone.
TEST_F(UnitFinders, APowerSwitchNotYetDoneKeepsTheTurnOpen) {
    // The state is STATE_READY, in which a move counts as resting. A power order counts as open
    // work even so.
    UNITINFO* plant = place(kPowerPlant, kKitRed, 3, 3, ORDER_POWER_ON, STATE_READY);
    EXPECT_TRUE(AreUnitsStillActive());
    plant->orders = ORDER_POWER_OFF;
    EXPECT_TRUE(AreUnitsStillActive());
    plant->orders = ORDER_AWAIT;
    EXPECT_FALSE(AreUnitsStillActive());
}

// Messages of another machine that a unit has not taken yet (it takes one a pass) are work
// already done there: the turn stays open until the unit has taken them, or the barrier
// would pass with this machine's copy behind (an order that came in a burst after a lost
// frame, for a unit made only just now).
TEST_F(UnitFinders, MessagesAUnitHasNotTakenKeepTheTurnOpen) {
    UNITINFO* plant = place(kPowerPlant, kKitRed, 3, 3);
    EXPECT_FALSE(AreUnitsStillActive());
    // Nothing else about the plant changes, so the waiting message alone turns the answer, and
    // clearing it turns it back.
    plant->pending_messages = {53, 0, 0, 0, 0};
    EXPECT_TRUE(AreUnitsStillActive());
    plant->pending_messages.clear();
    EXPECT_FALSE(AreUnitsStillActive());
}

}  // namespace

namespace {

// Turns a range of squares, both ends included, into pixels. Columns 2 to 6 become 2 * 64 = 128 to
// 6 * 64 + 63 = 447.
UnitRect squaresRect(int left, int top, int right, int bottom) {
    return UnitRect{left * 64, top * 64, right * 64 + 63, bottom * 64 + 63};
}

TEST_F(UnitFinders, RectangleSelectionGroupsTheFirstEightInRowOrder) {
    std::vector<UNITINFO*> tanks;
    // Four columns and three rows from (2, 2): tanks 0 to 3 fill row 2, 4 to 7 row 3 and 8 to 11
    // row 4. The group of eight is therefore exactly the first two rows, and tank 8 is the first
    // left out.
    for (int16_t i = 0; i < 12; ++i) tanks.push_back(place(kTank, kKitRed, int16_t(2 + i % 4), int16_t(2 + i / 4)));
    // Inside the rectangle but of another team, so it must not be taken in.
    place(kTank, kKitGreen, 6, 2);
    ASSERT_TRUE(SelectUnitsInRect(nullptr, squaresRect(2, 2, 6, 4), false, false, false));
    UNITINFO* leader = tanks[0];
    ASSERT_NE(leader->group, nullptr);
    EXPECT_EQ(leader->group->count(), 8);
    EXPECT_EQ(leader->group->head()->item.get(), leader);
    EXPECT_EQ(tanks[8]->group, nullptr);
    EXPECT_EQ(gSelectedUnit.get(), leader);
    EXPECT_EQ(tanks[5]->group_offset_x, 1);  // (3, 3) from the leader at (2, 2)
    EXPECT_EQ(tanks[5]->group_offset_y, 1);
    EXPECT_EQ(tanks[5]->keep_formation, 1);  // a compact group keeps its formation
    for (UNITINFO* tank : tanks) tank->leaveGroup();
}

// The return value tells whether anything was selected, not whether a group was made: a single
// tank gives true and becomes the selected unit with a null group.
TEST_F(UnitFinders, EmptyOrSingleSelectionsMakeNoGroup) {
    EXPECT_FALSE(SelectUnitsInRect(nullptr, squaresRect(2, 2, 4, 4), false, false, false));
    UNITINFO* tank = place(kTank, kKitRed, 3, 3);
    EXPECT_TRUE(SelectUnitsInRect(nullptr, squaresRect(2, 2, 4, 4), false, false, false));
    EXPECT_EQ(tank->group, nullptr);
    EXPECT_EQ(gSelectedUnit.get(), tank);
    // With the fourth argument true, a unit without an attack is passed over, which leaves nothing
    // to select.
    tank->attack = 0;
    EXPECT_FALSE(SelectUnitsInRect(nullptr, squaresRect(2, 2, 4, 4), false, true, false));
}

}  // namespace

namespace {


// Each finder is tried with a unit that fits and with a team, kind or visibility that does not.
// The mine and the slab show opposite rules: a team finds the mines of others but only its own
// building sites.
TEST_F(UnitFinders, SquareFindersApplyTheirFilters) {
    UNITINFO* mine = place(kLandMine, kKitGreen, 2, 2);
    UNITINFO* bridge = place(kBridge, kKitRed, 3, 2);
    UNITINFO* slab = place(kSmallSlab, kKitRed, 4, 2);
    UNITINFO* enemy = place(kTank, kKitGreen, 5, 2);
    EXPECT_EQ(FindEnemyMineAt(kKitRed, 2, 2), mine);
    EXPECT_EQ(FindEnemyMineAt(kKitGreen, 2, 2), nullptr);
    EXPECT_EQ(FindBridgeAt(3, 2), bridge);
    EXPECT_EQ(FindConstructionSiteAt(kKitRed, 4, 2), slab);
    EXPECT_EQ(FindConstructionSiteAt(kKitGreen, 4, 2), nullptr);
    EXPECT_EQ(FindVisibleEnemyAt(kKitRed, 5, 2, kMobileLandUnit), nullptr);
    enemy->visible_to[kKitRed] = 1;
    EXPECT_EQ(FindVisibleEnemyAt(kKitRed, 5, 2, kMobileLandUnit), enemy);
    EXPECT_EQ(FindVisibleEnemyAt(kKitRed, 5, 2, kMobileAirUnit), nullptr);
    EXPECT_EQ(FindVisibleEnemyAt(kAlienTeam, 2, 2, kStationary), nullptr);  // the aliens see all but mines
    EXPECT_EQ(FindTeamUnitAt(5, 2, kKitGreen), enemy);
    EXPECT_EQ(FindUnitOfTypeAt(kTank, 5, 2), enemy);
}

TEST_F(UnitFinders, RubbleIsClearableUnlessABulldozerCannotReachAllOfIt) {
    UNITINFO* small = place(kSmallRubble, kKitRed, 2, 2);
    EXPECT_EQ(FindClearableRubbleAt(kKitRed, 2, 2), small);
    UNITINFO* large = place(kLargeRubble, kKitRed, 6, 6);
    EXPECT_EQ(FindClearableRubbleAt(kKitRed, 6, 6), large);
    // (7, 7) is also one of the large rubble's squares. The question is still put at (6, 6), so
    // the finder has to look at the whole block and not just the square asked about.
    place(kPowerPlant, kKitRed, 7, 7);
    EXPECT_EQ(FindClearableRubbleAt(kKitRed, 6, 6), nullptr);
}

TEST_F(UnitFinders, ClearingASiteRemovesWhatIsAskedFor) {
    place(kLargeTape, kKitRed, 3, 3);
    place(kSmallSlab, kKitRed, 3, 3);
    place(kTree, kKitRed, 3, 3);
    place(kTank, kKitRed, 3, 3);
    // With only the middle flag set, the tape and the tree go while the slab and the tank stay.
    ClearSiteUnits(3, 3, false, true, false);
    std::vector<int32_t> left;
    for (UNITINFO* unit : unitsAt(3, 3)) left.push_back(unit->unit_type);
    // Sorted so that the order of units on the square does not matter; the expected list must be
    // in ascending type order as well.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int32_t>{kSmallSlab, kTank}));
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(UnitFinders, StorageGoesToMaterialOrGoldByKind) {
    UNITINFO* store = place(kStorageUnit, kKitRed, 3, 3);
    store->storage = 20;
    ASSERT_EQ(store->type().storageKind, kStorageMaterial);
    ResourcePair pair;
    GetUnitStorage(store, pair);
    EXPECT_EQ(pair.material, 20);
    EXPECT_EQ(pair.gold, 0);
    GetUnitCapacity(store, pair);
    EXPECT_EQ(pair.material, 50);
    UNITINFO* tank = place(kTank, kKitRed, 4, 3);
    // The pair still holds the store's 50, so a sum of 0 shows that it is cleared for a unit that
    // stores nothing.
    GetUnitStorage(tank, pair);
    EXPECT_EQ(pair.gold + pair.material, 0);
}

}  // namespace
