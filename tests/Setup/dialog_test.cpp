// The installer library build's stock dialogs, driven by queued codes on the 8-bit display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VRK/button.h"
#include "VRK/color.h"
#include "VRK/dialog.h"
#include "VRK/font.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "tests/Setup/dialogscript.h"
#include "tests/Setup/screenfixture.h"

namespace {

// Drives each dialog with codes queued beforehand, then checks its answer, the edited value, the
// window's measures or a golden picture. The script must be set before the call, because a dialog
// runs its own input loop and returns only when a code ends it. A step with code -1 delivers no
// key but runs its callback while the dialog is open, which is when its window can be examined.
// When the steps run out, Esc follows and closes whatever is still open. The last test uses no
// fixture and expects refusals only.
constexpr int32_t kEnter = 13, kEsc = 27, kBackspace = 8, kHome = 327, kUp = 328, kPageUp = 329, kLeft = 331,
                  kEnd = 335, kDown = 336, kPageDown = 337;
constexpr uint32_t kItemColor = kColorText;

const char* const kThree[] = {"alpha", "beta", "gamma"};

// Counting from 100 gives names of equal length that all start with "i", so neither width nor
// first letter tells them apart.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("item" + std::to_string(100 + i));
    return names;
}

// The pointers refer to the strings in names, which must outlive the result and stay unchanged.
std::vector<const char*> pointers(const std::vector<std::string>& names) {
    std::vector<const char*> out;
    for (const std::string& n : names) out.push_back(n.c_str());
    return out;
}

using DialogTest = PaletteScreenTest;

// ---------------------------------------------------------------------------------------------
// List chooser.

TEST_F(DialogTest, AShortListKeepsItsPlaceWhateverPagingKeysSay) {
    struct Case {
        std::vector<int32_t> codes;
        int32_t expected;
    };
    // Three items leave most of the ten rows empty, so there is nothing to page and the cursor
    // stays put: Down, Home, PageUp, Enter still answers 1. A press on an empty row answers with
    // the cursor's item.
    const Case cases[] = {
        {{kEnter}, 0},
        {{kEsc}, -1},
        {{kDown, kEnter}, 1},
        {{kDown, kDown, kDown, kDown, kEnter}, 2},  // the cursor stops on the last item
        {{kPageDown, kEnd, 'g', 'B', kEnter}, 0},   // nothing to page, no letters
        {{kDown, kHome, kPageUp, kEnter}, 1},
        {{kDown, kUp, kUp, kEnter}, 0},
        {{kDialogRowEnter + 2, kDialogRowPress + 2}, 2},  // the row under the mouse
        {{kDown, kDialogRowEnter + 5, kDialogRowPress + 5}, 1},  // an empty row: the cursor item
    };
    for (const Case& c : cases) {
        // The script is set anew for each row, since every dialog call uses up its codes.
        dialogScriptCodes(c.codes);
        EXPECT_EQ(dialogList("Pick", kThree, 3, nullptr, 100, 100, kItemColor), c.expected) << c.codes.size();
        EXPECT_EQ(windowCount(), 2);  // the dialog's window is gone
    }
}

TEST_F(DialogTest, AShortListStillHasItsArrowsTrackAndRows) {
    int buttons = 0;
    int32_t width = 0;
    // The measures are copied out inside the callback because the window no longer exists when
    // dialogList returns.
    dialogScript({DialogStep{-1, [&] {
        WindowRecord* w = windowGet(dialogTopWindow());
        width = w->width;
        for (ButtonRecord* b = w->buttons; b; b = b->next) ++buttons;
    }}});
    dialogList("Pick", kThree, 3, nullptr, 100, 100, kItemColor);
    EXPECT_EQ(buttons, 2 + 1 + 1 + 10 + 1);  // arrows, Done, track, ten rows, title bar
    // The widest item plus 16 decides the width here, as the title "Pick" is narrower than that.
    EXPECT_EQ(width, gTextWidth("gamma") + 16 + 20);
}

TEST_F(DialogTest, TheFirstSelectedItemDecidesTheFirstShownItem) {
    const std::vector<std::string> names = numbered(30);
    const std::vector<const char*> items = pointers(names);
    struct Case {
        int32_t first;
        std::vector<int32_t> codes;
        int32_t expected;
    };
    // F is the first shown item and can be at most 30 - 10 = 20. Paging, Home and End move F and
    // keep the cursor's row: 25 starts as F 20, row 5, so Home answers 0 + 5 = 5 and PageUp 10 + 5
    // = 15. From 0, the third PageDown changes nothing because F is already 20. A start of -3 or
    // 30 lies outside the list and falls back to item 0.
    const Case cases[] = {
        {27, {kEnter}, 27},                   // the last page: F 20, cursor row 7
        {27, {kUp, kEnter}, 26},
        {27, {kDown, kDown, kDown, kDown, kEnter}, 29},
        {5, {kEnter}, 5},                     // the item at the top
        {5, {kUp, kEnter}, 4},                // scrolls up by one
        {-3, {kEnter}, 0},
        {30, {kEnter}, 0},
        {0, {kPageDown, kEnter}, 10},
        {0, {kPageDown, kPageDown, kPageDown, kEnter}, 20},
        {25, {kPageUp, kEnter}, 15},          // F 20 -> 10, cursor row 5
        {0, {kEnd, kEnter}, 20},
        {25, {kHome, kEnter}, 5},
        {0, {'M', kEnter}, 0},                // no item starts with M
        {0, {'i', kEnter}, 0},
    };
    for (const Case& c : cases) {
        dialogScriptCodes(c.codes);
        EXPECT_EQ(dialogListAt("Items", items.data(), 30, nullptr, 50, 50, kItemColor, c.first), c.expected)
            << c.first << " " << c.codes.size();
    }
}

TEST_F(DialogTest, ALetterMovesTheCursorToTheFirstItemWithIt) {
    // Fifteen items are needed because a list that fits its ten rows ignores letters. Each name
    // has its own initial, so the index follows from the letter.
    const char* const fruit[] = {"apple", "banana", "cherry", "date",  "elder", "fig",   "grape", "hazel",
                                 "iris",  "jujube", "kiwi",   "lime",  "mango", "nut",   "olive"};
    struct Case {
        int32_t letter;
        std::vector<int32_t> then;
        int32_t expected;
    };
    // Both cases of a letter find the same item: M lands on 12, and m followed by Up answers 11.
    // No name starts with z, so the cursor stays on 0.
    const Case cases[] = {{'M', {kEnter}, 12}, {'m', {kUp, kEnter}, 11}, {'c', {kEnter}, 2}, {'z', {kEnter}, 0}};
    for (const Case& c : cases) {
        std::vector<int32_t> codes{c.letter};
        codes.insert(codes.end(), c.then.begin(), c.then.end());
        dialogScriptCodes(codes);
        EXPECT_EQ(dialogList("Fruit", fruit, 15, nullptr, 50, 50, kItemColor), c.expected) << char(c.letter);
    }
}

TEST_F(DialogTest, ThePressedTrackPagesByTheMousesSideOfTheThumb) {
    const std::vector<std::string> names = numbered(30);
    const std::vector<const char*> items = pointers(names);
    struct Case {
        int32_t first;
        int32_t mouseY;
        int32_t expected;
    };
    // Position 479 lies below the thumb and pages forward, 0 lies above it and pages back. From 20
    // the list is already on its last page, so a press at 479 leaves it there.
    for (const Case& c : {Case{0, 479, 10}, Case{20, 0, 10}, Case{20, 479, 20}}) {
        // The mouse is moved in the step that delivers the press, so the dialog finds it in place
        // when it handles the code.
        dialogScript({DialogStep{kDialogTrackPress, [&] { mouseSetPosition(320, c.mouseY); }}, DialogStep{kEnter, {}}});
        EXPECT_EQ(dialogListAt("Items", items.data(), 30, nullptr, 50, 50, kItemColor, c.first), c.expected)
            << c.first << " " << c.mouseY;
    }
}

TEST_F(DialogTest, TheThumbOfTheLastPageSitsAtTheBottomOfTheTrack) {
    const std::vector<std::string> names = numbered(30);
    const std::vector<const char*> items = pointers(names);
    const int32_t h = gTextHeight(), rows = 10;
    const int32_t trackTop = h + 16 + h + 7;
    // The thumb's travel is the track's height of (rows - 2) * h less 31. At F = 30 - 10 = 20 the
    // whole travel is used, which puts the thumb at the very bottom.
    const int32_t bottomThumb = trackTop + ((rows - 2) * h - 31);  // F = N - R
    bool topGrey = false, bottomDark = false;
    dialogScript({DialogStep{-1, [&] {
        WindowRecord* w = windowGet(dialogTopWindow());
        const Pixel grey = windowColorPixel(kColorGrey);
        const int32_t x = w->width - 14;
        // A pixel near the top must be bare track, which shows that the thumb has left its first
        // position.
        topGrey = w->buffer[(trackTop + 3) * w->width + x] == grey;
        // The intensity table has 256 entries for each colour, so the darkened grey is found at
        // grey * 256 + 147.
        bottomDark = w->buffer[(bottomThumb + 7) * w->width + x] == gColorIntensityTable[grey * 256 + 147];
    }}});
    dialogListAt("Items", items.data(), 30, nullptr, 50, 50, kItemColor, 27);
    EXPECT_TRUE(topGrey);
    EXPECT_TRUE(bottomDark);
}

// The callback is a plain function without a context argument, so it can only record into a
// global, which the test clears first.
std::vector<int32_t> gChoices;
void recordChoice(const char* const*, int32_t index) { gChoices.push_back(index); }

TEST_F(DialogTest, WithACallbackOnlyEscOrDoneEndTheList) {
    gChoices.clear();
    // Enter and the press on row 0 both report item 0. After Down, Enter reports 1, and so does
    // the press on the empty row 7, which stands for the cursor's item. Esc then ends the list
    // with -1, although choices were made.
    dialogScriptCodes({kEnter, kDialogRowPress + 0, kDown, kEnter, kDialogRowPress + 7, kEsc});
    EXPECT_EQ(dialogList("Pick", kThree, 3, recordChoice, 10, 10, kItemColor), -1);
    EXPECT_EQ(gChoices, (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST_F(DialogTest, AWideTitleWidensTheList) {
    const char* const shortItems[] = {"a", "b"};
    const char* title = "A title much wider than the items";
    int32_t width = 0;
    dialogScript({DialogStep{-1, [&] { width = windowGetWidth(dialogTopWindow()); }}});
    dialogList(title, shortItems, 2, nullptr, 10, 10, kItemColor);
    // A title adds only 20 to its own width, whereas an item adds 16 + 20, so the title has to be
    // clearly wider to decide.
    EXPECT_EQ(width, gTextWidth(title) + 20);
}

TEST_F(DialogTest, TheListChooserLooksAsItDid) {
    const std::vector<std::string> names = numbered(30);
    const std::vector<const char*> items = pointers(names);
    // The picture is taken in a pass without a key, so it shows the list as it opens, with item 12
    // at the top.
    dialogScript({DialogStep{-1, [] { dialogExpectGoldenTopWindow("list"); }}});
    dialogListAt("Items", items.data(), 30, nullptr, 50, 50, kItemColor, 12);
}

// ---------------------------------------------------------------------------------------------
// Text entry.

TEST_F(DialogTest, TheTextEntryAppendsClearsAndKeepsWhatWasEdited) {
    struct Case {
        const char* start;
        int32_t maxLength;
        std::vector<int32_t> codes;
        int expected;
        const char* text;
    };
    // Backspace clears the whole text only as the first key; after any edit it removes one
    // character, so Backspace, x, y, Backspace leaves "x". Esc answers -1 but does not undo: "abc"
    // with d typed stays "abcd". Letters beyond the maximum are dropped, so "ab" with a maximum of
    // 3 takes c and ignores d and e.
    const Case cases[] = {
        {"abc", 10, {'d', kEnter}, 0, "abcd"},
        {"abc", 10, {kBackspace, 'x', kEnter}, 0, "x"},
        {"abc", 10, {kBackspace, 'x', 'y', kBackspace, kEnter}, 0, "x"},
        {"abc", 10, {'d', kBackspace, kEnter}, 0, "abc"},
        {"abc", 10, {'d', kEsc}, -1, "abcd"},
        {"abc", 10, {kUp, kDown, kEnter}, 0, "abc"},
        {"ab", 3, {'c', 'd', 'e', kEnter}, 0, "abc"},  // the buffer holds 5 bytes
        {"", 4, {kBackspace, 'q', kEnter}, 0, "q"},
    };
    for (const Case& c : cases) {
        // Two bytes beyond the maximum are needed, one for the cursor and one for the terminating
        // zero.
        std::vector<char> buffer(c.maxLength + 2, '\0');  // exactly what the entry may use
        std::strcpy(buffer.data(), c.start);
        dialogScriptCodes(c.codes);
        EXPECT_EQ(dialogTextEntry(buffer.data(), c.maxLength, "Name:", 100, 100), c.expected) << c.start;
        EXPECT_STREQ(buffer.data(), c.text) << c.start << " " << c.codes.size();
    }
}

TEST_F(DialogTest, ATextLongerThanTheFieldEndsTheEditorUntouched) {
    std::vector<char> buffer{'a', 'b', 'c', 'd', 'e', '\0'};  // no room for the cursor
    int passes = -1;
    // These codes are queued only to show that they are not consumed; had the editor run, the x
    // would have been a candidate for the text.
    dialogScriptCodes({'x', kEnter});
    EXPECT_EQ(dialogTextEntry(buffer.data(), 3, "Name:", 100, 100), 0);
    passes = dialogScriptPasses();
    EXPECT_STREQ(buffer.data(), "abcde");
    EXPECT_EQ(passes, 0);  // it read no input
    // No window has this id, so the editor refuses instead of drawing.
    EXPECT_EQ(dialogEditLine(9999, buffer.data(), 10, 0, 0, 1, 2), -1);
}

TEST_F(DialogTest, TheTextEntryLooksAsItDid) {
    // Twelve bytes are the maximum of 10 plus the cursor and the terminating zero.
    char buffer[12] = "setup";
    // The key typed first makes the picture show the field after an edit, not in its opening
    // state.
    dialogScript({DialogStep{'!', {}}, DialogStep{-1, [] { dialogExpectGoldenTopWindow("textentry"); }}});
    dialogTextEntry(buffer, 10, "Folder name:", 100, 100);
}

// ---------------------------------------------------------------------------------------------
// Number entry.

TEST_F(DialogTest, TheNumberEntryTakesDigitsWithinItsRange) {
    struct Case {
        int32_t value, minimum, maximum;
        int startEmpty;
        std::vector<int32_t> codes;
        int expected;
        int32_t result;
    };
    // With startEmpty 1 the field opens blank; with 0 it holds the value, so 10 followed by the
    // key 1 reads 101. Left always deletes one digit and counts as an edit, so the Backspace after
    // it no longer clears: 123 becomes 12 and then 1. A minus is taken only as the first character
    // and only when the range goes below 0.
    const Case cases[] = {
        {10, 5, 300, 1, {'1', '2', '3', '4', kEnter}, 0, 123},  // three characters at most
        {10, 5, 300, 1, {'-', '7', kEnter}, 0, 7},              // no minus sign
        {10, 5, 300, 0, {'1', kEnter}, 0, 101},                 // the first key appends
        {10, 5, 300, 0, {kBackspace, '9', kEnter}, 0, 9},       // the first Backspace clears
        {123, 0, 300, 0, {kLeft, kEnter}, 0, 12},               // Left deletes one
        {123, 0, 300, 0, {kLeft, kBackspace, kEnter}, 0, 1},
        {50, 5, 300, 0, {'7', kEsc}, -1, 50},                   // Esc: the pass's start value
        {1, -5, 5, 1, {'-', '3', kEnter}, 0, -3},
        {1, -5, 5, 1, {'3', '-', kEnter}, 0, 3},                // a minus only first
        {7, 0, 99, 1, {kEnter}, 0, 0},                          // empty reads as 0
    };
    for (const Case& c : cases) {
        int32_t value = c.value;
        dialogScriptCodes(c.codes);
        EXPECT_EQ(dialogNumberEntry(&value, c.minimum, c.maximum, c.startEmpty, "Size:", 100, 100), c.expected)
            << c.value << " " << c.codes.size();
        EXPECT_EQ(value, c.result) << c.value << " " << c.codes.size();
    }
}

TEST_F(DialogTest, AnAnswerOutOfRangeShowsTheRangeAndAsksAgain) {
    int32_t value = 10;
    ScreenRect message{};
    int32_t shownValue = 0;
    // Backspace and 4 give an answer below the minimum of 5. The next step without a key sees the
    // message, and the one after Esc sees the entry open again, where 4 has been discarded and
    // Enter accepts 10.
    dialogScript({DialogStep{kBackspace, {}}, DialogStep{'4', {}}, DialogStep{kEnter, {}},
                  DialogStep{-1, [&] { dialogTopWindow(&message); }}, DialogStep{kEsc, {}},  // closes the message
                  DialogStep{-1, [&] { shownValue = value; }}, DialogStep{kEnter, {}}});
    EXPECT_EQ(dialogNumberEntry(&value, 5, 300, 0, "Size:", 100, 100), 0);
    EXPECT_EQ(value, 10);       // the new pass started from the clamped start value
    EXPECT_EQ(shownValue, 10);
    const int32_t textWidth = gTextWidth("Please enter a number between 5 and 300.");
    EXPECT_EQ(message.left, 30);
    EXPECT_EQ(message.top, 200);
    // The inner width is at least 80, so even a short message gets a box of 80 + 16 = 96 pixels.
    EXPECT_EQ(message.right - message.left + 1, std::max(textWidth + 16, 80) + 16);
}

TEST_F(DialogTest, TheStartValueIsClampedAndWrittenBackAtOnce) {
    int32_t value = 1000, seen = 0;
    // The callback reads the value while the entry is still open, which proves that 1000 became 99
    // before any answer. Esc then returns -1 without restoring the 1000.
    dialogScript({DialogStep{kEsc, [&] { seen = value; }}});
    EXPECT_EQ(dialogNumberEntry(&value, 0, 99, 0, "Count:", 100, 100), -1);
    EXPECT_EQ(seen, 99);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(dialogNumberEntry(&value, 10, 9, 0, "Count:", 100, 100), -1);  // an empty range
}

TEST_F(DialogTest, ANumberPastThirtyTwoBitsIsOutOfRange) {
    int32_t value = 5;
    int32_t windowsDuringMessage = 0;
    std::vector<DialogStep> steps{DialogStep{kBackspace, {}}};
    // Eleven nines make 99999999999, far above the largest 32-bit value of 2147483647. The number
    // must be found out of range and not wrap round into a valid one.
    for (int i = 0; i < 11; ++i) steps.push_back(DialogStep{'9', {}});
    steps.push_back(DialogStep{kEnter, {}});
    steps.push_back(DialogStep{-1, [&] { windowsDuringMessage = windowCount(); }});
    dialogScript(steps);  // then Esc closes the message and the entry
    EXPECT_EQ(dialogNumberEntry(&value, INT32_MIN, INT32_MAX, 0, "Any:", 100, 100), -1);
    EXPECT_EQ(windowsDuringMessage, 4);  // root, Main, the entry and the message
    EXPECT_EQ(value, 5);
}

TEST_F(DialogTest, TheNumberEntryLooksAsItDid) {
    int32_t value = 42;
    dialogScript({DialogStep{-1, [] { dialogExpectGoldenTopWindow("numberentry"); }}});
    dialogNumberEntry(&value, 5, 300, 0, "How many copies?", 100, 100);
}

// ---------------------------------------------------------------------------------------------
// Message box, question, text list, popup list.

TEST_F(DialogTest, TheQuestionAnswersByItsKeys) {
    struct Case {
        int32_t key;
        int expected;
    };
    // Enter (13), Space (32), y (121) and Y (89) answer 1; Esc (27), n (110) and N (78) answer 0.
    for (const Case c : {Case{13, 1}, Case{32, 1}, Case{121, 1}, Case{89, 1}, Case{27, 0}, Case{110, 0}, Case{78, 0}}) {
        dialogScriptCodes({'x', kUp, c.key});  // other codes are ignored
        EXPECT_EQ(dialogYesNo("Really?", 100, 100, kColorText), c.expected) << c.key;
    }
}

TEST_F(DialogTest, TheMessageBoxWaitsForDone) {
    dialogScriptCodes({kEnter, 'y', kEsc});
    EXPECT_EQ(dialogMessage("Finished.", 100, 100, kColorText), 0);
    // Three passes show that Enter and y were read without closing the box and that only the third
    // code ended it.
    EXPECT_EQ(dialogScriptPasses(), 3);
}

TEST_F(DialogTest, TheTextListAnswersByItsButtons) {
    const char* const lines[] = {"first line", "", "third line"};
    // Enter does not end this dialog, so the answer 1 comes from the second button.
    dialogScriptCodes({kEnter, kDialogSecondButton});
    EXPECT_EQ(dialogTextList("Notes", lines, 3, 100, 100, kColorText, "More"), 1);
    dialogScriptCodes({kDialogSecondButton - 1, kEsc});
    EXPECT_EQ(dialogTextList("Notes", lines, 3, 100, 100, kColorText, nullptr), 0);
}

TEST_F(DialogTest, ATextListCutAtTheScreensEdgeClipsItsLines) {
    const std::string wide(80, 'w');
    const char* const lines[] = {wide.c_str(), "short"};
    int32_t width = 0;
    // At x 600 a screen of 640 pixels leaves 40 for the window, far less than a line of 80 letters
    // needs.
    dialogScript({DialogStep{kEsc, [&] { width = windowGetWidth(dialogTopWindow()); }}});
    EXPECT_EQ(dialogTextList("Notes", lines, 2, 600, 100, kColorText, nullptr), 0);
    EXPECT_EQ(width, 40);
}

TEST_F(DialogTest, ThePopupListChoosesALine) {
    const char* const lines[] = {"one", "", "three"};
    struct Case {
        std::vector<int32_t> codes;
        int32_t expected;
    };
    for (const Case& c : {Case{{kDown, kEnter}, 0}, Case{{kDown, kDown, kEnter}, 2}, Case{{kDown, kEsc}, -1}}) {
        dialogScriptCodes(c.codes);
        EXPECT_EQ(dialogPopupList(lines, 3, 200, 200, kColorText), c.expected) << c.codes.size();
        EXPECT_EQ(windowCount(), 2);
    }
}

TEST_F(DialogTest, TheSmallDialogsLookAsTheyDid) {
    const char* const lines[] = {"first line", "", "third line"};
    dialogScript({DialogStep{kEsc, [] { dialogExpectGoldenTopWindow("message"); }}});
    dialogMessage("Installation finished.", 100, 100, kColorText);
    dialogScript({DialogStep{kEsc, [] { dialogExpectGoldenTopWindow("yesno"); }}});
    dialogYesNo("Cancel the installation?", 100, 100, kColorHighlight | kTextShadow);
    dialogScript({DialogStep{kEsc, [] { dialogExpectGoldenTopWindow("textlist"); }}});
    dialogTextList("Notes", lines, 3, 100, 100, kColorText, "More");
    // Down comes before the picture so that it shows a chosen line, which the popup lacks when it
    // opens.
    dialogScript({DialogStep{kDown, {}}, DialogStep{kEsc, [] { dialogExpectGoldenTopWindow("popup"); }}});
    dialogPopupList(lines, 3, 200, 200, kColorText);
}

// ---------------------------------------------------------------------------------------------
// Colour words.

TEST_F(DialogTest, AColourWordNamesAPaletteIndexOrAColourValue) {
    struct Case {
        uint32_t word;
        uint32_t expected;
    };
    const uint32_t text = windowColorPixel(kColorText), red = windowColorPixel(kColorRed);
    // A small number is already a palette index and passes unchanged, while 0x7FFF is looked up as
    // a 15-bit colour. An interface colour becomes its palette index, and the flag bits above it,
    // such as 0x2010000, are kept.
    const Case cases[] = {
        {0x00000005, 0x00000005},                        // a palette index
        {0x00010007, 0x00010007},                        // with the shadow flag
        {kColorText, text},                              // an interface colour
        {kColorRed | 0x2010000, 0x2010000 | red},        // flags kept
        {0x7FFF, gColorIndexTable[0x7FFF]},              // a 15-bit colour
    };
    for (const Case& c : cases) EXPECT_EQ(windowTextColor(c.word), c.expected) << std::hex << c.word;
    // A 15-bit colour packs three parts of five bits each: grey is 10, 10, 10, which gives 10240 +
    // 320 + 10 = 10570 as its table index.
    EXPECT_EQ(windowColorPixel(kColorGrey), gColorIndexTable[10 << 10 | 10 << 5 | 10]);
    EXPECT_EQ(windowColorPixel(kColorHighlight), gColorIndexTable[31 << 10 | 31 << 5 | 11]);
}

// ---------------------------------------------------------------------------------------------
// Without the window manager.

TEST(DialogsWithoutWindows, EveryDialogRefusesAtOnce) {
    // No fixture has opened the window manager here, so every call must return -1 at once and
    // leave the caller's buffer and value as they were.
    char buffer[8] = "x";
    int32_t value = 3;
    EXPECT_EQ(dialogList("t", kThree, 3, nullptr, 0, 0, 0), -1);
    EXPECT_EQ(dialogListAt("t", kThree, 3, nullptr, 0, 0, 0, 1), -1);
    EXPECT_EQ(dialogTextEntry(buffer, 5, "p", 0, 0), -1);
    EXPECT_EQ(dialogEditLine(1, buffer, 5, 0, 0, 1, 2), -1);
    EXPECT_EQ(dialogNumberEntry(&value, 0, 9, 0, "p", 0, 0), -1);
    EXPECT_EQ(dialogMessage("m", 0, 0, 0), -1);
    EXPECT_EQ(dialogYesNo("q", 0, 0, 0), -1);
    EXPECT_EQ(dialogTextList("t", kThree, 3, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(dialogPopupList(kThree, 3, 0, 0, 0), -1);
    EXPECT_EQ(debugWindowPrint("x"), -1);
    EXPECT_EQ(menuBarCreate(1, 0, 0, 10, 10, 0, 0), -1);
    EXPECT_EQ(menuBarAddMenu(1, 0, "File", 500, 0, nullptr, 0, 0), -1);
    // This call returns nothing to compare; the test only requires it to do no harm without
    // windows.
    menuBarRemove(1);
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(value, 3);
}

}  // namespace
