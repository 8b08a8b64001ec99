/*
 * Puts a running game screen around a test and turns a screen point into a click whose input codes
 * can be checked. startScreen comes first, then any number of clicks; TearDown undoes the start
 * before the base fixture removes the library.
 */
#include "tests/ui/screenfixture.h"

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/winmain.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/syssync.h"
#include "ui/gamescreen.h"

void ScreenUiTest::startScreen() {
    bool existed = false;
    if (!gDisplayMutex) {
        gDisplayMutex = sysNamedMutexCreate("VRK95_DISPLAY_MUTEX", false, &existed);
        fOwnDisplayMutex = true;
    }
    ASSERT_EQ(StartScreen(), kStartScreenOk);
    mouseShow();  // the library's pointer takes no input while hidden
}

void ScreenUiTest::TearDown() {
    sysRunExitHandlers();  // the service thread and the sound mutex
    gScreenMainWindow = 0;
    if (fOwnDisplayMutex) {
        sysNamedMutexClose(gDisplayMutex);
        gDisplayMutex = nullptr;
        fOwnDisplayMutex = false;
    }
    UiTest::TearDown();
}

std::vector<int32_t> ScreenUiTest::click(int32_t x, int32_t y) {
    int32_t cx = 0, cy = 0;
    mouseGetPosition(&cx, &cy);
    // Injected motion is relative: from x 100 to x 320 it is 220. The two polls below discard
    // whatever the movement produces.
    sysInjectMouseMotion(x - cx, y - cy);
    inputPoll();
    inputPoll();
    std::vector<int32_t> codes;
    const auto read = [&codes] {
        for (int32_t c = inputPoll(); c != kInputNone; c = inputPoll())
            if (c != kInputMouseButton) codes.push_back(c);
    };
    sysInjectMouseButton(0, true);
    read();
    // The list keeps growing after this copy, so the result holds the press codes followed by the
    // release codes.
    fPressCodes = codes;
    sysInjectMouseButton(0, false);
    read();
    return codes;
}
