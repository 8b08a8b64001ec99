// The message box, the question boxes and the popup on the headless screen, scripted through
// injected keys and mouse buttons on the virtual clock; the team message logs and their
// saved block.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "core/colortables.h"
#include "core/objectstream.h"
#include "media/soundmanager.h"
#include "platform/sysexit.h"
#include "platform/sysinput.h"
#include "platform/sysmsgbox.h"
#include "platform/syssync.h"
#include "tests/fakes/session_fake.h"
#include "tests/support/scratch.h"
#include "tests/ui/screenfixture.h"
#include "ui/gamescreen.h"
#include "ui/messagebox.h"
#include "ui/messagelog.h"
#include "ui/modalloop.h"
#include "world/gamestate.h"
#include "world/unit.h"

namespace {

// These are keyboard scan codes, not the codes the boxes read: an injected Enter arrives as 13 and
// Esc as 27.
constexpr uint8_t kScanEnter = 0x1C, kScanEsc = 0x01, kScanA = 0x1E;
constexpr uint8_t kScanPageUp = 0xC9, kScanPageDown = 0xD1;

// The release follows at once, so the key does not stay held down for the box that reads it or for
// a later one.
void press(uint8_t scan) {
    sysInjectKey(scan, true);
    sysInjectKey(scan, false);
}

/** A picture text of w x h pixels of one palette index. */
std::string block(int w, int h, char index) {
    std::string rows;
    // The last row gets no newline: block(3, 2, '6') gives "666\n666".
    for (int y = 0; y < h; ++y) rows += std::string(size_t(w), index) + (y + 1 < h ? "\n" : "");
    return rows;
}

/** The effect sounds queued with the sound manager. */
std::vector<int32_t> queuedEffects() {
    // Requests of other types are passed over, so music or speech in the queue does not disturb a
    // comparison.
    std::vector<int32_t> ids;
    for (const SoundRequest& r : gSoundManager.queue())
        if (r.type == kSoundEffect) ids.push_back(r.soundId);
    return ids;
}

/** A text of n lines "1" to "n". */
std::string numberedLines(int n) {
    // There is no newline after the last number, so the text has exactly n lines: numberedLines(3)
    // gives "1\n2\n3".
    std::string text;
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + (i < n ? "\n" : "");
    return text;
}

// Mixes in each 16-bit pixel low byte first, whatever the machine's byte order. The value expected
// in TheBoxLooksAsItDid depends on the start value, the factor and this order, so changing one of
// them means taking a new value there.
uint64_t fnv1a(const Pixel* pixels, size_t count) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) {
        h = (h ^ (pixels[i] & 0xFF)) * 1099511628211ull;
        h = (h ^ (pixels[i] >> 8)) * 1099511628211ull;
    }
    return h;
}

// The fixture gives the boxes plain one-colour pictures and resets the globals they touch: the
// fake session's record, the sound queue, the logs and the popup. Tests queue their keys first and
// then open a box, since the call returns only when the box has closed.
class MessageBoxTest : public ScreenUiTest {
protected:
    void SetUp() override {
        // As with the overlays, the pictures have to be added before the resources are opened, so
        // the base set-up is called directly.
        UiTest::SetUp();
        addPicture(kDialogPicture, block(311, 240, '3'));
        addImage(kOkFramePicture, block(60, 28, '4'));
        addImage(kPageFramePicture, block(70, 30, '5'));
        // The two states of the OK button get different indices, 6 and 7, so a drawn button shows
        // which state it is in.
        for (int id : {kOkButtonUp, kOkButtonDown}) addImage(id, block(48, 20, id == kOkButtonUp ? '6' : '7'));
        for (int id : {kPageUpButtonUp, kPageUpButtonDown, kPageDownButtonUp, kPageDownButtonDown,
                       kPageUpButtonDisabled, kPageDownButtonDisabled})
            addImage(id, block(24, 18, '8'));
        openResources();
        startScreen();
        gGameState = kGameStateTurnInPlay;
        gLocalTeam = 0;
        gRemotePlay = 0;
        gFakeSessionCalls.clear();
        gFakeTimerExpired = false;
        gFakeBackgroundTick = nullptr;
        gSoundManager.stopAll();
        ClearMessageLog();
        HideMessagePopup();
    }
    void TearDown() override {
        // The tick may hold a lambda that refers to a test's local variables; it must be gone
        // before anything runs a loop again.
        gFakeBackgroundTick = nullptr;
        gRemotePlay = 0;
        ClearMessageLog();
        HideMessagePopup();
        ScreenUiTest::TearDown();
    }
    /** What is left in the input after a box closed. */
    static std::vector<int32_t> leftover() {
        std::vector<int32_t> codes;
        for (int32_t c = inputPoll(); c != kInputNone; c = inputPoll())
            if (c != kInputMouseButton) codes.push_back(c);
        return codes;
    }
};

TEST_F(MessageBoxTest, KindTwoOutlastsTheTurnTimeOutWhileOtherKindsClose) {
    gFakeTimerExpired = true;
    press(kScanA);
    press(kScanEnter);
    // A third argument of 1 opens a box that waits for an answer; with 0 the same call shows a
    // popup and returns.
    ShowMessage("Time is up.", 0, 1, 0, 0);
    // The single pass took the A out of the queue and handed the box Esc in its place, so Enter,
    // 13, was never read.
    EXPECT_EQ(leftover(), (std::vector<int32_t>{13})) << "kind 0 closed at once as if Esc were read";
    press(kScanA);
    press(kScanEnter);
    // This kind ignores the run-out timer: it reads the A, which does not close it, and then the
    // Enter, which does.
    ShowMessage("Time is up.", kMessageKindKeepsOpen, 1, 0, 0);
    EXPECT_TRUE(leftover().empty()) << "kind 2 read the key and Enter";
    EXPECT_EQ(gFakeSessionCalls, (std::vector<std::string>{"pause", "resume", "pause", "resume"}));
}

// Pages start at multiples of the visible line count. With v visible lines the first line goes 0,
// v, 2v, stays at 2v because 3v would lie past the 100 lines, and then returns by v and 0. The
// last page is not pulled back to fill the box.
TEST_F(MessageBoxTest, PagingMovesTheFirstLineByAPage) {
    DialogMenu box(numberedLines(100).c_str(), false);
    const int16_t visible = box.text().visibleLines();
    ASSERT_EQ(visible, kDialogTextHeight / kGlyphHeight);
    ASSERT_EQ(box.text().lineCount(), 100);
    const struct {
        int32_t key;
        int16_t first;
    } steps[] = {
        {329, 0},                    // PageUp at the top does nothing
        {337, visible},              // PageDown
        {1001, int16_t(2 * visible)},  // the page-down button
        {337, int16_t(2 * visible)},   // the last page is partly empty: no further
        {1000, visible},             // the page-up button
        {329, 0},
    };
    // The steps share one box and build on each other, so their order matters.
    for (const auto& s : steps) {
        box.handleKey(s.key);
        EXPECT_EQ(box.text().firstLine(), s.first) << "after key " << s.key;
    }
}

TEST_F(MessageBoxTest, PageButtonsOnlyWhenTheTextNeedsThem) {
    {
        // The inner scope closes this box before the second one opens.
        DialogMenu box("Short.", false);
        EXPECT_NE(box.okButton(), nullptr);
        EXPECT_EQ(box.pageUpButton(), nullptr);
        EXPECT_EQ(box.pageDownButton(), nullptr);
    }
    DialogMenu box(numberedLines(60).c_str(), false);
    ASSERT_NE(box.pageUpButton(), nullptr);
    EXPECT_EQ(box.pageUpButton()->releaseCode(), 1000);
    EXPECT_EQ(box.pageDownButton()->releaseCode(), 1001);
    EXPECT_EQ(box.okButton()->releaseCode(), 13);
    // The press code is the release code plus 0x7000: 13 is 0x0D, which gives 0x700D. This lets a
    // box tell a button going down from the answer itself.
    EXPECT_EQ(box.okButton()->pressCode(), 0x700D);
}

TEST_F(MessageBoxTest, OkByMouseSoundsOnceAndClosesOnRelease) {
    DialogMenu box("Press OK.", false);
    const Rect ok = box.okButton()->getRect();
    // The button's rectangle is relative to the box, so the box's position is added; the 2 pixels
    // keep the click off the button's edge.
    const std::vector<int32_t> codes = click(box.x() + ok.left + 2, box.y() + ok.top + 2);
    ASSERT_EQ(fPressCodes, (std::vector<int32_t>{0x700D}));
    ASSERT_EQ(codes, (std::vector<int32_t>{0x700D, 13}));
    // The press code only makes the sound. The box is done when the release code 13 arrives, so
    // the button can be held without closing it.
    box.handleKey(0x700D);
    box.handleKey(0x700D);  // held: still one sound
    EXPECT_FALSE(box.done());
    EXPECT_EQ(queuedEffects(), (std::vector<int32_t>{kSoundAccepted}));
    box.handleKey(13);
    EXPECT_TRUE(box.done());
}

TEST_F(MessageBoxTest, AskOkCancelAnswersEnterAndEsc) {
    // The key must be waiting before the question is asked, because the call runs its own loop
    // until it has an answer.
    press(kScanEnter);
    EXPECT_TRUE(AskOkCancel("Sure?", false));
    press(kScanEsc);
    EXPECT_FALSE(AskOkCancel("Sure?", true));
    press(kScanEnter);
    EXPECT_TRUE(AskYesNo("Really?", false));
}

TEST_F(MessageBoxTest, BeforeTheScreenTheSystemBoxAnswers) {
    const intptr_t screen = gScreenMainWindow;
    // Without a main window the questions go to the system box, whose answers are scripted: 1
    // counts as yes, 0 and -1 as no.
    gScreenMainWindow = 0;
    const int before = sysMessageBoxCount();
    sysScriptMessageBoxAnswer(1);
    EXPECT_TRUE(AskOkCancel("Sure?", false));
    sysScriptMessageBoxAnswer(0);
    EXPECT_FALSE(AskOkCancel("Sure?", false));
    // A yes/no question (a draw vote arriving) asks the same box instead of waiting for ever.
    sysScriptMessageBoxAnswer(1);
    EXPECT_TRUE(AskYesNo("Draw?", false));
    sysScriptMessageBoxAnswer(-1);
    EXPECT_FALSE(AskYesNo("Draw?", false));
    ShowMessage("No screen yet.", 0, 1, 0, 0);
    // Four questions and one message make five boxes.
    EXPECT_EQ(sysMessageBoxCount(), before + 5);
    EXPECT_EQ(gSystemCursorVisible, 0) << "the flag is cleared after the box";
    // Only EXPECT checks stand between the change and this line, so a failed one does not skip the
    // restore.
    gScreenMainWindow = screen;
}

// Each open box runs its loop, whose tick opens the next one inside it. The outer box and seven
// inner ones reach the limit of eight; the eighth tick asks for a ninth, which turns into a popup
// and returns at once. The eight queued Enters then close one box each.
TEST_F(MessageBoxTest, NestedBoxesKeepTheTimerPausedAndThePopup) {
    // The message box's loop calls the background tick only in a network game, so without this no
    // inner box would open.
    gRemotePlay = 1;
    ShowMessage("Under the boxes.", 0, 0, 0, 0);
    int opened = 0;
    gFakeBackgroundTick = [&opened] {
        // Stops the recursion: once the limit is reached, later ticks in the boxes still open do
        // nothing.
        if (opened >= kMaxNestedMessageBoxes) return;
        ++opened;
        ShowMessage(opened < kMaxNestedMessageBoxes ? "Inner box." : "One too deep.", 0, 1, 0, 0);
    };
    for (int i = 0; i < kMaxNestedMessageBoxes; ++i) press(kScanEnter);
    ShowMessage("Outer box.", 0, 1, 0, 0);
    EXPECT_EQ(OpenMessageBoxes(), 0);
    EXPECT_EQ(ModalLoopDepth(), 0);
    // The record also holds the ticks of each pass, whose number is of no interest, so the two
    // calls are counted instead of comparing the whole list.
    int pauses = 0, resumes = 0;
    for (const std::string& call : gFakeSessionCalls) {
        pauses += call == "pause";
        resumes += call == "resume";
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1) << "an inner box does not restart the timer";
    ASSERT_TRUE(gMessagePopupShown) << "the ninth box became a popup";
    EXPECT_EQ(MessagePopupLines(), std::vector<std::string>{"One too deep."});
    // The last argument was 0 in each call, so the popup under the boxes was not logged; the
    // refused box logs its text all the same.
    ASSERT_EQ(gMessageLogs[0].count(), 1);
    EXPECT_EQ(gMessageLogs[0].head()->item.as<MessageLogEntry>()->text, "One too deep.");
}

TEST_F(MessageBoxTest, TheBoxLooksAsItDid) {
    DialogMenu box("A golden box\nof two lines.", false);
    const Pixel* pixels = windowGetBuffer(box.libraryWindow());
    ASSERT_NE(pixels, nullptr);
    // The window's buffer has no gap between rows, so the box's width serves as the pitch.
    const auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(box.width()) + size_t(x)]; };
    EXPECT_EQ(at(5, 5), Pixel(3)) << "the picture outside the shade";
    EXPECT_EQ(at(kDialogShadeX, kDialogShadeY), Pixel(gColorBlack)) << "the outline";
    // Shading halves a pixel by shifting it right and masking off the bits that slide from one
    // colour channel into the next. Here 3 >> 1 gives 1 before the mask.
    EXPECT_EQ(at(kDialogShadeX + 1, kDialogShadeY + 1), Pixel((3 >> 1) & gHalfBrightMask)) << "the shade";
    // The hash covers the whole box, including text and button, so a wanted change to its look
    // needs a new value here.
    EXPECT_EQ(fnv1a(pixels, size_t(box.width()) * size_t(box.height())), 2796220695115567379ull);
}

// ---------------------------------------------------------------------------------------
// The popup

constexpr int32_t kUncoveredLeft = 233, kUncoveredTop = 34, kUncoveredRight = 530;
// The width between the edges is 297, less 20 for the margins, which leaves 277. With the glyph
// advance of 4 that the region test bears out (4 * 4 + 20 = 36), 69 characters fit.
constexpr int32_t kWrapChars = (kUncoveredRight - kUncoveredLeft - 20) / kGlyphAdvance;

TEST_F(MessageBoxTest, PopupLinesWrapAtNewlinesSpacesAndTheWrapWidth) {
    // 74 letters without a space: the line is cut hard after 69 and the other 5 go to the next
    // one.
    const std::string longWord(size_t(kWrapChars) + 5, 'x');
    std::string words;
    while (int(words.size()) < kWrapChars - 2) words += "abc ";
    // At 69 characters a line, the loop stops at 68, seventeen times "abc ". The added word makes
    // 73, so the break falls back to the last space, at index 67. The first line keeps 67
    // characters and the space itself is dropped.
    words += "defgh";  // passes the wrap width inside its last word
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"AB\nCD", {"AB", "CD"}},
        {words, {words.substr(0, words.rfind(' ')), "defgh"}},
        {longWord, {longWord.substr(0, size_t(kWrapChars)), std::string(5, 'x')}},
    };
    for (const auto& c : cases) {
        ShowMessage(c.text.c_str(), 0, 0, 0, 0);
        EXPECT_EQ(MessagePopupLines(), c.lines) << c.text;
    }
}

TEST_F(MessageBoxTest, ThePopupHoldsRegionNinetySix) {
    // The last argument of 1 also puts the text into the local team's log, with the popup's sound
    // id.
    ShowMessage("AB\nCDEF", 0, 0, 0, 1);
    ASSERT_TRUE(gMessagePopupShown);
    // The longest line, "CDEF", sets the width: 4 characters plus 20 pixels of margin.
    EXPECT_EQ(MessagePopupWidth(), 4 * kGlyphAdvance + 20);
    EXPECT_EQ(MessagePopupHeight(), 40);
    const DrawTarget* region = GetLayoutRegion(kRegionPopup);
    EXPECT_EQ(region->left, kUncoveredLeft);
    EXPECT_EQ(region->top, kUncoveredTop);
    EXPECT_EQ(region->right, kUncoveredLeft + 36);
    EXPECT_EQ(region->bottom, kUncoveredTop + 40);
    // The popup has no buffer of its own; it draws into the pixels of the uncovered view.
    EXPECT_EQ(region->pixels, GetLayoutRegion(kRegionUncoveredView)->pixels);
    ASSERT_EQ(gMessageLogs[0].count(), 1);
    EXPECT_EQ(gMessageLogs[0].head()->item.as<MessageLogEntry>()->soundId, kLogSoundPopup);
    HideMessagePopup();
    EXPECT_FALSE(gMessagePopupShown);
    // A hidden popup gives its region back to the absent state, left at -1 and no pixels.
    EXPECT_EQ(GetLayoutRegion(kRegionPopup)->left, -1);
    EXPECT_EQ(GetLayoutRegion(kRegionPopup)->pixels, nullptr);
}

TEST_F(MessageBoxTest, ANewPopupReplacesTheShownOneAndEmptyTextIsIgnored) {
    ShowMessage("First", 0, 0, 0, 0);
    ShowMessage("Second", 0, 0, 0, 0);
    EXPECT_EQ(MessagePopupLines(), std::vector<std::string>{"Second"});
    // The last argument would log the text, so the count of 0 below shows that an empty text is
    // dropped before logging as well as before showing.
    ShowMessage("", 0, 0, 0, 1);
    LogAndShowMessage("", 0, nullptr, 0);
    EXPECT_EQ(MessagePopupLines(), std::vector<std::string>{"Second"});
    EXPECT_EQ(gMessageLogs[0].count(), 0);
}

TEST_F(MessageBoxTest, ASixtyLinePopupStaysOnScreen) {
    ShowMessage(numberedLines(60).c_str(), 0, 0, 0, 0);
    const DrawTarget* region = GetLayoutRegion(kRegionPopup);
    // Sixty lines need more height than the screen has, so the region is cut at the last row, 479
    // on a screen of 480.
    EXPECT_EQ(region->bottom, kScreenHeight - 1);
    Pixel* screen = GetLayoutRegion(kRegionWholeScreen)->pixels;
    // A colour other than black is needed here: halving black would leave it unchanged and
    // darkening could not be seen.
    constexpr Pixel kGrey = 0x7BEF;
    std::fill_n(screen, kScreenWidth * kScreenHeight, kGrey);
    DrawMessagePopup();
    const Pixel dark = Pixel((kGrey >> 1) & gHalfBrightMask);
    EXPECT_EQ(screen[(kScreenHeight - 1) * kScreenWidth + kUncoveredLeft + 2], dark) << "darkened to the last row";
    // The row just above the popup keeps its grey, so the darkening starts exactly at the region's
    // top.
    EXPECT_EQ(screen[(kUncoveredTop - 1) * kScreenWidth + kUncoveredLeft + 2], kGrey);
}

TEST_F(MessageBoxTest, DrawingWithoutAPopupDrawsNothing) {
    Pixel* screen = GetLayoutRegion(kRegionWholeScreen)->pixels;
    // The screen is filled with one value, so a single pixel drawn would lower the count.
    std::fill_n(screen, kScreenWidth * kScreenHeight, Pixel(0x1234));
    DrawMessagePopup();
    EXPECT_EQ(std::count(screen, screen + kScreenWidth * kScreenHeight, Pixel(0x1234)),
              kScreenWidth * kScreenHeight);
}

// ---------------------------------------------------------------------------------------
// The message logs

class MessageLogTest : public ::testing::Test {
protected:
    // The logs are globals, so they are emptied before a test as well as after it.
    void SetUp() override {
        ClearMessageLog();
        gLocalTeam = 0;
    }
    void TearDown() override { ClearMessageLog(); }
    // Saves the logs through a real file and returns its bytes. The writer is closed before the
    // file is read, since bytes still buffered would be missing.
    static std::string saved() {
        // A folder of this process's own: the cases run in parallel processes.
        const ScratchDir scratch;
        const std::string path = scratch.path() + "/messagelog.sav";
        BinaryObjectWriter writer;
        EXPECT_TRUE(writer.open(path.c_str()));
        SaveMessageLog(writer);
        EXPECT_TRUE(writer.close());
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool load(const std::string& bytes) {
        BinaryObjectReader reader;
        // The reader works on the caller's bytes, which therefore have to last until
        // LoadMessageLog() returns.
        reader.openMemory(bytes.data(), bytes.size());
        const bool loaded = LoadMessageLog(reader);
        // The result and the reader's error state must agree, so a failed load cannot pass
        // unnoticed by code that looks at only one of them.
        EXPECT_EQ(loaded, !reader.hasError());
        if (!loaded) std::printf("load error %d\n", int(reader.error()));
        return loaded;
    }
};

// An entry goes to the log of the team that is local at the time of the call. With a limit of 50,
// adding "51" drops "1", so the log runs from "2" to "51" while team 1 keeps its entry.
TEST_F(MessageLogTest, TheFiftyFirstEntryDropsThatTeamsOldestOnly) {
    gLocalTeam = 1;
    LogMessage("other team", kLogSoundChat);
    gLocalTeam = 2;
    for (int i = 1; i <= kMessageLogLimit + 1; ++i) LogMessage(std::to_string(i).c_str(), kLogSoundChat);
    EXPECT_EQ(gMessageLogs[2].count(), kMessageLogLimit);
    EXPECT_EQ(gMessageLogs[2].head()->item.as<MessageLogEntry>()->text, "2");
    EXPECT_EQ(gMessageLogs[2].tail()->item.as<MessageLogEntry>()->text, "51");
    EXPECT_EQ(gMessageLogs[1].count(), 1);
}

TEST_F(MessageLogTest, ALocalTeamWithoutALogRecordsNothing) {
    // The six logs belong to teams 0 to 5, so 6 is the first number past the end and 200 lies far
    // beyond it.
    gLocalTeam = 6;
    LogMessage("nowhere", kLogSoundChat);
    gLocalTeam = 200;
    LogMessage("nowhere", kLogSoundChat);
    for (const SmartList& log : gMessageLogs) EXPECT_EQ(log.count(), 0);
}

TEST_F(MessageLogTest, EmptyLogsSaveSixZeroCountsAndLoadEmpty) {
    // Each of the six logs is saved as a two-byte count followed by its entries, so empty logs
    // take 12 bytes.
    EXPECT_EQ(saved(), std::string(12, '\0'));
    LogMessage("to be replaced", kLogSoundChat);
    EXPECT_TRUE(load(std::string(12, '\0')));
    for (const SmartList& log : gMessageLogs) EXPECT_EQ(log.count(), 0);
}

TEST_F(MessageLogTest, AnEntryNamingAUnitComesBackByteForByte) {
    auto* tank = new UNITINFO();
    tank->unit_type = 38;
    tank->team = 3;
    tank->original_team = 3;
    // This pointer keeps the first tank alive through ClearMessageLog(). Otherwise the unit read
    // back could land at the same address and the comparison below would mean nothing.
    SmartPointer unit = tank;
    gLocalTeam = 3;
    // The position packs two numbers: 1 in the low half and 2 in the high half, each one less than
    // in the text's [2,3].
    AddMessageLogEntry("Tank at [2,3] destroyed.", kLogSoundUnit, unit.as<UNITINFO>(), 0x00020001, true);
    LogMessage("Chat line", kLogSoundChat);
    const std::string first = saved();
    ClearMessageLog();
    ASSERT_TRUE(load(first));
    ASSERT_EQ(gMessageLogs[3].count(), 2);
    const auto* entry = gMessageLogs[3].head()->item.as<MessageLogEntry>();
    EXPECT_EQ(entry->text, "Tank at [2,3] destroyed.");
    EXPECT_EQ(entry->position, 0x00020001);
    EXPECT_EQ(entry->hasUnit, 1);
    EXPECT_EQ(entry->soundId, kLogSoundUnit);
    ASSERT_NE(entry->unit.as<UNITINFO>(), nullptr);
    EXPECT_NE(entry->unit.get(), unit.get()) << "a new unit read from the stream";
    // Saving once more compares the whole block, including the second entry and the unit's own
    // data, which are not checked one by one.
    EXPECT_EQ(saved(), first);
}

TEST_F(MessageLogTest, DamagedBlocksFailCleanly) {
    // Builds a block whose first log has one entry, numbers low byte first. The size is passed
    // apart from the text so that the two can disagree; a sound entry counts the closing zero, so
    // "ab" has size 3.
    const auto entry = [](uint16_t size, const std::string& text, uint16_t reference) {
        std::string b;
        b += char(1), b += char(0);  // count 1
        b += char(size & 0xFF), b += char(size >> 8);
        b += text;
        b += char(reference & 0xFF), b += char(reference >> 8);
        b += std::string(9, '\0');  // position, has unit, sound
        return b + std::string(10, '\0');  // five more zero counts
    };
    // Each case breaks one rule: 0x33 is 51, one above the limit, and reference 0 means no object
    // while 7 names one not yet read. The strings carry explicit lengths because they contain
    // zeros, and "ab" is a separate literal so that its letters are not taken as further hex
    // digits.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a count above 50", std::string("\x33\x00", 2) + std::string(10, '\0')},
        {"a text size beyond the block", entry(5000, std::string("ab\0", 3), 0)},
        {"a text without its zero", entry(3, "abc", 0)},
        {"a zero text size", entry(0, "", 0)},
        {"a reference to no object read yet", entry(3, std::string("ab\0", 3), 7)},
        {"the block cut short", std::string("\x01\x00\x03\x00" "ab", 6)},
    };
    for (const auto& c : cases) {
        // Gives the logs something to lose: a failed load must leave them empty, neither keeping
        // the old entry nor a half-read one.
        LogMessage("kept?", kLogSoundChat);
        EXPECT_FALSE(load(c.bytes)) << c.what;
        for (const SmartList& log : gMessageLogs) EXPECT_EQ(log.count(), 0) << c.what;
    }
    // The same builder with matching values loads, so the failures above come from the damage and
    // not from the block's layout.
    EXPECT_TRUE(load(entry(3, std::string("ab\0", 3), 0))) << "the same entry undamaged";
}

}  // namespace
