/*
 * Drives the coverage code through its public calls and checks three results: the per-team counts
 * at a square, the visible_to flags on units, and whether the kept counts equal a fresh recount. A
 * test puts units on a small map, adds their coverage, changes position, status, team or values,
 * and makes the matching coverage call. CoverageMatchesRebuild then recounts from the units, so a
 * count left behind or taken twice shows up. The team maps, settings and unit lists are global, so
 * loops over cases take their units off again before the next pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "world/floodfill.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/messagekit.h"
#include "tests/world/coveragecheck.h"
#include "world/coverage.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"

namespace {

constexpr int32_t kAntiAircraft = 23;
constexpr uint8_t kBlue = 2;

class UnitCoverage : public SightKit {
protected:
    void SetUp() override {
        SightKit::SetUp();
        makeMap(24, 16);
    }
    // Fills a rectangle whose corners are both included, so (0, 0, 23, 15) covers the whole 24 by
    // 16 map. The index is not checked, so the corners must lie on the map.
    static void makeWater(int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) gTerrainMap[size_t(y * gMapWidth + x)] = kTerrainWater;
        }
    }
    static bool sees(int team, const UNITINFO* unit) { return unit->visible_to[team] != 0; }
};

// Aircraft and tank share square (7,1), so the hovering flag is what separates them. The watcher
// at (1,1) is 6 squares away, within its scan of 8, but the ridge stands between.
TEST_F(UnitCoverage, RadarSeesAHoveringAircraftThatSightDoesNot) {
    makeMap(24, 3);
    // A map 24 squares wide has 25 columns of corners. Corner column 6 lies between the watcher in
    // column 1 and the targets in column 7.
    std::vector<int16_t> ridge(25, 0);
    ridge[6] = 200;
    setCornerColumns(ridge);
    auto placeWatcher = [] {
        UNITINFO* watcher = place(kTank, kKitRed, 1, 1);
        UpdateUnitMaps(watcher, false);  // placed with its own scan; added again with the new one
        setScan(watcher, 8);
        UpdateUnitMaps(watcher, true);
        return watcher;
    };
    // Watcher first means the targets enter coverage that already stands; watcher last means new
    // coverage spreads over units already there. Both orders must give the same flags.
    for (bool watcherFirst : {true, false}) {
        SCOPED_TRACE(watcherFirst ? "watcher placed first" : "watcher placed last");
        UNITINFO* watcher = watcherFirst ? placeWatcher() : nullptr;
        UNITINFO* aircraft = place(kFighter, kKitGreen, 7, 1);
        aircraft->flags |= kHovering;
        UNITINFO* tank = place(kTank, kKitGreen, 7, 1);
        UpdateUnitMaps(aircraft, true);
        UpdateUnitMaps(tank, true);
        if (!watcherFirst) watcher = placeWatcher();
        EXPECT_GT(radarAt(kKitRed, 7, 1), 0);
        EXPECT_EQ(sightAt(kKitRed, 7, 1), 0);
        EXPECT_TRUE(sees(kKitRed, aircraft));
        EXPECT_FALSE(sees(kKitRed, tank));
        EXPECT_TRUE(CoverageMatchesRebuild());
        // Coverage comes off before each unit is removed, so the second pass starts without counts
        // left from the first.
        for (UNITINFO* unit : {watcher, aircraft, tank}) {
            UpdateUnitMaps(unit, false);
            remove(unit);
        }
    }
}

TEST_F(UnitCoverage, UnitIsHiddenOutsideEveryEnemysCoverageAndSeenAgainInside) {
    // SetUp has already allocated the team maps, so they are allocated again once blue's kind is
    // set. The rebuild check skips teams of kind kTeamNone, so the kind also decides whether blue
    // is compared.
    gTeams[kBlue].kind = kTeamComputer;
    AllocateTeamMaps();
    UNITINFO* red = placeCovering(kTank, kKitRed, 2, 8);  // scan 6
    UNITINFO* blue = placeCovering(kTank, kBlue, 12, 8);
    UNITINFO* scout = placeCovering(kScout, kKitGreen, 5, 8);
    struct Step {
        int16_t x, y;
        bool red, blue;
    } steps[] = {{5, 8, true, false}, {9, 8, false, true}, {7, 2, false, false}, {4, 8, true, false}, {8, 8, true, true}};
    // Red stands at (2,8) and blue at (12,8). At (9,8) the scout is 7 squares from red, beyond
    // scan 6, and 3 from blue. At (7,2) it is about 7.8 from both, so neither sees it. At (8,8) it
    // is exactly 6 from red and 4 from blue, so both do, which makes the scan limit inclusive.
    for (const Step& step : steps) {
        moveTo(scout, step.x, step.y);
        EXPECT_EQ(sees(kKitRed, scout), step.red) << step.x << "," << step.y;
        EXPECT_EQ(sees(kBlue, scout), step.blue) << step.x << "," << step.y;
        EXPECT_TRUE(CoverageMatchesRebuild());
    }
    EXPECT_TRUE(LoggedAbout(scout));
    // The watcher moving away hides the scout as well.
    moveTo(red, 2, 1);
    // The scout is still on (8,8). Red is now about 9.2 squares away, while blue is still 4 away.
    EXPECT_FALSE(sees(kKitRed, scout));
    EXPECT_TRUE(sees(kBlue, scout));
    (void)blue;
}

TEST_F(UnitCoverage, AddingTwiceCountsOnceAndRemovingNeverAddedChangesNoMap) {
    UNITINFO* tank = placeCovering(kTank, kKitRed, 8, 8);
    const int once = sightAt(kKitRed, 8, 8);
    UpdateUnitMaps(tank, true);
    EXPECT_EQ(sightAt(kKitRed, 8, 8), once);
    UNITINFO* enemy = placeCovering(kTank, kKitGreen, 9, 8);
    ASSERT_TRUE(sees(kKitRed, enemy));
    UpdateUnitMaps(enemy, false);
    UpdateUnitMaps(enemy, false);  // its coverage is gone already
    // Red's count comes from its own tank, so taking the green unit off twice must leave it alone.
    EXPECT_EQ(sightAt(kKitRed, 8, 8), once);
    EXPECT_FALSE(sees(kKitRed, enemy));  // still hidden from every team
    // The recount works from the units, so the enemy has to go first; its kept coverage is already
    // off.
    remove(enemy);
    EXPECT_TRUE(CoverageMatchesRebuild());
}

// The tank is added at (3,3), then put at the centre of square 10, pixel 10 * 64 + 32 = 672,
// without a coverage call. Removal must still use the old square. Checking the whole map catches
// both counts left around (3,3) and counts wrongly taken around (10,10), where a byte at 0 would
// wrap to 255.
TEST_F(UnitCoverage, CoverageIsTakenOffWhereItWasAdded) {
    UNITINFO* tank = placeCovering(kTank, kKitRed, 3, 3);
    PlaceUnitAtPixel(tank, 10 * 64 + 32, 10 * 64 + 32);  // moved without touching the maps
    UpdateUnitMaps(tank, false);
    for (int y = 0; y < gMapHeight; ++y) {
        for (int x = 0; x < gMapWidth; ++x) ASSERT_EQ(radarAt(kKitRed, x, y), 0) << x << "," << y;
    }
}

// Each change must take off exactly what was added, so that a later removal finds nothing more to
// subtract. The last row makes the call before setting the status bit, so the call may not depend
// on finding the bit already set.
TEST_F(UnitCoverage, DisabledFrozenCapturedOrLoadedUnitsKeepTheCountsInPairs) {
    struct Change {
        const char* name;
        void (*apply)(UNITINFO*);
    } changes[] = {
        {"disabled", [](UNITINFO* u) { u->status |= kStatusDisabled; CoverageUnitDisabled(u); }},
        {"frozen", [](UNITINFO* u) { u->status |= kStatusFrozen; CoverageUnitFrozen(u); }},
        {"captured", [](UNITINFO* u) { u->team = kKitGreen; CoverageUnitCaptured(u); }},
        {"loaded", [](UNITINFO* u) { u->status |= kStatusOffMap; CoverageUnitLoaded(u); }},
        {"disabled before the call", [](UNITINFO* u) { CoverageUnitDisabled(u); u->status |= kStatusDisabled; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        UNITINFO* tank = placeCovering(kTank, kKitRed, 6, 6);
        change.apply(tank);
        EXPECT_TRUE(CoverageMatchesRebuild());
        UpdateUnitMaps(tank, false);  // whatever it is now, it leaves
        // Both teams are checked because the captured tank is green by now, while its coverage was
        // added for red.
        EXPECT_EQ(radarAt(kKitRed, 6, 6), 0);
        EXPECT_EQ(radarAt(kKitGreen, 6, 6), 0);
        remove(tank);
    }
}

TEST_F(UnitCoverage, RefreshAddsTheNewValuesBeforeTakingTheOldOnesOff) {
    UNITINFO* tank = placeCovering(kTank, kKitRed, 8, 8);
    // The copy keeps the old values for the refresh to take off. The tank gets a values object of
    // its own, because raising the scan in the shared one would change the copy's values too.
    SmartPointer previous(new UNITINFO(*tank));
    auto* values = new UnitValues(*tank->base_values.as<UnitValues>());
    values->scan = int16_t(values->scan + 3);
    tank->base_values = values;
    RefreshUnitMaps(previous.as<UNITINFO>(), tank);
    // With a scan of 6 raised to 9, the new edge is at x = 17, which the old scan did not reach.
    // The count of exactly 1 at the tank's own square shows that the old coverage did not stay
    // beside the new.
    EXPECT_GT(radarAt(kKitRed, 8 + values->scan, 8), 0);
    EXPECT_EQ(radarAt(kKitRed, 8, 8), 1);
    EXPECT_TRUE(CoverageMatchesRebuild());
}

TEST_F(UnitCoverage, AllVisibleLeavesTheMapsEmptyAndRevealsNewUnits) {
    placeCovering(kTank, kKitRed, 3, 3);
    RebuildTeamMaps(true, true);
    for (int y = 0; y < gMapHeight; ++y) {
        for (int x = 0; x < gMapWidth; ++x) ASSERT_EQ(sightAt(kKitRed, x, y), 0);
    }
    // The enemy is about 20 squares from the red tank, so it is the all-visible mode that reveals
    // it, not the tank's scan.
    UNITINFO* enemy = placeCovering(kTank, kKitGreen, 20, 14);
    EXPECT_TRUE(sees(kKitRed, enemy));
    UpdateUnitMaps(enemy, false);  // no coverage stands, nothing runs below 0
    EXPECT_EQ(sightAt(kKitGreen, 20, 14), 0);
    // Leaving the mode counts the red tank again from the units, although its coverage was added
    // before the maps were emptied.
    RebuildTeamMaps(false, false);
    EXPECT_GT(sightAt(kKitRed, 3, 3), 0);
}

TEST_F(UnitCoverage, SonarSpotsASubmarineAndLosingItDoesNotUnspot) {
    makeWater(0, 0, 23, 15);
    UNITINFO* sub = placeCovering(kSubmarine, kKitGreen, 10, 8);
    EXPECT_FALSE(sees(kKitRed, sub));
    UNITINFO* corvette = placeCovering(kCorvette, kKitRed, 8, 8);
    EXPECT_EQ(sub->spotted_by[kKitRed], kTicksPerTurn);
    EXPECT_TRUE(sees(kKitRed, sub));
    UpdateUnitMaps(corvette, false);
    // Spotting and seeing are separate: spotted_by keeps its full value when the sonar goes, while
    // visible_to drops at once.
    EXPECT_EQ(sub->spotted_by[kKitRed], kTicksPerTurn);
    EXPECT_FALSE(sees(kKitRed, sub));
    remove(corvette);
    EXPECT_TRUE(CoverageMatchesRebuild());
}

TEST_F(UnitCoverage, SpottedThreatsStopOnlyTheClassesTheyCanHit) {
    // SightKit::SetUp turns this setting off, so the test has to turn it on; TearDown puts the
    // earlier value back.
    gSettings.setInt(kSettingEnemyHalt, 1);
    struct Case {
        int32_t enemy;
        bool hovering;
        bool stops;
    } cases[] = {{kInfantry, false, true}, {kScout, false, true}, {kAntiAircraft, false, false},
                 {kFighter, true, false}, {kSubmarine, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enemy);
        // The water stays for later passes, so the submarine case comes last and the others run on
        // the original terrain.
        if (c.enemy == kSubmarine) makeWater(10, 6, 12, 10);
        UNITINFO* enemy = place(c.enemy, kKitGreen, 11, 8);
        if (c.hovering) enemy->flags |= kHovering;
        UNITINFO* tank = place(kTank, kKitRed, 8, 8, ORDER_MOVE, STATE_MOVING);
        UpdateUnitMaps(tank, false);  // placed before it moved; added again as a moving unit
        // Cleared after the removal, so that only events raised by adding the moving tank are
        // counted.
        gUnitEvents.clear();
        UpdateUnitMaps(tank, true);
        EXPECT_EQ(gUnitEvents.count() != 0, c.stops);
        UpdateUnitMaps(tank, false);
        remove(tank);
        remove(enemy);
        gUnitEvents.clear();
    }
}

TEST_F(UnitCoverage, RebuildMatchesAfterAScriptedSequence) {
    gTeams[kBlue].kind = kTeamComputer;
    AllocateTeamMaps();
    makeWater(16, 0, 23, 15);
    UNITINFO* tank = placeCovering(kTank, kKitRed, 2, 2);
    UNITINFO* infantry = placeCovering(kInfantry, kKitRed, 4, 4);
    UNITINFO* corvette = placeCovering(kCorvette, kKitGreen, 18, 5);
    UNITINFO* command = placeCovering(kCommandUnit, kBlue, 10, 10);
    UNITINFO* psi = placeCovering(kPsiSpawn, kBlue, 12, 12);
    UNITINFO* spawn = placeCovering(kSpawn, kBlue, 13, 12);
    UNITINFO* spawn2 = placeCovering(kSpawn, kBlue, 14, 13);
    UNITINFO* building = placeCovering(kPowerPlant, kKitGreen, 6, 12);
    ASSERT_TRUE(CoverageMatchesRebuild());
    EXPECT_TRUE(spawn->status & kStatusStealthy);  // within the Psi-Spawn's reach

    // The steps build on one another: a unit is frozen before it thaws and loaded before it is
    // unloaded. Units are reported with CoverageUnitRemoved while their pointers are still valid,
    // and the last step leaves out the two destroyed ones.
    struct Step {
        const char* name;
        std::function<void()> run;
    } steps[] = {
        {"tank moves", [&] { moveTo(tank, 9, 9); }},
        {"infantry moves", [&] { moveTo(infantry, 5, 6); }},
        {"corvette moves", [&] { moveTo(corvette, 20, 9); }},
        {"psi-spawn leaves", [&] { moveTo(psi, 3, 14); }},
        {"spawn disabled", [&] { spawn->status |= kStatusDisabled; CoverageUnitDisabled(spawn); }},
        {"command unit frozen", [&] { command->status |= kStatusFrozen; CoverageUnitFrozen(command); }},
        {"spawn moves while disabled", [&] { PlaceUnitAtPixel(spawn, 15 * 64 + 32, 11 * 64 + 32); CoverageUnitMoved(spawn); }},
        {"spawn restored", [&] { spawn->status &= uint16_t(~kStatusDisabled); CoverageUnitRestored(spawn); }},
        {"command unit thaws", [&] { command->status &= uint16_t(~kStatusFrozen); CoverageUnitRestored(command); }},
        {"infantry captured", [&] { infantry->team = kKitGreen; CoverageUnitCaptured(infantry); }},
        {"tank loaded", [&] { tank->status |= kStatusOffMap; CoverageUnitLoaded(tank); }},
        {"tank unloaded", [&] { tank->status &= uint16_t(~kStatusOffMap); CoverageUnitPlaced(tank); }},
        {"psi-spawn returns", [&] { moveTo(psi, 13, 13); }},
        {"building destroyed", [&] { CoverageUnitRemoved(building); remove(building); }},
        {"second spawn destroyed", [&] { CoverageUnitRemoved(spawn2); remove(spawn2); }},
        {"everything moves", [&] { for (UNITINFO* u : {tank, infantry, corvette, command, psi, spawn}) moveTo(u, int16_t(u->grid_x + 1), u->grid_y); }},
    };
    // The check leaves the rebuilt maps in place, so each step starts from a fresh recount and a
    // mismatch belongs to the step named. ASSERT stops there because later steps depend on it.
    for (const Step& step : steps) {
        step.run();
        ASSERT_TRUE(CoverageMatchesRebuild()) << step.name;
    }
}

TEST_F(UnitCoverage, LineOfFire) {
    std::vector<int16_t> ridge(25, 0);
    ridge[6] = 200;
    setCornerColumns(ridge);
    makeWater(0, 0, 23, 2);
    // Puts one land square at (4,1), between (1,1) and (8,1), while row 0 stays all water. The
    // submarine on row 0 also crosses the ridge column and is expected to be clear, so terrain
    // decides for it, not height.
    gTerrainMap[size_t(1 * gMapWidth + 4)] = kTerrainLand;
    struct Case {
        const char* name;
        int32_t lineOfSight;
        int fromX, fromY, toX, toY;
        int32_t type;
        bool clear;
    } cases[] = {
        {"adjacent on level ground", 1, 10, 8, 11, 8, kTank, true},
        {"over the ridge", 1, 2, 8, 9, 8, kTank, false},
        {"over the ridge without heights", 0, 2, 8, 9, 8, kTank, true},
        {"a submarine along the water", 1, 1, 0, 8, 0, kSubmarine, true},
        {"a submarine across land", 0, 1, 1, 8, 1, kSubmarine, false},
        {"on the same square", 1, 3, 3, 3, 3, kTank, true},
    };
    for (const Case& c : cases) {
        gSettings.setInt(kSettingLineOfSight, c.lineOfSight);
        auto ground = [](int x, int y) {
            return GetGroundHeight(int16_t(x * 64 + 32), int16_t(y * 64 + 32));
        };
        EXPECT_EQ(HasLineOfFire(PackSquare(c.fromX, c.fromY), ground(c.fromX, c.fromY), PackSquare(c.toX, c.toY),
                                ground(c.toX, c.toY), c.type),
                  c.clear)
            << c.name;
    }
}

// The second removal starts from 0 and must leave 0. The grid is allocated here and released at
// the end, so it does not outlast the test.
TEST_F(UnitCoverage, AttackOverlayNeverRunsBelowZero) {
    gAttackGrid.allocate(gMapWidth, gMapHeight);
    UNITINFO* tank = place(kTank, kKitRed, 8, 8);
    UpdateUnitAttackMap(tank, true);
    EXPECT_EQ(gAttackGrid[8][8], 1);
    UpdateUnitAttackMap(tank, false);
    UpdateUnitAttackMap(tank, false);
    EXPECT_EQ(gAttackGrid[8][8], 0);
    gAttackGrid.release();
}

}  // namespace

namespace {

// Plants one stray count in a row-ordered map, at index 3 * 24 + 20 = 92, and one in a layer
// indexed [x][y]. The message must turn both back into the right coordinates.
TEST_F(UnitCoverage, CheckerReportsAStrayCount) {
    placeCovering(kTank, kKitRed, 8, 8);
    ++gTeams[kKitRed].sight_counts[size_t(3 * gMapWidth + 20)];
    ++gTeamLayers[kKitRed].command[2][2];
    const testing::AssertionResult result = CoverageMatchesRebuild();
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("sight (20,3)"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find("command (2,2)"), std::string::npos) << result.message();
    EXPECT_TRUE(CoverageMatchesRebuild());  // the rebuilt maps stay
}

}  // namespace
