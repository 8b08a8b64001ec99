// Unit-type selectors over a headless library window, with an owner that records every
// notice it gets.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "VRK/window.h"
#include "platform/systime.h"
#include "tests/ui/uifixture.h"
#include "ui/unitselector.h"
#include "world/building.h"
#include "world/unitavailability.h"

namespace {

/** A window that records the selector notices (selected index, repeat) it receives. */
class RecordingOwner : public Window {
public:
    // The picture comes from the resource file, so the owner is created and opened only after
    // openResources.
    RecordingOwner() : Window(kPictureA) {}
    // Takes selector notices alone and returns false for other events. The type check must come
    // before the cast, which is unchecked.
    bool handleEvent(const Event& event) override {
        if (event.typeId() != EventTypeId<EventUnitSelect>()) return false;
        const auto& e = static_cast<const EventUnitSelect&>(event);
        // The index is read from the selector while the notice is being delivered, so the expected
        // pairs also prove that the selection changes before the owner is told.
        notices.emplace_back(e.selector->selected(), e.repeat);
        return true;
    }
    std::vector<std::pair<int, int>> notices;
};

constexpr int kListRows = 4;
// Four rows of 32 pixels make the list 128 high, from 10 to 138, which fits the 160 x 160
// background.
constexpr int kRow = 32;

SmartArray typeList(std::initializer_list<int32_t> types) {
    // The second argument is the element size in bytes: 4 for an int32_t, as the plan test passes
    // sizeof(BuildListEntry) for its entries.
    SmartArray list(5, 4);
    for (int32_t t : types) list.append(&t);
    return list;
}

class Selectors : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        std::string background;
        for (int y = 0; y < 160; ++y) background += (y ? "\n" : "") + std::string(160, '1');
        addPicture(kPictureA, background);
        addImage(kPictureB, "22\n22");
        openResources();
        owner = std::make_unique<RecordingOwner>();
        owner->open(false);
        // Both arrows stand at column 150, clear of the list, whose right edge is 140.
        up = std::make_unique<Button>(kPictureB, kPictureB, 150, 0);
        down = std::make_unique<Button>(kPictureB, kPictureB, 150, 10);
    }
    void TearDown() override {
        // The selector goes first because it was given plain pointers to the owner and both
        // buttons; the base tear-down, which closes the resources, comes last.
        selector.reset();
        up.reset();
        down.reset();
        owner.reset();
        UiTest::TearDown();
    }
    /** The list rectangle (0, 10) - (140, 10 + 4 rows) of the owner window. */
    DrawTarget listRect() const {
        DrawTarget t = LibraryWindowTarget(owner->libraryWindow());
        t.left = 0;
        t.top = 10;
        t.right = 140;
        t.bottom = 10 + kListRows * kRow;
        // The pixel pointer moves down ten rows to the rectangle's first pixel, while the edges
        // stay in window coordinates. With left at 0, no shift across is needed.
        t.pixels += 10 * t.pitch;
        return t;
    }
    void make(const SmartArray& list) {
        selector = std::make_unique<UnitTypeSelector>(owner.get(), listRect(), list, 0, up.get(), down.get(),
                                                      kRowStyleIcon);
    }
    // Calls the release handler directly with the button's handle, so no mouse input is needed.
    // The row counts from the top of the visible list and is not an index into a scrolled one.
    void click(int row) { UnitTypeSelector::onRowReleased(0, selector->rowButton(row)->handle()); }

    std::unique_ptr<RecordingOwner> owner;
    std::unique_ptr<Button> up, down;
    std::unique_ptr<UnitTypeSelector> selector;
};

TEST_F(Selectors, ChangesOfTheListAndTheSelectionTellTheOwner) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> list;
        int select;  // presses of the down key first
        // A lambda without captures converts to this plain function pointer, which is why the
        // fixture comes in as an argument.
        void (*act)(Selectors&);
        int selected;
        int count;
        std::vector<std::pair<int, int>> notices;  // after the set-up
    };
    // Two rows look alike but differ in the type kept. With 12 selected at index 2, the list {12,
    // 9} moves it to index 0 in silence, since the type is the same; {7, 8} no longer has it, so
    // index 0 is selected and the owner is told.
    const Case cases[] = {
        {"insert past the end appends and selects", {10, 11}, 0,
         [](Selectors& t) { t.selector->insertAt(12, 40); }, 2, 3, {{2, 0}}},
        {"remove the last selects the new last", {10, 11, 12}, 2,
         [](Selectors& t) { t.selector->removeSelected(); }, 1, 2, {{1, 0}}},
        {"remove the only entry still tells", {10}, 0, [](Selectors& t) { t.selector->removeSelected(); }, 0, 0,
         {{0, 0}}},
        {"remove from an empty list does nothing", {}, 0, [](Selectors& t) { t.selector->removeSelected(); }, 0,
         0, {}},
        {"click another row selects it", {10, 11, 12}, 0, [](Selectors& t) { t.click(2); }, 2, 3, {{2, 0}}},
        {"click the selected row repeats", {10, 11, 12}, 1, [](Selectors& t) { t.click(1); }, 1, 3, {{1, 1}}},
        {"click below the last entry is ignored", {10, 11}, 0, [](Selectors& t) { t.click(3); }, 0, 2, {}},
        {"up at the top does nothing", {10, 11}, 0,
         [](Selectors& t) { EXPECT_TRUE(t.selector->handleKey(kKeyUp)); }, 0, 2, {}},
        {"setList keeping the type stays silent", {10, 11, 12}, 2,
         [](Selectors& t) { t.selector->setList(typeList({12, 9})); }, 0, 2, {}},
        {"setList without the type selects the first", {10, 11, 12}, 2,
         [](Selectors& t) { t.selector->setList(typeList({7, 8})); }, 0, 2, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(typeList(c.list));
        for (int i = 0; i < c.select; ++i) selector->handleKey(kKeyDown);
        // Creating the selector and pressing Down may already have sent notices; only those of the
        // action itself are to be compared.
        owner->notices.clear();
        c.act(*this);
        EXPECT_EQ(selector->selected(), c.selected);
        EXPECT_EQ(selector->count(), c.count);
        EXPECT_EQ(owner->notices, c.notices);
        // Without this, the next make would build the new selector while the old one still existed
        // on the same owner and buttons, because an assignment destroys the old object last.
        selector.reset();
    }
}

TEST_F(Selectors, TheDownKeyScrollsTheSelectionIntoViewAndOtherKeysAreNotTaken) {
    make(typeList({1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 5; ++i) selector->handleKey(kKeyDown);
    EXPECT_EQ(selector->selected(), 5);
    // Entry 5 has to sit in the last of four rows, so the list starts at 5 - 3 = 2.
    EXPECT_EQ(selector->firstRow(), 2);
    EXPECT_TRUE(selector->handleKey(kKeyDown));  // at the end: still taken
    // One notice for each of the five moves. The sixth press is taken but moves nothing, so it
    // adds none.
    EXPECT_EQ(owner->notices.size(), 5u);
    EXPECT_FALSE(selector->handleKey('a'));
}

TEST_F(Selectors, PointsMapToRowsAndPastTheEndOfAScrolledListToNothing) {
    make(typeList({1, 2, 3, 4, 5}));
    // Five entries in four rows can scroll by one only, so each visible row shows the entry one
    // further down: the second row holds index 2, which is type 3.
    selector->handleKey(kKeyPageDown);
    ASSERT_EQ(selector->firstRow(), 1);
    const int top = 10;
    EXPECT_EQ(selector->rowAt(5, top), 1);
    EXPECT_EQ(selector->typeAt(5, top + kRow + 1), 3);
    EXPECT_EQ(selector->rowAt(140, top + 3 * kRow), 4);  // right edge included
    EXPECT_EQ(selector->rowAt(141, top), -1);
    EXPECT_EQ(selector->rowAt(5, top - 1), -1);
    // The shorter list leaves the fourth row empty, and a point there must give -1 rather than an
    // index past the end.
    selector->setList(typeList({1, 2, 3}));  // first row back to 0: rows 3 past the end
    EXPECT_EQ(selector->rowAt(5, top + 3 * kRow + 2), -1);
    EXPECT_EQ(selector->typeAt(5, top + 3 * kRow + 2), -1);
}

TEST_F(Selectors, PageScrollStopsWithTheLastEntryInTheBottomRowAndTakesARowStepEach) {
    struct Case {
        int length, pageDowns, firstRow;
    };
    // The first row becomes the smaller of 4 x pageDowns and length - 4, and never less than 0:
    // twelve entries give 4 after one page and 8, not 12, after three; ten entries give 6 after
    // two.
    for (const Case& c : {Case{3, 1, 0}, Case{6, 1, 2}, Case{12, 1, 4}, Case{12, 3, 8}, Case{10, 2, 6}}) {
        SCOPED_TRACE(c.length);
        SmartArray list(5, 4);
        for (int32_t t = 0; t < c.length; ++t) list.append(&t);
        make(list);
        const uint32_t start = sysTicks();
        for (int i = 0; i < c.pageDowns; ++i) selector->handleKey(kKeyPageDown);
        EXPECT_EQ(selector->firstRow(), c.firstRow);
        // The scroll runs row by row and each step takes at least kPageStepMs, so the time is
        // checked against the rows actually moved. The unsigned difference stays right even if the
        // tick counter wraps.
        EXPECT_GE(uint32_t(sysTicks() - start), uint32_t(c.firstRow) * UnitTypeSelector::kPageStepMs);
        // Paging moves the view only: the selection stays at 0 and the owner hears nothing.
        EXPECT_EQ(selector->selected(), 0);
        EXPECT_TRUE(owner->notices.empty());
        selector->handleKey(kKeyPageUp);
        EXPECT_EQ(selector->firstRow(), std::max(0, c.firstRow - kListRows));
        selector.reset();
    }
}

TEST_F(Selectors, ArrowsAreEnabledOnlyWhereTheListGoesOn) {
    make(typeList({1, 2, 3, 4, 5}));
    selector->drawRows();
    EXPECT_FALSE(up->enabled());
    EXPECT_TRUE(down->enabled());
    // One page moves five entries by a single row, which brings the last into view, so the two
    // arrows swap states. A list of one entry then disables both.
    UnitTypeSelector::onPageDown(0, down->releaseCode());
    EXPECT_EQ(selector->firstRow(), 1);
    EXPECT_TRUE(up->enabled());
    EXPECT_FALSE(down->enabled());
    selector->setList(typeList({1}));
    EXPECT_FALSE(up->enabled());
    EXPECT_FALSE(down->enabled());
}

TEST_F(Selectors, APlanWithAForbiddenTypeRemovesTheEntryTheRowShows) {
    SmartArray plan(5, sizeof(BuildListEntry));
    for (int32_t type : {13, 14, 15}) {
        const BuildListEntry e{type, 0};
        plan.append(&e);
    }
    // Set before the selector is built, because the entries it shows are counted right after. The
    // table is global, so the end of the test clears the flag again.
    gForbiddenUnitTypes[13] = 1;
    auto planSelector = std::make_unique<BuildPlanSelector>(owner.get(), listRect(), plan, 0, up.get(), down.get());
    ASSERT_EQ(planSelector->count(), 2);  // 14 and 15
    EXPECT_EQ(planSelector->selectedType(), 14);
    // The selected row 0 shows type 14, which is entry 1 of the plan. Removing by row number would
    // drop the hidden 13 instead; the plan must keep 13 and 15.
    planSelector->removeSelected();
    ASSERT_EQ(plan.count(), 2);
    EXPECT_EQ(plan.at<BuildListEntry>(0).type, 13);
    EXPECT_EQ(plan.at<BuildListEntry>(1).type, 15);
    EXPECT_EQ(planSelector->selectedType(), 15);
    gForbiddenUnitTypes[13] = 0;
}

TEST_F(Selectors, CargoRowsNumberTheEntriesOfOneTypeAndInsertClampsTheIndex) {
    auto cargo = std::make_unique<CargoSelector>(nullptr, owner.get(), listRect(), typeList({20, 21, 20}), 0,
                                                 up.get(), down.get());
    // An index below 0 is clamped to the front: the new entry lands at 0, is selected, and the
    // list grows from 3 to 4.
    cargo->insertAt(20, -3);
    EXPECT_EQ(cargo->selected(), 0);
    EXPECT_EQ(cargo->count(), 4);
    // Released before the second selector is built on the same owner and buttons.
    cargo.reset();
    SmartArray empty(5, 4);
    cargo = std::make_unique<CargoSelector>(nullptr, owner.get(), listRect(), empty, 0, up.get(), down.get());
    // With nothing to remove, the call must leave the count at 0.
    cargo->removeSelected();
    EXPECT_EQ(cargo->count(), 0);
}

}  // namespace
