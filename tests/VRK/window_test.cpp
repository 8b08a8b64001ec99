/*
 * Drives the window manager through its public calls and checks the outcome in three places: the
 * ids and slots it hands back, the windows' own pixel buffers, and the pixels read back from the
 * display. Most windows are filled with a distinct solid colour, so a screen pixel tells which
 * window it came from. An id names a window for its lifetime, while a slot is its current place in
 * the stack, with higher slots in front. The rectangle list that splits areas into visible pieces
 * is tested without the fixture, and the text tests look straight into the buffers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VRK/mouse.h"
#include "VRK/rectlist.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "platform/sysdisplay.h"
#include "tests/VRK/libfixture.h"

namespace {

using WindowManager = LibraryTest;

// Must be sized to the whole screen before countingBlit runs, because that function indexes it
// without checking.
std::vector<int> gWrites;  // per screen pixel: how often a blit wrote it

// Has the signature of the real blit so it can be put into gWindowBlit. The source parameters stay
// unnamed since the count depends on the destination alone.
void countingBlit(const Pixel*, int32_t, int32_t, int32_t, int32_t, int32_t width, int32_t height, int32_t screenX,
                  int32_t screenY) {
    for (int32_t y = screenY; y < screenY + height; ++y)
        for (int32_t x = screenX; x < screenX + width; ++x) ++gWrites[y * kScreenWidth + x];
}

// Reads the display, not a window's buffer, so it shows a change once that has really been drawn.
uint16_t screenAt(int x, int y) { return sysDisplayReadback()[y * kScreenWidth + x]; }

// The root window takes id 0, so the count starts at 1 and user ids run from 1 to kMaxWindows - 1.
TEST_F(WindowManager, HoldsFortyNineUserWindowsAndRefusesTheFiftieth) {
    EXPECT_EQ(windowCount(), 1);
    for (int i = 1; i < kMaxWindows; ++i) ASSERT_EQ(windowCreate(i, i, 10, 10, 0, 0), i);
    EXPECT_EQ(windowCreate(0, 0, 10, 10, 0, 0), -1);
    EXPECT_EQ(windowCount(), kMaxWindows);
    // Frees exactly one id in a full table, so the next create can succeed only by reusing it.
    windowDelete(7);
    EXPECT_EQ(windowCreate(0, 0, 10, 10, 0, 0), 7);  // the smallest free id
}

TEST_F(WindowManager, RefusesUnknownIdsAndOversizedWindows) {
    EXPECT_EQ(windowCreate(0, 0, kScreenWidth + 1, 10, 0, 0), -1);
    EXPECT_EQ(windowGetWidth(-1), -1);
    // Ids 33 and 12 were never created, and -1 can never be an id. The getter that returns a
    // pointer reports nullptr where the others report -1.
    EXPECT_EQ(windowGetBuffer(33), nullptr);
    ScreenRect r;
    EXPECT_EQ(windowGetRect(12, &r), -1);
    EXPECT_EQ(windowAtPoint(5, 5), 0);
}

TEST_F(WindowManager, PlacesWindowsOnTheScreenAndOnFourPixelSteps) {
    struct Case {
        int32_t width, x, flags, expectedX;
    };
    // Width 100 at x 600 would run past the right edge, so the window is pushed left until it just
    // fits. Alignment rounds to the nearest multiple of four with the halfway case going up: 5
    // becomes 4, 6 becomes 8.
    const Case cases[] = {
        {kScreenWidth, 10, 0, 0},
        {100, 600, 0, kScreenWidth - 100},
        {100, -20, 0, 0},
        {100, 6, kWindowAlign4, 8},
        {100, 5, kWindowAlign4, 4},
    };
    for (const auto& c : cases) {
        int32_t id = windowCreate(c.x, 0, c.width, 20, 0, c.flags);
        ASSERT_GT(id, 0);
        ScreenRect r;
        windowGetRect(id, &r);
        EXPECT_EQ(r.left, c.expectedX) << c.x;
        // Right edges are inclusive, hence the - 1.
        EXPECT_EQ(r.right, c.expectedX + c.width - 1);
        windowDelete(id);
    }
}

TEST_F(WindowManager, KeepsStayOnTopWindowsAboveOrdinaryOnes) {
    // Created first, yet it ends in slot 3: each ordinary window created later goes in beneath it
    // and pushes it up one slot.
    int32_t top = windowCreate(0, 0, 50, 50, 0, kWindowStayOnTop);
    int32_t a = windowCreate(0, 0, 50, 50, 0, 0);
    int32_t b = windowCreate(0, 0, 50, 50, 0, 0);
    EXPECT_EQ(windowAtSlot(1), a);
    EXPECT_EQ(windowAtSlot(2), b);
    EXPECT_EQ(windowAtSlot(3), top);
    windowShow(a);  // raised, but not past the stay-on-top window
    EXPECT_EQ(windowAtSlot(2), a);
    EXPECT_EQ(windowAtSlot(3), top);
    EXPECT_EQ(windowAtPoint(10, 10), top);
    int32_t background = windowCreate(0, 0, 50, 50, 0, kWindowBackground);
    windowShow(background);  // a background window is never raised
    EXPECT_EQ(windowAtSlot(3), background);
}

TEST_F(WindowManager, RefreshWritesEachPixelOnceFromTheTopMostWindow) {
    int32_t low = windowCreate(10, 10, 200, 150, 0x11, 0);
    int32_t high = windowCreate(100, 50, 200, 150, 0x22, 0);
    // Created last and covering the whole screen, so if hidden windows took part in the refresh,
    // 0x33 would show everywhere.
    int32_t hidden = windowCreate(0, 0, 640, 480, 0x33, kWindowHidden);
    ASSERT_GT(hidden, 0);
    gWrites.assign(kScreenWidth * kScreenHeight, 0);
    VideoBlitFn saved = gWindowBlit;
    // The hook is global. It goes back before the second refresh, whose pixels have to reach the
    // real display to be read.
    gWindowBlit = countingBlit;
    windowRefreshScreenRect(ScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1});
    gWindowBlit = saved;
    // A count of 0 would be a gap between the visible pieces, and 2 an overlap between them.
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) ASSERT_EQ(gWrites[i], 1) << i;

    windowRefreshScreenRect(ScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1});
    EXPECT_EQ(screenAt(5, 5), 0);            // only the root
    EXPECT_EQ(screenAt(20, 20), 0x11);     // the lower window
    EXPECT_EQ(screenAt(150, 100), 0x22);   // overlap: the higher window wins
    EXPECT_EQ(screenAt(250, 180), 0x22);
    // Drawing the lower window never paints under the higher one.
    windowFill(low, 0, 0, 200, 150, 0x44);
    // The low window also covers (150, 100), but that pixel belongs to the higher window and has
    // to keep 0x22.
    windowDraw(low);
    EXPECT_EQ(screenAt(150, 100), 0x22);
    EXPECT_EQ(screenAt(20, 20), 0x44);
    // No redraw is asked for here; the delete itself repaints the area. The point (150, 100) lies
    // in the low window and shows its new fill, while (250, 180) lies outside it and shows the
    // root.
    windowDelete(high);  // what was under it comes back
    EXPECT_EQ(screenAt(150, 100), 0x44);
    EXPECT_EQ(screenAt(250, 180), 0);
}

TEST_F(WindowManager, MovingAWindowRedrawsWhereItWas) {
    int32_t id = windowCreate(0, 0, 40, 40, 0x0F, 0);
    windowDraw(id);
    // The window is not drawn again after the move, so both the uncovered old place and the new
    // one depend on windowMove repainting.
    windowMove(id, 100, 100);
    EXPECT_EQ(screenAt(10, 10), 0);
    EXPECT_EQ(screenAt(110, 110), 0x0F);
}

TEST_F(WindowManager, DeletingAWindowRestoresTheCursorOverIt) {
    mouseShow();
    mouseSetPosition(20, 20);
    mouseHide();
    mouseShow();
    int32_t id = windowCreate(0, 0, 100, 100, 0x12, 0);
    windowDraw(id);
    ScreenRect cursor;
    mouseGetCursorRect(&cursor);
    uint16_t cursorPixel = screenAt(cursor.left, cursor.top);  // the outline colour
    // Proves that the cursor is visible over the window. Without this, the comparison after the
    // delete could pass on plain window pixels.
    EXPECT_NE(cursorPixel, 0x12);
    windowDelete(id);
    EXPECT_EQ(screenAt(cursor.left, cursor.top), cursorPixel);
    EXPECT_EQ(screenAt(60, 60), 0);
}

TEST_F(WindowManager, SecondStartAndMissingTitleAreRefused) {
    EXPECT_EQ(windowInit(videoInit, nullptr, 0), kWindowInitAlreadyStarted);
    // Stopping also forgets the title, which is why the next start fails until windowSetTitle is
    // called again.
    windowExit();
    EXPECT_EQ(windowInit(videoInit, nullptr, 0), kWindowInitNoTitle);
    windowExit();  // twice is harmless
    windowSetTitle("library test");
    EXPECT_EQ(windowInit(videoInit, nullptr, 0), kWindowInitOk);
}

TEST_F(WindowManager, AnotherCopyHoldingTheTitleIsRefused) {
    windowExit();
    bool existed = false;
    // Holding a mutex under the same name is enough to look like another running copy, so no
    // second process is needed.
    SysNamedMutex* other = sysNamedMutexCreate("busy title", true, &existed);
    windowSetTitle("busy title");
    EXPECT_EQ(windowInit(videoInit, nullptr, 0), kWindowInitAnotherCopy);
    sysNamedMutexClose(other);
    windowExit();
    // Puts back the title that was lost with windowExit, so that the next start does not fail for
    // want of one.
    windowSetTitle("library test");
}

TEST(RectList, SubtractLeavesFourPiecesAroundAHole) {
    RectNode* list = rectNodeAlloc();
    *list = RectNode{0, 0, 99, 99, nullptr};
    // The pieces above and below take the full width, and those at the sides just the hole's rows,
    // so no pixel is in two pieces. The areas add up: 4000 + 4000 + 800 + 800 = 9600, which is
    // 10000 less the 400 of the hole.
    rectListSubtract(&list, ScreenRect{40, 40, 59, 59});
    std::vector<ScreenRect> pieces;
    for (RectNode* n = list; n; n = n->next) pieces.push_back({n->left, n->top, n->right, n->bottom});
    ASSERT_EQ(pieces.size(), 4u);
    auto is = [](const ScreenRect& a, const ScreenRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(is(pieces[0], {0, 0, 99, 39}));     // above
    EXPECT_TRUE(is(pieces[1], {0, 60, 99, 99}));    // below
    EXPECT_TRUE(is(pieces[2], {0, 40, 39, 59}));    // left
    EXPECT_TRUE(is(pieces[3], {60, 40, 99, 59}));   // right
    rectListFree(list);
    // If the total is a multiple of ten, a single node not given back would leave a remainder of
    // 9.
    EXPECT_EQ(rectFreeCount() % 10, 0);  // nodes come back to the free list
    rectListFreeAll();
}

}  // namespace

namespace {

using WindowText = LibraryTest;

TEST_F(WindowText, PrintsInTheCurrentFontAndRefusesTextWiderThanTheWindow) {
    int32_t id = windowCreate(0, 0, 40, 20, 0, 0);
    Pixel* buffer = windowGetBuffer(id);
    // "ab" is two 5-pixel boxes with a one-pixel gap after each.
    windowPrint(id, "ab", 0, 2, 3, 0x77);
    // The buffer is indexed by y * 40 + x. The first glyph covers columns 2 to 6, the gap is
    // column 7 and the second glyph starts at 8.
    EXPECT_EQ(buffer[3 * 40 + 2], 0x77);
    EXPECT_EQ(buffer[3 * 40 + 7], 0);     // the gap
    EXPECT_EQ(buffer[3 * 40 + 8], 0x77);  // the second glyph
    EXPECT_EQ(buffer[(3 + kTestFontHeight) * 40 + 2], 0);
    struct Case {
        uint32_t flags;
        bool drawn;
    };
    const Case cases[] = {{0, false}, {kPrintClipWidth, true}};
    for (const auto& c : cases) {
        // Clears what the previous case drew, so a set pixel can come from this print alone.
        windowFill(id, 0, 0, 40, 20, 0);
        // Colour and flags travel in one argument. Eight glyphs of 5 + 1 pixels make 48: without
        // the clip flag nothing at all is drawn, with it the text is drawn up to the edge.
        windowPrint(id, "abcdefgh", 0, 0, 10, 0x55 | c.flags);  // 48 pixels into a 40-pixel window
        EXPECT_EQ(buffer[10 * 40 + 0] == 0x55, c.drawn) << c.flags;
    }
}

TEST_F(WindowText, EmptyLinesBecomeSeparators) {
    int32_t id = windowCreate(0, 0, 60, 40, 0, 0);
    const char* lines[] = {"a", "", "b"};
    windowPrintLines(id, lines, 3, 30, 0, 0, 0x66);
    Pixel* buffer = windowGetBuffer(id);
    // The empty string still takes up a full line. Its separator, a dark row above a light one,
    // sits at half the height of that second line, and "b" starts at twice the font height.
    int32_t sepY = kTestFontHeight + kTestFontHeight / 2;
    EXPECT_EQ(buffer[sepY * 60 + 5], windowStandardColor(kRgb555DarkEdge));
    EXPECT_EQ(buffer[(sepY + 1) * 60 + 5], windowStandardColor(kRgb555LightEdge));
    EXPECT_EQ(buffer[2 * kTestFontHeight * 60], 0x66);
}

}  // namespace
