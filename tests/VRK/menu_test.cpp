#include <gtest/gtest.h>

#include <vector>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/menu.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "platform/sysinput.h"
#include "platform/systime.h"
#include "tests/VRK/libfixture.h"

namespace {

// DirectInput key numbers.
constexpr uint8_t kAlt = 0x38, kF = 0x21, kE = 0x12, kA = 0x1E, kEnter = 0x1C, kEsc = 0x01;
constexpr uint8_t kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD;
constexpr int32_t kAltF = 256 + 0x21, kAltE = 256 + 0x12;

const char* const kFileItems[] = {"Open", "", "Save", "Quit"};
const char* const kEditItems[] = {"Cut", "Copy"};

class Menus : public LibraryTest {
protected:
    void tap(uint8_t key) {
        sysInjectKey(key, true);
        sysInjectKey(key, false);
    }
    void altTap(uint8_t key) {
        sysInjectKey(kAlt, true);
        tap(key);
        sysInjectKey(kAlt, false);
    }
    /** The codes the input loop gives for what is queued (passes that read a modifier or a
     *  key release give -1 and are left out). */
    std::vector<int32_t> codes() {
        std::vector<int32_t> out;
        for (int i = 0; i < 2 * kInputRingSize; ++i) {
            int32_t c = inputPoll();
            if (c != kInputNone) out.push_back(c);
        }
        return out;
    }
    /** A window at (50, 40) with a bar of two menus, File (Alt+F) and Edit (Alt+E). */
    int32_t windowWithBar() {
        int32_t w = windowCreate(50, 40, 300, 200, 0, 0);
        const MenuDef menus[] = {
            {ScreenRect{4, 2, 40, 12}, kAltF, 4, kFileItems, 4, 0x1F, kWindowColorDefault},
            {ScreenRect{50, 2, 90, 12}, kAltE, 50, kEditItems, 2, 0x1F, kWindowColorDefault},
        };
        EXPECT_EQ(menuBarCreate(w, ScreenRect{0, 0, 299, 14}, menus, 2, 0, 0x1F), 0);
        windowDraw(w);
        return w;
    }
};

TEST_F(Menus, WithoutMenuBarsCodesPassUnchanged) {
    windowCreate(0, 0, 100, 100, 0, 0);
    tap(kA);
    tap(kEnter);
    tap(kEsc);
    altTap(kF);
    EXPECT_EQ(codes(), (std::vector<int32_t>{'a', 13, 27, kAltF}));
}

TEST_F(Menus, AHotKeyOpensItsMenuAndTheArrowsStopAtTheEdges) {
    windowWithBar();
    struct Case {
        uint8_t hotKey;
        std::vector<uint8_t> keys;
        std::vector<int32_t> codes;  // the hot key of the menu chosen from, then the item
    };
    const Case cases[] = {
        {kF, {kDown, kDown, kEnter}, {kAltF, 2}},               // the separator is skipped
        {kF, {kDown, kUp, kUp, kEnter}, {kAltF, 0}},            // Up on the first item stays
        {kF, {kDown, kDown, kDown, kDown, kDown, kEnter}, {kAltF, 3}},  // Down on the last stays
        {kF, {kLeft, kDown, kEnter}, {kAltF, 0}},               // no menu left of the first
        {kF, {kRight, kDown, kDown, kEnter}, {kAltE, 1}},       // on to Edit
        {kE, {kRight, kDown, kEnter}, {kAltE, 0}},              // no menu right of the last
        {kE, {kLeft, kUp, kEnter}, {kAltF, 3}},                 // Up with nothing selected: the last
        {kF, {kDown, kEsc}, {}},                                // cancelled
        {kF, {kEnter}, {}},                                     // Enter with nothing selected
    };
    for (const auto& c : cases) {
        altTap(c.hotKey);
        for (uint8_t k : c.keys) tap(k);
        EXPECT_EQ(codes(), c.codes) << "case " << (&c - cases);
        EXPECT_EQ(windowCount(), 2) << "the list is closed";
    }
}

TEST_F(Menus, TheItemIndexIsMarkedAndNeverTakenForAHotKey) {
    windowWithBar();
    altTap(kF);
    tap(kDown);
    tap(kDown);
    tap(kEnter);
    int32_t first = kInputNone;
    while (first == kInputNone) first = inputPoll();
    EXPECT_EQ(first, kAltF);
    EXPECT_FALSE(menuCodeIsItem());
    EXPECT_EQ(inputPoll(), 2);
    EXPECT_TRUE(menuCodeIsItem());
    EXPECT_EQ(inputPoll(), kInputNone);
    EXPECT_FALSE(menuCodeIsItem());
}

TEST_F(Menus, TheTitleIsHighlightedWhileItsMenuIsOpen) {
    int32_t w = windowWithBar();
    Pixel* buffer = windowGetBuffer(w);
    buffer[5 * 300 + 10] = 0;  // inside File's title: colour A
    altTap(kF);
    tap(kEsc);
    // While open the title's colours are exchanged; closing exchanges them back.
    static Pixel seen = 0;
    seen = 0;
    inputAddBackgroundProcess([] {
        if (windowCount() == 3) seen = windowGetBuffer(1)[5 * 300 + 10];
    });
    codes();
    EXPECT_EQ(seen, 0x1F);
    EXPECT_EQ(buffer[5 * 300 + 10], 0);
}

int gMouseStep = 0;
int32_t gTargetX = 0, gTargetY = 0;
/** From the first pass with the list open: moves onto the target, presses, lets go. */
void clickScript() {
    if (gMouseStep == 0 && windowCount() != 3) return;
    int32_t x, y;
    mouseGetPosition(&x, &y);
    ++gMouseStep;
    if (gMouseStep == 1) sysInjectMouseMotion(gTargetX - x, gTargetY - y);
    if (gMouseStep == 3) sysInjectMouseButton(0, true);
    if (gMouseStep == 4) sysInjectMouseButton(0, false);
}

TEST_F(Menus, AClickChoosesTheItemUnderTheMouseOrSwitchesMenus) {
    windowWithBar();
    mouseShow();
    int32_t fontHeight = gTextHeight();
    // The File list opens at (54, 55); its items start 8 pixels down.
    struct Case {
        int32_t x, y;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        // The press ends the menu; its release arrives with the queued index, which wins.
        {60, 55 + 8 + 2 * fontHeight + 1, {kAltF, 2}},
        {60, 55 + 8 + 1 * fontHeight + 1, {kInputMouseButton}},  // a separator: nothing chosen
        {300, 300, {kInputMouseButton}},                         // outside the list
    };
    for (const auto& c : cases) {
        gMouseStep = 0;
        gTargetX = c.x;
        gTargetY = c.y;
        inputAddBackgroundProcess(clickScript);
        altTap(kF);
        EXPECT_EQ(codes(), c.codes) << c.y;
        inputRemoveBackgroundProcess(clickScript);
        EXPECT_EQ(windowCount(), 2);
    }
}

TEST_F(Menus, AMessageWindowClosesAfterThreeSeconds) {
    int32_t id = messageShow("Saved");
    ASSERT_GT(id, 0);
    ScreenRect r;
    windowGetRect(id, &r);
    EXPECT_EQ(r.top, 119);
    EXPECT_EQ((r.left + r.right + 1) / 2, kScreenWidth / 2);
    EXPECT_EQ(r.bottom - r.top + 1, gTextHeight() + 32);
    sysClockAdvance(2999);
    inputPoll();
    EXPECT_NE(windowGet(id), nullptr);
    sysClockAdvance(1);
    inputPoll();
    EXPECT_EQ(windowGet(id), nullptr);
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(Menus, MessagesTakeFiveSlotsAndExpireOldestFirst) {
    const int32_t slotY[kMessageSlots] = {119, 178, 237, 296, 355};
    int32_t ids[kMessageSlots];
    for (int i = 0; i < kMessageSlots; ++i) {
        ids[i] = messageShow("note");
        ASSERT_GT(ids[i], 0);
        ScreenRect r;
        windowGetRect(ids[i], &r);
        EXPECT_EQ(r.top, slotY[i]);
        sysClockAdvance(1000);
    }
    EXPECT_EQ(messageShow("one too many"), -1);
    inputPoll();  // the first three are 3000 ms old or more now
    EXPECT_EQ(messageCount(), 2);
    int32_t again = messageShow("again");
    ScreenRect r;
    windowGetRect(again, &r);
    EXPECT_EQ(r.top, slotY[0]);  // the first free slot
    messageCloseAll();
    EXPECT_EQ(messageCount(), 0);
    EXPECT_EQ(windowCount(), 1);
}

}  // namespace
