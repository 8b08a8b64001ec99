// The obstacle grids: the build from terrain, Bridges, Water Platforms and structures; the
// structures' marks as they come and go; seeded sequences of changes checked against a search
// of the whole grid after every step; the frame budget; a grid with no passable square; no
// computer team; the terrain update task and the threat overlay's guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ai/aifrontend.h"
#include "ai/combatmaps.h"
#include "ai/obstaclemaps.h"
#include "ai/taskmanager.h"
#include "core/ticks.h"
#include "tests/ai/obstaclecheck.h"
#include "tests/ai/movingkit.h"
#include "tests/ai/taskkit.h"
#include "ui/controlpanel.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "core/colortables.h"
#include "world/building.h"
#include "world/combatfootprint.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/unitvalues.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unittype.h"

namespace {

using Grid = ObstacleMaps::Grid;
constexpr Grid kLand = ObstacleMaps::kLandGrid;
constexpr Grid kSea = ObstacleMaps::kSeaGrid;

class Obstacles : public TaskKit {
protected:
    void SetUp() override {
        TaskKit::SetUp();
        makeMap(16, 12);
        fGreenKind = gTeams[kKitGreen].kind;
    }
    void TearDown() override {
        gTeams[kKitGreen].kind = fGreenKind;
        gTaskManager.clear();
        dropReminders();
        TaskKit::TearDown();
    }
    static void terrain(int x0, int y0, int x1, int y1, uint8_t kind) {
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) gTerrainMap[size_t(y) * size_t(gMapWidth) + size_t(x)] = kind;
        }
    }
    static bool open(Grid grid, int x, int y) { return gObstacleMaps.value(grid, x, y) & ObstacleMaps::kPassable; }
    static uint16_t stored(Grid grid, int x, int y) {
        return gObstacleMaps.value(grid, x, y) & ObstacleMaps::kDistanceMask;
    }
    static int updateTasks() { return int(tasksOfType(kTaskUpdateTerrain).size()); }
    /** The frame started long enough ago that its budget is spent, or now. */
    static void budgetSpent(bool spent) { gFrameStartTick = spent ? GetTicks() - uint32_t(gFrameBudgetMs) - 5 : GetTicks(); }

    uint8_t fGreenKind = kTeamNone;
};

TEST_F(Obstacles, TheBuildReadsTerrainBridgesPlatformsAndStandingStructures) {
    terrain(8, 0, 16, 12, kTerrainWater);
    terrain(7, 0, 8, 12, kTerrainShore);
    place(kBridge, kKitRed, 9, 2);
    place(kWaterPlatform, kKitGreen, 10, 4);
    place(kGunTurret, kKitRed, 2, 2);
    place(kLightUnitsPlant, kKitGreen, 4, 6);  // 2 x 2
    UNITINFO* wreck = place(kGunTurret, kKitRed, 1, 9);
    wreck->hits = 0;
    UNITINFO* away = place(kGunTurret, kKitRed, 3, 9);
    away->status |= kStatusOffMap;
    UNITINFO* site = place(kGunTurret, kKitRed, 5, 9);
    site->status |= kStatusOffMap | kStatusBeingBuilt;
    gObstacleMaps.build();
    ASSERT_TRUE(gObstacleMaps.exists());
    struct Case {
        int x, y;
        bool land, sea;
        const char* what;
    } cases[] = {
        {0, 0, true, false, "land"},       {12, 8, false, true, "water"},      {7, 5, false, false, "shore"},
        {9, 2, true, true, "a Bridge"},    {10, 4, true, false, "a platform"}, {2, 2, false, false, "a turret"},
        {4, 6, false, false, "a plant"},   {5, 7, false, false, "its corner"}, {6, 6, true, false, "beside it"},
        {1, 9, true, false, "a wreck"},    {3, 9, true, false, "off the map"},
        {5, 9, false, false, "being built"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(open(kLand, c.x, c.y), c.land);
        EXPECT_EQ(open(kSea, c.x, c.y), c.sea);
        EXPECT_EQ(stored(kLand, c.x, c.y), ObstacleMaps::kDistanceUnknown);
    }
    // A second build keeps what it has.
    gObstacleMaps.setSquare(0, 0, 0);
    gObstacleMaps.build();
    EXPECT_FALSE(open(kLand, 0, 0));
}

TEST_F(Obstacles, DistancesAreToTheNearestOtherPassableSquareByTheUnitsMoveFlags) {
    terrain(6, 0, 16, 12, kTerrainWater);
    // Land a unit may stand on is at least 1 from the next; water 5 squares out is 25 away.
    EXPECT_EQ(gObstacleMaps.distanceToPassable(2, 2, kTerrainLand), 1);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(10, 3, kTerrainLand | kTerrainShore), 25);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(10, 3, kTerrainLand | kTerrainWater), 0);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(1, 3, kTerrainWater), 25);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(1, 3, kTerrainWater | kTerrainShore), 25);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(-1, 3, kTerrainLand), 0);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(16, 3, kTerrainWater), 0);
    // A lone land square in the sea: the nearest other land is the coast.
    terrain(12, 6, 13, 7, kTerrainLand);
    gObstacleMaps.free();
    EXPECT_EQ(gObstacleMaps.distanceToPassable(12, 6, kTerrainLand), 49);
    EXPECT_TRUE(ObstacleDistancesExact(gObstacleMaps));
}

TEST_F(Obstacles, ASquareAskedForAfterTheBudgetReadsZeroAndStaysUncomputed) {
    terrain(6, 0, 16, 12, kTerrainWater);
    budgetSpent(true);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(10, 3, kTerrainLand), 0);
    EXPECT_EQ(stored(kLand, 10, 3), ObstacleMaps::kDistanceUnknown);
    budgetSpent(false);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(10, 3, kTerrainLand), 25);
    // Once computed it is read without the budget.
    budgetSpent(true);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(10, 3, kTerrainLand), 25);
}

TEST_F(Obstacles, AGridWithoutPassableSquaresStoresNoneAndIsNotSearchedAgain) {
    // No water at all: every square of the sea grid reads "none" once computed.
    EXPECT_EQ(gObstacleMaps.distanceToPassable(3, 3, kTerrainWater), ObstacleMaps::kDistanceNone);
    EXPECT_EQ(stored(kSea, 3, 3), ObstacleMaps::kDistanceNone);
    // No square of the grid needs a search any more.
    int computed = 0;
    EXPECT_TRUE(ObstacleDistancesExact(gObstacleMaps, &computed));
    EXPECT_EQ(computed, 2 * 16 * 12 / 2);
    budgetSpent(true);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(3, 3, kTerrainWater), ObstacleMaps::kDistanceNone);
    budgetSpent(false);
    // One water square: it has no other, every other square has it.
    gObstacleMaps.setSquare(5, 5, ObstacleMaps::kSeaFlag);
    EXPECT_EQ(stored(kSea, 3, 3), 8);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(5, 5, kTerrainWater), ObstacleMaps::kDistanceNone);
    EXPECT_TRUE(ObstacleDistancesExact(gObstacleMaps));
}

TEST_F(Obstacles, WithoutAComputerTeamAChangeLeavesTheGridsAlone) {
    gObstacleMaps.build();
    gTeams[kKitGreen].kind = kTeamLocalHuman;
    gObstacleMaps.setSquare(3, 3, 0);
    EXPECT_TRUE(open(kLand, 3, 3));
    EXPECT_EQ(updateTasks(), 0);
    // Absent grids are not made by a change either.
    gTeams[kKitGreen].kind = kTeamComputer;
    gObstacleMaps.free();
    gObstacleMaps.setSquare(3, 3, 0);
    EXPECT_FALSE(gObstacleMaps.exists());
    EXPECT_EQ(updateTasks(), 0);
}

TEST_F(Obstacles, StructuresMarkTheirSquaresAsTheyComeAndGo) {
    terrain(8, 0, 16, 12, kTerrainWater);
    gObstacleMaps.build();
    UNITINFO* bridge = place(kBridge, kKitRed, 9, 3);
    EXPECT_TRUE(open(kLand, 9, 3));
    EXPECT_TRUE(open(kSea, 9, 3));
    // A Bridge on the shore opens no water.
    terrain(7, 0, 8, 12, kTerrainShore);
    gObstacleMaps.free();
    gObstacleMaps.build();
    UNITINFO* shoreBridge = place(kBridge, kKitRed, 7, 3);
    EXPECT_TRUE(open(kLand, 7, 3));
    EXPECT_FALSE(open(kSea, 7, 3));
    EXPECT_TRUE(open(kSea, 9, 3));
    UNITINFO* platform = place(kWaterPlatform, kKitGreen, 11, 5);
    EXPECT_TRUE(open(kLand, 11, 5));
    EXPECT_FALSE(open(kSea, 11, 5));
    UNITINFO* turret = place(kGunTurret, kKitRed, 2, 2);
    EXPECT_FALSE(open(kLand, 2, 2));
    EXPECT_FALSE(open(kSea, 2, 2));
    UNITINFO* plant = place(kLightUnitsPlant, kKitGreen, 4, 6);
    for (int x : {4, 5}) {
        for (int y : {6, 7}) EXPECT_FALSE(open(kLand, x, y)) << x << "," << y;
    }
    EXPECT_TRUE(ObstacleGridsMatchTheWorld());
    // One terrain update for all the changes.
    EXPECT_EQ(updateTasks(), 1);
    for (UNITINFO* unit : {bridge, shoreBridge, platform, turret, plant}) {
        const int32_t type = unit->unit_type;
        remove(unit);
        EXPECT_TRUE(ObstacleGridsMatchTheWorld()) << "type " << type;
    }
    EXPECT_TRUE(open(kLand, 2, 2));
    EXPECT_TRUE(open(kSea, 9, 3));
    EXPECT_FALSE(open(kLand, 9, 3));
    EXPECT_TRUE(open(kSea, 11, 5));
    EXPECT_EQ(updateTasks(), 1);
}

TEST_F(Obstacles, SeededChangesKeepEveryComputedDistanceExact) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const int16_t w = int16_t(5 + random() % 12), h = int16_t(4 + random() % 10);
        makeMap(w, h);
        for (uint8_t& kind : gTerrainMap) kind = (random() % 3 == 0) ? kTerrainWater : kTerrainLand;
        gObstacleMaps.free();
        gObstacleMaps.build();
        int computed = 0;
        for (int step = 0; step < 120; ++step) {
            const int16_t x = int16_t(random() % uint32_t(w)), y = int16_t(random() % uint32_t(h));
            if (random() % 2) {
                gObstacleMaps.setSquare(x, y, uint8_t(random() % 4));
            } else {
                gObstacleMaps.squareDistance(random() % 2 ? kLand : kSea, x, y, false);
            }
            ASSERT_TRUE(ObstacleDistancesExact(gObstacleMaps, &computed)) << "step " << step;
        }
        EXPECT_GT(computed, 200);
    }
}

TEST_F(Obstacles, TheTerrainTaskComputesEverySquareWithinTheBudgetAndLeaves) {
    terrain(6, 0, 16, 12, kTerrainWater);
    auto* task = static_cast<TaskUpdateTerrain*>(NewUpdateTerrainTask(kKitGreen));
    SmartPointer held(task);
    char text[64];
    EXPECT_STREQ(task->getStatusText(text), "Update Terrain [1,1]");
    EXPECT_EQ(task->getType(), kTaskUpdateTerrain);
    EXPECT_EQ(task->getPriority(), 0);
    // Out of time once the team's turn has ended: it waits for the next turn's start.
    dropReminders();
    task->turnStartPending = 0;  // as a reminder that ran leaves it
    budgetSpent(true);
    gTeams[kKitGreen].turn_ended = 1;
    task->beginTurn();
    EXPECT_EQ(gTaskManager.normalQueue.count(), 0);
    // Out of time in the team's turn: it asks for a later slice and keeps its place.
    gTeams[kKitGreen].turn_ended = 0;
    task->beginTurn();
    EXPECT_EQ(gTaskManager.normalQueue.count(), 1);
    EXPECT_EQ(updateTasks(), 1);
    EXPECT_STREQ(task->getStatusText(text), "Update Terrain [1,1]");
    gTeams[kKitGreen].turn_ended = 0;
    budgetSpent(false);
    task->beginTurn();
    EXPECT_EQ(updateTasks(), 0);
    EXPECT_STREQ(task->getStatusText(text), "Update Terrain (finished)");
    int computed = 0;
    EXPECT_TRUE(ObstacleDistancesExact(gObstacleMaps, &computed));
    EXPECT_EQ(computed, 2 * 16 * 12);
}

TEST_F(Obstacles, AChangeRestartsTheTerrainTaskInsteadOfAddingOne) {
    gObstacleMaps.build();
    auto* task = static_cast<TaskUpdateTerrain*>(NewUpdateTerrainTask(kKitGreen));
    SmartPointer held(task);
    task->column = 7;
    task->row = 3;
    char text[64];
    EXPECT_STREQ(task->getStatusText(text), "Update Terrain [8,4]");
    gObstacleMaps.setSquare(2, 2, 0);
    EXPECT_EQ(updateTasks(), 1);
    EXPECT_EQ(task->column, 0);
    EXPECT_EQ(task->row, 0);
    // Setting a square as it is changes nothing.
    task->column = 5;
    gObstacleMaps.setSquare(2, 2, 0);
    EXPECT_EQ(task->column, 5);
    task->finish();
    EXPECT_EQ(updateTasks(), 0);
    EXPECT_TRUE(task->parent.isNull());
}

TEST_F(Obstacles, TheGridsAreFreedWhenTheComputerPlayersAreReset) {
    gObstacleMaps.build();
    ResetComputerPlayers();
    EXPECT_FALSE(gObstacleMaps.exists());
    // Grids of another map's size are made anew.
    makeMap(8, 8);
    gObstacleMaps.build();
    makeMap(10, 9);
    EXPECT_EQ(gObstacleMaps.distanceToPassable(9, 8, kTerrainLand), 1);
    EXPECT_EQ(gObstacleMaps.columns(), 10);
    EXPECT_EQ(gObstacleMaps.rows(), 9);
}

// The threat overlay draws into the main map view's region; the test points the region at a
// buffer of its own and looks at each square's pixels.
class ThreatOverlay : public MovingKit {
protected:
    static constexpr int kView = 256;  // view pixels, 16 a square
    void SetUp() override {
        MovingKit::SetUp();
        fLayout = gControlPanel.layout;
        gControlPanel.layout = 0;
        fRegion = gScreenLayouts[0][kRegionMapView];
        fPixels.assign(size_t(kView) * kView, 0);
        gScreenLayouts[0][kRegionMapView] = BufferTarget(fPixels.data(), kView, kView);
        fView = gMainView;
        gMainView = MapViewState{};
        SetViewZoom(gMainView, 16);
        gMainView.centreX = gMainView.centreY = 8 * 64;
        gMainView.centreViewX = gMainView.centreViewY = kView / 2;
        gMainView.width = gMainView.height = kView;
        gMainView.clipRight = gMainView.clipBottom = kView - 1;
        fFormat = {gRedShift, gGreenShift, gBlueShift, gRedLoss, gGreenLoss, gBlueLoss};
        gRedShift = 11, gGreenShift = 5, gBlueShift = 0, gRedLoss = 3, gGreenLoss = 2, gBlueLoss = 3;
    }
    void TearDown() override {
        gSelectedUnit.release();
        gRedShift = fFormat[0], gGreenShift = fFormat[1], gBlueShift = fFormat[2];
        gRedLoss = fFormat[3], gGreenLoss = fFormat[4], gBlueLoss = fFormat[5];
        gMainView = fView;
        gScreenLayouts[0][kRegionMapView] = fRegion;
        gControlPanel.layout = fLayout;
        MovingKit::TearDown();
    }
    /** The colours drawn inside the square's 16 x 16 view pixels. */
    std::vector<Pixel> coloursAt(int x, int y) const {
        std::vector<Pixel> found;
        const int left = kView / 2 + (x - 8) * 16, top = kView / 2 + (y - 8) * 16;
        for (int i = left; i < left + 16; ++i) {
            for (int j = top; j < top + 16; ++j) {
                if (i < 0 || j < 0 || i >= kView || j >= kView) continue;
                const Pixel p = fPixels[size_t(j) * kView + size_t(i)];
                if (p != 0 && std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
            }
        }
        return found;
    }
    /** The shade the overlay gives a threat. */
    static Pixel shadeOf(int16_t threat) {
        if (threat <= 8) return PixelFromRgb(0, threat == 1 ? 255 : threat == 2 ? 192 : threat <= 4 ? 128 : 64, 0);
        return PixelFromRgb(threat <= 16 ? 128 : threat <= 32 ? 192 : 255, 0, 0);
    }

    std::vector<Pixel> fPixels;
    DrawTarget fRegion;
    MapViewState fView;
    int fLayout = 0;
    std::vector<uint16_t> fFormat;
};

TEST_F(ThreatOverlay, EachMarkedSquareUnderThreatGetsAMarkInTheShadeOfItsThreat) {
    seesAll(kKitGreen);
    UNITINFO* turret = place(kGunTurret, kKitGreen, 8, 8);
    turret->shots = uint8_t(turret->base_values.as<UnitValues>()->rounds);
    turret->visible_to[kKitRed] = 1;
    turret->updateCombatFootprints();
    UNITINFO* tank = mover(kTank, kKitRed, 3, 3);
    MapByteGrid window(gMapWidth, gMapHeight);
    for (int x = 0; x < gMapWidth; ++x) {
        for (int y = 0; y < gMapHeight; ++y) window[x][y] = x != 9 ? 1 : 0;
    }
    // Nothing without a selected unit.
    DrawThreatOverlay(window);
    EXPECT_EQ(std::count(fPixels.begin(), fPixels.end(), Pixel(0)), kView * kView);
    gSelectedUnit = tank;
    DrawThreatOverlay(window);
    int marked = 0;
    for (int x = 0; x < gMapWidth; ++x) {
        for (int y = 0; y < gMapHeight; ++y) {
            const int16_t threat = gCombatMaps[kKitRed].getThreat(tank, int16_t(x), int16_t(y));
            const std::vector<Pixel> colours = coloursAt(x, y);
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " threat " + std::to_string(threat));
            if (threat <= 0 || x == 9) {
                EXPECT_TRUE(colours.empty());
                continue;
            }
            ++marked;
            EXPECT_EQ(colours, std::vector<Pixel>{shadeOf(threat)});
        }
    }
    EXPECT_GT(marked, 4);
    // Nothing for a local team that is neither human nor computer.
    std::fill(fPixels.begin(), fPixels.end(), Pixel(0));
    const uint8_t kind = gTeams[kKitRed].kind;
    gTeams[kKitRed].kind = kTeamRemoteHuman;
    DrawThreatOverlay(window);
    gTeams[kKitRed].kind = kind;
    EXPECT_EQ(std::count(fPixels.begin(), fPixels.end(), Pixel(0)), kView * kView);
}

TEST_F(ThreatOverlay, ASquareMarkIsDrawnOnlyWhereTheSquaresCentreIsInView) {
    DrawSquareMark(uint32_t(PackSquare(8, 8)), kSquareMarkLowThreat, 0x1234);
    EXPECT_EQ(coloursAt(8, 8), std::vector<Pixel>{0x1234});
    EXPECT_TRUE(coloursAt(7, 8).empty());
    // Column 16's centre lies past the view's right edge (8 squares of 16 pixels each side).
    DrawSquareMark(uint32_t(PackSquare(16, 8)), kSquareMarkHighThreat, 0x4321);
    EXPECT_EQ(std::count(fPixels.begin(), fPixels.end(), Pixel(0x4321)), 0);
    // The arrow of style 4 points south, that of style 0 north: only the first has corners
    // above the centre.
    const int centre = kView / 2 + 8;
    const size_t corner = size_t(centre - 2) * kView + size_t(centre + 2);
    EXPECT_EQ(fPixels[corner], Pixel(0));
    std::fill(fPixels.begin(), fPixels.end(), Pixel(0));
    DrawSquareMark(uint32_t(PackSquare(8, 8)), kSquareMarkHighThreat, 0x4321);
    EXPECT_EQ(fPixels[corner], Pixel(0x4321));
}

}  // namespace
