// The mouse cursors: loading, frame strips, switching, the attack cursor's hit bar and the
// edge-strip scroll classes.
#include <gtest/gtest.h>

#include "VRK/mouse.h"
#include "core/colortables.h"
#include "tests/ui/uifixture.h"
#include "ui/cursors.h"

namespace {

/** A w x h picture: '.' (its colour key) in the first pixel, '1' elsewhere. */
std::string block(int w, int h) {
    std::string s;
    for (int y = 0; y < h; ++y) {
        if (y) s += '\n';
        for (int x = 0; x < w; ++x) s += (x == 0 && y == 0) ? '.' : '1';
    }
    return s;
}

class CursorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        mouseShow();
    }
    static int32_t cursorWidth() {
        ScreenRect r;
        mouseGetCursorRect(&r);
        return r.right - r.left + 1;
    }
    static int32_t cursorHeight() {
        ScreenRect r;
        mouseGetCursorRect(&r);
        return r.bottom - r.top + 1;
    }
    /** The bar's first row in frame f of cursor n, as 'g' green, 'r' red, '.' transparent. */
    static std::string barRow(int n, int frame) {
        const CursorImage& c = gCursors[n];
        const Pixel* row = c.pixels.get() + (size_t(frame) * c.frameHeight + kCursorBarY) * c.width;
        std::string s;
        for (int x = 0; x < c.width; ++x) {
            const Pixel p = row[x];
            s += p == PixelFromRgb(0, 255, 0) ? 'g' : p == PixelFromRgb(255, 0, 0) ? 'r' : p == c.pixels[0] ? '.' : '1';
        }
        return s;
    }
};

TEST_F(CursorTest, PicturesLoadWithTheirHotSpotAndStripsBecomeFrames) {
    addImage(CursorResourceId(kCursorPointer), block(10, 12), 1, 2);
    addImage(CursorResourceId(kCursorMove), block(32, 128), 16, 30);
    addImage(CursorResourceId(kCursorNoOrder), block(32, 64));  // twice as tall: one frame
    openResources();
    LoadCursors();
    EXPECT_EQ(GetCursorShape(), kCursorNone);
    const CursorImage& pointer = gCursors[kCursorPointer];
    EXPECT_EQ(pointer.width, 10);
    EXPECT_EQ(pointer.frameHeight, 12);
    EXPECT_EQ(pointer.hotX, 1);
    EXPECT_EQ(pointer.hotY, 2);
    EXPECT_EQ(pointer.frames, 1);
    EXPECT_EQ(gCursors[kCursorMove].frames, 4);
    EXPECT_EQ(gCursors[kCursorMove].frameHeight, 32);
    EXPECT_EQ(gCursors[kCursorNoOrder].frames, 1);
    EXPECT_EQ(gCursors[kCursorNoOrder].frameHeight, 64);
    EXPECT_EQ(gCursors[kCursorFire].pixels, nullptr);  // absent picture
}

TEST_F(CursorTest, SettingTheSameCursorTwiceCallsTheLibraryOnce) {
    addImage(CursorResourceId(kCursorPointer), block(10, 12));
    addImage(CursorResourceId(kCursorMove), block(32, 128));
    openResources();
    LoadCursors();
    SetCursorShape(kCursorPointer);
    EXPECT_EQ(GetCursorShape(), kCursorPointer);
    EXPECT_EQ(cursorWidth(), 10);
    // Someone else changes the library's shape; the same number again leaves it alone.
    mouseSetShape(nullptr, 0, 0, 0, 0, 0, 0);
    const int32_t other = cursorWidth();
    SetCursorShape(kCursorPointer);
    EXPECT_EQ(cursorWidth(), other);
    SetCursorShape(kCursorMove);  // an animated one: one 32 x 32 frame shows
    EXPECT_EQ(cursorWidth(), 32);
    EXPECT_EQ(cursorHeight(), 32);
    // A cursor without a picture becomes current, and the library keeps what it shows.
    SetCursorShape(kCursorFire);
    EXPECT_EQ(GetCursorShape(), kCursorFire);
    EXPECT_EQ(cursorHeight(), 32);
}

TEST_F(CursorTest, TheHitBarShowsWhatStaysAndWhatAShotTakes) {
    addImage(CursorResourceId(kCursorAttack), block(40, 36));
    addImage(CursorResourceId(kCursorPlace), block(37, 75));  // two frames of 37 x 37
    addImage(CursorResourceId(kCursorFire), block(36, 36));   // too narrow for the bar
    openResources();
    LoadCursors();
    const std::string pad(kCursorBarX, '1'), tail(40 - kCursorBarX - kCursorBarLength, '1');
    const struct {
        const char* what;
        int32_t value, loss, maximum;
        std::string bar;
    } cases[] = {
        {"loses nothing: all green", 20, 0, 20, std::string(35, 'g')},
        {"a shot would destroy it: all red", 20, 25, 20, std::string(35, 'r')},
        {"half lost of half left", 10, 5, 20, std::string(8, 'g') + std::string(9, 'r') + std::string(18, '.')},
        {"no target: blank", 0, 0, 0, std::string(35, '.')},
        {"above its maximum: kept within the bar", 40, 10, 20, std::string(35, 'g')},
        {"a loss above the maximum", 40, 30, 20, std::string(17, 'g') + std::string(18, 'r')},
    };
    for (const auto& c : cases) {
        DrawCursorBar(c.value, c.loss, c.maximum, kCursorAttack);
        EXPECT_EQ(barRow(kCursorAttack, 0), pad + c.bar + tail) << c.what;
    }
    DrawCursorBar(20, 0, 20, kCursorPlace);
    ASSERT_EQ(gCursors[kCursorPlace].frames, 2);
    EXPECT_EQ(barRow(kCursorPlace, 1), pad + std::string(35, 'g'));
    DrawCursorBar(20, 0, 20, kCursorFire);
    EXPECT_EQ(barRow(kCursorFire, 0), std::string(36, '1'));  // untouched
    DrawProgressCursor(nullptr, nullptr, kCursorAttack);
    EXPECT_EQ(barRow(kCursorAttack, 0), pad + std::string(35, '.') + tail);
}

TEST(EdgeScroll, EachEdgeStripScrollsItsWay) {
    const int expected[][2] = {{35, 2}, {36, 3}, {37, 3}, {38, 4}, {39, 5}, {40, 5}, {41, 6}, {42, 7},
                               {43, 7}, {44, 8}, {45, 9}, {46, 9}, {34, 1}, {47, 1}, {94, 1}, {-1, 1}};
    for (const auto& e : expected) EXPECT_EQ(EdgeScrollClass(e[0]), e[1]) << e[0];
}

}  // namespace
