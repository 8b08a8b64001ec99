#include <gtest/gtest.h>

#include <map>

#include "world/floodfill.h"
#include "tests/world/worldkit.h"
#include "world/lineofsight.h"

namespace {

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
    int32_t lastHighest = 0;
    int32_t lastSlope = 0;
};

class LineOfSightScan : public WorldKit {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        makeMap(40, 40);
    }
};

TEST_F(LineOfSightScan, DiscSizesAwayFromTheEdges) {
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
    CountingVisitor wide;
    wide.scan(PackSquare(20, 20), 9, false);
    CountingVisitor again;
    again.scan(PackSquare(20, 20), 4, false);
    EXPECT_EQ(first.order, again.order);
}

TEST_F(LineOfSightScan, FlatNeighbourSlopes) {
    CountingVisitor visitor;
    visitor.scan(PackSquare(20, 20), 1, true);
    EXPECT_EQ(visitor.lastHighest, -(kEyeHeight << 16));
    EXPECT_EQ(visitor.lastSlope, 0);
}

}  // namespace
