// The combat maps and the units' combat footprints: what a unit puts on a team's maps, the
// threat a unit meets on a square, the masks of the path search and the danger test.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

constexpr int32_t kSubmarineType = 55;  // hidden while unknown

class CombatMapsTest : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        fOpponent = gSettings.getInt(kSettingOpponent);
        gSettings.setInt(kSettingOpponent, 0);
        gPlayMode = kPlayTurnBased;
        gAllSquaresVisible = 0;
        AllocateTeamMaps();
        for (int team = 0; team < kCombatTeamCount; ++team) ResetCombatMaps(team);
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
        UNITINFO* unit = place(type, team, x, y);
        const UnitValues* values = unit->base_values.as<UnitValues>();
        unit->shots = uint8_t(values->rounds);
        unit->visible_to[team == kKitRed ? kKitGreen : kKitRed] = 1;
        return unit;
    }
    /** The team sees every square of the map. */
    static void seesAll(uint8_t team) {
        std::fill(gTeams[team].sight_counts.begin(), gTeams[team].sight_counts.end(), uint8_t(1));
        std::fill(gTeams[team].radar_counts.begin(), gTeams[team].radar_counts.end(), uint8_t(1));
    }
    /** Whether every grid of the team's maps is zero. */
    static bool allZero(int team) {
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
    UNITINFO* tank = armed(kKitTank, kKitRed, 6, 6);
    const UnitValues& v = *tank->base_values.as<UnitValues>();
    const int rounds = std::max<int>(v.rounds, 1);
    const int speed = tank->max_speed;
    const uint32_t square = uint32_t(PackSquare(6, 6));

    CombatFootprint turnBased = ComputeCombatFootprint(tank, square, kKitGreen);
    ASSERT_EQ(turnBased.applied, 1);
    const int farWeight = v.move_and_fire ? 2 * rounds : rounds;
    const int farExtra = v.move_and_fire ? speed / 2 : (speed + 1) * (rounds - 1) / rounds;
    EXPECT_EQ(turnBased.attack, tank->attack);
    EXPECT_EQ(turnBased.nearRadius, v.range);
    EXPECT_EQ(turnBased.farRadius, v.range + farExtra);
    EXPECT_EQ(turnBased.farWeight, farWeight);
    EXPECT_EQ(turnBased.nearWeight, 2 * (tank->shots + 2 * rounds) - farWeight);

    gPlayMode = kPlayRealTime;
    tank->fire_delay = 3;
    CombatFootprint realTime = ComputeCombatFootprint(tank, square, kKitGreen);
    EXPECT_EQ(realTime.farRadius, v.range + speed / 2);
    EXPECT_EQ(realTime.nearWeight, 4 * rounds - 2 - farWeight);
    gPlayMode = kPlayTurnBased;

    EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitRed).nearRadius, std::max(v.range - 3, 1)) << "own team";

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
    };
    for (const Case& c : cases) {
        tank->status = c.status;
        tank->visible_to[kKitGreen] = c.visible;
        gComputerPlayers[kKitGreen].hostileTo[kKitRed] = c.hostile;
        EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitGreen).applied, c.applied) << c.what;
    }
    tank->status = 0;
    EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitRed).applied, 1) << "a human team counts every team";
    tank->attack = 0;
    EXPECT_EQ(ComputeCombatFootprint(tank, square, kKitGreen).applied, 0) << "unarmed";
    UNITINFO* submarine = armed(kSubmarineType, kKitRed, 2, 2);
    submarine->visible_to[kKitGreen] = 0;
    EXPECT_EQ(ComputeCombatFootprint(submarine, uint32_t(PackSquare(2, 2)), kKitGreen).applied, 0);
}

TEST_F(CombatMapsTest, AddingThenRemovingLeavesEveryGridAtZero) {
    UNITINFO* tank = armed(kKitTank, kKitRed, 8, 8);
    UNITINFO* own = armed(kKitTank, kKitGreen, 3, 3);
    for (UNITINFO* unit : {tank, own}) UpdateCombatFootprint(unit, uint32_t(PackSquare(unit->grid_x, unit->grid_y)), kKitGreen);
    EXPECT_FALSE(allZero(kKitGreen));
    EXPECT_TRUE(CombatGridsMatchARebuild(kKitGreen));
    // Updating again with the same result changes nothing; moving moves the contribution.
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    UpdateCombatFootprint(tank, uint32_t(PackSquare(9, 8)), kKitGreen);
    EXPECT_TRUE(CombatGridsMatchARebuild(kKitGreen));
    for (UNITINFO* unit : {tank, own}) RemoveCombatFootprint(unit, kKitGreen);
    EXPECT_TRUE(allZero(kKitGreen));
    RemoveCombatFootprint(tank, kKitGreen);  // not applied: nothing
    EXPECT_TRUE(allZero(kKitGreen));
}

TEST_F(CombatMapsTest, AFreezeTakesTheFootprintOffAndAddsNothing) {
    UNITINFO* tank = armed(kKitTank, kKitRed, 8, 8);
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    tank->status |= kStatusFrozen;
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    EXPECT_EQ(tank->combat_footprints[kKitGreen].applied, 0);
    EXPECT_TRUE(allZero(kKitGreen));
}

TEST_F(CombatMapsTest, ThreatsByDetectionFireArmorAndCover) {
    UNITINFO* tank = armed(kKitTank, kKitRed, 8, 8);
    UNITINFO* target = armed(kKitTank, kKitGreen, 9, 8);
    target->visible_to[kKitRed] = 0;
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
    const CombatMaps& maps = gCombatMaps[kKitGreen];
    for (std::vector<uint8_t>* counts : {&gTeams[kKitRed].sight_counts, &gTeams[kKitRed].radar_counts}) {
        std::fill(counts->begin(), counts->end(), uint8_t(0));
    }
    EXPECT_EQ(maps.getThreat(target, 9, 8), kThreatUndetected) << "red sees nothing";
    seesAll(kKitRed);
    const int16_t threat = maps.getThreat(target, 9, 8);
    EXPECT_GE(threat, 1) << "in the tank's range";
    EXPECT_EQ(maps.getThreat(target, 0, 15), kThreatNone) << "seen, out of range";
    EXPECT_TRUE(maps.isCovered(target, 9, 8));
    EXPECT_FALSE(maps.isCovered(target, 0, 15));
    target->armor = 30000;
    EXPECT_EQ(maps.getThreat(target, 9, 8), 8) << "armor beyond the damage: d = 1, c = 1";
    EXPECT_EQ(CombatMaps().getThreat(target, 9, 8), 0) << "an unused record";
    ShortGrid window;
    EXPECT_EQ(CombatMaps().buildTypeThreatGrid(kKitTank, window, 0, 0, 3, 3), -1);
    EXPECT_EQ(window.at(2, 2), kThreatUndetected);
    // A Submarine on water that red sees by sight alone stays unseen.
    UNITINFO* submarine = armed(kSubmarineType, kKitGreen, 10, 8);
    submarine->visible_to[kKitRed] = 0;
    submarine->spotted_by[kKitRed] = 0;
    std::fill(gTeams[kKitRed].sonar_counts.begin(), gTeams[kKitRed].sonar_counts.end(), uint8_t(0));
    gTerrainMap[size_t(8) * size_t(gMapWidth) + 10] = kTerrainWater;
    EXPECT_EQ(maps.getThreat(submarine, 10, 8), kThreatUndetected);
}

TEST_F(CombatMapsTest, ASpawnInItsNestIsSaferThanAnySquareAndAgentsAloneSeeItElsewhere) {
    constexpr int32_t kSpawnType = 97;
    seesAll(kKitRed);
    std::fill(gTeams[kKitRed].agent_counts.begin(), gTeams[kKitRed].agent_counts.end(), uint8_t(0));
    UNITINFO* spawn = place(kSpawnType, kKitGreen, 4, 4);
    spawn->visible_to[kKitRed] = 0;
    spawn->spotted_by[kKitRed] = 0;
    MapByteGrid& nest = gTeamLayers[kKitGreen].spawn;
    nest.allocate(gMapWidth, gMapHeight);
    nest[4][4] = 1;
    const CombatMaps& maps = gCombatMaps[kKitGreen];
    struct Case {
        int16_t x, y;
        int16_t threat;
    } const cases[] = {{4, 4, kThreatInSpawnNest}, {8, 8, kThreatNone}};
    for (const Case& c : cases) EXPECT_EQ(maps.getThreat(spawn, c.x, c.y), c.threat) << c.x << "," << c.y;
    std::fill(gTeams[kKitRed].sight_counts.begin(), gTeams[kKitRed].sight_counts.end(), uint8_t(0));
    EXPECT_EQ(maps.getThreat(spawn, 8, 8), kThreatUndetected) << "unknown, it is seen by agents or by sight";
    nest.release();
}

TEST_F(CombatMapsTest, MasksAndDangerFollowTheCaution) {
    UNITINFO* tank = armed(kKitTank, kKitRed, 8, 8);
    UNITINFO* mover = armed(kKitTank, kKitGreen, 2, 2);
    mover->visible_to[kKitRed] = 0;
    seesAll(kKitRed);
    UpdateCombatFootprint(tank, uint32_t(PackSquare(8, 8)), kKitGreen);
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
        MaskThreatenedSquares(grid, mover, c.caution, 0, 0, 9, 9);
        EXPECT_EQ(grid[9][8], 1) << "outside the half-open window";
        MaskThreatenedSquares(grid, mover, c.caution, 0, 0, 10, 10);
        EXPECT_EQ(grid[9][8] == 0, c.masked) << "caution " << c.caution;
        EXPECT_EQ(grid[0][15], 1);
        EXPECT_EQ(IsSquareDangerousForUnit(mover, 9, 8, c.caution), c.caution == 3 || (c.caution > 0 && threat >= 16));
    }
    UNITINFO* human = armed(kKitTank, kKitRed, 1, 1);
    MapByteGrid grid(gMapWidth, gMapHeight);
    grid[9][8] = 1;
    MaskThreatenedSquares(grid, human, 3, 0, 0, 16, 16);
    EXPECT_EQ(grid[9][8], 1) << "a human team's unit is never masked";
    EXPECT_FALSE(IsSquareDangerousForUnit(human, 9, 8, 3));
}

TEST_F(CombatMapsTest, ATeamMapRebuildPutsEveryFootprintBack) {
    UNITINFO* tank = armed(kKitTank, kKitRed, 8, 8);
    tank->updateCombatFootprints();
    ASSERT_FALSE(allZero(kKitGreen));
    RebuildTeamMaps(false, false);
    EXPECT_FALSE(allZero(kKitGreen));
    EXPECT_TRUE(CombatGridsMatchARebuild(kKitGreen));
}

}  // namespace
