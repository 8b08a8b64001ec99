// The modal-loop convention with a fake turn timer and keep-alive, and the press-sound guard.
#include <gtest/gtest.h>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "tests/support/recordingnet.h"
#include "tests/fakes/session_fake.h"
#include "tests/ui/uifixture.h"
#include "ui/gamescreen.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"

namespace {

// A press code sounds unless it repeats the last one with no plain key between. So 0x700D, 'a',
// 0x700D gives two sounds, while -1 and -2 do not end the hold. The plain keys 13 and 27 make no
// sound themselves.
TEST(PressSoundGuard, AHeldOrRepeatedPressSoundsOnce) {
    const struct {
        std::vector<int32_t> codes;
        int sounds;
    } cases[] = {
        {{0x700D, 13}, 1},
        {{0x700D, 0x700D}, 1},
        {{0x700D, 'a', 0x700D}, 2},
        {{0x701B, -1, -2, 0x701B}, 1},  // nothing read and mouse activity are no plain keys
        {{13, 27}, 0},
    };
    for (const auto& c : cases) {
        // The guard remembers the last press, so each case needs a fresh one.
        PressSoundGuard guard;
        int sounds = 0;
        for (int32_t code : c.codes) sounds += guard.shouldSound(code) ? 1 : 0;
        EXPECT_EQ(sounds, c.sounds) << c.codes.size() << " codes from " << c.codes[0];
    }
}

// Tests run a loop for a fixed number of passes and then compare the calls the fake session
// recorded, in order. SetUp() clears that record and starts outside network play.
class ModalLoopTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gFakeSessionCalls.clear();
        gFakeTimerExpired = false;
        gRemotePlay = 0;
    }
    void TearDown() override {
        gRemotePlay = 0;
        UiTest::TearDown();
    }
    /** The network the multiplayer layer polls: how often it was read tells the polls. */
    RecordingNetScope fRecorded;
    /** Runs a loop of the style for the passes and returns the codes it read. */
    std::vector<int32_t> run(const ModalStyle& style, int passes) {
        std::vector<int32_t> codes;
        RunModalLoop(style, [&](int32_t code, ModalLoop&) {
            codes.push_back(code);
            return int(codes.size()) < passes;
        });
        return codes;
    }
};

TEST_F(ModalLoopTest, ARunOutTimerGivesEachVariantsKey) {
    gFakeTimerExpired = true;
    EXPECT_EQ(run(kModalMessageBox, 1), (std::vector<int32_t>{27}));
    EXPECT_EQ(run(kModalUnitStatus, 1), (std::vector<int32_t>{13}));
    // With the timer still run out, this style gets no key in its place and reads the empty queue
    // as it is.
    const ModalStyle waits{0, KeepAlive::kNone, false, false};
    EXPECT_EQ(run(waits, 1), (std::vector<int32_t>{kInputNone})) << "a kind that waits reads on";
    gFakeTimerExpired = false;
    inputPushCode('x');
    // The second pass finds the queue empty; the handler is still called, with kInputNone.
    EXPECT_EQ(run(kModalMessageBox, 2), (std::vector<int32_t>{'x', kInputNone}));
}

TEST_F(ModalLoopTest, TheTimerPausesOnEntryAndResumesOnLeaving) {
    run(kModalBuildMenu, 2);
    // The build menu updates the session on each pass even outside network play, always between
    // the pause and the resume.
    EXPECT_EQ(gFakeSessionCalls, (std::vector<std::string>{"pause", "update", "update", "resume"}));
    gFakeSessionCalls.clear();
    run(kModalMessageBox, 2);
    EXPECT_EQ(gFakeSessionCalls, (std::vector<std::string>{"pause", "resume"})) << "no keep-alive outside network play";
}

TEST_F(ModalLoopTest, OneKeepAlivePerPassOnlyInANetworkGame) {
    gRemotePlay = 1;
    run(kModalMessageBox, 3);
    EXPECT_EQ(gFakeSessionCalls,
              (std::vector<std::string>{"pause", "tick 1 1", "tick 1 1", "tick 1 1", "resume"}));
    gFakeSessionCalls.clear();
    run(kModalUnitStatus, 2);
    EXPECT_EQ(gFakeSessionCalls,
              (std::vector<std::string>{"pause", "update", "tick 0 1", "update", "tick 0 1", "resume"}));
    gFakeSessionCalls.clear();
    // The count starts afresh, so only the passes of the next loop are measured.
    fRecorded.net.receives = 0;
    run(kModalOverMenuScreen, 2);
    EXPECT_EQ(fRecorded.net.receives, 2) << "the network polled once a pass";
    fRecorded.net.receives = 0;
    gFakeSessionCalls.clear();
    run(kModalSettings, 2);
    // Network play is still on here, yet the settings loop neither polls the network nor ticks; it
    // only holds the timer.
    EXPECT_EQ(fRecorded.net.receives, 0);
    EXPECT_EQ(gFakeSessionCalls, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(ModalLoopTest, TheChatMenuKeepsTheGameGoingInEveryGame) {
    // SetUp() left network play off, so these ticks come from the chat style itself.
    run(kModalChat, 2);
    EXPECT_EQ(gFakeSessionCalls, (std::vector<std::string>{"pause", "tick 1 1", "tick 1 1", "resume"}));
}

TEST_F(ModalLoopTest, TheMouseQueueIsEmptyAfterTheLoop) {
    // The handler fills the queue and sets the button state in the last pass, after which it ends
    // the loop. Nothing in the loop can read them any more, so only the clean-up on leaving
    // explains the empty queue.
    RunModalLoop(kModalMessageBox, [](int32_t, ModalLoop&) {
        QueueMouseEvent(MouseEvent{kMouseLeftDown, 3, 4});
        QueueMouseEvent(MouseEvent{kMouseLeftUp, 3, 4});
        ApplyMouseButtonFlags(kMouseLeftPressed, 3, 4);
        return false;
    });
    MouseEvent e;
    EXPECT_FALSE(PopMouseEvent(&e));
    // The remembered button state is reset too; a button still counted as pressed could act on the
    // screen beneath.
    EXPECT_EQ(LastMouseButtons(), 0);
}

TEST(MouseQueue, EventsComeOutOldestFirst) {
    // The queue is shared and this test has no fixture to empty it.
    ClearMouseEvents();
    QueueMouseEvent(MouseEvent{kMouseLeftDown, 1, 2});
    QueueMouseEvent(MouseEvent{kMouseRightDown, 5, 6});
    MouseEvent e;
    ASSERT_TRUE(PopMouseEvent(&e));
    EXPECT_EQ(e.code, kMouseLeftDown);
    EXPECT_EQ(e.x, 1);
    ASSERT_TRUE(PopMouseEvent(&e));
    EXPECT_EQ(e.code, kMouseRightDown);
    EXPECT_EQ(e.y, 6);
    EXPECT_FALSE(PopMouseEvent(&e));
}

TEST(LayoutRegions, OnlyRegionsZeroTo117Exist) {
    EXPECT_EQ(GetLayoutRegion(-1), nullptr);
    // 118 is the first number past the end; numbers outside the table give null instead of a
    // region.
    EXPECT_EQ(GetLayoutRegion(118), nullptr);
    ASSERT_NE(GetLayoutRegion(0), nullptr);
    EXPECT_EQ(GetLayoutRegion(0)->right, 640);
    EXPECT_EQ(GetLayoutRegion(0)->bottom, 480);
    // A region that exists but has no place on the screen is returned with left at -1, so callers
    // have to check for that as well as for null.
    EXPECT_EQ(GetLayoutRegion(9)->left, -1);
}

}  // namespace
