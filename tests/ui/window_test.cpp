// Windows sized and placed by their background picture, opened on the library.
#include <gtest/gtest.h>

#include "VRK/window.h"
#include "tests/ui/uifixture.h"
#include "ui/gamescreen.h"
#include "ui/window.h"

namespace {

class Windows : public UiTest {};

// Makes picture text with a line break between rows but none after the last, so rows(3, 2, '1') is
// "111\n111".
std::string rows(int w, int h, char c) {
    std::string s;
    for (int y = 0; y < h; ++y) s += (y ? "\n" : "") + std::string(size_t(w), c);
    return s;
}

TEST_F(Windows, APictureIsCentredOnTheScreenAndAWideOneStartsLeftOfIt) {
    // Odd sizes show the rounding: (640 - 101) / 2 is 269 and (480 - 51) / 2 is 214.
    addPicture(kPictureA, rows(101, 51, '1'));
    addPicture(kPictureB, rows(700, 2, '1'));
    openResources();
    const Window centred(kPictureA);
    EXPECT_EQ(centred.width(), 101);
    EXPECT_EQ(centred.height(), 51);
    EXPECT_EQ(centred.x(), (640 - 101) / 2);
    EXPECT_EQ(centred.y(), (480 - 51) / 2);
    const Window wide(kPictureB);
    // The place is not clamped to the screen: (640 - 700) / 2 = -30.
    EXPECT_EQ(wide.x(), -30);
    // With no picture the size is 0, so the corner falls on the middle of the screen.
    const Window none(-1);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.x(), 320);
}

TEST_F(Windows, InARegionTheWindowIsCentredInIt) {
    addPicture(kPictureA, rows(10, 4, '1'));
    openResources();
    // A reference into the shared layout, so the old region is copied first and put back at the
    // end.
    DrawTarget& region = *GetLayoutRegion(5);
    const DrawTarget saved = region;
    // The right and bottom edges are exclusive, giving 41 x 20; the window lands at x = 115, y =
    // 58.
    region = DrawTarget{100, 50, 141, 70, 640, 0, nullptr};
    const Window w(kPictureA, 5);
    EXPECT_EQ(w.x(), (41 - 10) / 2 + 100);
    EXPECT_EQ(w.y(), (20 - 4) / 2 + 50);
    region = saved;
}

TEST_F(Windows, OpeningDrawsTheBackgroundAndClosingDeletesTheWindow) {
    addPicture(kPictureA, "123\n456");
    openResources();
    // Counted first because only the difference matters, whatever windows are already open.
    const int before = windowCount();
    {
        Window w(kPictureA);
        w.open(true);
        ASSERT_GT(w.libraryWindow(), 0);
        EXPECT_EQ(windowCount(), before + 1);
        EXPECT_EQ(windowPicture(w.libraryWindow(), 0, 0, 3, 2), "123\n456");
        DrawTarget t;
        w.getDrawTarget(&t);
        EXPECT_EQ(t.right, 3);
        EXPECT_EQ(t.bottom, 2);
        EXPECT_EQ(t.pitch, 3);
        EXPECT_EQ(t.pixels, windowGetBuffer(w.libraryWindow()));
    }
    // The inner scope has ended, so the window's destructor has run.
    EXPECT_EQ(windowCount(), before);
}

struct PingEvent : Event {
    const uint16_t* typeId() const override { return EventTypeId<PingEvent>(); }
};
struct PongEvent : Event {
    const uint16_t* typeId() const override { return EventTypeId<PongEvent>(); }
};

TEST(Events, EachClassHasItsOwnIdGivenOnFirstUse) {
    // Read before the first typeId() call. Creating events takes no number; the order of the first
    // calls decides who gets which.
    const uint16_t next = gNextEventTypeId;
    PingEvent ping, ping2;
    PongEvent pong;
    const uint16_t pingId = *ping.typeId();
    EXPECT_EQ(pingId, next);
    EXPECT_EQ(*pong.typeId(), next + 1);
    // A second object of the same class gets the same id and does not move the counter.
    EXPECT_EQ(*ping2.typeId(), pingId);
    EXPECT_EQ(gNextEventTypeId, next + 2);
}

}  // namespace
