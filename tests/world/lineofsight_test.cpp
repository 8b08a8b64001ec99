/*
 * Checks which squares a line-of-sight scan visits, in what order, and which heights and slopes it
 * reports. The scan calls visitSquare back for each square in range, and the two visitor classes
 * here record those calls so that the tests can compare them. Scans with a false third argument
 * are used for counts and order; those with true are used for heights, which come from the global
 * corner heights.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "world/floodfill.h"
#include "tests/world/worldkit.h"
#include "world/gamestate.h"
#include "world/lineofsight.h"
#include "world/unitmovement.h"

namespace {

// visits counts calls by square and order keeps their sequence. When both have the same size, no
// square was visited twice.
class CountingVisitor : public LineOfSightClass {
public:
    void visitSquare(uint32_t square, int32_t highest, int32_t slope) override {
        ++visits[square];
        order.push_back(square);
        lastHighest = highest;
        lastSlope = slope;
    }
    std::map<uint32_t, int> visits;
    std::vector<uint32_t> order;
    // Overwritten by each visit, so after a scan these two describe the last square visited.
    int32_t lastHighest = 0;
    int32_t lastSlope = 0;
};

class LineOfSightScan : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        // A radius of 12 about (20, 20) covers 8 to 32 on both axes, which stays clear of the
        // edges.
        makeMap(40, 40);
    }
};

TEST_F(LineOfSightScan, DiscSizesAwayFromTheEdges) {
    // The disc holds the squares with x² + y² <= radius²: radius 1 gives the centre and four
    // neighbours, and radius 2 adds four diagonals and four squares two away, 13 in all.
    struct Case {
        int radius;
        size_t squares;
    } cases[] = {{0, 1}, {1, 5}, {2, 13}, {5, 81}, {12, 441}};
    for (const Case& c : cases) {
        CountingVisitor visitor;
        visitor.scan(PackSquare(20, 20), c.radius, false);
        EXPECT_EQ(visitor.visits.size(), c.squares) << c.radius;
        EXPECT_EQ(visitor.order.size(), c.squares) << "each square once, radius " << c.radius;
    }
}

TEST_F(LineOfSightScan, CornerVisitsTheOnMapQuarterOnce) {
    CountingVisitor visitor;
    // The columns x = 0 to 5 hold 6, 5, 5, 5, 4 and 1 squares, 26 together.
    visitor.scan(PackSquare(0, 0), 5, false);
    for (auto [square, count] : visitor.visits) {
        EXPECT_EQ(count, 1);
        EXPECT_GE(SquareX(square), 0);
        EXPECT_GE(SquareY(square), 0);
    }
    // Offsets with x, y >= 0 and x² + y² <= 25.
    EXPECT_EQ(visitor.visits.size(), 26u);
}

TEST_F(LineOfSightScan, OrderDoesNotDependOnEarlierScans) {
    CountingVisitor first;
    first.scan(PackSquare(20, 20), 4, false);
    // Each scan has its own visitor, so a wider scan could disturb the later one only through
    // something they share.
    CountingVisitor wide;
    wide.scan(PackSquare(20, 20), 9, false);
    CountingVisitor again;
    again.scan(PackSquare(20, 20), 4, false);
    EXPECT_EQ(first.order, again.order);
}

TEST_F(LineOfSightScan, FlatNeighbourSlopes) {
    CountingVisitor visitor;
    visitor.scan(PackSquare(20, 20), 1, true);
    // Heights are relative to the eye and have 16 fractional bits, so flat ground lies kEyeHeight
    // below it.
    EXPECT_EQ(visitor.lastHighest, -(kEyeHeight << 16));
    EXPECT_EQ(visitor.lastSlope, 0);
}

/** Records what a height scan tells of each square; optionally starts another scan (about
 *  another centre) from inside one of its visits. */
class SlopeRecorder : public LineOfSightClass {
public:
    void visitSquare(uint32_t square, int32_t highest, int32_t slope) override {
        seen.push_back({square, highest, slope});
        if (nestAt == square) {
            // Cleared before the inner scan starts, so this recorder starts it once only.
            nestAt = 0;
            inner = std::make_unique<SlopeRecorder>();
            inner->scan(PackSquare(5, 30), 1, true);
        }
    }
    struct Seen {
        uint32_t square;
        int32_t highest, slope;
        // All three fields count, so comparing two seen vectors also compares the order of the
        // visits.
        bool operator==(const Seen& o) const { return square == o.square && highest == o.highest && slope == o.slope; }
    };
    std::vector<Seen> seen;
    uint32_t nestAt = 0;
    std::unique_ptr<SlopeRecorder> inner;
};

/** The ground height at a square's centre. */
int32_t groundAt(int x, int y) {
    return GetGroundHeight(int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2), int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2));
}

// Squares met on several rays are measured once a scan; a scan started from inside a visit
// of another leaves the outer scan's slopes as they would be alone.
TEST_F(LineOfSightScan, HeightsStayTheSameWhenAScanRunsInsideAnother) {
    std::vector<int16_t> saved = gCornerHeights;
    // 40 by 40 squares have 41 by 41 corners.
    gCornerHeights.assign(size_t(41) * 41, 0);
    // A fixed, uneven pattern from 0 to 96: the first corners get 0, 62 and 27.
    for (size_t i = 0; i < gCornerHeights.size(); ++i) gCornerHeights[i] = int16_t((i * 7919u) % 97u);
    SlopeRecorder alone;
    alone.scan(PackSquare(20, 20), 12, true);
    SlopeRecorder nested;
    nested.nestAt = PackSquare(22, 21);
    nested.scan(PackSquare(20, 20), 12, true);
    ASSERT_TRUE(nested.inner) << "the inner scan ran";
    EXPECT_TRUE(nested.seen == alone.seen);
    // A neighbour's slope is its rise from the centre (the eye's height cancels out).
    ASSERT_EQ(nested.inner->seen.size(), 5u);
    // Entry 0 is the centre itself, which has no rise to compare.
    for (size_t k = 1; k < nested.inner->seen.size(); ++k) {
        const uint32_t square = nested.inner->seen[k].square;
        EXPECT_EQ(nested.inner->seen[k].slope, (groundAt(SquareX(square), SquareY(square)) - groundAt(5, 30)) * 65536)
            << SquareX(square) << "," << SquareY(square);
    }
    bool sloped = false;
    // On level ground the comparison above would hold without proving anything, so at least one
    // slope has to differ from zero.
    for (const SlopeRecorder::Seen& seen : alone.seen) sloped = sloped || seen.slope != 0;
    EXPECT_TRUE(sloped) << "the heights shape the slopes";
    gCornerHeights = saved;
}

}  // namespace
