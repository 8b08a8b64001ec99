// The scrolling text list through a small list of its own (rows counted, clicks kept), and
// the store of text lines: cutting, the maximum, the offset and the setters' bounds.
#include <gtest/gtest.h>

#include "media/soundmanager.h"
#include "tests/ui/uifixture.h"
#include "ui/gamescreen.h"
#include "ui/scrolllist.h"

namespace {

/** A list of total rows that counts its refills and keeps its clicks. */
class CountingList : public TScrollDisplay {
public:
    // Sets the field alone: the first row is not brought back into range until a scroll call does
    // it.
    void setTotal(int32_t total) { fTotalRows = total; }
    void select(int32_t row) { fSelected = row; }
    // Counting replaces the filling, so the rows keep the texts that configure gave them.
    void fillRows() override { ++fills; }
    void clickRow(int32_t x, int32_t y) override { clicks.push_back({x, y}); }
    void rightClickRow(int32_t x, int32_t y) override { rightClicks.push_back({x, y}); }
    int fills = 0;
    std::vector<std::pair<int32_t, int32_t>> clicks, rightClicks;
};

/** Rows at (10, 100) 100 x 60, four visible; the track inside their right 10 pixels. */
ScrollLayout testLayout() {
    // Four rows in 60 pixels are 15 high each. The rows span x 10 to 110 and the track takes x 100
    // to 110 of that. A thumb of 54 leaves 60 - 54 = 6 pixels of travel.
    ScrollLayout layout;
    layout.rowIdBase = 6400;
    layout.listX = 10;
    layout.listY = 100;
    layout.listWidth = 100;
    layout.listHeight = 60;
    layout.textX = 4;
    layout.trackX = 100;
    layout.trackY = 100;
    layout.trackWidth = 10;
    layout.trackHeight = 60;
    layout.thumbHeight = 54;
    layout.visibleRows = 4;
    layout.normalColour = 0x1234;
    layout.selectedColour = 0x4321;
    return layout;
}

class ScrollDisplay : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ClearMouseEvents();
        list.configure(BufferTarget(pixels.data(), 200, 200), testLayout());
    }
    void TearDown() override {
        ClearMouseEvents();
        UiTest::TearDown();
    }
    // Queues one event and has the list handle it at once. Code 0 stands for neither a press nor a
    // release, and tests use it to move the pointer during a drag.
    void mouse(uint8_t code, int16_t x, int16_t y) {
        QueueMouseEvent(MouseEvent{code, x, y});
        list.handleMouseEvent();
    }
    // Declared before the list, so the buffer is destroyed after the list that was given its
    // address.
    std::vector<Pixel> pixels = std::vector<Pixel>(200 * 200);
    CountingList list;
};

TEST_F(ScrollDisplay, ConfigureBuildsOneRowPerVisibleRow) {
    ASSERT_EQ(list.rows().size(), 4u);
    EXPECT_EQ(list.rowHeight(), 15);
    const ScrollRow& row = list.rows()[3];
    // The fourth row's id is 6400 + 3. Its first cell starts with a blank text while its second
    // has none at all.
    EXPECT_EQ(row.id, 6403);
    EXPECT_EQ(row.textX, 4);
    EXPECT_STREQ(row.first.text.text(), " ");
    EXPECT_EQ(row.first.normalColour, 0x1234);
    EXPECT_EQ(row.second.normalColour, kScrollSecondCellColour);
    EXPECT_EQ(row.second.text.text(), nullptr);
    CountingList none;
    ScrollLayout empty = testLayout();
    // No visible rows must give a row height of 0, with no division of the list's height by the
    // count.
    empty.visibleRows = 0;
    none.configure(BufferTarget(pixels.data(), 200, 200), empty);
    EXPECT_TRUE(none.rows().empty());
    EXPECT_EQ(none.rowHeight(), 0);
}

// With 10 rows and 4 visible the first row stays within 0 to 6. A page is 4 rows: 1 goes to 5, 4
// would go to 8 and is cut to 6, and 2 back a page would be -2 and is cut to 0.
TEST_F(ScrollDisplay, ScrollOperationsKeepTheFirstRowInRange) {
    enum Op { kSet, kUp, kDown, kPageUp, kPageDown, kEnd };
    const struct {
        int32_t total;
        int32_t start;
        Op op;
        int32_t argument;
        int32_t first;
    } cases[] = {
        // Fewer rows than visible: nothing moves.
        {3, 0, kDown, 0, 0}, {3, 0, kEnd, 0, 0}, {3, 0, kSet, 2, 0},
        // As many rows as visible: always 0.
        {4, 0, kDown, 0, 0}, {4, 0, kEnd, 0, 0}, {4, 0, kPageDown, 0, 0},
        // More rows: within 0 .. total - visible.
        {10, 0, kSet, 99, 6}, {10, 3, kSet, -5, 0}, {10, 0, kUp, 0, 0}, {10, 5, kDown, 0, 6},
        {10, 6, kDown, 0, 6}, {10, 1, kPageDown, 0, 5}, {10, 4, kPageDown, 0, 6}, {10, 5, kPageUp, 0, 1},
        {10, 2, kPageUp, 0, 0}, {10, 0, kEnd, 0, 6},
    };
    for (const auto& c : cases) {
        list.setTotal(c.total);
        list.setScrollPosition(c.start);
        switch (c.op) {
        case kSet: list.setScrollPosition(c.argument); break;
        case kUp: list.scrollUp(); break;
        case kDown: list.scrollDown(); break;
        case kPageUp: list.pageUp(); break;
        case kPageDown: list.pageDown(); break;
        case kEnd: list.scrollToEnd(); break;
        }
        EXPECT_EQ(list.firstRow(), c.first) << c.total << " from " << c.start << " op " << c.op;
        // The total goes back to 10 before the position is reset, because a list with fewer rows
        // than it shows ignores position changes.
        list.setTotal(10);
        list.setScrollPosition(0);
    }
}

TEST_F(ScrollDisplay, DraggingToTheBottomShowsTheLastRows) {
    list.setTotal(10);
    mouse(kMouseLeftDown, 105, 100);
    ASSERT_TRUE(list.dragging());
    mouse(0, 105, 160);  // the formula's 7 is cut to total - visible
    EXPECT_EQ(list.firstRow(), 6);
    // Pointer y 130 is 30 of the track's 60 pixels, which gives row 3.
    mouse(0, 105, 130);
    EXPECT_EQ(list.firstRow(), 3);
    mouse(0, 105, 40);  // above the track
    EXPECT_EQ(list.firstRow(), 0);
}

// Without a height there is no share of the track to turn into a row, so row 2 has to survive
// pointers above, at and below it.
TEST_F(ScrollDisplay, ADragOverATrackWithoutHeightChangesNothing) {
    ScrollLayout flat = testLayout();
    flat.trackHeight = 0;
    list.configure(BufferTarget(pixels.data(), 200, 200), flat);
    list.setTotal(10);
    list.setScrollPosition(2);
    for (int16_t y : {99, 100, 101, 130}) {
        mouse(kMouseLeftDown, 105, y);  // the track's one row of pixels may start a drag
        for (int16_t to : {40, 100, 160}) {
            mouse(0, 105, to);
            EXPECT_EQ(list.firstRow(), 2) << y << " to " << to;
        }
        // Ends a drag that the press may have started, so that the next start point begins without
        // one.
        mouse(kMouseLeftUp, 105, 160);
    }
}

// The track covers x 100 to 110 and y 100 to 160, so (150, 130) misses it and (100, 159) hits it.
// Once a drag is on, position no longer matters for ending it: the release at (190, 10) is far
// outside.
TEST_F(ScrollDisplay, APressInTheTrackStartsOneDragThatAnyReleaseEnds) {
    list.setTotal(10);
    mouse(kMouseLeftDown, 150, 130);  // outside the track
    EXPECT_FALSE(list.dragging());
    mouse(kMouseLeftDown, 100, 159);
    EXPECT_TRUE(list.dragging());
    mouse(kMouseLeftDown, 105, 130);  // pressed again while dragging: a drag step
    EXPECT_TRUE(list.dragging());
    EXPECT_EQ(list.firstRow(), 3);
    mouse(kMouseLeftUp, 190, 10);
    EXPECT_FALSE(list.dragging());
    EXPECT_TRUE(list.clicks.empty());
}

// Clicks count from x 10 to 100 and y 100 to 160, edges included. So x 100 is still a row although
// the track begins there, and y 160 counts while 161 does not.
TEST_F(ScrollDisplay, OnlyReleasesOverTheRowsBesideTheTrackAreRowClicks) {
    const struct {
        uint8_t code;
        int16_t x, y;
        size_t clicks, rightClicks;
    } cases[] = {
        {kMouseLeftUp, 50, 120, 1, 0},  {kMouseLeftUp, 100, 120, 1, 0},   // x 100: the edge is inclusive
        {kMouseLeftUp, 105, 150, 0, 0}, {kMouseRightUp, 20, 160, 0, 1},  // the track column; a right click
        {kMouseLeftDown, 50, 120, 0, 0}, {kMouseLeftUp, 50, 161, 0, 0},  // a press; below the rows
    };
    for (const auto& c : cases) {
        list.clicks.clear();
        list.rightClicks.clear();
        mouse(c.code, c.x, c.y);
        EXPECT_EQ(list.clicks.size(), c.clicks) << c.x << "," << c.y;
        EXPECT_EQ(list.rightClicks.size(), c.rightClicks) << c.x << "," << c.y;
    }
}

// Six pixels of travel over 100 - 4 = 96 rows make 16 rows a pixel. Rows 1 and 17 therefore leave
// the thumb where it was and refill nothing, while row 16 moves it to 1 and refills once.
TEST_F(ScrollDisplay, RowsAreRefilledOnlyWhenTheThumbMoves) {
    list.setTotal(100);  // six pixels of thumb travel over 96 rows
    list.scrollDown();
    EXPECT_EQ(list.firstRow(), 1);
    EXPECT_EQ(list.thumbOffset(), 0);
    EXPECT_EQ(list.fills, 0);
    list.setScrollPosition(16);
    EXPECT_EQ(list.thumbOffset(), 1);
    EXPECT_EQ(list.fills, 1);
    list.setScrollPosition(17);
    EXPECT_EQ(list.fills, 1);
    list.setVisible(false);
    // Hiding stops the thumb and the mouse handling but not the scrolling: the first row still
    // goes to 96.
    list.scrollToEnd();
    EXPECT_EQ(list.firstRow(), 96);
    EXPECT_EQ(list.thumbOffset(), 1) << "a hidden list keeps its thumb";
    EXPECT_FALSE(list.handleMouseEvent());
}

TEST_F(ScrollDisplay, TheSelectedRowIsMarkedWhenShown) {
    list.setTotal(10);
    list.setScrollPosition(2);
    const struct {
        int32_t selected;
        int marked;  ///< visible row marked, -1 none
    } cases[] = {{-1, -1}, {1, -1}, {2, 0}, {5, 3}, {6, -1}};
    for (const auto& c : cases) {
        list.select(c.selected);
        // The marks are read after this call, since select changes only the number of the selected
        // row.
        list.drawBackground();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(list.rows()[size_t(i)].selected, i == c.marked) << c.selected << " " << i;
    }
}

/** A list that keeps the track's background under its thumb. */
class RestoringList : public TNewScrollDisplay {
public:
    void setTotal(int32_t total) { fTotalRows = total; }
};

TEST_F(ScrollDisplay, DrawingPutsTheBackgroundThenTheThumbAtItsOffset) {
    // The background covers the rows only; the track beside it shows the target's own 9s.
    std::string background = SolidPicture(90, 60, '2');
    background[0] = '.';  // each picture's first pixel is its colour key
    addImage(kPictureA, background);
    std::string thumb = SolidPicture(10, 10, '5');
    thumb[0] = '.';
    addImage(kPictureB, thumb);
    openResources();
    ScrollLayout layout = testLayout();
    layout.backgroundX = 10;
    layout.backgroundY = 100;
    layout.backgroundPicture = kPictureA;
    layout.thumbPicture = kPictureB;
    // A thumb of 10 in a track of 60 leaves 50 pixels of travel, so at the end it covers y 150 to
    // 160.
    layout.thumbHeight = 10;
    const auto at = [this](int x, int y) { return pixels[size_t(y) * 200 + size_t(x)]; };
    for (bool restoring : {false, true}) {
        // Both rounds share the buffer, so it returns to 9 before each, or the first list's thumb
        // would be saved as the second's background.
        std::fill(pixels.begin(), pixels.end(), Pixel(9));
        CountingList plain;
        RestoringList keeping;
        TScrollDisplay& list = restoring ? static_cast<TScrollDisplay&>(keeping) : plain;
        list.configure(BufferTarget(pixels.data(), 200, 200), layout);
        // Comes after configure, which supplies the target and track, and before the first draw,
        // so that the saved pixels hold no thumb.
        if (restoring) keeping.saveTrackBackground();
        // setTotal belongs to each test class and not to their common base, so it is called on the
        // concrete object.
        restoring ? keeping.setTotal(100) : plain.setTotal(100);
        list.draw();
        EXPECT_EQ(at(50, 120), 2) << "the background";
        EXPECT_EQ(at(105, 105), 5) << "the thumb at the top";
        list.scrollToEnd();  // offset 50: refilled and drawn again
        EXPECT_EQ(list.thumbOffset(), 50);
        EXPECT_EQ(at(105, 155), 5);
        EXPECT_EQ(at(105, 105), restoring ? 9 : 5) << (restoring ? "the track came back" : "the old thumb stays");
    }
}

// ---------------------------------------------------------------------------------------
// The store of text lines

std::vector<std::string> texts(const TScrollList& list) {
    // Lists the lines newest first, the order in which the store holds them. A null text becomes
    // an empty string, because a std::string must not be built from null.
    std::vector<std::string> out;
    for (const ScrollListLine& line : list.lines()) out.push_back(line.text.text() ? line.text.text() : "");
    return out;
}

// Looks for the list's own sound among the queued requests, so tests that use it empty the queue
// first.
bool soundQueued() {
    for (const SoundRequest& r : gSoundManager.queue())
        if (r.type == kSoundEffect && r.soundId == kScrollListSound) return true;
    return false;
}

class ScrollStore : public UiTest {};

// Width 65 gives pieces of 64 characters, so 130 characters split into 64, 64 and 2. The last
// piece is the newest and stands at the front.
TEST_F(ScrollStore, ALongTextIsCutIntoPiecesOfWidthLessOneNewestLast) {
    std::string text;
    for (int i = 0; i < 130; ++i) text += char('a' + i % 26);
    TScrollList list(65, true);
    EXPECT_EQ(list.addText(text.c_str(), 7), 3);
    EXPECT_EQ(texts(list), (std::vector<std::string>{text.substr(128), text.substr(64, 64), text.substr(0, 64)}));
    EXPECT_EQ(list.lines().front().colour, 7);
    TScrollList narrow(1, true);  // taken as 2: pieces of one character
    narrow.addText("xyz", 0);
    EXPECT_EQ(texts(narrow), (std::vector<std::string>{"z", "y", "x"}));
    // With wrapping off the width has no effect: six characters stay one line despite a width of
    // 4.
    TScrollList unwrapped(4, false);
    unwrapped.addText("longer", 0);
    EXPECT_EQ(texts(unwrapped), std::vector<std::string>{"longer"});
}

TEST_F(ScrollStore, TheMaximumDropsTheOldestLines) {
    TScrollList list(65, true);
    for (const char* t : {"1", "2", "3", "4", "5"}) list.addText(t, 0);
    list.setMaxLines(3);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"5", "4", "3"}));
    // A maximum of 0 is accepted. It empties the list and makes later additions return 0.
    list.setMaxLines(0);
    EXPECT_EQ(list.lineCount(), 0);
    gSoundManager.stopAll();
    EXPECT_EQ(list.addText("6", 0), 0);
    EXPECT_TRUE(soundQueued()) << "the sound plays even when no line stays";
}

TEST_F(ScrollStore, SettersTakeOnlyValuesInTheirBounds) {
    TScrollList list(65, true);
    for (int i = 0; i < 10; ++i) list.addText("line", 0);
    const struct {
        int32_t maxLines, visible, offset;
        int32_t expectMax, expectVisible, expectOffset;
    } cases[] = {
        {-1, 0, -1, 50, 6, 0}, {1001, 60, 5, 50, 6, 0},  // all out of bounds (offset room is 4)
        {1000, 59, 0, 1000, 59, 0}, {20, 1, 9, 20, 1, 9}, {20, 4, 6, 20, 4, 6},
    };
    for (const auto& c : cases) {
        list.setMaxLines(c.maxLines);
        // The visible count goes before the offset because it sets the offset's bound: with 10
        // lines and 1 visible, 9 is allowed, but with the previous case's 59 it would not be.
        list.setVisibleLines(c.visible);
        list.setOffset(c.offset);
        EXPECT_EQ(list.maxLines(), c.expectMax);
        EXPECT_EQ(list.visibleLines(), c.expectVisible);
        EXPECT_EQ(list.offset(), c.expectOffset) << c.offset;
    }
}

TEST_F(ScrollStore, ScrollingStaysWithinTheLinesThatDoNotFit) {
    TScrollList list(65, true);
    for (int i = 0; i < 4; ++i) list.addText("a", 0);
    list.scrollBy(2);
    EXPECT_EQ(list.offset(), 0) << "four lines fit in six";
    for (int i = 0; i < 6; ++i) list.addText("b", 0);
    // Ten lines with six visible leave room for 4. The steps run on from each other: 3, then 8 cut
    // to 4, then 2, then -7 cut to 0, and the largest increase is again cut to 4.
    const struct {
        int32_t by, offset;
    } steps[] = {{3, 3}, {5, 4}, {-2, 2}, {-9, 0}, {INT32_MAX, 4}};
    for (const auto& s : steps) {
        list.scrollBy(s.by);
        EXPECT_EQ(list.offset(), s.offset) << s.by;
    }
    // The last line is the oldest, one of the first four added. With nine left the room shrinks to
    // 3 and pulls the offset down from 4.
    EXPECT_STREQ(list.popLastLine().text(), "a");
    EXPECT_EQ(list.offset(), 3);
    // Returns how many lines it removed. On the empty list popLastLine then hands back a null
    // text.
    EXPECT_EQ(list.clear(), 9);
    EXPECT_EQ(list.offset(), 0);
    EXPECT_EQ(list.popLastLine().text(), nullptr);
}

}  // namespace
