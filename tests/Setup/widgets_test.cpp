// The installer's list devices and line editor on the headless 8-bit display, with the
// virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Setup/keycodes.h"
#include "Setup/scroll.h"
#include "Setup/widget.h"
#include "Setup/window.h"
#include "platform/systime.h"
#include "tests/Setup/screenfixture.h"

namespace {

// Font 0 of the fixture: 7 pixels high, glyphs 5 wide with 1 pixel spacing.
constexpr int32_t kRowStep = 8;

std::vector<int32_t> gSelections, gSettled, gDoubles;
void onSelection(int32_t row) { gSelections.push_back(row); }
void onSettled(int32_t row) { gSettled.push_back(row); }
void onDouble(int32_t row) { gDoubles.push_back(row); }

class ListTest : public SetupScreenTest {
protected:
    void SetUp() override {
        SetupScreenTest::SetUp();
        gSelections.clear();
        gSettled.clear();
        gDoubles.clear();
        fList = listCreate(10, 10, 200, 3 * kRowStep + 2, 0);
        listSetCallbacks(fList, onSelection, nullptr, nullptr);
        listSetSettledCallback(fList, onSettled);
        listSetDoubleClickCallback(fList, onDouble);
    }
    void TearDown() override {
        listDestroy(fList);
        SetupScreenTest::TearDown();
    }
    void items(const std::vector<const char*>& rows) {
        fRows = rows;
        listSetItems(fList, nullptr, fRows.data(), static_cast<int32_t>(fRows.size()), 0, 5, 6);
    }
    ListDevice* fList = nullptr;
    std::vector<const char*> fRows;
};

TEST_F(ListTest, KeyRunsRepeatAndSettleOnTheClock) {
    items({"alpha", "bravo", "charlie", "delta", "echo"});
    struct Step {
        uint32_t advanceMs;
        int32_t code;
        int32_t selected;
        size_t settled;  // reports of settled rows so far
    };
    const Step steps[] = {
        {0, kCodeDown, 0, 0},      // from no selection: row 0
        {100, kCodeDown, 0, 0},    // held: nothing for 333 ms
        {200, kCodeDown, 0, 0},    //
        {40, kCodeDown, 1, 0},     // 340 ms after the first: one row per event
        {10, kCodeDown, 2, 0},     //
        {10, 'e', 2, 0},           // a letter within the run of arrows is ignored
        {10, kCodeDown, 3, 0},     //
        {334, kCodeNone, 3, 1},    // settled 333 ms after the last key
        {0, kCodeNone, 3, 1},      //
        {0, kCodeUp, 2, 1},        // the repeat flag was cleared by no input: moves at once
    };
    for (const Step& s : steps) {
        sysClockAdvance(s.advanceMs);
        listHandleKey(fList, s.code, kListInputKeys);
        EXPECT_EQ(listGetSelected(fList), s.selected) << s.code;
        EXPECT_EQ(gSettled.size(), s.settled) << s.code;
    }
    EXPECT_EQ(gSettled, std::vector<int32_t>{3});
    EXPECT_EQ(fList->top, 1);  // row 3 scrolled into the three rows shown
}

TEST_F(ListTest, TypeAheadFollowsTheLettersTyped) {
    items({"alpha", "cobalt", "cedar", "dune", "cdrom"});
    EXPECT_EQ(listHandleKey(fList, 'C', kListInputKeys), 1);
    EXPECT_EQ(listGetSelected(fList), 1);  // the first row starting with c
    sysClockAdvance(50);
    EXPECT_EQ(listHandleKey(fList, 'd', kListInputKeys), 1);  // "cd": cdrom, at or below cobalt
    EXPECT_EQ(listGetSelected(fList), 4);
    // A new run after 333 ms: "ce" is cedar.
    sysClockAdvance(400);
    listHandleKey(fList, kCodeNone, kListInputKeys);
    listHandleKey(fList, 'c', kListInputKeys);
    sysClockAdvance(50);
    listHandleKey(fList, 'e', kListInputKeys);
    EXPECT_EQ(listGetSelected(fList), 2);  // cedar
    // Home, End and the page keys change nothing.
    for (int32_t code : {kCodeHome, kCodeEnd, kCodePageUp, kCodePageDown})
        EXPECT_EQ(listHandleKey(fList, code, 0xF), 0);
    EXPECT_EQ(listGetSelected(fList), 2);
}

TEST_F(ListTest, ClicksSelectRowsAndTwoQuickOnesDoubleClick) {
    items({"one", "two"});
    listClickAt(fList, 10 + kRowStep + 1);
    EXPECT_EQ(listGetSelected(fList), 1);
    sysClockAdvance(200);
    listClickAt(fList, 10 + kRowStep + 2);
    EXPECT_EQ(gDoubles, std::vector<int32_t>{1});
    sysClockAdvance(300);
    listClickAt(fList, 10 + kRowStep + 2);
    EXPECT_EQ(gDoubles.size(), 1u);  // too late for a double click
    listClickAt(fList, 10 + 2 * kRowStep + 1);  // below the last row: ignored
    EXPECT_EQ(listGetSelected(fList), 1);
    EXPECT_EQ(gSelections, std::vector<int32_t>{1});
}

TEST_F(ListTest, AnEmptyListDrawsOnlyItsBackground) {
    items({});
    for (int32_t code : {kCodeUp, kCodeDown}) EXPECT_EQ(listHandleKey(fList, code, kListInputKeys), 0);
    EXPECT_EQ(listGetSelected(fList), -1);
    EXPECT_EQ(listSelect(fList, 0), 0);
    EXPECT_EQ(fList->visible, 0);
    EXPECT_EQ(listLastPageSize(fList), 0);
    items({"a", "b", "c", "d", "e"});
    EXPECT_EQ(listLastPageSize(fList), 3);
}

class EditTest : public SetupScreenTest {
protected:
    void start(const char* text, int32_t width = 60, int32_t maximum = 20) {
        std::memset(fText, 0, sizeof fText);
        std::strcpy(fText, text);
        editStart(winCreateField(10, 10, width, 0, kWinAlignLeft, 5, 1), fText, maximum, nullptr, 0);
    }
    void TearDown() override {
        editStop();
        widgetsExit();
        SetupScreenTest::TearDown();
    }
    char fText[32];
};

TEST_F(EditTest, KeySequencesTable) {
    struct Case {
        const char* start;
        std::vector<int32_t> keys;
        const char* text;
        int32_t cursor, first;
    };
    // Glyphs advance 6 pixels: a 60-pixel field shows 10 characters.
    const Case cases[] = {
        {"abc", {kCodeBackspace, 'x', kCodeHome, kCodeDelete}, "bx", 0, 0},
        {"abc", {'d', kCodeEnter, 'e', kCodeEsc}, "abcd", 0, 0},           // Esc after Enter
        {"", {'a', 'b', kCodeEsc}, "", 0, 0},                              // Esc from an empty start
        {"", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b'}, "1234567890ab", 12, 2},  // right edge
        {"1234567890abcd", {kCodeEnd, kCodeHome}, "1234567890abcd", 0, 0},  // back past the first shown
        {"abc", {kCodeTab, 200, 326, 1, kCodeMouseOnly}, "abc", 3, 0},     // only the cursor redrawn
        {"abc", {kCodeLeft, kCodeLeft, kCodeLeft, kCodeLeft, kCodeBackspace}, "abc", 0, 0},
    };
    for (const Case& c : cases) {
        start(c.start);
        for (int32_t key : c.keys) editKey(key);
        const EditState* e = editGetState();
        EXPECT_STREQ(fText, c.text) << c.start;
        EXPECT_EQ(e->cursor, c.cursor) << c.start;
        EXPECT_EQ(e->first, c.first) << c.start;
        editStop();
    }
}

TEST_F(EditTest, DeletingBackToAScrolledLeftEdgeShowsSixteenAgain) {
    start("", 60, 30);
    for (char c : std::string("abcdefghijklmnopqrstuvwxyz")) editKey(c);
    EXPECT_EQ(editGetState()->first, 16);  // the last ten shown, the cursor at the right edge
    for (int i = 0; i < 10; ++i) editKey(kCodeBackspace);
    EXPECT_EQ(editGetState()->cursor, 16);
    EXPECT_EQ(editGetState()->first, 0);  // 16 characters before the cursor shown again
    EXPECT_EQ(editGetState()->shown, 16);
}

TEST_F(EditTest, MaximumLengthAndTheBlinkingCursor) {
    start("", 60, 3);
    for (char c : std::string("abcd")) editKey(c);
    EXPECT_STREQ(fText, "abc");
    const bool before = editGetState()->cursorVisible;
    sysClockAdvance(499);
    editKey(kCodeNone);
    EXPECT_EQ(editGetState()->cursorVisible, before);
    sysClockAdvance(1);
    editKey(kCodeNone);
    EXPECT_NE(editGetState()->cursorVisible, before);
}

TEST_F(SetupScreenTest, ProgressBarCentresAndFillsOneUpdateBehind) {
    std::vector<uint8_t> empty(40 * 6, 20), full(40 * 6, 200), other(41 * 6, 200);
    writePicture("empty.pcx", empty, 40, 6);
    writePicture("full.pcx", full, 40, 6);
    writePicture("other.pcx", other, 41, 6);
    EXPECT_EQ(instProgressCreate("empty.pcx", "other.pcx", -1, -1), 0);  // sizes differ: no bar
    EXPECT_EQ(instProgressCreate("", "full.pcx", 0, 0), 0);
    ASSERT_EQ(instProgressCreate("empty.pcx", "full.pcx", -1, -1), 1);
    const StatusBar* bar = statusBarGet();
    EXPECT_EQ(bar->x, (639 - 40) / 2);
    EXPECT_EQ(bar->y, 479 - 6 - 50);
    instProgressSet(50, 100);
    EXPECT_EQ(bar->filled, 0);  // the previous fraction
    instProgressSet(100, 100);
    EXPECT_EQ(bar->filled, 20);
    instProgressSet(100, 0);  // nothing to copy: full, never a division by zero
    EXPECT_EQ(bar->filled, 40);
    const uint8_t* window = winGetBuffer();
    EXPECT_EQ(window[(bar->y + 2) * 640 + bar->x + 5], 200);
    instProgressDelete();
    EXPECT_FALSE(statusBarGet()->active);
    widgetsExit();
}

}  // namespace
