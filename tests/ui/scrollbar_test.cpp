// The value bar: its steps, the thumb click, the limits of the limited bar, the sound and
// the change event of every accepted change, and the fill drawn in both directions.
#include <gtest/gtest.h>

#include <optional>

#include "VRK/mouse.h"
#include "VRK/window.h"
#include "media/soundmanager.h"
#include "tests/ui/uifixture.h"
#include "ui/scrollbar.h"

namespace {

constexpr int32_t kUp = 101, kDown = 102, kThumb = 103;

/** A window that keeps the bar changes it is told of. */
class Owner : public Window {
public:
    Owner() : Window(kPictureA) {}
    bool handleEvent(const Event& event) override {
        if (event.typeId() != EventTypeId<EventScrollbarChange>()) return false;
        previous.push_back(static_cast<const EventScrollbarChange&>(event).previousPosition);
        return true;
    }
    std::vector<int16_t> previous;
};

/** Requests of the bar's sound queued since the last stopAll (the queue merges repeats, so
 *  tests clear it before each change). */
int soundsPlayed() {
    int n = 0;
    for (const SoundRequest& r : gSoundManager.queue()) n += r.type == kSoundEffect && r.soundId == kScrollbarSound;
    return n;
}

class Scrollbars : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addPicture(kPictureA, SolidPicture(40, 30, '1'));
        // Vertical fill: 4 x 20, its first pixel the colour key.
        std::string vertical = SolidPicture(4, 20, '3');
        vertical[0] = '.';
        addImage(kPictureB, vertical);
        // Horizontal fill: 20 x 4, column 10 marked.
        std::string horizontal = SolidPicture(20, 4, '3');
        horizontal[0] = '.';
        for (int y = 0; y < 4; ++y) horizontal[size_t(y) * 21 + 10] = '4';
        addImage(kPictureC, horizontal);
        openResources();
        fOwner.emplace();
        fOwner->open(false);
        gSoundManager.stopAll();
    }
    void TearDown() override {
        fOwner.reset();
        UiTest::TearDown();
    }
    Pixel at(int x, int y) const { return windowGetBuffer(fOwner->libraryWindow())[y * fOwner->width() + x]; }
    /** Puts the pointer at a point of the owner window. */
    void pointAt(int x, int y) { mouseSetPosition(fOwner->x() + x, fOwner->y() + y); }

    Owner& owner() { return *fOwner; }
    std::optional<Owner> fOwner;
};

const Rect kHorizontalTrack{5, 10, 15, 14};  // 10 pixels long

TEST_F(Scrollbars, TheThumbSetsTheValueUnderThePointer) {
    const struct {
        int16_t maximum;
        int16_t start;
        int32_t x;  ///< pointer x relative to the track's left
        int16_t expected;
        bool emptyTrack = false;
    } cases[] = {
        {10, 0, 5, 5},    // the middle of 0-10
        {10, 0, 15, 10},  // beyond the end: the maximum
        {10, 3, -4, 0},   // before the start: the minimum
        {10, 4, 4, 4},    // the same value: no change
        {0, 0, 8, 0},     // an empty range never changes
        {3, 0, 2, 1},     // 2 x 3 / 10 rounds to 1
        {10, 2, 5, 2, true},  // a track of length 0 never changes
    };
    for (const auto& c : cases) {
        const Rect track = c.emptyTrack ? Rect{5, 10, 5, 14} : kHorizontalTrack;
        Scrollbar bar(owner(), track, Rect{}, kPictureC, kUp, kDown, kThumb, 0, false);
        bar.setMaximum(c.maximum);
        bar.setPosition(c.start);
        bar.draw();
        owner().previous.clear();
        gSoundManager.stopAll();
        pointAt(kHorizontalTrack.left + c.x, 12);
        EXPECT_TRUE(bar.handleButton(kThumb));
        EXPECT_EQ(bar.position(), c.expected) << c.maximum << " " << c.x;
        const bool changed = c.expected != c.start;
        EXPECT_EQ(owner().previous, changed ? std::vector<int16_t>{c.start} : std::vector<int16_t>{}) << c.x;
        EXPECT_EQ(soundsPlayed(), changed ? 1 : 0) << c.x;
    }
}

TEST_F(Scrollbars, StepsSoundAndTellTheOldPositionOncePerChange) {
    Scrollbar bar(owner(), kHorizontalTrack, Rect{}, kPictureC, kUp, kDown, kThumb, 0, false);
    bar.setMaximum(2);
    bar.draw();
    const struct {
        int32_t code;
        bool used;
        int16_t position;
    } steps[] = {{kDown, true, 0}, {kUp, true, 1}, {kUp, true, 2}, {kUp, true, 2}, {kDown, true, 1}, {999, false, 1}};
    for (const auto& s : steps) {
        const int16_t before = bar.position();
        gSoundManager.stopAll();
        EXPECT_EQ(bar.handleButton(s.code), s.used) << s.code;
        EXPECT_EQ(bar.position(), s.position) << s.code;
        EXPECT_EQ(soundsPlayed(), s.position != before ? 1 : 0) << s.code;
    }
    EXPECT_EQ(owner().previous, (std::vector<int16_t>{0, 1, 2}));
}

TEST_F(Scrollbars, TheLimitedBarRefusesIncreasesAtItsUpperLimit) {
    LimitedScrollbar bar(owner(), kHorizontalTrack, Rect{}, kPictureC, kUp, kDown, kThumb, 0, false);
    EXPECT_EQ(bar.upperLimit(), 0);
    EXPECT_EQ(bar.lowerLimit(), -28672);
    bar.setMaximum(10);
    bar.draw();
    EXPECT_TRUE(bar.handleButton(kUp));
    pointAt(kHorizontalTrack.left + 8, 12);
    EXPECT_TRUE(bar.handleButton(kThumb));
    EXPECT_EQ(bar.position(), 0) << "upper limit 0 holds every way up";
    EXPECT_TRUE(owner().previous.empty());
    bar.setUpperLimit(6);
    EXPECT_TRUE(bar.handleButton(kThumb));
    EXPECT_EQ(bar.position(), 6) << "the thumb's 8 is cut to the limit";
    EXPECT_TRUE(bar.handleButton(kUp));
    EXPECT_EQ(bar.position(), 6);
    bar.setLowerLimit(5);
    EXPECT_TRUE(bar.handleButton(kDown));
    EXPECT_TRUE(bar.handleButton(kDown));
    EXPECT_EQ(bar.position(), 5);
    EXPECT_EQ(owner().previous, (std::vector<int16_t>{0, 6}));
}

TEST_F(Scrollbars, TheFillRisesFromTheBottomOrRunsFromTheLeft) {
    const Pixel track = 1, fill = 3, marked = 4;
    {
        // Vertical track 6 x 20: half full is 10 rows from the bottom, centred across.
        Scrollbar bar(owner(), Rect{2, 2, 8, 22}, Rect{}, kPictureB, kUp, kDown, kThumb, 0, true);
        bar.setMaximum(10);
        bar.draw();
        bar.setPosition(5);
        bar.drawThumb();
        EXPECT_EQ(bar.fillLength(), 10);
        EXPECT_EQ(at(4, 12), fill) << "the fill's top row";
        EXPECT_EQ(at(3, 12), track) << "the colour key";
        EXPECT_EQ(at(4, 11), track) << "above the fill";
        EXPECT_EQ(at(4, 21), fill) << "the track's last row";
        EXPECT_EQ(at(2, 15), track) << "beside the centred picture";
        bar.setPosition(0);
        bar.drawThumb();
        EXPECT_EQ(at(4, 21), track) << "the background came back";
    }
    {
        // Horizontal track 20 x 6: half full shows the picture's right half from the left.
        Scrollbar bar(owner(), Rect{2, 20, 22, 26}, Rect{}, kPictureC, kUp, kDown, kThumb, 0, false);
        bar.setMaximum(10);
        bar.draw();
        bar.setPosition(5);
        bar.drawThumb();
        EXPECT_EQ(at(2, 22), marked) << "the picture's column 10 at the track's left";
        EXPECT_EQ(at(11, 22), fill);
        EXPECT_EQ(at(12, 22), track) << "past the fill";
        EXPECT_EQ(at(5, 20), track) << "above the centred picture";
    }
}

TEST_F(Scrollbars, TheThumbButtonCoversTheTrackWithItsOverhang) {
    Scrollbar vertical(owner(), Rect{2, 4, 8, 24}, Rect{}, kPictureB, kUp, kDown, kThumb, 0, true);
    vertical.draw();
    ASSERT_NE(vertical.thumb(), nullptr);
    EXPECT_EQ(vertical.thumb()->getRect().top, 1);
    EXPECT_EQ(vertical.thumb()->getRect().bottom, 27);
    EXPECT_EQ(vertical.thumb()->pressCode(), kThumb);
    Scrollbar horizontal(owner(), Rect{5, 10, 15, 14}, Rect{}, kPictureC, kUp, kDown, kThumb, 0, false);
    horizontal.draw();
    EXPECT_EQ(horizontal.thumb()->getRect().left, 2);
    EXPECT_EQ(horizontal.thumb()->getRect().right, 18);
}

}  // namespace
