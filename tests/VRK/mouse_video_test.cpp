/*
 * Drives the mouse and the display through injected input, the virtual clock and read-back of the
 * composed screen. Injected motion and buttons wait until a poll takes them, either directly
 * through the mouse or through the input loop, and the tests then look at the state that this poll
 * left. Time passes only where a test advances it, which makes the repeat of a held button exact.
 * The display tests compare pixels on the screen with those in window buffers, which can differ
 * until something redraws.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/video.h"
#include "platform/sysdisplay.h"
#include "platform/sysinput.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "tests/VRK/libfixture.h"

namespace {

class Mouse : public LibraryTest {
protected:
    // The library has to be running before the cursor can be shown, and a hidden cursor would
    // report no buttons.
    void SetUp() override {
        LibraryTest::SetUp();
        mouseShow();
    }
    int pollButtons() {
        mousePoll();
        return mouseGetButtons();
    }
};

TEST_F(Mouse, HeldButtonRepeatsItsPressEveryQuarterSecond) {
    sysInjectMouseButton(0, true);
    struct Step {
        uint32_t advance;
        int state;
    };
    // The quarter second counts from the last reported press, not from the first. The polls fall
    // at 0, 100, 251, 351, 502 and 753 ms: 351 is only 100 after the repeat at 251, so it gives
    // just the held state, while 502 and 753 are each 251 after the repeat before.
    const Step steps[] = {
        {0, kMouseLeftPressed}, {100, kMouseLeftHeld}, {151, kMouseLeftHeld | kMouseLeftPressed},
        {100, kMouseLeftHeld},  {151, kMouseLeftHeld | kMouseLeftPressed}, {251, kMouseLeftHeld | kMouseLeftPressed},
    };
    for (const auto& s : steps) {
        sysClockAdvance(s.advance);
        EXPECT_EQ(pollButtons(), s.state) << "after " << s.advance;
    }
    sysInjectMouseButton(0, false);
    EXPECT_EQ(pollButtons(), kMouseLeftReleased);
    EXPECT_EQ(pollButtons(), 0);
}

TEST_F(Mouse, AClickBetweenTwoPollsIsSeenOnce) {
    sysInjectMouseButton(1, true);
    sysInjectMouseButton(1, false);
    // Press and release are both waiting by now, yet each poll reports one of them, so a quick
    // click is not lost.
    EXPECT_EQ(pollButtons(), kMouseRightPressed);
    EXPECT_EQ(pollButtons(), kMouseRightReleased);
    EXPECT_EQ(pollButtons(), 0);
}

TEST_F(Mouse, ButtonActivityComesBackFromTheInputLoopWithItsPosition) {
    sysInjectMouseMotion(-100, 30);
    sysInjectMouseButton(0, true);
    EXPECT_EQ(inputPoll(), kInputMouseButton);
    int32_t x, y, ex, ey;
    mouseGetPosition(&x, &y);
    inputGetEventPosition(&ex, &ey);
    EXPECT_EQ(ex, x);
    EXPECT_EQ(ey, y);
    EXPECT_EQ(inputPoll(), kInputNone);  // held, not yet repeated
    sysClockAdvance(251);
    EXPECT_EQ(inputPoll(), kInputMouseButton);
    sysInjectMouseButton(0, false);
    EXPECT_EQ(inputPoll(), kInputMouseButton);
    EXPECT_EQ(inputPoll(), kInputNone);
}

TEST_F(Mouse, APressSeenByAnotherThreadsPollStillReachesTheInputLoop) {
    sysInjectMouseButton(0, true);
    // The join makes sure that the other poll has taken the press before this thread polls. The
    // input loop must then still report it, and just once.
    std::thread service([] { mousePoll(); });
    service.join();
    mousePoll();  // held now; the press was taken by the other poll
    EXPECT_EQ(mouseGetButtons(), kMouseLeftHeld);
    EXPECT_EQ(inputPoll(), kInputMouseButton);
    EXPECT_EQ(inputPoll(), kInputNone);
}

TEST_F(Mouse, TheHotSpotStaysOnTheScreen) {
    static const Pixel shape[16 * 16] = {};
    ASSERT_EQ(mouseSetShape(shape, 16, 16, 16, 5, 7, 0), 0);
    struct Case {
        int dx, dy, x, y;
    };
    // Each case starts where the one before left the mouse. An expected -1 means that this
    // coordinate keeps its value from before the motion.
    const Case cases[] = {{-2000, 0, 0, -1}, {0, -2000, -1, 0}, {5000, 5000, 639, 479}};
    for (const auto& c : cases) {
        int32_t bx, by;
        mouseGetPosition(&bx, &by);
        sysInjectMouseMotion(c.dx, c.dy);
        mousePoll();
        int32_t x, y;
        mouseGetPosition(&x, &y);
        EXPECT_EQ(x, c.x < 0 ? bx : c.x);
        EXPECT_EQ(y, c.y < 0 ? by : c.y);
    }
    mouseSetPosition(-5, 600);
    int32_t x, y;
    mouseGetPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 479);
    // Another hot spot does not move the hot spot on screen.
    mouseSetPosition(100, 100);
    mouseSetShape(nullptr, 0, 0, 0, 0, 0, 0);
    mouseGetPosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
}

TEST_F(Mouse, TheCursorStandsWhereTheDesktopPointerIs) {
    static const Pixel shape[16 * 16] = {};
    ASSERT_EQ(mouseSetShape(shape, 16, 16, 16, 5, 7, 0), 0);
    // The hot spot (not the shape's corner) goes to the pointer's place, which wins over any
    // relative motion of the same poll.
    sysInjectMouseMotion(7, 7);
    sysInjectMousePointer(321, 123);
    mousePoll();
    int32_t x, y;
    mouseGetPosition(&x, &y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    // Without a new place, relative motion moves it on from there.
    sysInjectMouseMotion(5, -3);
    mousePoll();
    mouseGetPosition(&x, &y);
    EXPECT_EQ(x, 326);
    EXPECT_EQ(y, 120);
    // Place and press are taken by the same poll, so the click has to be found at the new place.
    sysInjectMousePointer(639, 0);
    sysInjectMouseButton(0, true);
    EXPECT_EQ(pollButtons(), kMouseLeftPressed);
    mouseGetPosition(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    sysInjectMouseButton(0, false);
    pollButtons();
    mouseSetShape(nullptr, 0, 0, 0, 0, 0, 0);
}

TEST_F(Mouse, AHiddenCursorNeitherMovesNorReportsButtons) {
    mouseHide();
    // Taken after hiding, so that only the poll could change it.
    int32_t bx, by;
    mouseGetPosition(&bx, &by);
    sysInjectMouseMotion(50, 50);
    sysInjectMouseButton(0, true);
    EXPECT_EQ(pollButtons(), 0);
    int32_t x, y;
    mouseGetPosition(&x, &y);
    EXPECT_EQ(x, bx);
    EXPECT_EQ(y, by);
}

TEST_F(Mouse, TheCursorIsDrawnOverTheWindowsAndTakenAway) {
    mouseSetPosition(200, 200);
    mouseHide();
    mouseShow();
    ScreenRect r;
    mouseGetCursorRect(&r);
    auto frame = sysDisplayReadback();
    uint16_t fill = windowStandardColor(kRgb555White);
    // One pixel in from the corner of the cursor's rectangle lies its fill rather than its edge.
    // The frame is stored row by row.
    EXPECT_EQ(frame[(r.top + 1) * kScreenWidth + r.left + 1], fill);
    mouseHide();
    frame = sysDisplayReadback();
    EXPECT_EQ(frame[(r.top + 1) * kScreenWidth + r.left + 1], 0);
}

using Video = LibraryTest;

TEST(VideoFormat, ShiftsFollowTheChannelMasks) {
    struct Case {
        uint32_t r, g, b;
        int rs, gs, bs;
    };
    // A shift moves the top bit of an 8-bit value, bit 7, to the top bit of the mask. Mask 0xF800
    // ends at bit 15, giving 8, and 0x07E0 at bit 10, giving 3. Mask 0x001F ends at bit 4, giving
    // -3, a shift to the right.
    const Case cases[] = {{0xF800, 0x07E0, 0x001F, 8, 3, -3}, {0x7C00, 0x03E0, 0x001F, 7, 2, -3}};
    for (const auto& c : cases) {
        int rs, gs, bs;
        videoComputeShifts(c.r, c.g, c.b, &rs, &gs, &bs);
        EXPECT_EQ(rs, c.rs);
        EXPECT_EQ(gs, c.gs);
        EXPECT_EQ(bs, c.bs);
    }
}

TEST_F(Video, PaletteReadsBackToTheChannelPrecision) {
    uint8_t palette[768];
    // Components are 6-bit values, 0 to 63. A 5-bit channel loses the lowest bit: entry 1 is 21,
    // 28, 35 and reads back as 20, 28, 34.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 7) & 63);
    videoSetPalette(palette);
    const uint8_t* back = videoGetPalette();
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(back[i * 3], palette[i * 3] & ~1) << i;      // 5 red bits
        EXPECT_EQ(back[i * 3 + 1], palette[i * 3 + 1]) << i;   // 6 green bits
        EXPECT_EQ(back[i * 3 + 2], palette[i * 3 + 2] & ~1) << i;
    }
}

TEST_F(Video, SettingAColourRedrawsTheWholeScreen) {
    int32_t id = windowCreate(0, 0, 10, 10, 0x21, 0);
    windowDraw(id);
    windowFill(id, 0, 0, 10, 10, 0x22);  // in the buffer only
    EXPECT_EQ(sysDisplayReadback()[0], 0x21);
    videoSetColor(3, 10, 20, 30);
    EXPECT_EQ(sysDisplayReadback()[0], 0x22);
}

TEST_F(Video, NothingIsBlittedInTheBackgroundAndTheMutexStaysFree) {
    const Pixel source[4] = {0x1F, 0x1F, 0x1F, 0x1F};
    gAppActive = 0;
    videoBlit(source, 2, 2, 0, 0, 2, 2, 300, 300);
    gAppActive = 1;
    EXPECT_EQ(sysDisplayReadback()[300 * kScreenWidth + 300], 0);
    bool locked = false;
    // The lock is tried from another thread, where one left held by this thread would stand in the
    // way. Joining first makes it sound to read the flag.
    std::thread other([&] {
        sysNamedMutexLock(gDisplayMutex);
        locked = true;
        sysNamedMutexUnlock(gDisplayMutex);
    });
    other.join();
    EXPECT_TRUE(locked);
    // Every source pixel equals the key, so nothing may be drawn. The plain blit below shows that
    // the same source and place do work.
    videoBlitKeyed(source, 2, 2, 0, 0, 2, 2, 300, 300, 0x1F);
    EXPECT_EQ(sysDisplayReadback()[300 * kScreenWidth + 300], 0);
    videoBlit(source, 2, 2, 0, 0, 2, 2, 300, 300);
    EXPECT_EQ(sysDisplayReadback()[300 * kScreenWidth + 300], 0x1F);
}

TEST_F(Video, TheScreenDumpWritesAnEightBitBitmapOfTheComposedScreen) {
    int32_t id = windowCreate(0, 0, 64, 32, 0, 0);
    windowDraw(id);
    inputScreenDump();
    std::string bmp = scratch->read("scr00000.bmp");
    // One byte per pixel, after 14 bytes of file header, 40 of bitmap header and 256 palette
    // entries of 4 bytes: 1078. The bit depth is at offset 28.
    ASSERT_EQ(bmp.size(), static_cast<size_t>(640 * 480 + 1078));
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 8);
    inputScreenDump();
    EXPECT_FALSE(scratch->read("scr00001.bmp").empty());
}

}  // namespace
