#include <gtest/gtest.h>

#include <vector>

#include "tests/world/movekit.h"
#include "world/unit.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

constexpr Pixel kPath = 0x07E0;
constexpr Pixel kTurnEnd = 0xF800;

class PathDrawTest : public MoveKit {
protected:
    void SetUp() override {
        MoveKit::SetUp();
        fPixels.assign(size_t(kSize) * kSize, 0);
        fView.pixels = fPixels.data();
        fView.pitch = kSize;
        fView.clipLeft = 0;
        fView.clipTop = 0;
        fView.clipRight = kSize - 1;
        fView.clipBottom = kSize - 1;
        fView.mapLeft = 0;
        fView.mapTop = 0;
        fView.mapRight = kSize;
        fView.mapBottom = kSize;
        fView.pathColour = kPath;
        fView.turnEndColour = kTurnEnd;
    }
    Pixel at(int x, int y) const { return fPixels[size_t(y) * kSize + size_t(x)]; }
    /** The colour of the tip of an east arrow drawn at the centre of square (sx, 2). */
    Pixel eastTip(int sx) const { return at(sx * 64 + 32 + 10, 2 * 64 + 32); }

    static constexpr int kSize = 512;
    std::vector<Pixel> fPixels;
    PathDrawView fView;
};

TEST_F(PathDrawTest, ArrowsTurnColourWhereTheTurnsPointsRunOut) {
    UNITINFO* u = mover(kTank, kKitRed, 1, 2);
    auto* values = new UnitValues(*u->base_values.as<UnitValues>());
    values->speed = 2;
    u->base_values = values;
    u->speed = 2;
    u->move_fraction = 0;
    GroundPath path(5, 2);
    for (int i = 0; i < 4; ++i) path.addStep(1, 0);
    path.drawPath(u, fView);
    EXPECT_EQ(eastTip(1), kPath);     // first square: 4 of 8 quarters
    EXPECT_EQ(eastTip(2), kPath);     // second: 8 of 8
    EXPECT_EQ(eastTip(3), kTurnEnd);  // the next turn's squares
    EXPECT_EQ(eastTip(5), kTurnEnd);  // the end square repeats the last arrow
    EXPECT_EQ(eastTip(6), 0);
}

TEST_F(PathDrawTest, ArrowIsClampedIntoTheClipRectangle) {
    fView.clipRight = 100;
    DrawPathArrow(fView, 2, 98, 50, kPath);  // the tip would lie at 108
    EXPECT_EQ(at(100, 50), kPath);
    for (int x = 101; x < 120; ++x) EXPECT_EQ(at(x, 50), 0) << x;
}

TEST_F(PathDrawTest, ViewWithoutAScaleDrawsNothing) {
    UNITINFO* u = mover(kTank, kKitRed, 1, 2);
    GroundPath path(3, 2);
    path.addStep(1, 0);
    path.addStep(1, 0);
    fView.scale = 0;
    path.drawPath(u, fView);
    DrawPathArrow(fView, 2, 100, 100, kPath);
    AirPath flight(u, 2, 0, 2, u->x, u->y, 3, 2);
    flight.drawPath(u, fView);
    for (Pixel p : fPixels) ASSERT_EQ(p, 0);
}

TEST_F(PathDrawTest, FlightArrowsFollowTheLine) {
    UNITINFO* f = mover(kFighter, kKitRed, 1, 2);
    f->speed = 1;
    AirPath flight(f, 3, 0, 3, f->x, f->y, 4, 2);
    flight.drawPath(f, fView);
    EXPECT_EQ(eastTip(1), kPath);     // one point: the first square
    EXPECT_EQ(eastTip(2), kTurnEnd);  // then the count runs out
    EXPECT_NE(eastTip(4), 0);         // the end of the line gets its arrow
    EXPECT_EQ(eastTip(5), 0);
}

}  // namespace
