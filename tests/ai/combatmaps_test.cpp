// The combat maps and the units' combat footprints: what a unit puts on a team's maps, the
// threat a unit meets on a square, the masks of the path search and the danger test.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/planner.h"
#include "ai/taskmanager.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "tests/ai/movingkit.h"
#include "tests/ai/taskkit.h"
#include "world/building.h"
#include "world/coverage.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {


// Gives each test fresh, zeroed combat maps in turn based play, with green as the computer team
// that counts red as hostile. Tests either let footprints fill green's maps or write cells and
// detection counts directly, then read the threats back.
class CombatMapsTest : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fOpponent = gSettings.getInt(kSettingOpponent);
        // The test of retreat warnings raises this setting to 1 itself; the others run with 0.
        // TearDown restores the value found here.
        gSettings.setInt(kSettingOpponent, 0);
        gPlayMode = kPlayTurnBased;
        gAllSquaresVisible = 0;
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
        // Hostility is set in one direction, green towards red, because the tests look at red
        // units through green's maps.
        gComputerPlayers[kKitGreen].hostileTo[kKitRed] = 1;
    }
    void TearDown() override {
        gTaskManager.clear();
        ResetComputerPlannerRecords();
        for (CombatMaps& maps : gCombatMaps) maps.release();
        gSettings.setInt(kSettingOpponent, fOpponent);
        TaskKit::TearDown();
    }
    /** A unit with its values' shots, seen by the other kit team. */
    static UNITINFO* armed(int32_t type, uint8_t team, int16_t x, int16_t y) {
        // The shots are filled from the unit's values because the near weight of a footprint
        // depends on the shots left, not just on the rounds.
        UNITINFO* unit = place(type, team, x, y);
        const UnitValues* values = unit->base_values.as<UnitValues>();
        unit->shots = uint8_t(values->rounds);
        unit->visible_to[team == kKitRed ? kKitGreen : kKitRed] = 1;
        return unit;
    }
    /** The team sees every square of the map. */
    static void seesAll(uint8_t team) {
        // Fills sight and radar but leaves sonar and agent counts as they are, so tests of a
        // Submarine or a Spawn must set those themselves.
        std::fill(gTeams[team].sight_counts.begin(), gTeams[team].sight_counts.end(), uint8_t(1));
        std::fill(gTeams[team].radar_counts.begin(), gTeams[team].radar_counts.end(), uint8_t(1));
    }
    /** Whether every grid of the team's maps is zero. */
    static bool allZero(int team) {
        // Checks damage and weight separately in the four threat grids, and also the covers and
        // counts. A footprint that is added and taken off unevenly in a single grid is therefore
        // noticed.
        const CombatMaps& maps = gCombatMaps[team];
        for (int x = 0; x < gMapWidth; ++x) {
            for (int y = 0; y < gMapHeight; ++y) {
                for (const PairGrid* grid : {&maps.airThreatFromAir, &maps.surfaceThreatFromAir, &maps.airThreatFromSurface,
                                             &maps.surfaceThreatFromSurface}) {
                    if (grid->at(x, y).damage != 0 || grid->at(x, y).weight != 0) return false;
                }
                for (const ShortGrid* grid : {&maps.antiAirCover, &maps.antiSurfaceCover, &maps.antiSurfaceCount,
                                              &maps.antiAirCount}) {
                    if (grid->at(x, y) != 0) return false;
                }
            }
        }
        return true;
    }
    int32_t fOpponent = 0;
};

TEST_F(CombatMapsTest, AFootprintByPlayModeAndViewer) {
    UNITINFO* tank = armed(kTank, kKitRed, 6, 6);
    const UnitValues& v = *tank->base_values.as<UnitValues>();
    const int rounds = std::max<int>(v.rounds, 1);
    const int speed = tank->max_speed;
    const uint32_t square = uint32_t(PackSquare(6, 6));

    CombatFootprint turnBased = ComputeCombatFootprint(tank, square, kKitGreen);
    ASSERT_EQ(turnBased.applied, 1);
    // A unit that moves and fires spends all its rounds at the far reach, for weight 2 x rounds
    // and half its speed as extra radius. One that must choose gives up shots to move: with speed
    // 9 and 2 rounds the extra is 10 x 1 / 2 = 5 squares, at weight 2.
    const int farWeight = v.move_and_fire ? 2 * rounds : rounds;
    const int farExtra = v.move_and_fire ? speed / 2 : (speed + 1) * (rounds - 1) / rounds;
    EXPECT_EQ(turnBased.attack, tank->attack);
    EXPECT_EQ(turnBased.nearRadius, v.range);
    EXPECT_EQ(turnBased.farRadius, v.range + farExtra);
    EXPECT_EQ(turnBased.farWeight, farWeight);
    // The far weight is subtracted from the near one. With 2 shots left and 2 rounds the total is
    // 2 x (2 + 4) = 12, so a far weight of 4 leaves 8 near.
    EXPECT_EQ(turnBased.nearWeight, 2 * (tank->shots + 2 * rounds) - farWeight);

    gPlayMode = kPlayRealTime;
    // In real time a running fire delay costs 2 of the near weight, and the shots left no longer
    // count. The far reach is the range plus half the speed for either kind of unit.
    tank->fire_delay = 3;
    CombatFootprint realTime = ComputeCombatFootprint(tank, square, kKitGreen);
    EXPECT_EQ(realTime.farRadius, v.range + speed / 2);
    EXPECT_EQ(realTime.nearWeight, 4 * rounds - 2 - farWeight);
    gPlayMode = kPlayTurnBased;

    // The viewer is the tank's own team here, for which the radius is cut by 3 squares but kept at
    // 1 or more.
    EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitRed).nearRadius, std::max(v.range - 3, 1)) << "own team";

    // Each row changes one reason at a time. Being unknown does not keep a plain unit off the
    // maps; it does so for a stealthy one. Disabled, frozen, upgrading or off the map units are
    // left out although green sees them and is hostile.
    struct Case {
        const char* what;
        uint16_t status;
        bool visible;
        bool hostile;
        bool applied;
    } const cases[] = {
        {"disabled", kStatusDisabled, true, true, false},  {"frozen", kStatusFrozen, true, true, false},
        {"off the map", kStatusOffMap, true, true, false}, {"unknown but not hidden", 0, false, true, true},
        {"unknown and stealthy", kStatusStealthy, false, true, false},
        {"known and stealthy", kStatusStealthy, true, true, true}, {"not an enemy", 0, true, false, false},
        {"upgrading", kStatusUpgrading, true, true, false},
    };
    for (const Case& c : cases) {
        tank->status = c.status;
        tank->visible_to[kKitGreen] = c.visible;
        gComputerPlayers[kKitGreen].hostileTo[kKitRed] = c.hostile;
        EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitGreen).applied, c.applied) << c.what;
    }
    tank->status = 0;
    EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitRed).applied, 1) << "a human team counts every team";
    tank->id = kNoUnitId;
    EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitGreen).applied, 0) << "id -1";
    // The valid id comes back before the attack is cleared, so the missing attack alone explains
    // the result.
    tank->id = 1;
    tank->attack = 0;
    EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitGreen).applied, 0) << "unarmed";
    // Unseen by green, the Submarine is left out, whereas the unseen plain tank in the table above
    // was counted.
    UNITINFO* submarine = armed(kSubmarine, kKitRed, 2, 2);
    submarine->visible_to[kKitGreen] = 0;
    EXPECT_EQ(ComputeCombatFootprint(submarine, uint32_t(PackSquare(2, 2)), kKitGreen).applied, 0);
}

TEST_F(CombatMapsTest, AddingThenRemovingLeavesEveryGridAtZero) {
    UNITINFO* tank = armed(kTank, kKitRed, 8, 8);
    UNITINFO* own = armed(kTank, kKitGreen, 3, 3);
    // One enemy and one own unit go on green's maps, so both the threat grids and the cover grids
    // have something to cancel later.
    for (UNITINFO* unit : {tank, own}) UpdateCombatFootprint(unit, uint32_t(PackSquare(unit->grid_x, unit->grid_y)), kKitGreen);
    EXPECT_FALSE(allZero(kKitGreen));
    EXPECT_TRUE(CombatGridsMatchARebuild(kKitGreen));
    // Updating again with the same result changes nothing; moving moves the contribution.
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    // No removal comes before the move: the update itself must take the contribution at (8, 8) off
    // before adding the one at (9, 8), or the grids would hold the tank twice and differ from a
    // rebuild.
    UpdateCombatFootprint(tank, uint32_t(PackSquare(9, 8)), kKitGreen);
    EXPECT_TRUE(CombatGridsMatchARebuild(kKitGreen));
    for (UNITINFO* unit : {tank, own}) RemoveCombatFootprint(unit, kKitGreen);
    EXPECT_TRUE(allZero(kKitGreen));
    // Subtracting a second time would push the sums below zero, so the removal has to look at the
    // applied mark first.
    RemoveCombatFootprint(tank, kKitGreen);  // not applied: nothing
    EXPECT_TRUE(allZero(kKitGreen));
}

TEST_F(CombatMapsTest, AFreezeTakesTheFootprintOffAndAddsNothing) {
    UNITINFO* tank = armed(kTank, kKitRed, 8, 8);
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    tank->status |= kStatusFrozen;
    // Same unit, same square, but the new footprint is not applied. The update must still subtract
    // what was stored before the freeze, which is why all grids end at zero and not just the mark.
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    EXPECT_EQ(tank->combat_footprints[kKitGreen].applied, 0);
    EXPECT_TRUE(allZero(kKitGreen));
}

TEST_F(CombatMapsTest, ThreatsByDetectionFireArmorAndCover) {
    UNITINFO* tank = armed(kTank, kKitRed, 8, 8);
    UNITINFO* target = armed(kTank, kKitGreen, 9, 8);
    // With the target unknown to red, its detection rests on red's counts for the square, which
    // the test empties and then fills.
    target->visible_to[kKitRed] = 0;
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    const CombatMaps& maps = gCombatMaps[kKitGreen];
    for (std::vector<uint8_t>* counts : {&gTeams[kKitRed].sight_counts, &gTeams[kKitRed].radar_counts}) {
        std::fill(counts->begin(), counts->end(), uint8_t(0));
    }
    // Detection is decided before fire: the square is within the tank's reach, yet it rates as
    // undetected while red's counts are zero.
    EXPECT_EQ(maps.getThreat(target, 9, 8), kThreatUndetected) << "red sees nothing";
    seesAll(kKitRed);
    const int16_t threat = maps.getThreat(target, 9, 8);
    EXPECT_GE(threat, 1) << "in the tank's range";
    EXPECT_EQ(maps.getThreat(target, 0, 15), kThreatNone) << "seen, out of range";
    EXPECT_TRUE(maps.isCovered(target, 9, 8));
    EXPECT_FALSE(maps.isCovered(target, 0, 15));
    // Armor times weight is subtracted from both damage and cover, and each result is raised to at
    // least 1. With armor this high both become 1, so the threat is 1 x 8 / 1 = 8 and not 0.
    target->armor = 30000;
    EXPECT_EQ(maps.getThreat(target, 9, 8), 8) << "armor beyond the damage: d = 1, c = 1";
    EXPECT_EQ(CombatMaps().getThreat(target, 9, 8), 0) << "an unused record";
    ShortGrid window;
    // The -1 reports that there are no maps, but the window is still sized to 3 by 3 and filled,
    // so a caller that reads it finds undetected squares.
    EXPECT_EQ(CombatMaps().buildTypeThreatGrid(kTank, window, 0, 0, 3, 3), -1);
    EXPECT_EQ(window.at(2, 2), kThreatUndetected);
    // A Submarine on water that red sees by sight alone stays unseen.
    UNITINFO* submarine = armed(kSubmarine, kKitGreen, 10, 8);
    submarine->visible_to[kKitRed] = 0;
    submarine->spotted_by[kKitRed] = 0;
    std::fill(gTeams[kKitRed].sonar_counts.begin(), gTeams[kKitRed].sonar_counts.end(), uint8_t(0));
    // The terrain is stored row by row, so square (10, 8) is at 8 x width + 10. Water matters
    // because sight finds an unknown Submarine on other terrain; on water it takes sonar, which is
    // empty here.
    gTerrainMap[size_t(8) * size_t(gMapWidth) + 10] = kTerrainWater;
    EXPECT_EQ(maps.getThreat(submarine, 10, 8), kThreatUndetected);
}

TEST_F(CombatMapsTest, ASpawnInItsNestIsSaferThanAnySquareAndAgentsAloneSeeItElsewhere) {
    seesAll(kKitRed);
    std::fill(gTeams[kKitRed].agent_counts.begin(), gTeams[kKitRed].agent_counts.end(), uint8_t(0));
    UNITINFO* spawn = place(kSpawn, kKitGreen, 4, 4);
    spawn->visible_to[kKitRed] = 0;
    spawn->spotted_by[kKitRed] = 0;
    MapByteGrid& nest = gTeamLayers[kKitGreen].spawn;
    nest.allocate(gMapWidth, gMapHeight);
    // Sight covers the whole map, nest included, yet the nest square keeps its own rating. On (8,
    // 8) the same sight is enough to detect the Spawn, even with no agents about.
    nest[4][4] = 1;
    const CombatMaps& maps = gCombatMaps[kKitGreen];
    struct Case {
        int16_t x, y;
        int16_t threat;
    } const cases[] = {{4, 4, kThreatInSpawnNest}, {8, 8, kThreatNone}};
    for (const Case& c : cases) EXPECT_EQ(maps.getThreat(spawn, c.x, c.y), c.threat) << c.x << "," << c.y;
    std::fill(gTeams[kKitRed].sight_counts.begin(), gTeams[kKitRed].sight_counts.end(), uint8_t(0));
    EXPECT_EQ(maps.getThreat(spawn, 8, 8), kThreatUndetected) << "unknown, it is seen by agents or by sight";
    // The layer belongs to a global, so the nest made here is released for the tests that follow.
    nest.release();
}

TEST_F(CombatMapsTest, MasksAndDangerFollowTheCaution) {
    UNITINFO* tank = armed(kTank, kKitRed, 8, 8);
    UNITINFO* mover = armed(kTank, kKitGreen, 2, 2);
    mover->visible_to[kKitRed] = 0;
    seesAll(kKitRed);
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    // The threat follows from the tank's catalogue values, so the expectations below are worked
    // out from it instead of fixed numbers. The check for at least 1 is needed because caution 3
    // is expected to mask the square.
    const int16_t threat = gCombatMaps[kKitGreen].getThreat(mover, 9, 8);
    ASSERT_GE(threat, 1);
    struct Case {
        int32_t caution;
        bool masked;
    } const cases[] = {{0, false}, {1, threat >= 4}, {2, threat >= 4}, {3, true}};
    for (const Case& c : cases) {
        MapByteGrid grid(gMapWidth, gMapHeight);
        for (int x = 0; x < gMapWidth; ++x) {
            for (int y = 0; y < gMapHeight; ++y) grid[x][y] = 1;
        }
        // The right and bottom edges are exclusive: a window ending at 9 leaves column 9 alone,
        // and the next call, ending at 10, reaches it.
        MaskThreatenedSquares(grid, mover, c.caution, 0, 0, 9, 9);
        EXPECT_EQ(grid[9][8], 1) << "outside the half-open window";
        MaskThreatenedSquares(grid, mover, c.caution, 0, 0, 10, 10);
        EXPECT_EQ(grid[9][8] == 0, c.masked) << "caution " << c.caution;
        EXPECT_EQ(grid[0][15], 1);
        // The danger test has a higher limit than the mask: cautions 1 and 2 mask from threat 4
        // but call a square dangerous from 16. Caution 3 takes any threat from 1, and caution 0
        // none.
        EXPECT_EQ(IsSquareDangerousForUnit(mover, 9, 8, c.caution), c.caution == 3 || (c.caution > 0 && threat >= 16));
    }
    // Red is a human team here, so even the highest caution leaves its unit's grid and squares
    // alone.
    UNITINFO* human = armed(kTank, kKitRed, 1, 1);
    MapByteGrid grid(gMapWidth, gMapHeight);
    grid[9][8] = 1;
    MaskThreatenedSquares(grid, human, 3, 0, 0, 16, 16);
    EXPECT_EQ(grid[9][8], 1) << "a human team's unit is never masked";
    EXPECT_FALSE(IsSquareDangerousForUnit(human, 9, 8, 3));
}

TEST_F(CombatMapsTest, TheFootprintsReachAndWeightsByModeFireAndViewer) {
    // The far radius is the near radius plus the extra for moving, so a cut in range carries over:
    // for the own team 10 - 3 = 7 near and 7 + 4 = 11 far. With range 2 the near radius is raised
    // from -1 to 1 and the far one is 5. Zero rounds count as 1, which gives 2 x (2 + 2) - 1 = 7
    // near and no extra reach.
    struct Case {
        const char* what;
        int32_t playMode;
        bool movesAndFires;
        int16_t range, rounds;
        int16_t fireDelay;
        uint8_t viewer;
        int16_t nearRadius, nearWeight, farRadius, farWeight;
    } const cases[] = {
        // speed 9, 2 shots left
        {"turn based, moves and fires", kPlayTurnBased, true, 10, 2, 0, kKitGreen, 10, 8, 14, 4},
        {"turn based, fires or moves", kPlayTurnBased, false, 10, 2, 0, kKitGreen, 10, 10, 15, 2},
        {"turn based, rounds 0 count as 1", kPlayTurnBased, false, 10, 0, 0, kKitGreen, 10, 7, 10, 1},
        {"real time, reloading", kPlayRealTime, true, 10, 2, 3, kKitGreen, 10, 2, 14, 4},
        {"real time, ready, fires or moves", kPlayRealTime, false, 10, 2, 0, kKitGreen, 10, 6, 14, 2},
        {"its own team: range - 3", kPlayTurnBased, true, 10, 2, 0, kKitRed, 7, 8, 11, 4},
        {"its own team: at least 1", kPlayTurnBased, true, 2, 2, 0, kKitRed, 1, 8, 5, 4},
    };
    UNITINFO* tank = armed(kTank, kKitRed, 6, 6);
    // The cases rewrite range, rounds and firing mode, so the tank gets its own copy of the
    // values. The record it started with stays unchanged, while edits through v are seen by the
    // footprint.
    SmartPointer values(new UnitValues(*tank->base_values.as<UnitValues>()));
    tank->base_values = values;
    auto* v = values.as<UnitValues>();
    tank->max_speed = 9;
    tank->shots = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPlayMode = c.playMode;
        v->move_and_fire = c.movesAndFires ? 1 : 0;
        v->range = c.range;
        v->rounds = c.rounds;
        tank->fire_delay = c.fireDelay;
        const CombatFootprint f = ComputeCombatFootprint(tank, uint32_t(PackSquare(6, 6)), c.viewer);
        ASSERT_EQ(f.applied, 1);
        EXPECT_EQ(f.attack, tank->attack);
        EXPECT_EQ(f.square, uint32_t(PackSquare(6, 6)));
        EXPECT_EQ(f.nearRadius, c.nearRadius);
        EXPECT_EQ(f.nearWeight, c.nearWeight);
        EXPECT_EQ(f.farRadius, c.farRadius);
        EXPECT_EQ(f.farWeight, c.farWeight);
    }
    gPlayMode = kPlayTurnBased;
}

TEST_F(CombatMapsTest, OnlyASquareComingUnderFireWarnsTheUnitsOnIt) {
    gSettings.setInt(kSettingOpponent, 1);  // computer units think of retreating
    UNITINFO* target = armed(kTank, kKitGreen, 9, 8);
    UNITINFO* first = armed(kTank, kKitRed, 8, 8);
    UNITINFO* second = armed(kTank, kKitRed, 8, 9);
    const auto warned = [target] { return (target->aiFlags & kAiRetreatPending) != 0; };
    // The flag stays set once raised, so it has to be cleared between steps to show whether the
    // next update raises it again. The reminders queued by the warning go with it.
    const auto forget = [this, target] {
        target->aiFlags &= ~kAiRetreatPending;
        dropReminders();
    };
    // Whatever the placing put on green's maps comes off first.
    for (UNITINFO* unit : {target, first, second}) RemoveCombatFootprint(unit, kKitGreen);
    ASSERT_TRUE(allZero(kKitGreen));
    forget();
    UpdateCombatFootprint(first, uint32_t(PackSquare(8, 8)), kKitGreen);
    EXPECT_TRUE(warned()) << "0 to fire";
    forget();
    // The second tank adds damage to a square that already has some. The warning hangs on the
    // change from zero to fire, not on the increase.
    UpdateCombatFootprint(second, uint32_t(PackSquare(8, 9)), kKitGreen);
    EXPECT_FALSE(warned()) << "under fire already";
    RemoveCombatFootprint(first, kKitGreen);
    RemoveCombatFootprint(second, kKitGreen);
    EXPECT_FALSE(warned()) << "fire taken off";
    EXPECT_TRUE(allZero(kKitGreen));
    // Both removals brought the square back to zero, so the same footprint that raised no warning
    // before raises one now.
    UpdateCombatFootprint(second, uint32_t(PackSquare(8, 9)), kKitGreen);
    EXPECT_TRUE(warned()) << "0 to fire again";
    forget();
    RemoveCombatFootprint(second, kKitGreen);
}

TEST_F(CombatMapsTest, ThreatValuesByDamageWeightArmorAndCover) {
    // The threat is d x 8 / c, where d is damage and c is cover, both less armor x weight and at
    // least 1. Damage 40, weight 2, armor 5 and cover 70 give d = 30, c = 60 and 240 / 60 = 4.
    // With cover 5, c is 1 and the threat 240. Damage 100000 would give 800000, which is cut to
    // 32767.
    struct Case {
        const char* what;
        bool detected;
        int32_t damage, weight;
        int16_t cover, armor;
        int16_t threat;
    } const cases[] = {
        {"no enemy detects it", false, 40, 2, 0, 0, kThreatUndetected},
        {"detected, out of fire", true, 0, 0, 0, 0, kThreatNone},
        {"no cover: c = 1", true, 16, 1, 0, 0, 128},
        {"armor beyond the damage: d = 1", true, 10, 2, 0, 10, 8},
        {"cover below armor x weight: c = 1", true, 40, 2, 5, 5, 240},
        {"cover above it", true, 40, 2, 70, 5, 4},
        {"clamped to 32767", true, 100000, 0, 0, 0, 32767},
    };
    UNITINFO* target = armed(kTank, kKitGreen, 5, 5);
    target->visible_to[kKitRed] = 0;
    CombatMaps& maps = gCombatMaps[kKitGreen];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(gTeams[kKitRed].sight_counts.begin(), gTeams[kKitRed].sight_counts.end(), uint8_t(c.detected));
        // Cells are written directly, without footprints, so the numbers are exact. A ground unit
        // under surface fire reads this grid together with the surface cover.
        maps.surfaceThreatFromSurface.at(5, 5) = PairGrid::Cell{c.damage, c.weight};
        maps.antiSurfaceCover.at(5, 5) = c.cover;
        target->armor = c.armor;
        EXPECT_EQ(maps.getThreat(target, 5, 5), c.threat);
        ShortGrid window;
        maps.buildThreatGrid(target, window, 4, 4, 7, 7);
        // Windows are indexed from their own corner: with the corner at (4, 4), square (5, 5) is
        // at (1, 1).
        EXPECT_EQ(window.at(1, 1), c.threat) << "the window's square";
    }
    // An unused record: 0 for a square, a window of undetected squares, -1 for a type.
    CombatMaps unused;
    ShortGrid window;
    // The two calls differ on an unused record: a single square gives no threat, while the window
    // is filled as undetected.
    EXPECT_EQ(unused.getThreat(target, 5, 5), kThreatNone);
    unused.buildThreatGrid(target, window, 4, 4, 7, 7);
    EXPECT_EQ(window.width(), 3);
    EXPECT_EQ(window.at(1, 1), kThreatUndetected);
    EXPECT_EQ(unused.buildTypeThreatGrid(kTank, window, 0, 0, 3, 3), -1);
    EXPECT_EQ(window.at(2, 2), kThreatUndetected);
}

TEST_F(CombatMapsTest, MasksByTheCautionsThreatLimit) {
    // Threats 1, 3 and 4 at (4, 5), (5, 5) and (6, 5): damage x 8 / cover 8.
    UNITINFO* mover = armed(kTank, kKitGreen, 1, 1);
    mover->armor = 0;
    mover->visible_to[kKitRed] = 0;
    seesAll(kKitRed);
    CombatMaps& maps = gCombatMaps[kKitGreen];
    const int16_t threats[] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        // With armor 0 the weight has no effect and cover 8 cancels the factor 8, so the threat
        // equals the damage written here.
        maps.surfaceThreatFromSurface.at(4 + i, 5) = PairGrid::Cell{threats[i], 1};
        maps.antiSurfaceCover.at(4 + i, 5) = 8;
        ASSERT_EQ(maps.getThreat(mover, int16_t(4 + i), 5), threats[i]);
    }
    // The three flags stand for threats 1, 3 and 4. A limit of 4 spares the 3 and takes the 4
    // itself. The window ending at 6 leaves out the square at x = 6, although caution 3 would mask
    // it.
    struct Case {
        const char* what;
        UNITINFO* unit;
        int32_t caution;
        int16_t right;  // the window's exclusive right edge
        bool masked[3];
    } const cases[] = {
        {"caution 0", mover, 0, 16, {false, false, false}},
        {"caution 1: 4 and above", mover, 1, 16, {false, false, true}},
        {"caution 2: 4 and above", mover, 2, 16, {false, false, true}},
        {"caution 3: 1 and above", mover, 3, 16, {true, true, true}},
        {"the window ends before the last", mover, 3, 6, {true, true, false}},
        {"a human team's unit", armed(kTank, kKitRed, 14, 14), 3, 16, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapByteGrid grid(gMapWidth, gMapHeight);
        for (int x = 0; x < gMapWidth; ++x) {
            for (int y = 0; y < gMapHeight; ++y) grid[x][y] = 1;
        }
        MaskThreatenedSquares(grid, c.unit, c.caution, 0, 0, c.right, 16);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(grid[4 + i][5] == 0, c.masked[i]) << "threat " << threats[i];
        EXPECT_EQ(grid[7][5], 1) << "no threat";
    }
}

TEST_F(CombatMapsTest, AllocatingTheTeamMapsBindsTheLocalTeamsRecords) {
    // Width and height differ, so grids allocated with the two swapped would fail the size checks
    // below.
    makeMap(20, 12);
    for (CombatMaps& maps : gCombatMaps) maps.release();
    const uint8_t kindOfSlot3 = gTeams[3].kind;
    // A remote human's slot must not get a record: its team stays -1, unlike the local red and
    // green slots.
    gTeams[3].kind = kTeamRemoteHuman;
    AllocateTeamMaps();
    struct Case {
        int slot;
        int16_t team;
        uint8_t computer;
    } const cases[] = {{kKitRed, kKitRed, 0}, {kKitGreen, kKitGreen, 1}, {3, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const CombatMaps& maps = gCombatMaps[c.slot];
        EXPECT_EQ(maps.team, c.team);
        EXPECT_EQ(maps.isComputerTeam, c.computer);
        // An unbound record has no grid sizes to compare.
        if (c.team < 0) continue;
        EXPECT_EQ(maps.antiAirCover.width(), 20);
        EXPECT_EQ(maps.antiSurfaceCount.height(), 12);
        EXPECT_TRUE(maps.surfaceThreatFromSurface.contains(19, 11));
        EXPECT_FALSE(maps.surfaceThreatFromSurface.contains(20, 11));
    }
    gTeams[3].kind = kindOfSlot3;
}

TEST_F(CombatMapsTest, ATeamMapRebuildPutsEveryFootprintBack) {
    UNITINFO* tank = armed(kTank, kKitRed, 8, 8);
    tank->updateCombatFootprints();
    ASSERT_FALSE(allZero(kKitGreen));
    RebuildTeamMaps(false, false);
    // This rules out a rebuild that just emptied the grids; the next check then compares their
    // contents with the footprints.
    EXPECT_FALSE(allZero(kKitGreen));
    EXPECT_TRUE(CombatGridsMatchARebuild(kKitGreen));
}

/** The threat window as pass after pass makes it: the Spawn's nest, red's detection marks
 *  by the unit's kind, then each fire grid of the kind with its cover. */
ShortGrid referenceWindow(const CombatMaps& maps, const UNITINFO* unit, int x0, int y0, int x1, int y1) {
    ShortGrid window;
    // Squares start as undetected, below 0. Detection raises them to 0, and the fire passes skip
    // whatever is still negative.
    window.resize(int16_t(x1 - x0), int16_t(y1 - y0), kThreatUndetected);
    const MapByteGrid& nest = gTeamLayers[maps.team].spawn;
    const TeamRecord& red = gTeams[kKitRed];
    const bool known = unit->visible_to[kKitRed] != 0 || unit->spotted_by[kKitRed] != 0;
    const int32_t type = unit->unit_type;
    auto onMap = [&](int i, int j) { return IsOnMap(x0 + i, y0 + j); };
    // Sets a square to 0 where red's count is not zero and the extra condition holds. The map
    // check comes first, because a window partly off the map would index outside the counts.
    auto mark = [&](const std::vector<uint8_t>& counts, auto&& also) {
        for (int i = 0; i < window.width(); ++i)
            for (int j = 0; j < window.height(); ++j)
                if (onMap(i, j) && counts[size_t(y0 + j) * size_t(gMapWidth) + size_t(x0 + i)] != 0 && also(i, j))
                    window.at(i, j) = 0;
    };
    auto any = [](int, int) { return true; };
    // The nest must be painted before the detection marks: agents may overwrite it with 0, while
    // the sight mark further down tests for the nest value and leaves it.
    for (int i = 0; i < window.width(); ++i)
        for (int j = 0; j < window.height(); ++j)
            if (type == kSpawn && nest.contains(x0 + i, y0 + j) && nest[x0 + i][y0 + j]) window.at(i, j) = kThreatInSpawnNest;
    // The special rules hold for units red does not know. A known Submarine, Infiltrator or Spawn
    // falls through to the last branch and is detected by plain sight, or by radar while hovering.
    if (!known && type == kSubmarine) {
        mark(red.sonar_counts, any);
        mark(red.sight_counts, [&](int i, int j) { return GetEffectiveTerrain(x0 + i, y0 + j) != kTerrainWater; });
    } else if (!known && type == kInfiltrator) {
        mark(red.agent_counts, any);
    } else if (!known && type == kSpawn) {
        mark(red.agent_counts, any);
        mark(red.sight_counts, [&](int i, int j) { return window.at(i, j) != kThreatInSpawnNest; });
    } else {
        mark((unit->flags & kHovering) ? red.radar_counts : red.sight_counts, any);
    }
    // Hovering chooses how the unit is detected, but this other flag chooses which fire grids
    // threaten it.
    const bool air = (unit->flags & kMobileAirUnit) != 0;
    const std::pair<const PairGrid*, const ShortGrid*> grids[] = {
        {air ? &maps.airThreatFromAir : &maps.surfaceThreatFromAir, &maps.antiAirCover},
        {air ? &maps.airThreatFromSurface : &maps.surfaceThreatFromSurface, &maps.antiSurfaceCover}};
    for (const auto& [threat, cover] : grids) {
        for (int i = 0; i < window.width(); ++i) {
            for (int j = 0; j < window.height(); ++j) {
                if (!onMap(i, j) || window.at(i, j) < 0) continue;
                const PairGrid::Cell& cell = threat->at(x0 + i, y0 + j);
                if (cell.damage <= 0) continue;
                // Worked in 64 bits so that neither the shield nor the factor 8 can overflow. With
                // armor 2, weight 3, damage 50 and cover 20 the shield is 6, so d = 44, c = 14 and
                // the threat is 352 / 14 = 25.
                const int64_t shield = int64_t(unit->armor) * cell.weight;
                const int64_t d = std::max<int64_t>(cell.damage - shield, 1);
                const int64_t c = std::max<int64_t>(cover->at(x0 + i, y0 + j) - shield, 1);
                // Air and surface fire are not added up: the square keeps the higher of the two
                // threats. The cut to 32767 comes before the narrowing cast, which could otherwise
                // wrap.
                window.at(i, j) = std::max<int16_t>(window.at(i, j), int16_t(std::min<int64_t>(d * 8 / c, 32767)));
            }
        }
    }
    return window;
}

// The threat window is made in one pass square by square, a search may read squares one
// by one, and the path grid's mask asks only the squares under enemy fire: the window and
// the squares read alone must equal the window pass after pass makes (partly off the map
// too), and the mask must clear exactly the squares it rates at the caution's limit, for
// every kind of detection.
TEST_F(CombatMapsTest, TheMaskClearsExactlyTheSquaresTheThreatWindowRatesAtTheLimit) {
    // The fixed seed gives the same map in each run, so a failing square can be found again.
    std::mt19937 random(12345);
    auto draw = [&random](uint32_t below) { return uint32_t(random() % below); };
    CombatMaps& maps = gCombatMaps[kKitGreen];
    // About a third of the cells get damage from -5 to 54 and weight from 0 to 3. Zero and
    // negative damage are included on purpose of the rule that such cells add no threat.
    for (PairGrid* grid : {&maps.airThreatFromAir, &maps.surfaceThreatFromAir, &maps.airThreatFromSurface,
                           &maps.surfaceThreatFromSurface}) {
        for (int x = 0; x < gMapWidth; ++x)
            for (int y = 0; y < gMapHeight; ++y)
                if (draw(3) == 0) grid->at(x, y) = PairGrid::Cell{int32_t(draw(60)) - 5, int32_t(draw(4))};
    }
    for (ShortGrid* cover : {&maps.antiAirCover, &maps.antiSurfaceCover})
        for (int x = 0; x < gMapWidth; ++x)
            for (int y = 0; y < gMapHeight; ++y) cover->at(x, y) = int16_t(draw(40));
    TeamRecord& red = gTeams[kKitRed];
    for (std::vector<uint8_t>* counts : {&red.sight_counts, &red.radar_counts, &red.sonar_counts, &red.agent_counts})
        for (uint8_t& count : *counts) count = uint8_t(draw(2));
    for (size_t i = 0; i < gTerrainMap.size(); ++i)
        if (draw(4) == 0) gTerrainMap[i] = kTerrainWater;
    MapByteGrid& nest = gTeamLayers[kKitGreen].spawn;
    nest.allocate(gMapWidth, gMapHeight);
    for (int x = 0; x < gMapWidth; ++x)
        for (int y = 0; y < gMapHeight; ++y) nest[x][y] = uint8_t(draw(3) == 0);
    struct Case {
        const char* what;
        int32_t type;
        bool known;
        bool hovering;
    } const cases[] = {
        {"a tank", kTank, true, false},         {"a fighter in flight", kFighter, true, true},
        {"an unknown submarine", kSubmarine, false, false}, {"an unknown spawn", kSpawn, false, false},
        {"a known spawn", kSpawn, true, false}, {"an unknown infiltrator", kInfiltrator, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UNITINFO* unit = place(c.type, kKitGreen, 1, 1);
        unit->armor = int16_t(draw(3));
        unit->visible_to[kKitRed] = c.known ? 1 : 0;
        // Cleared so that the known column, written to visible_to, alone decides whether red knows
        // the unit.
        unit->spotted_by[kKitRed] = 0;
        if (c.hovering) unit->flags |= kHovering;
        ShortGrid window;
        // The window starts 3 columns left of the map and 2 rows above it, and ends 3 rows below
        // it. Index (i, j) therefore stands for square (i - 3, j - 2), as in the messages.
        maps.buildThreatGrid(unit, window, -3, -2, int16_t(gMapWidth - 4), int16_t(gMapHeight + 3));
        const ShortGrid reference = referenceWindow(maps, unit, -3, -2, gMapWidth - 4, gMapHeight + 3);
        for (int i = 0; i < window.width(); ++i)
            for (int j = 0; j < window.height(); ++j)
                ASSERT_EQ(window.at(i, j), reference.at(i, j)) << "square " << i - 3 << "," << j - 2;
        const SquareThreatReader reader(maps, unit);
        for (int i = 0; i < window.width(); ++i)
            for (int j = 0; j < window.height(); ++j)
                ASSERT_EQ(reader.at(i - 3, j - 2), window.at(i, j)) << "read alone " << i - 3 << "," << j - 2;
        // Rebuilt over exactly the map, so that window indices equal map squares in the mask
        // check.
        maps.buildThreatGrid(unit, window, 0, 0, gMapWidth, gMapHeight);
        for (int32_t caution : {1, 3}) {
            const int16_t limit = caution == 3 ? 1 : 4;
            MapByteGrid grid(gMapWidth, gMapHeight);
            for (int x = 0; x < gMapWidth; ++x)
                for (int y = 0; y < gMapHeight; ++y) grid[x][y] = 1;
            MaskThreatenedSquares(grid, unit, caution, 2, 1, gMapWidth, gMapHeight - 1);
            int masked = 0;
            for (int x = 0; x < gMapWidth; ++x) {
                for (int y = 0; y < gMapHeight; ++y) {
                    const bool inside = x >= 2 && y >= 1 && y < gMapHeight - 1;
                    // Compares both ways: a square is cleared if it is inside the mask's window
                    // and at the limit, and left alone otherwise. The mask covers columns from 2
                    // and rows from 1 to height - 2, so untouched edges are tested too.
                    EXPECT_EQ(grid[x][y] == 0, inside && window.at(x, y) >= limit)
                        << x << "," << y << " caution " << caution << " threat " << window.at(x, y);
                    masked += grid[x][y] == 0;
                }
            }
            // Without a masked square the comparison above could pass on a map that holds no
            // threat at all.
            EXPECT_GT(masked, 0) << "caution " << caution;
        }
        remove(unit);
    }
    nest.release();
}

}  // namespace
