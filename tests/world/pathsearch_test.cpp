/*
 * Tests the parts beneath the request queue: the flood fill, the search with its fronts, the
 * building of a path from a finished search, and the reachability map. Most tests draw a small
 * map, place a tank at its start and compare the steps found with a route that can be worked out
 * by hand. Where the search is driven directly, the passability grid is built first, rounds are
 * run until none is left, and then the path is built. Coordinates are x, then y, with y growing
 * southward, whereas the text rows are indexed by y first.
 */
#include <gtest/gtest.h>

#include "tests/world/pathkit.h"
#include "world/pathsearch.h"
#include "world/terrain.h"

namespace {

class PathSearchTest : public PathKit {};

/** A grid fill over a plain byte grid: non-zero squares are fillable, filling zeroes them. */
class ByteFill : public QELFloodFill {
public:
    // The box runs from (0, 0) up to, but not including, the width and height. The width comes
    // from the first row, so there must be at least one row and all rows must be equally long.
    ByteFill(std::vector<std::string>& rows, uint8_t connectivity)
        : QELFloodFill(0, 0, int(rows[0].size()), int(rows.size()), connectivity), fRows(rows) {}
    // Both walls and squares already marked by markRun fail this test, so a filled square is not
    // taken up again.
    bool on(int x, int y) const { return fRows[size_t(y)][size_t(x)] == '.'; }
    // Runs are vertical: they lie in one column and extend along y. This walks up to the first
    // fillable square of the run and may return limit itself.
    int findRunStart(uint32_t s, int limit) override {
        int y = SquareY(s);
        while (y > limit && on(SquareX(s), y - 1)) --y;
        return y;
    }
    // Returns the square after the run, not its last one. In the first column of the wall in
    // FillsAroundAWall, x = 1, a run from y = 0 ends at 1.
    int findRunEnd(uint32_t s, int limit) override {
        int y = SquareY(s);
        while (y < limit && on(SquareX(s), y)) ++y;
        return y;
    }
    // Finds where the next run may begin, or returns limit when none follows. In that same column,
    // starting at y = 1, the three wall squares are passed and 4 is returned.
    int skipBlocked(uint32_t s, int limit) override {
        int y = SquareY(s);
        while (y < limit && !on(SquareX(s), y)) ++y;
        return y;
    }
    void markRun(uint32_t s, int from, int to) override {
        for (int y = from; y < to; ++y) fRows[size_t(y)][size_t(SquareX(s))] = '*';
    }
    // This refers to the test's own strings, which must outlive the fill and show its marks
    // afterwards.
    std::vector<std::string>& fRows;
};

TEST(FloodFill, SingleSquareBoxIsExclusive) {
    std::vector<std::string> rows{"#####", "##.##", "#####"};
    ByteFill fill(rows, 0);
    EXPECT_EQ(fill.fill(PackSquare(2, 1)), 1);
    // The box excludes its far edges: for the single square (2, 1) it is (2, 1) to (3, 2), so the
    // width is 3 - 2 = 1.
    EXPECT_EQ(fill.minX, 2);
    EXPECT_EQ(fill.minY, 1);
    EXPECT_EQ(fill.maxX, 3);
    EXPECT_EQ(fill.maxY, 2);
}

TEST(FloodFill, DiagonalsJoinOnlyWithConnectivity) {
    struct Case {
        uint8_t connectivity;
        int16_t filled;
    } cases[] = {{0, 4}, {1, 8}};
    for (const Case& c : cases) {
        // The two blocks of four touch only at the corner between (1, 1) and (2, 2), hence 4 or 4
        // + 4 = 8. The rows are made anew for each case because a fill overwrites them.
        std::vector<std::string> rows{"..##", "..##", "##..", "##.."};
        ByteFill fill(rows, c.connectivity);
        EXPECT_EQ(fill.fill(PackSquare(0, 0)), c.filled) << int(c.connectivity);
    }
}

TEST(FloodFill, FillsAroundAWall) {
    std::vector<std::string> rows{".....", ".###.", ".#.#.", ".###.", "....."};
    ByteFill fill(rows, 0);
    // Of 25 squares, 8 are wall and 1 is the pocket, which leaves 16. A square counted twice where
    // the two sides meet would raise the number.
    EXPECT_EQ(fill.fill(PackSquare(0, 0)), 16);
    EXPECT_EQ(rows[2][2], '.') << "the enclosed pocket is not reached";
}

TEST_F(PathSearchTest, StraightLineOnOpenGround) {
    draw({"........",
          ".S....G.",
          "........"});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    SmartPointer path = searchTo(tank, fGoalX, fGoalY);
    ASSERT_TRUE(path);
    // From x = 1 to x = 6 there are five steps, each of direction 2, east.
    EXPECT_EQ(directions(path.as<GroundPath>()), "22222");
    EXPECT_EQ(path.as<GroundPath>()->x_end, fGoalX);
}

TEST_F(PathSearchTest, GoesThroughTheGapInAWall) {
    draw({"....#....",
          ".S..#..G.",
          "....#....",
          "....#....",
          ".........",
          "....#...."});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    SmartPointer path = searchTo(tank, fGoalX, fGoalY);
    ASSERT_TRUE(path);
    auto* ground = path.as<GroundPath>();
    EXPECT_EQ(endOf(ground, fStartX, fStartY), std::make_pair(fGoalX, fGoalY));
    // Every square visited is passable and the route crosses the wall at the gap (4, 4).
    int x = fStartX, y = fStartY;
    bool throughGap = false;
    // The path holds steps rather than squares, so positions are added up from the start. A move
    // cost of 0 means the square cannot be entered.
    for (int i = 0; i < ground->stepCount(); ++i) {
        x += ground->step(i).dx;
        y += ground->step(i).dy;
        EXPECT_NE(GetSquareMoveCost(kTank, kKitRed, x, y, 0), 0) << x << "," << y;
        if (x == 4) throughGap = (y == 4);
    }
    EXPECT_TRUE(throughGap);
    // The best route: three diagonals down to the gap row, then three up: cost 6 x 6 = 36.
    EXPECT_EQ(ground->stepCount(), 6);
}

TEST_F(PathSearchTest, WalledInGoalHasNoPath) {
    // The goal (5, 2) is dry land with water on all eight sides, so the failure comes from finding
    // no way in, not from the goal itself.
    draw({".......",
          ".S..~~~",
          "....~G~",
          "....~~~"});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    EXPECT_FALSE(searchTo(tank, fGoalX, fGoalY));
}

TEST_F(PathSearchTest, SameRequestTwiceGivesTheSameSteps) {
    draw({"..........",
          ".S...#....",
          ".....#....",
          "..#..#..#.",
          "..#.....#G"});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    SmartPointer first = searchTo(tank, fGoalX, fGoalY);
    SmartPointer second = searchTo(tank, fGoalX, fGoalY);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(directions(first.as<GroundPath>()), directions(second.as<GroundPath>()));
    EXPECT_EQ(endOf(first.as<GroundPath>(), fStartX, fStartY), std::make_pair(fGoalX, fGoalY));
}

TEST_F(PathSearchTest, SeenEnemyBlocksOnlyWithTheFlag) {
    draw({"~~~~~",
          "S...G",
          "~~~~~"});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    UNITINFO* enemy = place(kTank, kKitGreen, 2, 1);
    // The enemy stands in a corridor one square wide with no way round it. It is marked as seen by
    // red, the case in which the flag makes it block.
    enemy->visible_to[kKitRed] = 1;
    EXPECT_TRUE(searchTo(tank, fGoalX, fGoalY, 0));
    EXPECT_FALSE(searchTo(tank, fGoalX, fGoalY, kBlockOtherTeams));
}

TEST_F(PathSearchTest, PathIsCutAtTheMaximumCost) {
    draw({"S.......G"});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    // Grid, search and path are made step by step here so that a cost limit can be handed to
    // buildPath.
    BuildPassabilityGrid(tank, gPathGrid, 0, 0, 0, 0, gMapWidth, gMapHeight);
    PathSearch search(gPathGrid, fStartX, fStartY, fGoalX, fGoalY, {{int16_t(fGoalX), int16_t(fGoalY)}}, false);
    while (search.round()) {
    }
    SmartPointer cut = search.buildPath(int16_t(fGoalX), 0, 10);
    ASSERT_TRUE(cut);
    // Costs before each step: 0, 4, 8 (below 10); the step reaching 12 is the last one.
    EXPECT_EQ(cut.as<GroundPath>()->stepCount(), 3);
    // The steps end at x = 3, yet x_end still names the destination, x = 8.
    EXPECT_EQ(cut.as<GroundPath>()->x_end, fGoalX);
}

TEST_F(PathSearchTest, ProbeTowardNorthWestTurnsFromNorth) {
    draw({"G.......",
          "........",
          "........",
          ".S......"});
    MapByteGrid grid(gMapWidth, gMapHeight);
    // Each square gets cost 4 by hand, whatever the drawing says. The seed mark is added with OR
    // so that the goal keeps its cost and the front can tell that it has met it.
    for (int x = 0; x < gMapWidth; ++x)
        for (int y = 0; y < gMapHeight; ++y) grid[x][y] = 4;
    grid[0][0] |= kGridSeed;
    SearchFront front(grid, 0, 0, false);
    front.probe(1, 3, true);
    EXPECT_TRUE(front.hasMet());
    EXPECT_EQ(front.direction(1, 2), 0);
    // After the step north to (1, 2), the turn to north-west, 7, may come at once, into (0, 1), or
    // one step later, from (1, 1) into (0, 0). Either is accepted.
    EXPECT_EQ(front.direction(0, 0) == 7 || front.direction(0, 1) == 7, true);
}

TEST_F(PathSearchTest, ReachabilityLeavesAOneSquareCorridor) {
    draw({"~~~~~",
          "~~.~~",
          "~~S~~",
          "~~.~~",
          "~...~",
          "~~~~~"});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    ReachabilityMap map(tank, 0, 0, -1);
    EXPECT_TRUE(map.canReach(fStartX, fStartY));
    EXPECT_TRUE(map.canReach(2, 1));
    EXPECT_TRUE(map.canReach(1, 4)) << "squares below the unit are reached";
    EXPECT_FALSE(map.canReach(0, 0));
}

TEST_F(PathSearchTest, ProxyOnlySquaresAreNotReachable) {
    draw({"S.~~.."});
    UNITINFO* tank = place(kTank, kKitRed, int16_t(fStartX), int16_t(fStartY));
    // The proxy carries the tank over the water at x = 2 and 3, but squares which only the proxy
    // can enter are not reported as reachable for the tank.
    ReachabilityMap map(tank, 0, 0, kSeaTransport);
    EXPECT_TRUE(map.canReach(1, 0));
    EXPECT_FALSE(map.canReach(2, 0));
    EXPECT_TRUE(map.canReach(5, 0)) << "beyond the water, carried by the proxy";
}

}  // namespace

namespace {
TEST_F(PathSearchTest, LongOpenRouteNeedsManyRounds) {
    makeMap(40, 40);
    UNITINFO* tank = place(kTank, kKitRed, 1, 1);
    BuildPassabilityGrid(tank, gPathGrid, 0, 0, 0, 0, gMapWidth, gMapHeight);
    // This must follow BuildPassabilityGrid, which fills the grid over the map.
    gPathGrid[1][1] = 2;
    PathSearch search(gPathGrid, 1, 1, 38, 30, {{38, 30}}, false);
    int rounds = 0;
    while (search.round()) ++rounds;
    // At 6 for a diagonal and 4 for a straight step, the route costs 29 x 6 + 8 x 4 = 206, far
    // below this limit, so nothing is cut off.
    SmartPointer path = search.buildPath(38, 30, 0x7FFF);
    ASSERT_TRUE(path);
    EXPECT_EQ(endOf(path.as<GroundPath>(), 1, 1), std::make_pair(38, 30));
    // The goal is 37 squares east and 29 south: 29 diagonal and 8 straight steps, 37 in all, the
    // fewest possible.
    EXPECT_EQ(path.as<GroundPath>()->stepCount(), 37);
    EXPECT_GT(rounds, 0) << rounds;
}
}  // namespace
