// The game screen's start-up, its mouse-button poll and its 50 ms service thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "VRK/mouse.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysdisplay.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/soundlock.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "tests/ui/uifixture.h"
#include "ui/controlpanel.h"
#include "ui/gamescreen.h"

namespace {

// Pops until the queue reports nothing left, so a later drain holds only events queued after this
// one.
std::vector<MouseEvent> drain() {
    std::vector<MouseEvent> out;
    MouseEvent e;
    while (PopMouseEvent(&e)) out.push_back(e);
    return out;
}

// Drops the positions, so that a test can compare the order and kind of events alone.
std::vector<int> codes(const std::vector<MouseEvent>& events) {
    std::vector<int> out;
    for (const MouseEvent& e : events) out.push_back(e.code);
    return out;
}

TEST(MouseButtonPoll, LibraryFlagSequencesGiveButtonEvents) {
    // Each case is a series of polls from a cleared state. Codes 1 and 2 are the left and right
    // presses, 16 and 32 their releases, and within one poll the left button's event comes first.
    const struct {
        const char* what;
        std::vector<int> flags;  // one poll each
        std::vector<int> events;
    } cases[] = {
        {"left held, right pressed", {kMouseLeftPressed, kMouseLeftHeld | kMouseRightPressed}, {1, 2}},
        {"both released between polls", {kMouseLeftHeld | kMouseRightHeld, kMouseLeftReleased | kMouseRightReleased},
         {1, 2, 16, 32}},
        {"bit 4 alone counts as left", {kMouseLeftHeld, 0}, {1, 16}},
        {"bit 8 alone counts as right", {kMouseRightHeld}, {2}},
        {"no change gives nothing", {0, 0, 0}, {}},
        {"a press that turns into a hold is one press", {kMouseLeftPressed, kMouseLeftHeld, kMouseLeftHeld}, {1}},
        {"a repeat while held is no new press", {kMouseLeftHeld, kMouseLeftHeld | kMouseLeftPressed}, {1}},
        {"left and right at once: left first", {kMouseLeftPressed | kMouseRightPressed, 0}, {1, 2, 16, 32}},
    };
    for (const auto& c : cases) {
        // Clearing also forgets which buttons were down. Without it the first case would end with
        // both buttons down, and the second case's opening poll would give no presses.
        ClearMouseEvents();
        for (int f : c.flags) ApplyMouseButtonFlags(f, 10, 20);
        EXPECT_EQ(codes(drain()), c.events) << c.what;
    }
}

TEST(MouseButtonPoll, EventsCarryTheHotSpotOfTheirPoll) {
    ClearMouseEvents();
    ApplyMouseButtonFlags(kMouseLeftPressed, 100, 200);
    // A poll without flags releases the left button. Event coordinates have 16 bits, so 70000
    // arrives as 70000 - 65536 = 4464.
    ApplyMouseButtonFlags(0, -5, 70000);
    const std::vector<MouseEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].x, 100);
    EXPECT_EQ(events[0].y, 200);
    EXPECT_EQ(events[1].x, -5);
    EXPECT_EQ(events[1].y, int16_t(70000));
}

class ScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        bool existed = false;
        // The mutex is created only when none exists, and the flag makes TearDown close only what
        // this fixture made.
        if (!gDisplayMutex) {
            gDisplayMutex = sysNamedMutexCreate("VRK95_DISPLAY_MUTEX", false, &existed);
            fOwnDisplayMutex = true;
        }
        ClearMouseEvents();
    }
    void TearDown() override {
        // The handlers run before the mutex is closed and the library goes down, so no service
        // pass can fall into either.
        sysRunExitHandlers();  // stops the service thread, closes the sound mutex
        if (fOwnDisplayMutex) {
            sysNamedMutexClose(gDisplayMutex);
            gDisplayMutex = nullptr;
        }
        UiTest::TearDown();
    }
    /** One pass of the service thread's mouse work, run on this thread. */
    static void pass() {
        mousePoll();
        PollMouseButtons();
    }
    /** Waits (real time, bounded) until the thread has made at least count passes. */
    static bool waitForPasses(uint32_t count) {
        // The wait gives up after 2000 sleeps of 1 ms, so a thread that never advances fails the
        // test instead of hanging it.
        for (int i = 0; i < 2000 && ServiceThreadPasses() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ServiceThreadPasses() >= count;
    }
    bool fOwnDisplayMutex = false;
};

TEST_F(ScreenTest, AClickShorterThanAPassArrivesWhole) {
    mouseShow();
    // Both changes are injected before the first pass, so the press is already over when the
    // polling begins.
    sysInjectMouseButton(0, true);
    sysInjectMouseButton(0, false);
    pass();
    pass();
    EXPECT_EQ(codes(drain()), (std::vector<int>{kMouseLeftDown, kMouseLeftUp}));
}

TEST_F(ScreenTest, AClickTheMainThreadSawFirstStillArrivesOnce) {
    mouseShow();
    sysInjectMouseButton(1, true);
    // This poll takes the press away from the service pass, and the next ones take the release.
    // The passes must still report both, and neither twice.
    mousePoll();  // the input loop's poll on the main thread
    sysInjectMouseButton(1, false);
    mousePoll();
    mousePoll();
    pass();
    pass();
    EXPECT_EQ(codes(drain()), (std::vector<int>{kMouseRightDown, kMouseRightUp}));
}

TEST_F(ScreenTest, AButtonHeldAfterClearingGivesANewDownEvent) {
    mouseShow();
    sysInjectMouseButton(0, true);
    pass();
    pass();
    EXPECT_EQ(codes(drain()), (std::vector<int>{kMouseLeftDown}));
    // The button is still physically down, but the clear resets the remembered state to 0. The
    // next pass therefore sees a fresh press and queues a second down event.
    ClearMouseEvents();
    EXPECT_EQ(LastMouseButtons(), 0);
    pass();
    EXPECT_EQ(codes(drain()), (std::vector<int>{kMouseLeftDown}));
}

TEST_F(ScreenTest, StartingBindsEveryRegionToTheScreenWindow) {
    ASSERT_EQ(StartScreen(), kStartScreenOk);
    const int32_t screen = GetScreenWindow();
    ASSERT_GE(screen, 0);
    EXPECT_EQ(windowGetWidth(screen), 640);
    EXPECT_EQ(windowGetHeight(screen), 480);
    Pixel* buffer = windowGetBuffer(screen);
    for (int layout = 0; layout < kScreenLayoutCount; ++layout) {
        for (int n = 0; n < kLayoutRegionCount; ++n) {
            // Each region points at its own top left pixel inside the window's 640 wide buffer:
            // top 2 and left 5 would give offset 1285. A left of -1 marks a region the layout
            // lacks, which keeps the window but has null pixels.
            const DrawTarget& r = gScreenLayouts[layout][n];
            EXPECT_EQ(r.window, screen);
            if (r.left == -1)
                EXPECT_EQ(r.pixels, nullptr) << layout << " " << n;
            else
                EXPECT_EQ(r.pixels, buffer + r.top * 640 + r.left) << layout << " " << n;
        }
    }
    EXPECT_NE(gScreenMainWindow, 0);
    EXPECT_NE(gSoundMutex, nullptr);
    EXPECT_TRUE(ServiceThreadRunning());
    EXPECT_STREQ(windowGetTitle(), "Q.E.L. 2");
}

TEST_F(ScreenTest, WithTheFiftyWindowsUsedUpTheStartFailsWithThree) {
    // Creates windows until the library refuses, so that StartScreen finds no slot. The failed
    // start must leave neither a thread nor a sound mutex behind.
    while (windowCreate(0, 0, 8, 8, 0, 0) >= 0) {
    }
    EXPECT_EQ(StartScreen(), kStartScreenNoWindow);
    EXPECT_FALSE(ServiceThreadRunning());
    EXPECT_EQ(gSoundMutex, nullptr);
}

TEST_F(ScreenTest, AWindowWithoutPixelsFailsWithFour) {
    // The library makes every window it creates with a buffer; its root window has none.
    EXPECT_EQ(BindScreenRegions(windowAtSlot(0)), kStartScreenNoBuffer);
    // A negative window is reported as missing and not as one without a buffer.
    EXPECT_EQ(BindScreenRegions(-1), kStartScreenNoWindow);
}

TEST_F(ScreenTest, ClearingTheScreenBlanksTheWholeWindow) {
    ASSERT_EQ(StartScreen(), kStartScreenOk);
    const int32_t screen = GetScreenWindow();
    Pixel* buffer = windowGetBuffer(screen);
    std::fill(buffer, buffer + 640 * 480, Pixel(0x1234));
    windowDraw(screen);
    // Checks that the fill reached the display, so the zeros counted later can only come from
    // ClearScreen.
    ASSERT_EQ(sysDisplayReadback()[640 * 479 + 639], 0x1234);
    ClearScreen();
    const std::vector<uint16_t> frame = sysDisplayReadback();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), 640 * 480);
}

TEST_F(ScreenTest, TheThreadMakesAPassForEachFiftyVirtualMilliseconds) {
    // The count is not taken to start at 0, so the tests that start the thread measure from its
    // value before the start.
    const uint32_t earlier = ServiceThreadPasses();
    ASSERT_EQ(StartScreen(), kStartScreenOk);
    ASSERT_TRUE(waitForPasses(earlier + 1));
    const uint32_t first = ServiceThreadPasses();
    // Real time passes here while the virtual clock stands still, which gives a wrongly timed pass
    // the chance to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ServiceThreadPasses(), first);  // the clock stands still, and so does the thread
    const uint32_t before = sysTicks();
    // 200 ms at 50 ms a pass is exactly four passes. The sleep after the wait would reveal a
    // fifth.
    sysClockAdvance(200);
    ASSERT_TRUE(waitForPasses(first + 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ServiceThreadPasses(), first + 4);
    EXPECT_EQ(sysTicks() - before, 200u);  // the thread never moves the clock
}

TEST_F(ScreenTest, NoPassAfterTheExitHandler) {
    const uint32_t earlier = ServiceThreadPasses();
    ASSERT_EQ(StartScreen(), kStartScreenOk);
    ASSERT_TRUE(waitForPasses(earlier + 1));
    sysRunExitHandlers();
    EXPECT_FALSE(ServiceThreadRunning());
    EXPECT_EQ(gSoundMutex, nullptr);
    const uint32_t stopped = ServiceThreadPasses();
    // A running thread would make ten passes for these 500 ms.
    sysClockAdvance(500);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ServiceThreadPasses(), stopped);
}

TEST_F(ScreenTest, TheThreadTurnsButtonsIntoQueuedEvents) {
    mouseShow();
    const uint32_t earlier = ServiceThreadPasses();
    ASSERT_EQ(StartScreen(), kStartScreenOk);
    ASSERT_TRUE(waitForPasses(earlier + 1));
    const uint32_t first = ServiceThreadPasses();
    sysInjectMouseButton(0, true);
    sysInjectMouseButton(0, false);
    // 100 virtual ms bring two passes, as many as the tests above make by hand for a whole click.
    sysClockAdvance(100);
    ASSERT_TRUE(waitForPasses(first + 2));
    EXPECT_EQ(codes(drain()), (std::vector<int>{kMouseLeftDown, kMouseLeftUp}));
}

TEST(MouseQueueThreads, AppendingTakingAndClearingFromTwoThreads) {
    ClearMouseEvents();
    constexpr int kRounds = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        // Even rounds press and odd rounds release, so a round queues at most one event. After a
        // clear, a release may find no button down and queue nothing.
        for (int i = 0; i < kRounds; ++i) ApplyMouseButtonFlags((i & 1) ? 0 : kMouseLeftPressed, i & 0x7FFF, 0);
        done = true;
    });
    int taken = 0, clears = 0;
    MouseEvent e;
    while (!done) {
        if (PopMouseEvent(&e)) {
            ++taken;
            EXPECT_TRUE(e.code == kMouseLeftDown || e.code == kMouseLeftUp);
        }
        // The first clear comes at 996 events taken. It repeats on each turn of the loop until
        // another event is popped, so clears can far exceed the number of times 997 is reached.
        if ((taken + 1) % 997 == 0) {
            ClearMouseEvents();
            ++clears;
        }
    }
    // The producer may finish with events still queued, so the rest are taken after the join, when
    // no other thread appends.
    producer.join();
    while (PopMouseEvent(&e)) ++taken;
    EXPECT_GT(taken, 0);
    EXPECT_LE(taken, kRounds + clears);
}

}  // namespace
