// The self-destruct arming dialog on the headless screen, answered by injected keys on the
// virtual clock: only Arm and then the red switch answer yes; Esc, or the turn time running
// out before or while the arming animation plays, answer no.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VRK/input.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "tests/fakes/session_fake.h"
#include "tests/ui/screenfixture.h"
#include "ui/modalloop.h"
#include "ui/selfdestruct.h"
#include "world/gamestate.h"

namespace {

constexpr uint8_t kScanEnter = 0x1C, kScanEsc = 0x01;
constexpr int kDialogPicture = 3381;
constexpr int kFirstButtonPicture = 1546, kLastButtonPicture = 1557;

void press(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

/** The turn time runs out once the virtual clock moves past this many milliseconds from
 *  the start of a case (0: it never does on its own). */
uint32_t gExpiresAfterMs = 0;
uint32_t gCaseStart = 0;
void expireOnTheClock(void*) {
    if (gExpiresAfterMs && sysTicks() - gCaseStart >= gExpiresAfterMs) gFakeTimerExpired = true;
}

class SelfDestructTest : public ScreenUiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addPicture(kDialogPicture, SolidPicture(260, 180, '3'));
        for (int id = kFirstButtonPicture; id <= kLastButtonPicture; ++id) addImage(id, SolidPicture(60, 40, '4'));
        openResources();
        startScreen();
        gGameState = kGameStateTurnInPlay;
        gFakeTimerExpired = false;
        gFakeSessionCalls.clear();
        gExpiresAfterMs = 0;
        gCaseStart = sysTicks();
        fTimer = sysTimerStart(1, expireOnTheClock, nullptr);
    }
    void TearDown() override {
        sysTimerStop(fTimer);
        gFakeTimerExpired = false;
        gExpiresAfterMs = 0;
        ScreenUiTest::TearDown();
    }
    int fTimer = 0;
};

TEST_F(SelfDestructTest, AnswersByTheKeysAndTheTurnTime) {
    const struct Case {
        const char* name;
        std::vector<uint8_t> keys;
        bool expiredAtOpen;
        uint32_t expiresAfterMs;  // while the dialog is open (0: never)
        bool answer;
    } cases[] = {
        {"Arm, then the switch", {kScanEnter, kScanEnter}, false, 0, true},
        {"Esc", {kScanEsc}, false, 0, false},
        {"Arm, then Esc at the switch", {kScanEnter, kScanEsc}, false, 0, false},
        {"the time already out", {kScanEnter, kScanEnter}, true, 0, false},
        // The animation shows each of its six frames for 20 ms: 30 ms in, it is playing.
        {"the time running out while arming", {kScanEnter, kScanEnter}, false, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gFakeTimerExpired = c.expiredAtOpen;
        gCaseStart = sysTicks();
        gExpiresAfterMs = c.expiresAfterMs;
        for (uint8_t key : c.keys) press(key);
        EXPECT_EQ(ConfirmSelfDestruct(), c.answer);
        EXPECT_EQ(ModalLoopDepth(), 0);
        // The turn timer was paused while the dialog was open and runs again after it.
        EXPECT_EQ(gFakeSessionCalls, (std::vector<std::string>{"pause", "resume"}));
        gFakeSessionCalls.clear();
        gExpiresAfterMs = 0;
        gFakeTimerExpired = false;
        while (inputPoll() != kInputNone) {
        }
    }
}

}  // namespace
