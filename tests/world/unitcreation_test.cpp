// Bringing units into the game and taking them out again: their coverage on the team
// maps, mining buildings as miners of their deposits, and the Continue and group actions.
#include <algorithm>
#include <string>
#include <vector>

#include "ai/planner.h"

#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/coveragecheck.h"
#include "world/actionmenu.h"
#include "world/coverage.h"
#include "world/deposits.h"
#include "world/explosions.h"
#include "world/loading.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {


class UnitCreation : public SightKit {
protected:
    /** Every square of every present team's sight and radar maps is 0. */
    static bool mapsEmpty() {
        for (int t = 0; t < kPlayerTeamCount; ++t) {
            // Maps of a team that is not in the game are left out, so counts standing there cannot
            // fail the check.
            if (gTeams[t].kind == kTeamNone) continue;
            for (uint8_t count : gTeams[t].sight_counts) {
                if (count != 0) return false;
            }
            for (uint8_t count : gTeams[t].radar_counts) {
                if (count != 0) return false;
            }
        }
        return true;
    }
};

}  // namespace

// The two halves differ only in how the unit comes in: place() puts its coverage on the maps,
// while CreateUnit with true as its last argument leaves them alone. kStatusCoverageOnMaps records
// which of the two happened.
TEST_F(UnitCreation, APlacedUnitAddsItsCoverageOnceAndANoMapUnitNone) {
    UNITINFO* tank = place(kTank, kKitRed, 8, 8);
    ASSERT_NE(tank, nullptr);
    EXPECT_GT(sightAt(kKitRed, 8, 8), 0);
    EXPECT_TRUE(tank->status & kStatusCoverageOnMaps);
    EXPECT_TRUE(CoverageMatchesRebuild());
    RemoveUnit(tank);
    EXPECT_TRUE(mapsEmpty());

    SmartPointer quiet = CreateUnit(kTank, kKitRed, 4, 4, 0, 0, true);
    ASSERT_TRUE(quiet.isNotNull());
    EXPECT_EQ(sightAt(kKitRed, 4, 4), 0);
    EXPECT_FALSE(quiet.as<UNITINFO>()->status & kStatusCoverageOnMaps);
    // Removal has to go by the status bit. Nothing was added for this unit, so taking its coverage
    // off would push the unsigned counts below 0, they would wrap round, and mapsEmpty would see
    // them.
    RemoveUnit(quiet.as<UNITINFO>());
    EXPECT_TRUE(mapsEmpty());
}

// The maps are kept up to date by adding and taking away as units change, so after each kind of
// change they are compared with maps counted afresh. An error in one step would otherwise stay in
// the counts unnoticed.
TEST_F(UnitCreation, CoverageFollowsUnitsThatMoveAreCapturedLoadedAndDestroyed) {
    UNITINFO* tank = place(kTank, kKitRed, 2, 2);
    UNITINFO* scout = place(kScout, kKitRed, 5, 5);
    UNITINFO* enemy = place(kTank, kKitGreen, 12, 12);
    UNITINFO* apc = place(kApc, kKitGreen, 12, 10);
    UNITINFO* plant = place(kPowerPlant, kKitGreen, 10, 3);
    ASSERT_TRUE(tank && scout && enemy && apc && plant);
    ASSERT_TRUE(CoverageMatchesRebuild());

    moveTo(tank, 7, 6);
    EXPECT_TRUE(CoverageMatchesRebuild()) << "moved";
    scout->changeTeam(kKitGreen);
    EXPECT_TRUE(CoverageMatchesRebuild()) << "captured";
    // The transport is named as the parent first, and then the transfer takes the tank off its
    // square.
    enemy->setParentUnit(apc);
    enemy->completeTransfer(apc, kTransferInside);
    EXPECT_TRUE(CoverageMatchesRebuild()) << "loaded";
    RemoveUnitAndLeaveRubble(plant, true);
    EXPECT_TRUE(CoverageMatchesRebuild()) << "destroyed";
    RemoveUnit(tank);
    EXPECT_TRUE(CoverageMatchesRebuild()) << "removed";
    EXPECT_TRUE(IndexesConsistent());

    // The tank is gone and the plant is rubble by now, so these three hold the last coverage. The
    // maps reach 0 only if the rubble adds none of its own.
    for (UNITINFO* u : {scout, enemy, apc}) RemoveUnit(u);
    EXPECT_TRUE(mapsEmpty());
}

// The station is placed at (6, 6) and also covers (7, 7), so it becomes the miner of both
// deposits. Its rates are the amounts under it: 4 of material and 2 of gold.
TEST_F(UnitCreation, AMiningStationMinesTheDepositsUnderItUntilItIsRemoved) {
    // Deposits are global, and one left under the station would change both its rates and its
    // miners.
    ResetMineralDeposits();
    AddMineralDeposit(kDepositMaterial, 6, 6, 4);
    AddMineralDeposit(kDepositGold, 7, 7, 2);
    AddMineralDeposit(kDepositMaterial, 9, 9, 5);  // outside the station's squares
    UNITINFO* station = place(kMiningStation, kKitRed, 6, 6);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(FindDepositAt(6, 6)->miner, station);
    EXPECT_EQ(FindDepositAt(7, 7)->miner, station);
    EXPECT_EQ(FindDepositAt(9, 9)->miner, nullptr);
    EXPECT_EQ(station->raw_mining, 4);
    EXPECT_EQ(station->gold_mining, 2);

    // This one stands right on the deposit at (9, 9), so only its missing number can be what keeps
    // the miner null.
    SmartPointer preview = CreateUnit(kMiningStation, kKitRed, 9, 9, 0, kNoUnitId, true);
    EXPECT_EQ(FindDepositAt(9, 9)->miner, nullptr);  // a unit outside the numbering mines nothing
    RemoveUnit(preview.as<UNITINFO>());

    RemoveUnit(station);
    EXPECT_EQ(FindDepositAt(6, 6)->miner, nullptr);
    EXPECT_EQ(FindDepositAt(7, 7)->miner, nullptr);
}

// A survey of radius 1 from (5, 5) covers columns 4 to 6 and rows 4 to 6. The mine at (6, 5) lies
// inside and is revealed, the one at (9, 5) stays hidden, and the planner's map gets 3 * 3 = 9
// marks.
TEST_F(UnitCreation, SurveyRevealsEnemyMinesAndNotesEverySweptSquare) {
    UNITINFO* mine = place(kLandMine, kKitGreen, 6, 5);
    UNITINFO* far = place(kLandMine, kKitGreen, 9, 5);
    UNITINFO* sweeper = place(kTank, kKitRed, 5, 5);
    ASSERT_TRUE(mine && far && sweeper);
    mine->hideFromTeam(kKitRed);
    far->hideFromTeam(kKitRed);
    // Red is a computer team whose planner keeps a mine map: swept squares read -1.
    gTeams[kKitRed].kind = kTeamComputer;
    ComputerPlayer& planner = gComputerPlayers[kKitRed];
    // Counting also sets the squares back to 0, so the next call sees the marks of the next survey
    // alone.
    auto sweptSquares = [&planner] {
        int swept = 0;
        for (std::vector<int8_t>& column : planner.mineMap) {
            for (int8_t& square : column) {
                swept += square == -1;
                square = 0;
            }
        }
        return swept;
    };
    // The map is indexed by column and then by row, and it needs its full size before the survey
    // writes to it.
    planner.mineMap.assign(size_t(gMapWidth), std::vector<int8_t>(size_t(gMapHeight), 0));
    SurveyMinerals(sweeper, 1);
    EXPECT_TRUE(mine->visible_to[kKitRed]);
    EXPECT_FALSE(far->visible_to[kKitRed]);
    EXPECT_EQ(sweptSquares(), 9);

    // From (0, 0) only columns 0 and 1 and rows 0 and 1 are on the map, which leaves 2 * 2 = 4
    // squares.
    UNITINFO* corner = place(kTank, kKitRed, 0, 0);
    SurveyMinerals(corner, 1);
    EXPECT_EQ(sweptSquares(), 4);  // cut off at the map's edges
}

TEST_F(UnitCreation, ContinueMarksTheUnitSkippedAndAMemberOnlyThat) {
    // setInt gives back the former value, which is set again at the end because the settings
    // outlive the test.
    const int32_t autoSelect = gSettings.setInt(kSettingAutoSelect, 0);
    UNITINFO* leader = place(kTank, kKitRed, 2, 2);
    UNITINFO* member = place(kTank, kKitRed, 3, 2);
    UNITINFO* other = place(kTank, kKitRed, 4, 2);
    UNITINFO* plant = place(kPowerPlant, kKitRed, 8, 8);
    for (UNITINFO* u : {leader, member, other}) u->flags |= kSentryUnit;
    // The leader joins itself first, which makes the group that the other two then join.
    leader->joinGroup(leader);
    member->joinGroup(leader);
    other->joinGroup(leader);

    ContinueUnit(member);
    EXPECT_TRUE(member->status & kStatusSkipped);
    EXPECT_FALSE(leader->status & kStatusSkipped);
    EXPECT_FALSE(other->status & kStatusSkipped);

    ContinueUnit(leader);  // the leader takes the members whose menus offer Continue along
    EXPECT_TRUE(leader->status & kStatusSkipped);
    EXPECT_TRUE(other->status & kStatusSkipped);
    // The answer is false for a member that does not lead its group, and true for the plant, which
    // is in no group.
    EXPECT_FALSE(ApplyActionToGroup(member, ContinueUnitAction));
    EXPECT_TRUE(ApplyActionToGroup(plant, ContinueUnitAction));

    ContinueUnit(plant);  // a building is never passed over
    EXPECT_FALSE(plant->status & kStatusSkipped);
    gSettings.setInt(kSettingAutoSelect, autoSelect);
}

// Continue takes up the move that lies on top of the await order. With a waypoint still listed the
// move goes to STATE_GO, without one to STATE_START; in both cases the unit counts as skipped and
// the screen is asked to select the next one.
TEST_F(UnitCreation, ContinueResumesAStoppedMoveAndSelectsTheNextUnit) {
    const int32_t autoSelect = gSettings.setInt(kSettingAutoSelect, 1);
    for (const bool withWaypoint : {false, true}) {
        SCOPED_TRACE(withWaypoint ? "with a waypoint" : "without waypoints");
        UNITINFO* tank = place(kTank, kKitRed, 2, 2);
        tank->speed = 4;
        tank->path = new GroundPath(6, 2);
        // The path leads to (6, 2) and the waypoint adds a second leg from there to (6, 6).
        if (withWaypoint) tank->waypoints.append(new GroundPath(6, 6));
        tank->resetOrders(ORDER_AWAIT, STATE_READY);
        tank->setOrders(ORDER_MOVE, STATE_READY);  // stopped on its way, the await order under it
        // Calls noted while the tank was being set up would spoil the count of exactly one
        // autoselect below.
        gFakeScreenCalls.clear();
        ContinueUnit(tank);
        EXPECT_EQ(tank->orders, ORDER_MOVE);
        EXPECT_EQ(tank->state, withWaypoint ? STATE_GO : STATE_START);
        EXPECT_TRUE(tank->status & kStatusSkipped);
        EXPECT_EQ(std::count(gFakeScreenCalls.begin(), gFakeScreenCalls.end(), "autoselect " + std::to_string(tank->id)), 1);
        // The second pass places its tank on the same square.
        remove(tank);
    }
    gSettings.setInt(kSettingAutoSelect, autoSelect);
}

// The dialog itself is the interface's (the whole-game tests answer it); here, with no screen
// for it to open on, it answers no, and another team's unit is never armed.
TEST_F(UnitCreation, SelfDestructArmsNothingWithoutTheDialogsYes) {
    for (const uint8_t team : {kKitRed, kKitGreen}) {
        SCOPED_TRACE(int(team));
        UNITINFO* plant = place(kPowerPlant, team, 8, 8);
        UnitActionMenu menu;
        plant->order_rules->fill(plant, &menu);
        UnitActionHandler destruct = nullptr;
        for (int i = 0; i < menu.button_count; ++i) {
            // The button is looked up by its label, so its place in the menu does not matter.
            if (std::string(menu.button_labels[i]) == "X Destruct") destruct = menu.button_handlers[i];
        }
        // The button must be there for both teams, so what keeps the unit unarmed is the handler
        // and not a missing button.
        ASSERT_NE(destruct, nullptr);
        // The null first argument stands where the screen would be passed.
        destruct(nullptr, plant);
        EXPECT_NE(plant->orders, ORDER_EXPLODE);
        remove(plant);
    }
}
