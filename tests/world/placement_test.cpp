/*
 * Checks what follows from a unit's place and facing: its pixel position, its entries in the unit
 * lists, the image shown, the screen rectangles of body and shadow, and the projection of map
 * points to the screen. Most tests place a unit, change one thing and compare the result with
 * numbers worked out by hand. Image sets and the main view are globals, so the fixture saves them
 * and restores them in TearDown. Squares are 64 pixels wide, and facings count clockwise from 0
 * for north.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/fakes/gamescreen_fake.h"
#include "tests/fakes/ui_fake.h"
#include "tests/world/worldkit.h"
#include "ui/dirtyrects.h"
#include "world/neighbours.h"
#include "world/placement.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitmovement.h"
#include "world/unitpath.h"

namespace {


class PlacementTest : public WorldKit {
protected:
    // The type table holds bare pointers into fBody and fShadow, which are destroyed with the
    // fixture. The old pointers are put back first, since the table outlives the test.
    void TearDown() override {
        for (auto& [type, images, shadows] : fSavedSets) {
            gUnitTypes[type].images = images;
            gUnitTypes[type].shadowImages = shadows;
        }
        gMainView = fSavedView;
        gAllSquaresVisible = 0;
        WorldKit::TearDown();
    }

    /** One-frame image sets for the type: a body frame w x h with hot spot (hx, hy) and a
     *  shadow frame of the same size with its own hot spot. */
    void giveImages(int32_t type, int w, int h, int hx, int hy, int shx, int shy) {
        // The old pointers must be saved before they are replaced below.
        fSavedSets.push_back({type, gUnitTypes[type].images, gUnitTypes[type].shadowImages});
        fBody = frameSet(true, w, h, hx, hy);
        fShadow = frameSet(false, w, h, shx, shy);
        gUnitTypes[type].images = fBody.data();
        gUnitTypes[type].shadowImages = fShadow.data();
    }

    static std::vector<uint8_t> frameSet(bool body, int w, int h, int hx, int hy) {
        std::vector<uint8_t> set;
        // Writes the low byte first. Negative hot spots keep their two's complement form: -20
        // becomes 0xEC, 0xFF and reads back as a signed 16-bit -20.
        auto put16 = [&](int v) {
            set.push_back(uint8_t(v & 0xFF));
            set.push_back(uint8_t((v >> 8) & 0xFF));
        };
        put16(1);
        if (body) put16(0);  // palette number
        // The offset counts from the start of the set, and its own four bytes still lie ahead of
        // the frame. A body set gives 4 + 4 = 8; a shadow set, which has no palette number, gives
        // 2 + 4 = 6.
        const int offset = int(set.size()) + 4;
        put16(offset);
        put16(0);
        for (int v : {w, h, hx, hy}) put16(v);
        return set;
    }

    std::vector<std::tuple<int32_t, uint8_t*, uint8_t*>> fSavedSets;
    // Copied when the fixture is constructed, before a test body can change the view.
    MapViewState fSavedView = gMainView;
    std::vector<uint8_t> fBody;
    std::vector<uint8_t> fShadow;
};

TEST_F(PlacementTest, PlacingOnASquareCentresTheUnit) {
    UNITINFO* tank = place(kTank, kKitRed, 0, 0);
    // The held reference keeps the tank alive when remove takes it off the map, so that placeAt
    // can put it back.
    fHeld.emplace_back(tank);
    remove(tank);
    tank->placeAt(3, 4, true);
    // The centre of square (3, 4) is (3 x 64 + 32, 4 x 64 + 32) = (224, 288).
    EXPECT_EQ(std::make_pair(tank->x, tank->y), std::make_pair(int16_t(224), int16_t(288)));
    EXPECT_EQ(std::make_pair(tank->grid_x, tank->grid_y), std::make_pair(int16_t(3), int16_t(4)));

    UNITINFO* plant = place(kKitFactory, kKitRed, 0, 0);
    fHeld.emplace_back(plant);
    remove(plant);
    plant->placeAt(3, 4, true);
    // A building of 2 x 2 squares is centred on its whole block, 31 pixels further on each axis,
    // while its grid position stays the upper left square.
    EXPECT_EQ(std::make_pair(plant->x, plant->y), std::make_pair(int16_t(255), int16_t(319)));
    EXPECT_EQ(std::make_pair(plant->grid_x, plant->grid_y), std::make_pair(int16_t(3), int16_t(4)));
    // The unit placed last comes first in the list of a square.
    EXPECT_EQ(unitsAt(3, 4), (std::vector<UNITINFO*>{plant, tank}));
    EXPECT_EQ(listedCount(tank), 2);  // its list and the drawing order
}

TEST_F(PlacementTest, MovingToASquareFollowsThePlacementRule) {
    // The centre of the 2 x 2 block of square (3, 5): (3 x 64 + 32 + 31, 5 x 64 + 32 + 31).
    UNITINFO* plant = place(kKitFactory, kKitRed, 0, 0);
    // The unit is already on the map at (0, 0), so this is a move, and the lists must follow it to
    // the new square.
    PlaceUnitAt(plant, 3, 5);
    EXPECT_EQ(std::make_pair(plant->x, plant->y), std::make_pair(int16_t(255), int16_t(383)));
    UNITINFO* tank = place(kTank, kKitRed, 0, 0);
    PlaceUnitAt(tank, 3, 5);
    EXPECT_EQ(std::make_pair(tank->x, tank->y), std::make_pair(int16_t(224), int16_t(352)));
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(PlacementTest, TurningGoesOneNotchTheShorterWay) {
    // Facings wrap at 8. From 6 to 1 is three notches up through 7 and 0, against five down, so
    // the next facing is 7; from 1 to 6 the shorter way is down, to 0.
    struct Case {
        uint8_t from, to, next;
    } cases[] = {
        {0, 4, 7},  // a half turn goes down
        {0, 3, 1}, {0, 5, 7}, {6, 1, 7}, {1, 6, 0}, {7, 0, 0}, {2, 2, 2},
    };
    for (const Case& c : cases) {
        UNITINFO* u = place(kTank, kKitRed, 1, 1);
        u->setFacing(c.from);
        // The result tells whether the unit had still to turn when called. From 7 to 0 it is true
        // although this very notch completes the turn.
        const bool turning = u->turnToward(c.to);
        EXPECT_EQ(turning, c.from != c.to) << int(c.from) << "->" << int(c.to);
        EXPECT_EQ(u->angle, c.next) << int(c.from) << "->" << int(c.to);
        remove(u);
    }
}

TEST_F(PlacementTest, RealTimeTurningWaitsForItsDelay) {
    gPlayMode = kPlayRealTime;
    gGameSpeed = 10;
    UNITINFO* u = place(kTank, kKitRed, 1, 1);
    u->max_speed = 8;
    u->turn_delay = 0;
    EXPECT_TRUE(u->turnToward(2));
    EXPECT_EQ(u->angle, 1);
    EXPECT_EQ(u->turn_delay, 40);  // 320 / 8
    // At game speed 10 a delay of 40 lasts four calls: three leave the unit at angle 1 and the
    // fourth, after the loop, turns it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(u->turnToward(2));
        EXPECT_EQ(u->angle, 1);
    }
    EXPECT_TRUE(u->turnToward(2));
    EXPECT_EQ(u->angle, 2);
    u->max_speed = -3;  // no speed to pace by: the default delay
    // With the delay cleared the next call turns at once, and the delay it sets can be read.
    u->turn_delay = 0;
    EXPECT_TRUE(u->turnToward(4));
    EXPECT_EQ(u->angle, 3);
    EXPECT_EQ(u->turn_delay, 20);
    gPlayMode = kPlayTurnBased;
}

TEST_F(PlacementTest, FacingKeepsTheImageGroup) {
    UNITINFO* u = place(kTank, kKitRed, 1, 1);
    u->angle = 1;
    u->image_index = 17;
    u->setFacing(5);
    // Image 17 at angle 1 belongs to the group starting at 16, so facing 5 shows 16 + 5 = 21.
    EXPECT_EQ(u->image_index, 21);
    EXPECT_EQ(u->angle, 5);
}

TEST_F(PlacementTest, MissileTurnsAtOnceInSixteenDirections) {
    UNITINFO* missile = place(kTankPlasmaBall, kKitRed, 1, 1);
    ASSERT_TRUE(missile->flags & kMissileUnit);
    missile->image_base = 0;
    missile->setFacing(2);
    // One call covers the whole way from 2 to 14, where a tank would move a single notch. With an
    // image base of 0 the image number equals the angle.
    EXPECT_TRUE(missile->turnToward(14));
    EXPECT_EQ(missile->angle, 14);
    EXPECT_EQ(missile->image_index, 14);
}

TEST_F(PlacementTest, FacingFromADirectionVector) {
    // As y grows southward, (0, -3) points north and gives 0, and (0, 2) points south and gives 4.
    struct Case {
        int dx, dy;
        uint8_t facing;
    } cases[] = {
        {0, -3, 0}, {2, -5, 1}, {7, 0, 2}, {1, 9, 3}, {0, 2, 4}, {-4, 4, 5}, {-1, 0, 6}, {-3, -3, 7},
        {0, 0, 4},   // no direction at all counts as south
        {5, -1, 1},  // only the signs count: a shallow north-east is still north-east
        {-1, 5, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(GetStepDirection(c.dx, c.dy), c.facing) << c.dx << "," << c.dy;
}

TEST_F(PlacementTest, ShadowKeepsItsOwnRectangleOnlyWellApart) {
    giveImages(kTank, 20, 20, 10, 10, -20, -20);  // shadow well to the lower right
    UNITINFO* u = place(kTank, kKitRed, 2, 2);
    u->computeScreenRects();
    // The unit's own square: (128, 128) - (191, 191); the body frame lies inside it.
    EXPECT_EQ(u->image_rect.left, 128);
    // Rectangles include their last pixel, so a square from 128 ends at 128 + 63 = 191. The body
    // frame covers 160 - 2 x 10 = 140 to 179.
    EXPECT_EQ(u->image_rect.bottom, 191);
    // Frames are drawn at double size: the shadow starts at 160 + 2 x 20 = 200.
    EXPECT_EQ(u->shadow_rect.left, 200);
    EXPECT_EQ(u->shadow_rect.top, 200);
    EXPECT_EQ(u->shadow_rect.right, 200 + 39);

    giveImages(kScout, 20, 20, 10, 10, 30, 30);  // shadow starting left of the body
    UNITINFO* v = place(kScout, kKitRed, 2, 2);
    v->computeScreenRects();
    // The shadow runs from 160 - 2 x 30 = 100 to 139 and so overlaps the unit's square, which
    // starts at 128. The two are merged into one rectangle.
    EXPECT_EQ(v->shadow_rect.left, 100);  // the union of both
    EXPECT_EQ(v->shadow_rect.top, 100);
    EXPECT_EQ(v->shadow_rect.right, v->image_rect.right);
    EXPECT_EQ(v->shadow_rect.bottom, v->image_rect.bottom);
}

TEST_F(PlacementTest, UnseenChangesAreNotRedrawn) {
    UNITINFO* u = place(kTank, kKitGreen, 3, 3);
    ResetFakeGameScreen();
    // Cleared after the unit is placed, so that only the image changes below can set it.
    gMapRedrawDue = 0;
    u->setImage(5);
    u->setFacing(3);
    EXPECT_EQ(gMapRedrawDue, 0);
    // Now that the local team sees the unit, the same kind of change asks for a redraw.
    u->visible_to[gLocalTeam] = 1;
    u->setImage(9);
    EXPECT_EQ(gMapRedrawDue, 1);
}

TEST_F(PlacementTest, ImageBaseShowsTheFacingInTheNewRange) {
    UNITINFO* u = place(kTank, kKitRed, 3, 3);
    u->angle = 3;
    u->image_index = 3;
    u->setImageBase(8, 15);
    // The facing is kept and counted from the new base: 8 + 3 = 11. The range 8 to 15 holds eight
    // images, one for each facing.
    EXPECT_EQ(u->image_index, 11);
    EXPECT_EQ(u->image_index_max, 15);
}

TEST_F(PlacementTest, PriorOrdersOfAnEmptyStackAreNone) {
    UNITINFO* u = place(kTank, kKitRed, 3, 3);
    // With nothing stacked there is no entry to read, so the getters answer with these fixed
    // values.
    EXPECT_EQ(u->getPriorOrders(), 27);
    EXPECT_EQ(u->getPriorState(), 50);
}

TEST_F(PlacementTest, ProjectionMovesRectanglesAndScalesRaisedPoints) {
    gMainView.centreX = 320;
    gMainView.centreY = 240;
    // In 16.16 fixed point 0x10000 is 1, so neither factor changes the numbers below.
    gMainView.cosine = 0x10000;
    gMainView.sine = 0x10000;
    gMainView.viewDistance = 1000;
    int16_t x = 420;
    int16_t y = 340;
    ProjectPointToScreen(x, y, 0);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t(420), int16_t(340)));  // no tilt, no height
    ProjectPointToScreen(x, y, 500);  // halfway up to the eye: twice as far from the centre
    EXPECT_EQ(x, 520);
    // The scale is 1000 / (1000 - 500) = 2. The height is taken off the distance from the centre
    // before scaling, which gives 240 - 800 = -560, above the top of the screen.
    EXPECT_EQ(y, 240 + (100 - 500) * 2);
    UnitRect r{300, 200, 340, 280};
    ProjectRectToScreen(r, 0);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.bottom, 280);
    BeginMapDraw();  // inside the second view's drawing nothing changes
    x = 1;
    y = 2;
    ProjectPointToScreen(x, y, 500);
    EndMapDraw();
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t(1), int16_t(2)));
}

}  // namespace
