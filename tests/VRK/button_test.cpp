/*
 * Drives buttons and windows with injected mouse input and checks what comes back: the codes from
 * inputPoll, the callbacks, the button state and the pixels in the window buffer. The fixture's
 * helpers inject an event and then poll, since a code is reported only through a poll and one poll
 * gives one code. A test therefore polls again to collect a second code or to prove that nothing
 * is left. The callback records are globals shared by the tests and are cleared before each one.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "tests/VRK/libfixture.h"

namespace {

constexpr int32_t kButtonW = 40, kButtonH = 20;
// Three different values, so reading a single pixel tells which image the button shows.
constexpr Pixel kUpPixel = 1, kDownPixel = 2, kHoverPixel = 3;

/** A button's four codes: enter, exit, press, release. The tests use codes from 1000 on,
 *  clear of the pause and dump keys (281, 302). */
struct Codes {
    int32_t enter, exit, press, release;
};
// Base 500 gives 500 for enter, 501 for exit, 502 for press and 503 for release; the expected
// codes in the tests are built on this order.
Codes codesFrom(int32_t base) { return Codes{base, base + 1, base + 2, base + 3}; }

std::vector<std::pair<int32_t, int32_t>> gCalls;  // (button id, code) of callbacks
std::vector<int32_t> gRefused;

void recordCall(int32_t id, int32_t code) { gCalls.emplace_back(id, code); }
void recordRefusal(int32_t id) { gRefused.push_back(id); }

// The images are members because buttonCreate is given bare pointers to them; this keeps the
// pixels alive for the whole test body.
class Buttons : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Comes after the base SetUp, which prepares the library the mouse belongs to.
        mouseShow();
        gCalls.clear();
        gRefused.clear();
    }
    // Injection takes a relative motion, so the distance from the present position is sent: from
    // (100, 100) to (130, 130) it is 30, 30. This does not poll, so the caller must do so to get
    // the codes.
    void moveTo(int32_t x, int32_t y) {
        int32_t cx, cy;
        mouseGetPosition(&cx, &cy);
        sysInjectMouseMotion(x - cx, y - cy);
    }
    int32_t moveAndPoll(int32_t x, int32_t y) {
        moveTo(x, y);
        return inputPoll();
    }
    int32_t press() {
        sysInjectMouseButton(0, true);
        return inputPoll();
    }
    int32_t release() {
        sysInjectMouseButton(0, false);
        return inputPoll();
    }
    /** A click on the screen point: the codes of the move (two passes, as leaving one
     *  button and entering the next take one each; -1 left out), then the press and the
     *  release codes. */
    std::vector<int32_t> click(int32_t x, int32_t y) {
        std::vector<int32_t> codes;
        moveTo(x, y);
        for (int i = 0; i < 2; ++i)
            if (int32_t c = inputPoll(); c != kInputNone) codes.push_back(c);
        // Pushed even when they are -1, unlike the codes of the move. The last entry is thus the
        // release and the one before it the press, however many move codes came first.
        codes.push_back(press());
        codes.push_back(release());
        return codes;
    }
    /** An image button at (x, y) of the window with codes from base. */
    int32_t imageButton(int32_t window, int32_t x, int32_t y, int32_t base, uint32_t flags = 0) {
        Codes c = codesFrom(base);
        return buttonCreate(window, x, y, kButtonW, kButtonH, c.enter, c.exit, c.press, c.release, up.data(),
                            down.data(), hover.data(), flags);
    }
    // Takes window coordinates, not screen ones: the buffer's pitch is the window's width.
    Pixel bufferAt(int32_t window, int32_t x, int32_t y) {
        return windowGetBuffer(window)[y * windowGetWidth(window) + x];
    }
    std::vector<Pixel> up = std::vector<Pixel>(kButtonW * kButtonH, kUpPixel);
    std::vector<Pixel> down = std::vector<Pixel>(kButtonW * kButtonH, kDownPixel);
    std::vector<Pixel> hover = std::vector<Pixel>(kButtonW * kButtonH, kHoverPixel);
};

// Window at (100, 100); its button at (20, 20) covers the screen square 120-159, 120-139.
constexpr int32_t kWinX = 100, kWinY = 100, kOnX = 130, kOnY = 130, kOffX = 200, kOffY = 180;

TEST_F(Buttons, PressHoldAndReleaseGiveTheirCodesOnTheClock) {
    int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, 0);
    ASSERT_GT(imageButton(w, 20, 20, 500), 0);
    windowDraw(w);
    // Shows that entering both reports the code and draws the hover image, within the same poll.
    EXPECT_EQ(moveAndPoll(kOnX, kOnY), 500);
    EXPECT_EQ(bufferAt(w, 25, 25), kHoverPixel);
    enum Action { None, Press, Release };
    struct Step {
        uint32_t atMs;  // since the press
        Action action;
        int32_t code;
    };
    // Held, the button gives nothing more; the mouse repeats its press every 250 ms (-2).
    const Step steps[] = {
        {0, Press, 502}, {0, None, kInputNone},     {100, None, kInputNone}, {251, None, kInputMouseButton},
        {400, None, -1}, {502, None, kInputMouseButton}, {600, Release, 503}, {600, None, kInputNone},
    };
    uint32_t start = sysTicks();
    for (const auto& s : steps) {
        // The clock takes an advance, not a time, so the ticks already gone are subtracted: from
        // 251 to 400 it moves by 149. The steps must stay in rising order, as the unsigned
        // difference would wrap. The 400 step gives nothing because less than 250 ms have passed
        // since the repeat at 251.
        sysClockAdvance(start + s.atMs - sysTicks());
        if (s.action == Press) sysInjectMouseButton(0, true);
        if (s.action == Release) sysInjectMouseButton(0, false);
        EXPECT_EQ(inputPoll(), s.code) << "at " << s.atMs << " ms";
        if (s.action == Press) {
            EXPECT_EQ(bufferAt(w, 25, 25), kDownPixel);
        }
    }
    // The mouse is still over the button after the release, so the hover image returns; the up
    // image comes back only on leaving.
    EXPECT_EQ(bufferAt(w, 25, 25), kHoverPixel);
    EXPECT_EQ(moveAndPoll(kOffX, kOffY), 501);
    EXPECT_EQ(bufferAt(w, 25, 25), kUpPixel);
}

TEST_F(Buttons, LeavingWhileHeldCancelsTheReleaseUnlessTheMouseComesBack) {
    int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, 0);
    imageButton(w, 20, 20, 500);
    struct Case {
        bool comeBack;
        std::vector<int32_t> codes;  // after enter and press: leave, (come back), release
    };
    const Case cases[] = {
        {false, {501, kInputMouseButton}},  // the release lands on no button
        {true, {501, 500, 503}},
    };
    for (const auto& c : cases) {
        // Each pass has to begin with the mouse off the button, or there would be no enter code
        // here.
        ASSERT_EQ(moveAndPoll(kOnX, kOnY), 500);
        ASSERT_EQ(press(), 502);
        std::vector<int32_t> got{moveAndPoll(kOffX, kOffY)};
        if (c.comeBack) got.push_back(moveAndPoll(kOnX, kOnY));
        got.push_back(release());
        EXPECT_EQ(got, c.codes) << "come back " << c.comeBack;
        // After the come-back case the mouse is still on the button, so this move takes up its
        // exit code; in the other case it is already off. The next poll proves that nothing leaks
        // into the following pass.
        moveAndPoll(kOffX, kOffY);
        EXPECT_EQ(inputPoll(), kInputNone);
    }
}

TEST_F(Buttons, EnterAndExitFollowTheMouseAcrossWindows) {
    // The windows lie side by side, 100-199 and 200-299 across, so neither hides the other's
    // button.
    int32_t lower = windowCreate(100, 100, 100, 60, 0, 0);
    int32_t upper = windowCreate(200, 100, 100, 60, 0, 0);
    imageButton(lower, 10, 10, 600);  // screen 110-149, 110-129
    imageButton(upper, 10, 10, 700);  // screen 210-249, 110-129
    struct Step {
        int32_t x, y;
        std::vector<int32_t> codes;
    };
    const Step steps[] = {
        {120, 120, {600}},                   // onto the lower window's button
        {220, 120, {601, 700}},              // straight onto the upper window's: exit first
        {130, 120, {701, 600}},              // and back
        {400, 400, {601}},                   // onto no window
        {400, 410, {}},
    };
    for (const auto& s : steps) {
        std::vector<int32_t> got;
        moveTo(s.x, s.y);
        // Going straight from one button to the other needs two polls, 601 and then 700. The third
        // shows that no further code follows.
        for (int i = 0; i < 3; ++i)
            if (int32_t c = inputPoll(); c != kInputNone) got.push_back(c);
        EXPECT_EQ(got, s.codes) << s.x << "," << s.y;
    }
}

TEST_F(Buttons, ARadioGroupKeepsOneMemberDown) {
    int32_t w = windowCreate(0, 0, 300, 100, 0, 0);
    int32_t ids[3];
    for (int i = 0; i < 3; ++i) {
        // Member 0 gets codes from 1000, member 1 from 2000 and member 2 from 3000, so a code
        // names its button. They start at x = 10, 60 and 110, and a click at 20 + 50 * member
        // lands inside.
        ids[i] = imageButton(w, 10 + 50 * i, 10, 1000 * (i + 1), kButtonToggle | kButtonStayDown);
        // Only the release callback is set, so a recorded call can only mean that a member went
        // up.
        buttonSetCallbacks(ids[i], nullptr, nullptr, nullptr, recordCall);
    }
    ASSERT_EQ(buttonMakeRadioGroup(3, ids), 0);
    struct Step {
        int member;         // clicked
        int32_t code;       // the press code it gives on release
        int downAfter;      // the member that is down
        bool partnerCalled; // the raised partner's release callback ran
    };
    // A toggle without change-on-press only looks down when pressed (-2: no code) and
    // goes down on the release; one that stays down ignores a click.
    const Step steps[] = {{0, 1002, 0, false}, {1, 2002, 1, true}, {1, kInputMouseButton, 1, false},
                          {2, 3002, 2, true}};
    for (const auto& s : steps) {
        gCalls.clear();
        auto codes = click(20 + 50 * s.member, 20);
        EXPECT_EQ(codes[codes.size() - 2], kInputMouseButton);
        EXPECT_EQ(codes.back(), s.code) << "member " << s.member;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(buttonIsDown(ids[i]), i == s.downAfter ? 1 : 0) << i;
        if (s.partnerCalled) {
            ASSERT_EQ(gCalls.size(), 1u);
            // Works because each change moves on to the next member. When member 1 goes down, 1000
            // * 1 + 3 = 1003 is the release code of member 0.
            EXPECT_EQ(gCalls[0].second, 1000 * s.downAfter + 3);  // the previous member's release code
        } else {
            EXPECT_TRUE(gCalls.empty());
        }
    }
}

TEST_F(Buttons, AGroupWithAMaximumOfTwoRefusesAThird) {
    int32_t w = windowCreate(0, 0, 300, 100, 0, 0);
    int32_t ids[3];
    for (int i = 0; i < 3; ++i) ids[i] = imageButton(w, 10 + 50 * i, 10, 1000 * (i + 1), kButtonToggle);
    // Two members may be down at once. A click on a third calls recordRefusal with its id and
    // leaves it up.
    ASSERT_EQ(buttonGroupCreate(3, ids, 2, recordRefusal), 0);
    EXPECT_EQ(click(20, 20).back(), 1002);
    EXPECT_EQ(click(70, 20).back(), 2002);
    EXPECT_EQ(click(120, 20).back(), kInputMouseButton);  // refused: no code
    EXPECT_EQ(gRefused, std::vector<int32_t>{ids[2]});
    EXPECT_EQ(buttonIsDown(ids[2]), 0);
    // This click raises the first member, hence its release code 1003. One place is then free, and
    // the third member, refused before, goes down with 3002.
    EXPECT_EQ(click(20, 20).back(), 1003);  // raising one makes room
    EXPECT_EQ(click(120, 20).back(), 3002);
    EXPECT_EQ(buttonIsDown(ids[2]), 1);
}

TEST_F(Buttons, ACallbackKeepsItsCodeOnlyWithFlag40) {
    // Without the flag the enter code is swallowed (-1) and the press leaves only the
    // mouse activity (-2).
    struct Case {
        uint32_t flags;
        int32_t onEnter, onPress;
    };
    const Case cases[] = {{0, kInputNone, kInputMouseButton}, {kButtonCodeWithCallback, 800, 802}};
    for (const auto& c : cases) {
        int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, 0);
        int32_t id = imageButton(w, 20, 20, 800, c.flags);
        buttonSetCallbacks(id, recordCall, nullptr, recordCall, nullptr);
        gCalls.clear();
        EXPECT_EQ(moveAndPoll(kOnX, kOnY), c.onEnter);
        EXPECT_EQ(press(), c.onPress);
        // The callbacks run with the same codes in both cases; the flag changes only what
        // inputPoll returns.
        EXPECT_EQ(gCalls, (std::vector<std::pair<int32_t, int32_t>>{{id, 800}, {id, 802}}));
        release();
        windowDelete(w);
        // Moves away and empties the input after the window is gone, so that the next pass enters
        // its new button afresh and meets no old code.
        moveAndPoll(kOffX + 300, kOffY);
        inputFlush();
    }
}

TEST_F(Buttons, AModalWindowKeepsTheMouseFromTheWindowsBelow) {
    int32_t below = windowCreate(0, 0, 300, 200, 0, 0);
    imageButton(below, 10, 10, 900);    // screen 10-49, 10-29: left uncovered
    imageButton(below, 110, 110, 950);  // screen 110-149, 110-129: under the modal window
    windowCreate(100, 100, 150, 80, 0, kWindowModal);
    struct Case {
        int32_t x, y;
    };
    const Case cases[] = {{20, 20}, {120, 120}};
    for (const auto& c : cases) {
        auto codes = click(c.x, c.y);
        // Two entries mean that the move gave no enter code and that press and release counted as
        // mere mouse activity. This holds for the uncovered button too: the modal window blocks by
        // its state, not by covering.
        EXPECT_EQ(codes, (std::vector<int32_t>{kInputMouseButton, kInputMouseButton})) << c.x;
    }
}

TEST_F(Buttons, DisabledButtonsAreSilentAndDisablingTheHoveredOneExitsIt) {
    int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, 0);
    int32_t id = imageButton(w, 20, 20, 500);
    std::vector<Pixel> grey(kButtonW * kButtonH, 9);
    buttonSetDisabledImages(id, grey.data(), nullptr, nullptr);
    EXPECT_EQ(moveAndPoll(kOnX, kOnY), 500);
    buttonDisable(id);
    // The mouse has not moved: the poll itself notices that the hovered button is disabled and
    // reports the exit, and the grey image is then showing.
    EXPECT_EQ(inputPoll(), 501);
    EXPECT_EQ(bufferAt(w, 25, 25), 9);
    EXPECT_EQ(press(), kInputMouseButton);
    EXPECT_EQ(release(), kInputMouseButton);
    buttonEnable(id);
    // Enabling draws the up image at once, before a poll. The next poll finds the mouse already
    // there and gives the enter code again.
    EXPECT_EQ(bufferAt(w, 25, 25), kUpPixel);
    EXPECT_EQ(inputPoll(), 500);
}

TEST_F(Buttons, TogglesFollowTheirFlags) {
    struct Case {
        // The first list begins with the enter code 500. The second has no move code because the
        // mouse is still on the button.
        uint32_t flags;
        std::vector<int32_t> firstClick, secondClick;  // move, press, release codes
    };
    const Case cases[] = {
        {kButtonToggle, {500, kInputMouseButton, 502}, {kInputMouseButton, 503}},
        {kButtonToggle | kButtonToggleOnPress, {500, 502, kInputMouseButton}, {503, kInputMouseButton}},
        {kButtonToggle | kButtonStayDown, {500, kInputMouseButton, 502}, {kInputMouseButton, kInputMouseButton}},
    };
    for (const auto& c : cases) {
        int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, 0);
        int32_t id = imageButton(w, 20, 20, 500, c.flags);
        EXPECT_EQ(click(kOnX, kOnY), c.firstClick) << c.flags;
        EXPECT_EQ(buttonIsDown(id), 1);
        EXPECT_EQ(click(kOnX, kOnY), c.secondClick) << c.flags;
        // The & binds tighter than the ?:, so this tests the flag: a button that stays down
        // ignores the second click, the others go up.
        EXPECT_EQ(buttonIsDown(id), c.flags & kButtonStayDown ? 1 : 0);
        windowDelete(w);
        moveAndPoll(kOffX + 300, kOffY);
        inputFlush();
    }
}

TEST_F(Buttons, SetDownChangesAToggleAndQueuesItsCodeOnlyWhenAsked) {
    int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, 0);
    int32_t toggle = imageButton(w, 20, 20, 500, kButtonToggle);
    int32_t plain = imageButton(w, 100, 20, 600);
    // A button without the toggle flag has no lasting down state to set, so the call fails.
    EXPECT_EQ(buttonSetDown(plain, 1, 1), -1);
    // The last argument decides whether a code is queued. With 0 the state and the image change
    // silently; with 1, as below, the next poll returns 503.
    EXPECT_EQ(buttonSetDown(toggle, 1, 0), 0);
    EXPECT_EQ(buttonIsDown(toggle), 1);
    EXPECT_EQ(bufferAt(w, 25, 25), kDownPixel);
    EXPECT_EQ(inputPoll(), kInputNone);
    buttonSetDown(toggle, 0, 1);
    EXPECT_EQ(inputPoll(), 503);
    EXPECT_EQ(bufferAt(w, 25, 25), kUpPixel);
    EXPECT_EQ(buttonIsDown(9999), 0);
}

TEST_F(Buttons, CreationRefusesWhatCannotWork) {
    int32_t w = windowCreate(0, 0, 100, 50, 0, 0);
    EXPECT_EQ(buttonCreate(w, 0, 0, 10, 10, 1, 2, 3, 4, nullptr, down.data(), nullptr, 0), -1);
    // Starting at 70 with a width of 40, the button would end past the window's width of 100. The
    // calls around it fail for a missing up image, an unknown window and window 0.
    EXPECT_EQ(buttonCreate(w, 70, 0, kButtonW, 10, 1, 2, 3, 4, up.data(), nullptr, nullptr, 0), -1);
    EXPECT_EQ(buttonCreate(w + 5, 0, 0, 10, 10, 1, 2, 3, 4, up.data(), nullptr, nullptr, 0), -1);
    EXPECT_EQ(buttonCreate(0, 0, 0, 10, 10, 1, 2, 3, 4, up.data(), nullptr, nullptr, 0), -1);
    int32_t a = imageButton(w, 0, 0, 1);
    int32_t b = imageButton(w, 50, 0, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    const int32_t unknown[] = {a, 77};
    // One unknown id is enough to refuse the whole group, even though the other member exists.
    EXPECT_EQ(buttonGroupCreate(2, unknown, 1, nullptr), -1);
    EXPECT_EQ(buttonDelete(a), 0);
    EXPECT_EQ(buttonDelete(a), -1);
    EXPECT_EQ(imageButton(w, 0, 0, 1), 1);  // the smallest free id again
}

TEST_F(Buttons, ATextButtonIsSizedByItsTextAndDrawn) {
    int32_t w = windowCreate(0, 0, 200, 100, 0, 0);
    // A size of -1 asks for one that fits the text. The codes 11 and 12 are given on press and
    // release, as the click at the end shows.
    int32_t id = buttonCreateText(w, 10, 10, -1, -1, 11, 12, "OK", 0);
    int32_t owner = -1;
    ButtonRecord* b = buttonFind(id, &owner);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(owner, w);
    // The rectangle's edges are inclusive, so right - left is one less than the width.
    EXPECT_EQ(b->rect.right - b->rect.left + 1, gTextWidth("OK") + kTextButtonExtraWidth);
    EXPECT_EQ(b->rect.bottom - b->rect.top + 1, kTestFontHeight + kTextButtonExtraHeight);
    EXPECT_EQ(bufferAt(w, 10, 10), windowStandardColor(kRgb555Black));  // the outline
    EXPECT_EQ(bufferAt(w, 11, 11), windowStandardColor(kRgb555LightEdge));
    EXPECT_EQ(bufferAt(w, 18, 13), windowStandardColor(kRgb555ButtonText));  // the text at 8, 3
    EXPECT_EQ(click(15, 15), (std::vector<int32_t>{11, 12}));
}

TEST_F(Buttons, ThePauseBoxEndsWithItsDoneButton) {
    int32_t box = inputLibraryPauseBox();
    ASSERT_GT(box, 0);
    ScreenRect r;
    windowGetRect(box, &r);
    WindowRecord* w = windowGet(box);
    ASSERT_NE(w->buttons, nullptr);
    const ScreenRect& done = w->buttons->rect;
    // The button's rectangle is relative to its window, so the window's corner is added to reach
    // the centre in screen coordinates.
    int32_t x = r.left + (done.left + done.right) / 2, y = r.top + (done.top + done.bottom) / 2;
    EXPECT_EQ(click(x, y), (std::vector<int32_t>{kInputMouseButton, kKeyEsc}));
    windowDelete(box);
}

TEST_F(Buttons, AClickCaughtByAnotherThreadsPollsReachesTheButtonOnce) {
    int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, 0);
    imageButton(w, 20, 20, 500);
    ASSERT_EQ(moveAndPoll(kOnX, kOnY), 500);
    sysInjectMouseButton(0, true);
    // Joining at once fixes the order: the other thread's poll has seen the press before the
    // release is injected. The main thread has not polled yet, so both events must be kept for it
    // and given out once each.
    std::thread([] { mousePoll(); }).join();
    sysInjectMouseButton(0, false);
    std::thread([] { mousePoll(); }).join();
    EXPECT_EQ(inputPoll(), 502);
    EXPECT_EQ(inputPoll(), 503);
    EXPECT_EQ(inputPoll(), kInputNone);
    // The same on no button: one -2 for the press, one for the release.
    moveAndPoll(kOffX, kOffY);
    sysInjectMouseButton(0, true);
    std::thread([] { mousePoll(); }).join();
    sysInjectMouseButton(0, false);
    std::thread([] { mousePoll(); }).join();
    EXPECT_EQ(inputPoll(), kInputMouseButton);
    EXPECT_EQ(inputPoll(), kInputMouseButton);
    EXPECT_EQ(inputPoll(), kInputNone);
}

// Counts the background runs that see the left button down, so the script can act at a known point
// of the drag.
int gDragStep = 0;
/** Runs inside the drag loop: once the press is seen, moves the mouse, then lets go. */
void dragScript() {
    if (!(mouseGetButtons() & (kMouseLeftPressed | kMouseLeftHeld))) return;
    // The first run leaves the mouse still, the second moves it by 30, 20 and the third lets go.
    // The release must come from here, as the test's own code is waiting inside press() at that
    // time.
    ++gDragStep;
    if (gDragStep == 2) sysInjectMouseMotion(30, 20);
    if (gDragStep == 3) sysInjectMouseButton(0, false);
}

TEST_F(Buttons, APressOnTheEmptyAreaOfADraggableWindowMovesIt) {
    int32_t w = windowCreate(kWinX, kWinY, 200, 100, 0, kWindowDraggable);
    moveAndPoll(kWinX + 10, kWinY + 10);
    gDragStep = 0;
    // Has to be registered before the press, which runs the whole drag, and is removed afterwards
    // so that later polls do not move the mouse.
    inputAddBackgroundProcess(dragScript);
    EXPECT_EQ(press(), kInputMouseButton);
    inputRemoveBackgroundProcess(dragScript);
    ScreenRect r;
    windowGetRect(w, &r);
    EXPECT_EQ(r.left, kWinX + 30);
    EXPECT_EQ(r.top, kWinY + 20);
    EXPECT_EQ(inputPoll(), kInputNone);  // the drag took the release
}

}  // namespace
