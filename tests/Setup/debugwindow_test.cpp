// The installer library build's debug window, menu bars and debug-output choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Setup/window.h"
#include "VRK/button.h"
#include "VRK/dialog.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/menu.h"
#include "VRK/setuplib.h"
#include "VRK/window.h"
#include "tests/Setup/dialogscript.h"
#include "tests/Setup/screenfixture.h"

namespace {

using DebugWindowTest = PaletteScreenTest;

/** The rows of a block of a window's buffer. */
std::vector<uint8_t> block(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The id must belong to an open window and the rectangle must lie inside it, since neither is
    // checked. The buffer is row by row: pixel (col, row) is at row * width + col.
    WindowRecord* w = windowGet(window);
    std::vector<uint8_t> out;
    for (int32_t row = y; row < y + height; ++row)
        for (int32_t col = x; col < x + width; ++col) out.push_back(w->buffer[row * w->width + col]);
    return out;
}

// Finds the button by its release handler, so the tests depend on neither its place nor its label.
// Gives -1 when no button has that handler.
int32_t closeButton(int32_t window) {
    for (ButtonRecord* b = windowGet(window)->buttons; b; b = b->next)
        if (b->onRelease == debugWindowClose) return b->id;
    return -1;
}

TEST_F(DebugWindowTest, TheFirstOutputOpensTheWindowOverEverything) {
    ASSERT_EQ(debugWindowId(), -1);
    ASSERT_EQ(debugWindowPrint("hello"), 0);
    const int32_t id = debugWindowId();
    ASSERT_GE(id, 0);
    ScreenRect r{};
    windowGetRect(id, &r);
    EXPECT_EQ(r.left, kDebugWindowX);
    EXPECT_EQ(r.top, kDebugWindowY);
    // The rectangle's right and bottom edges are inclusive, hence the + 1.
    EXPECT_EQ(r.right - r.left + 1, kDebugWindowWidth);
    EXPECT_EQ(r.bottom - r.top + 1, kDebugWindowHeight);
    // A panel made later stays below it.
    ASSERT_GE(winCreate("Panel", 0, 0, 640, 480, 2, 0), 0);
    EXPECT_EQ(windowAtSlot(windowCount() - 1), id);
    int32_t x = 0, y = 0;
    debugWindowCursor(&x, &y);
    // Five equal steps are counted for "hello", which holds only while the fixture's font gives
    // these letters one width.
    EXPECT_EQ(x, kDebugTextLeft + 5 * (gTextCharWidth('h') + gTextSpacing()));
    EXPECT_EQ(y, kDebugTextTop);
}

TEST_F(DebugWindowTest, ALineThatWouldPassTheRightEdgeWraps) {
    const int32_t advance = gTextCharWidth('a') + gTextSpacing();  // 6 with the fixture's font
    // Letter k, counted from 0, starts at the left edge plus k advances and fits while that start
    // plus its width does not pass kDebugWrapX. The division finds the largest such k, and the + 1
    // counts letter 0.
    const int32_t perLine = (kDebugWrapX - gTextCharWidth('a') - kDebugTextLeft) / advance + 1;
    debugWindowPrint(std::string(perLine, 'a').c_str());
    int32_t x = 0, y = 0;
    debugWindowCursor(&x, &y);
    // A line filled to the last place has not wrapped yet; the next letter causes the wrap.
    EXPECT_EQ(y, kDebugTextTop);
    debugWindowPrint("bbb");
    debugWindowCursor(&x, &y);
    EXPECT_EQ(y, kDebugTextTop + gTextHeight());
    EXPECT_EQ(x, kDebugTextLeft + 3 * advance);
}

TEST_F(DebugWindowTest, ALineThatWouldPassTheBottomScrollsByOneLine) {
    const int32_t h = gTextHeight();
    // Dividing and multiplying by h rounds down to whole lines, which gives the lowest line start
    // that still leaves a full line above kDebugScrollY.
    const int32_t lastLineY = kDebugTextTop + (kDebugScrollY - kDebugTextTop - h) / h * h;
    std::string text;
    for (int32_t y = kDebugTextTop; y < lastLineY; y += h) text += "line\n";
    text += "last";
    debugWindowPrint(text.c_str());
    int32_t x = 0, y = 0;
    debugWindowCursor(&x, &y);
    ASSERT_EQ(y, lastLineY);
    const int32_t id = debugWindowId();
    // Both lines are copied before the scroll, because afterwards their pixels have moved up by h
    // and the old places hold other text.
    const std::vector<uint8_t> second = block(id, kDebugTextLeft, kDebugTextTop + h, 282, h);
    const std::vector<uint8_t> last = block(id, kDebugTextLeft, lastLineY, 282, h);
    debugWindowPrint("\n");
    debugWindowCursor(&x, &y);
    EXPECT_EQ(y, lastLineY);  // one line up, the cursor on a cleared line
    EXPECT_EQ(block(id, kDebugTextLeft, kDebugTextTop, 282, h), second);
    EXPECT_EQ(block(id, kDebugTextLeft, lastLineY - h, 282, h), last);
    // Without this check a scroll that copied the lines but left the bottom one uncleared would
    // pass.
    EXPECT_NE(block(id, kDebugTextLeft, lastLineY, 282, h), last);
}

TEST_F(DebugWindowTest, CloseDeletesTheWindowAndTheNextOutputOpensItEmpty) {
    debugWindowPrint("first\nsecond");
    const int32_t id = debugWindowId();
    // The id has to be fetched while the window is open, as its button list goes away with it.
    const int32_t close = closeButton(id);
    ASSERT_GE(close, 0);
    const std::vector<uint8_t> empty(282 * gTextHeight(), windowColorPixel(kColorGrey));
    // Shows that the text did leave pixels here, so that the equal comparison after reopening
    // means something.
    EXPECT_NE(block(id, kDebugTextLeft, kDebugTextTop, 282, gTextHeight()), empty);
    EXPECT_EQ(buttonPress(close), 0);
    EXPECT_EQ(debugWindowId(), -1);
    EXPECT_EQ(windowGet(id), nullptr);
    // An empty string is enough to open the window and leaves the cursor at its start, so the
    // block can be compared with plain grey.
    debugWindowPrint("");
    const int32_t again = debugWindowId();
    ASSERT_GE(again, 0);
    int32_t x = 0, y = 0;
    debugWindowCursor(&x, &y);
    EXPECT_EQ(x, kDebugTextLeft);
    EXPECT_EQ(y, kDebugTextTop);
    EXPECT_EQ(block(again, kDebugTextLeft, kDebugTextTop, 282, gTextHeight()), empty);
}

TEST_F(DebugWindowTest, TheDebugWindowLooksAsItDid) {
    debugWindowPrint("Installer Path = 'D:\\'\nCopying files...");
    dialogExpectGoldenTopWindow("debugwindow");
}

// ---------------------------------------------------------------------------------------------
// Debug output choice.

class DebugOutputTest : public SetupScreenTest {
protected:
    // The environment variable and the print function belong to the whole process, so both are put
    // back before the base class closes down, or later tests would inherit them.
    void TearDown() override {
        unsetenv("DEBUGACTIVE");
        debugSetPrintFunction(nullptr);
        SetupScreenTest::TearDown();
    }
};

TEST_F(DebugOutputTest, DebugActiveChoosesWhereTheLinesGo) {
    struct Case {
        const char* value;
        DebugOutput output;
    };
    // The mixed cases show that the value is matched without regard to case; an unknown word turns
    // the output off.
    for (const Case c : {Case{"LOG", kDebugToLog}, Case{"screen", kDebugToScreen}, Case{"Vrk", kDebugToWindow},
                         Case{"mono", kDebugToMono}, Case{"elsewhere", kDebugOff}}) {
        setenv("DEBUGACTIVE", c.value, 1);
        EXPECT_EQ(debugSelectOutput(), c.output) << c.value;
    }
}

TEST_F(DebugOutputTest, LogWritesTheFileDebugLog) {
    setenv("DEBUGACTIVE", "log", 1);
    ASSERT_EQ(debugSelectOutput(), kDebugToLog);
    debugPrint("Using language '%s'\n", "English");
    // The file is read while the log output is still selected, so a printed line must have reached
    // the file by the time debugPrint returns.
    std::ifstream in(fScratch.path() + "/debug.log");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Using language 'English'\n");
}

TEST_F(DebugOutputTest, ScreenAndMonoWriteTheStandardStreams) {
    setenv("DEBUGACTIVE", "screen", 1);
    debugSelectOutput();
    // Capturing starts after the choice of output, so only the printed line is compared.
    testing::internal::CaptureStdout();
    debugPrint("to the screen\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the screen\n");
    setenv("DEBUGACTIVE", "mono", 1);
    debugSelectOutput();
    testing::internal::CaptureStderr();
    debugPrint("no monochrome screen\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no monochrome screen\n");
}

TEST_F(DebugOutputTest, VrkShowsTheInstallersLinesInTheDebugWindow) {
    setenv("DEBUGACTIVE", "vrk", 1);
    debugSelectOutput();
    // Choosing the window output opens nothing by itself; the first printed line does.
    EXPECT_EQ(debugWindowId(), -1);
    EXPECT_EQ(debugPrint("Determining file sizes and names...\n"), 0);
    EXPECT_GE(debugWindowId(), 0);
    EXPECT_EQ(windowAtSlot(windowCount() - 1), debugWindowId());
}

// ---------------------------------------------------------------------------------------------
// Menu bars.

class MenuBarTest : public PaletteScreenTest {
protected:
    void SetUp() override {
        PaletteScreenTest::SetUp();
        // The tests below count on these numbers: 300 by 200 limits the bars, 50 and 40 are added
        // to a list's position, and 3 is the colour left when a bar is removed.
        fWindow = windowCreate(50, 40, 300, 200, 3, 0);
        ASSERT_GE(fWindow, 0);
    }
    int32_t fWindow = -1;
};

// The empty middle entry cannot be chosen: the first Down goes to item 0 and the second passes
// over item 1 to item 2.
const char* const kItems[] = {"Open", "", "Quit"};

TEST_F(MenuBarTest, ABarTakesFifteenMenusAtMost) {
    ASSERT_EQ(menuBarCreate(fWindow, 0, 0, 300, 12, kColorText, kColorGrey), 0);
    for (int i = 0; i < kMenuBarMaxMenus; ++i)
        EXPECT_EQ(menuBarAddMenu(fWindow, i * 18, "M", 600 + i, 3, kItems, kColorText, kColorGrey), 0) << i;
    // Position 280 still starts inside the 300 pixel bar, so it is the number of menus that
    // refuses this one.
    EXPECT_EQ(menuBarAddMenu(fWindow, 280, "X", 700, 3, kItems, kColorText, kColorGrey), -1);
    EXPECT_EQ(windowGet(fWindow)->menuBar->menuCount, kMenuBarMaxMenus);
}

TEST_F(MenuBarTest, ASecondBarABarThatDoesNotFitAndNoWindowAreRefused) {
    EXPECT_EQ(menuBarAddMenu(fWindow, 0, "File", 600, 3, kItems, kColorText, kColorGrey), -1);  // no bar
    // The limits are exact: 10 + 291 = 301 passes the width of 300 and 190 + 11 = 201 the height
    // of 200, while the later bar with 10 + 290 = 300 fits.
    EXPECT_EQ(menuBarCreate(fWindow, 10, 0, 291, 12, kColorText, kColorGrey), -1);
    EXPECT_EQ(menuBarCreate(fWindow, 0, 190, 300, 11, kColorText, kColorGrey), -1);
    EXPECT_EQ(menuBarCreate(fWindow + 20, 0, 0, 10, 10, kColorText, kColorGrey), -1);
    EXPECT_EQ(windowGet(fWindow)->menuBar, nullptr);
    EXPECT_EQ(menuBarCreate(fWindow, 10, 0, 290, 12, kColorText, kColorGrey), 0);
    // This bar would fit the window; it is refused because the window already has one.
    EXPECT_EQ(menuBarCreate(fWindow, 0, 20, 100, 12, kColorText, kColorGrey), -1);
}

TEST_F(MenuBarTest, RemovingTheBarFillsItWithTheWindowColour) {
    ASSERT_EQ(menuBarCreate(fWindow, 0, 0, 300, 12, kColorText, kColorGrey), 0);
    ASSERT_EQ(menuBarAddMenu(fWindow, 4, "File", 600, 3, kItems, kColorText, kColorGrey), 0);
    // Makes sure the bar changed the pixels, otherwise the comparison after the removal would
    // prove nothing.
    EXPECT_NE(block(fWindow, 0, 0, 300, 12), std::vector<uint8_t>(300 * 12, 3));
    menuBarRemove(fWindow);
    EXPECT_EQ(windowGet(fWindow)->menuBar, nullptr);
    EXPECT_EQ(block(fWindow, 0, 0, 300, 12), std::vector<uint8_t>(300 * 12, 3));
    menuBarRemove(fWindow);  // nothing left to remove
}

TEST_F(MenuBarTest, TheTitlesCodeOpensItsItemsBelowTheBarAtItsLeftEdge) {
    ASSERT_EQ(menuBarCreate(fWindow, 0, 0, 300, 14, kColorText, kColorGrey), 0);
    ASSERT_EQ(menuBarAddMenu(fWindow, 4, "File", 600, 3, kItems, kColorText, kColorGrey), 0);
    ASSERT_EQ(menuBarAddMenu(fWindow, 60, "Edit", 601, 3, kItems, kColorText, kColorGrey), 0);
    ScreenRect list{};
    // The first pass is the one that reads the title's code; the menu's own loop follows.
    dialogScript({DialogStep{-1, {}}, DialogStep{-1, [&] { dialogTopWindow(&list); }}, DialogStep{kMenuKeyDown, {}},
                  DialogStep{kMenuKeyDown, {}}, DialogStep{kMenuKeyEnter, {}}});
    inputPushCode(601);  // what a press on the title "Edit" delivers
    int32_t code = -1;
    // The loop is bounded so that a lost code fails the test instead of hanging it.
    for (int i = 0; i < 20 && code == -1; ++i) code = inputPoll();
    EXPECT_EQ(code, 601);
    EXPECT_EQ(inputPoll(), 2);  // the chosen item: "Quit"
    // The list's left edge is the window's 50 plus the title's 60, and its top is the window's 40
    // plus the bar's height of 14.
    EXPECT_EQ(list.left, 50 + 60);
    EXPECT_EQ(list.top, 40 + 14);
    // The title is an invisible button that presses the menu code.
    int titles = 0;
    for (ButtonRecord* b = windowGet(fWindow)->buttons; b; b = b->next) titles += b->pressCode == 600 || b->pressCode == 601;
    EXPECT_EQ(titles, 2);
}

}  // namespace
