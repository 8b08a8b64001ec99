/*
 * Checks what teams see of each other's units: revealing and hiding, sonar and spotting marks,
 * combat footprints and the stealth that spawn give each other, and also how lightning picks its
 * next target. The tests place units on the fixture's map, call the unit or coverage code directly
 * and then read fields such as visible_to, spotted_by, status and image_base. Alerts are observed
 * in two ways: through a counting task registered with the task manager, and through the messages
 * logged about a unit.
 */
#include <gtest/gtest.h>

#include "ai/task.h"
#include "ai/taskmanager.h"

#include <algorithm>

#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/messagekit.h"
#include "media/soundmanager.h"
#include "tests/world/coveragecheck.h"
#include "world/coverage.h"
#include "world/squarevisitors.h"
#include "world/teamlayers.h"
#include "world/unitcatalogue.h"

namespace {

constexpr uint8_t kBlue = 2;

/** Counts the spotting notices that reach the computer players' tasks. */
class SpotCounter : public Task {
public:
    SpotCounter() : Task(0, nullptr, 0) {}
    int16_t getMemoryUse() override { return 0; }
    char* getStatusText(char* buffer) override { return buffer; }
    int getType() override { return kTaskMove; }
    void finish() override { gTaskManager.removeTask(this); }
    // Counts calls and ignores which unit was spotted, so a repeated notice for the same unit
    // would raise the count too.
    void enemySpotted(UNITINFO*) override { ++spotted; }
    int spotted = 0;
};

// Each test starts with an empty message record, stopped sounds and its own counter at 0. The
// counter is registered after the base set-up, and the tasks are cleared before the base
// tear-down.
class UnitVisibility : public SightKit {
protected:
    void SetUp() override {
        SightKit::SetUp();
        ClearShownMessages();
        gSoundManager.stopAll();
        gTaskManager.addTask(fCounter);
    }
    void TearDown() override {
        gTaskManager.clear();
        SightKit::TearDown();
    }
    SpotCounter* fCounter = new SpotCounter;
    // Holds a reference of its own, so the counter outlives its removal from the task manager.
    // Members are initialised in declaration order, so fCounter has to stand before this one.
    SmartPointer fHeld{fCounter};
    static bool alerted(const UNITINFO* unit) {
        return LoggedAbout(unit);
    }
};

TEST_F(UnitVisibility, RevealingToItsOwnTeamOrTwiceOrFromInsideChangesNothing) {
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    tank->revealToTeam(kKitGreen);
    EXPECT_EQ(fCounter->spotted, 0);
    tank->revealToTeam(kKitRed);
    EXPECT_EQ(fCounter->spotted, 1);
    EXPECT_TRUE(alerted(tank));
    // The tank is already visible to red, so this call must not send a second notice.
    tank->revealToTeam(kKitRed);
    EXPECT_EQ(fCounter->spotted, 1);
    UNITINFO* inside = place(kTank, kKitGreen, 5, 4);
    inside->status |= kStatusOffMap;
    inside->revealToTeam(kKitRed);
    EXPECT_EQ(inside->visible_to[kKitRed], 0);
}

TEST_F(UnitVisibility, BuildingsStaySeenAndTanksDoNot) {
    UNITINFO* building = place(kPowerPlant, kKitGreen, 4, 4);
    UNITINFO* tank = place(kTank, kKitGreen, 5, 4);
    building->revealToTeam(kKitRed);
    tank->revealToTeam(kKitRed);
    building->hideFromTeam(kKitRed);
    tank->hideFromTeam(kKitRed);
    EXPECT_EQ(building->visible_to[kKitRed], 1);
    EXPECT_EQ(tank->visible_to[kKitRed], 0);
}

TEST_F(UnitVisibility, ASubmarineSurfacesInItsImagesUntilTheLastTeamLosesIt) {
    gTeams[kBlue].kind = kTeamComputer;
    UNITINFO* sub = place(kSubmarine, kKitGreen, 4, 4);
    sub->revealToTeam(kKitRed);
    sub->revealToTeam(kBlue);
    EXPECT_EQ(sub->image_base, 8);
    // The image index is the angle plus the base: an angle of 3 would give 11 when surfaced and 3
    // when submerged.
    EXPECT_EQ(sub->image_index, sub->angle + 8);
    // Blue still sees the submarine, so it keeps its surfaced images; only hiding it from blue as
    // well brings the base back to 0.
    sub->hideFromTeam(kKitRed);
    EXPECT_EQ(sub->image_base, 8);
    sub->hideFromTeam(kBlue);
    EXPECT_EQ(sub->image_base, 0);
    EXPECT_EQ(sub->image_index, sub->angle);
}

TEST_F(UnitVisibility, ASubmergedUnitUnderSonarButUnspottedKeepsItsState) {
    UNITINFO* sub = place(kSubmarine, kKitGreen, 4, 4);
    // The counts are stored row by row, at y times the map width plus x; both coordinates are 4
    // here.
    gTeams[kKitRed].sonar_counts[size_t(4 * gMapWidth + 4)] = 1;
    sub->recheckVisibility(kKitRed);
    EXPECT_EQ(sub->visible_to[kKitRed], 0);
    // Sonar cover without a spotting mark neither reveals nor hides: the 0 above stayed 0, and
    // this 1 has to stay 1.
    sub->visible_to[kKitRed] = 1;
    sub->recheckVisibility(kKitRed);
    EXPECT_EQ(sub->visible_to[kKitRed], 1);
    gTeams[kKitRed].sonar_counts[size_t(4 * gMapWidth + 4)] = 0;
    sub->recheckVisibility(kKitRed);
    EXPECT_EQ(sub->visible_to[kKitRed], 0);
    // The sonar count is 0 by now, so the spotting mark is what makes the recheck show the unit.
    sub->markSpotted(kKitRed);
    sub->recheckVisibility(kKitRed);
    EXPECT_EQ(sub->visible_to[kKitRed], 1);
}

TEST_F(UnitVisibility, BuildingConstructorsRaiseNoAlertButMinesDo) {
    // The build order is what matters here: a constructor at work becomes visible without a logged
    // alert.
    UNITINFO* constructor = place(kEngineer, kKitGreen, 4, 4, ORDER_BUILD);
    UNITINFO* mine = place(kLandMine, kKitGreen, 6, 4);
    constructor->revealToTeam(kKitRed);
    mine->revealToTeam(kKitRed);
    EXPECT_FALSE(alerted(constructor));
    EXPECT_TRUE(alerted(mine));
}

TEST_F(UnitVisibility, SpottingsOfMobileUnitsFadeAndOfStationaryOnesDoNot) {
    UNITINFO* tank = place(kTank, kKitGreen, 4, 4);
    UNITINFO* mine = place(kLandMine, kKitGreen, 6, 4);
    tank->markSpotted(kKitRed);
    mine->markSpotted(kKitRed);
    tank->fadeSpotted(1000);
    mine->fadeSpotted(1000);
    EXPECT_EQ(tank->spotted_by[kKitRed], kTicksPerTurn - 1000);
    EXPECT_EQ(mine->spotted_by[kKitRed], kTicksPerTurn);
    // The mark starts at kTicksPerTurn, and the second 1000 uses up what the first one left,
    // ending at 0.
    tank->fadeSpotted(1000);
    EXPECT_EQ(tank->spotted_by[kKitRed], 0);
}

TEST_F(UnitVisibility, ComputerTeamsKnowTheUnitsTheOpponentSettingAllows) {
    // The setting is global and has to be put back at the end. The loop checks with EXPECT, which
    // carries on after a failure, so the restoring line is still reached.
    const int32_t saved = gSettings.getInt(kSettingOpponent);
    // At 4 even a unit neither seen nor recorded is updated. At 3 an unseen unit is updated only
    // if it was recorded before. At 2 an earlier record is not enough, and the team has to see the
    // unit.
    struct Case {
        int32_t opponent;
        bool seen;
        bool recordedBefore;
        bool updated;
    } cases[] = {{4, false, false, true}, {3, false, true, true}, {3, false, false, false},
                 {2, false, true, false}, {2, true, false, true}};
    for (const Case& c : cases) {
        gSettings.setInt(kSettingOpponent, c.opponent);
        UNITINFO* tank = place(kTank, kKitRed, 4, 4);
        tank->visible_to[kKitGreen] = c.seen ? 1 : 0;
        tank->combat_footprints[kKitGreen].known = c.recordedBefore ? 1 : 0;
        // A marker that is no real square: if it is still there after the call, the footprint was
        // not updated.
        tank->combat_footprints[kKitGreen].square = 0xFFFFFFFF;
        tank->updateCombatFootprints();
        EXPECT_EQ(tank->combat_footprints[kKitGreen].square == 0xFFFFFFFF, !c.updated) << c.opponent;
        remove(tank);
    }
    gSettings.setInt(kSettingOpponent, saved);
}

TEST_F(UnitVisibility, SpawnCountsMarkSpawnForRefreshOnlyFromTwoToSix) {
    std::vector<UNITINFO*> spawn;
    // The seven spawn stand in two columns from (4, 4) to (4, 7), close enough for all of them to
    // count on the watched one's square.
    for (int16_t i = 0; i < 7; ++i) spawn.push_back(placeCovering(kSpawn, kKitRed, int16_t(4 + i % 2), int16_t(4 + i / 2)));
    UNITINFO* watched = spawn[0];
    const uint8_t count = gTeamLayers[kKitRed].spawn[watched->grid_x][watched->grid_y];
    ASSERT_EQ(count, 7);
    // Removes the spawn from last to first, so the watched one, at index 0, goes last.
    for (int n = 7; n >= 1; --n) {
        // Cleared before each removal, so a set flag can only come from that removal.
        watched->status &= uint16_t(~kStatusRefresh);
        UNITINFO* leaving = spawn[size_t(n - 1)];
        CoverageUnitRemoved(leaving);
        const int now = gTeamLayers[kKitRed].spawn[watched->grid_x][watched->grid_y];
        EXPECT_EQ(now, n - 1);
        if (leaving != watched) {
            // The count before the removal is one higher than now. Going from 7 to 6 marks
            // nothing, while the steps from 6 to 5 down to 2 to 1 each mark the watched spawn.
            EXPECT_EQ((watched->status & kStatusRefresh) != 0, now >= 1 && now <= 5) << now;
        }
    }
}

TEST_F(UnitVisibility, APsiSpawnMovingAwayLeavesItsSpawnVisible) {
    UNITINFO* spawn = placeCovering(kSpawn, kKitRed, 4, 4);
    EXPECT_FALSE(spawn->status & kStatusStealthy);
    UNITINFO* psi = placeCovering(kPsiSpawn, kKitRed, 5, 4);
    EXPECT_TRUE(spawn->status & kStatusStealthy);
    // The spawn itself stays put; it must lose its stealth because the psi spawn's cover has left
    // its square.
    moveTo(psi, 14, 14);
    EXPECT_FALSE(spawn->status & kStatusStealthy);
    EXPECT_TRUE(CoverageMatchesRebuild());
}

TEST_F(UnitVisibility, LightningJumpsToTheNearestValidTarget) {
    UNITINFO* shooter = place(kTank, kKitRed, 2, 8);
    UNITINFO* bolt = place(kTank, kKitRed, 8, 8);  // stands in for the bolt
    bolt->parent_unit = shooter;
    // Three units next to the bolt must be passed over: this one is on the shooter's team, the
    // struck one is the current target, and the wrecked one has no hits left. That leaves near,
    // one square off diagonally, ahead of far, two squares off.
    UNITINFO* own = place(kTank, kKitRed, 9, 8);
    UNITINFO* struck = place(kTank, kKitGreen, 8, 9);
    UNITINFO* wrecked = place(kTank, kKitGreen, 7, 8);
    wrecked->hits = 0;
    UNITINFO* near = place(kTank, kKitGreen, 9, 9);
    UNITINFO* far = place(kTank, kKitGreen, 10, 8);
    bolt->fire_target = struck;
    LightningTargetFinder finder(bolt);
    EXPECT_EQ(finder.findTarget(), near);
    near->hits = 0;
    // With near out of hits, a new finder has to reach past it to far.
    LightningTargetFinder again(bolt);
    EXPECT_EQ(again.findTarget(), far);
    (void)own;
    // The bolt's links to the shooter and the struck tank are dropped by hand, so they hold no
    // references into tear-down.
    bolt->parent_unit.release();
    bolt->fire_target.release();
}

}  // namespace
