// Buttons on a headless library window, clicked through the platform's injected mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "platform/sysinput.h"
#include "media/soundmanager.h"
#include "tests/ui/uifixture.h"
#include "ui/button.h"
#include "ui/window.h"

namespace {

/** The effect sounds queued with the sound manager, in order. */
std::vector<int32_t> queuedEffects() {
    std::vector<int32_t> ids;
    // Other kinds of request may wait in the same queue, so the type is checked before the id is
    // taken.
    for (const SoundRequest& r : gSoundManager.queue())
        if (r.type == kSoundEffect) ids.push_back(r.soundId);
    return ids;
}

constexpr int16_t kButtonX = 10, kButtonY = 6;
constexpr int32_t kOkPress = 0x700D, kOkRelease = 13;

// Works on a 40 x 20 window at screen position (100, 100), filled with colour 8. Each 4 x 3
// picture is of one colour, so the digits that shown() returns tell which picture the button
// displays.
class Buttons : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addImage(kPictureA, "1111\n1111\n1111");  // up
        addImage(kPictureB, "2222\n2222\n2222");  // down
        addImage(kPictureC, "3333\n3333\n3333");  // disabled up
        addImage(kPictureD, "4444\n4444\n4444");  // disabled down
        addImage(kPictureE, "55\n55");            // a small down picture
        openResources();
        fWindow = windowCreate(100, 100, 40, 20, 0, 0);
        ASSERT_GT(fWindow, 0);
        // Colour 8 appears in none of the pictures, so an 8 in an expected result is window
        // background.
        std::fill_n(windowGetBuffer(fWindow), 40 * 20, Pixel(8));
        mouseShow();
        // The sound manager is global: effects left by an earlier test would show up in
        // queuedEffects().
        gSoundManager.stopAll();
    }
    /** The codes of a click on the window point (the move's codes and mouse activity left
     *  out). */
    std::vector<int32_t> click(int32_t x, int32_t y) {
        int32_t cx = 0, cy = 0;
        mouseGetPosition(&cx, &cy);
        // Injected motion is relative, so the step is the target less the present position. Window
        // point (11, 7) is screen point (111, 107); from (100, 100) the step is (11, 7).
        sysInjectMouseMotion(100 + x - cx, 100 + y - cy);
        // The move is taken in before the button goes down, and what these polls return is
        // dropped, so the list holds only codes that follow the press.
        inputPoll();
        inputPoll();
        std::vector<int32_t> codes;
        sysInjectMouseButton(0, true);
        // Reads until no input is left.
        const auto read = [&codes] {
            for (int32_t c = inputPoll(); c != kInputNone; c = inputPoll())
                if (c != kInputMouseButton) codes.push_back(c);
        };
        // The press is read out completely before the release is injected, so the two are met as
        // separate events and their codes come back in that order.
        read();
        sysInjectMouseButton(0, false);
        read();
        return codes;
    }
    std::string shown() const { return windowPicture(fWindow, kButtonX, kButtonY, 4, 3); }
    std::unique_ptr<Button> fullButton() {
        auto b = std::make_unique<Button>(kPictureA, kPictureB, kButtonX, kButtonY);
        b->loadDisabledImage(kPictureC);
        b->loadDisabledDownImage(kPictureD);
        b->setCodes(kOkPress, kOkRelease);
        return b;
    }
    int32_t fWindow = 0;
};

TEST_F(Buttons, CreatedDisabledItShowsItsDisabledPicturesAndIgnoresClicks) {
    auto b = fullButton();
    // The state is set before create, so the library button has to take it over when it is made.
    b->setEnabled(false, false);
    ASSERT_GT(b->create(fWindow), 0);
    EXPECT_EQ(shown(), "3333\n3333\n3333");
    EXPECT_EQ(click(kButtonX + 1, kButtonY + 1), std::vector<int32_t>{});
    b->setEnabled(true, true);
    EXPECT_EQ(shown(), "1111\n1111\n1111");
    EXPECT_EQ(click(kButtonX + 1, kButtonY + 1), (std::vector<int32_t>{kOkPress, kOkRelease}));
    EXPECT_TRUE(b->enabled());
}

TEST_F(Buttons, CreatedAgainItKeepsTheEnabledStateItHasThen) {
    auto b = fullButton();
    ASSERT_GT(b->create(fWindow), 0);
    b->setEnabled(false, true);
    EXPECT_EQ(shown(), "3333\n3333\n3333");
    // The second window has the same place and size as the first, so click(), which reckons from
    // (100, 100), points at the new button as well.
    const int32_t second = windowCreate(100, 100, 40, 20, 0, 0);
    ASSERT_GT(b->create(second), 0);
    EXPECT_EQ(windowPicture(second, kButtonX, kButtonY, 4, 3), "3333\n3333\n3333");
    EXPECT_TRUE(click(kButtonX + 1, kButtonY + 1).empty());
}

// The button is never created here, so its library id stays 0 while setEnabled and setPressed
// still change what enabled() and pressed() report.
TEST_F(Buttons, WithoutALibraryButtonOnlyTheFlagsChange) {
    auto b = fullButton();
    b->setEnabled(false, true);
    b->setPressed(true);
    EXPECT_FALSE(b->enabled());
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(b->libraryId(), 0);
}

TEST_F(Buttons, ASmallDownPictureIsPaddedWithTheWindowAndASameSizeOneKept) {
    Button small(kPictureA, kPictureE, kButtonX, kButtonY);
    ASSERT_GT(small.create(fWindow), 0);
    // The 2 x 2 picture of 5s lands in the top left corner of the 4 x 3 button; the two columns to
    // its right and the row below take the window's 8.
    Canvas down(4, 3);
    std::copy(small.downPixels(), small.downPixels() + 12, down.pixels());
    EXPECT_EQ(down.picture(), "5588\n5588\n8888");
    Button same(kPictureA, kPictureB, 20, kButtonY);
    // Comparing addresses, not pixels, shows that create left the buffer of a full-size picture in
    // place.
    const Pixel* before = same.downPixels();
    ASSERT_GT(same.create(fWindow), 0);
    EXPECT_EQ(same.downPixels(), before);
}

TEST_F(Buttons, DownCaptionsSitOnePixelLower) {
    Button b(kButtonX, kButtonY, 8, 8);
    const std::vector<Pixel> blank(64, 0);
    b.setUpPixels(blank.data());
    b.setDownPixels(blank.data());
    // All four states get the same colours, so only the position can tell the up picture from the
    // down one. In the result 5 draws the letter and 7 lies one pixel right of and below it; 6
    // does not appear.
    const CaptionColors colours{5, 6, 7};
    b.drawCaption("I", 0, 0, colours, colours, colours, colours);
    Canvas up(8, 8), down(8, 8);
    std::copy(b.upPixels(), b.upPixels() + 64, up.pixels());
    std::copy(b.downPixels(), b.downPixels() + 64, down.pixels());
    // A one-character line centred in 8 x 8: x 2 (8 - 4) / 2, y 2 (8 - 4) / 2; 'I' is its column 1.
    EXPECT_EQ(up.picture(),
              "........\n"
              "........\n"
              "...5....\n"
              "...57...\n"
              "...57...\n"
              "...57...\n"
              "....7...\n"
              "........");
    // Row y of the down picture must equal row y - 1 of the up picture. The loop begins at 1
    // because row 0 has no row above it to compare with.
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(down.at(x, y), up.at(x, y - 1)) << x << "," << y;
}

TEST_F(Buttons, AMissingUpPictureGivesAnEmptyButtonThatCreateRefuses) {
    // No picture is registered under the first id. The second one exists, yet the button ends up
    // with no down pixels either and a width of 0.
    Button b(kPictureB + 100, kPictureB, kButtonX, kButtonY);
    EXPECT_EQ(b.getRect().right - b.getRect().left, 0);
    EXPECT_EQ(b.upPixels(), nullptr);
    EXPECT_EQ(b.downPixels(), nullptr);
    EXPECT_EQ(b.create(fWindow), -1);
}

// The release handler is a plain function and cannot capture, so it leaves its arguments in these
// globals. They outlast a test: one that counts releases first sets gReleases to 0.
int32_t gReleasedId = 0, gReleasedValue = 0, gReleases = 0;
void recordRelease(int32_t id, int32_t value) {
    gReleasedId = id;
    gReleasedValue = value;
    ++gReleases;
}

TEST_F(Buttons, AHandlerGetsItsValueAndThePressSoundsOnce) {
    auto b = fullButton();
    b->setSound(3231);
    b->setReleaseHandler(recordRelease, 77);
    const int32_t id = b->create(fWindow);
    ASSERT_GT(id, 0);
    gReleases = 0;
    EXPECT_TRUE(click(kButtonX + 1, kButtonY + 1).empty()) << "with a handler the codes go to it";
    EXPECT_EQ(gReleases, 1);
    // The handler receives the library id that create returned, together with the value given to
    // setReleaseHandler.
    EXPECT_EQ(gReleasedId, id);
    EXPECT_EQ(gReleasedValue, 77);
    EXPECT_EQ(queuedEffects(), (std::vector<int32_t>{3231}));
    gSoundManager.stopAll();  // the first press's sound has been taken from the queue
    click(kButtonX + 1, kButtonY + 1);
    EXPECT_EQ(queuedEffects(), (std::vector<int32_t>{3231})) << "each new press sounds";
}

TEST_F(Buttons, AHandleWhoseButtonIsGoneFindsNothing) {
    auto b = fullButton();
    b->setReleaseHandler(recordRelease, 5);
    // A handle is a number to look up, not a pointer, so it can be kept after the button has been
    // destroyed.
    const int32_t handle = b->handle();
    EXPECT_EQ(Button::fromHandle(handle), b.get());
    b.reset();
    EXPECT_EQ(Button::fromHandle(handle), nullptr);
    gReleases = 0;
    // Both callbacks are called directly with the stale handle: they must find no button and leave
    // the release handler alone.
    Button::onPress(1, handle);
    Button::onRelease(1, handle);
    EXPECT_EQ(gReleases, 0);
}

TEST_F(Buttons, ReplacingAPictureOfACreatedButtonHandsTheLibraryTheNewOne) {
    auto b = fullButton();
    ASSERT_GT(b->create(fWindow), 0);
    b->loadDownImage(kPictureD);
    // The vector is gone at the end of this statement, so the 9s expected after the redraw need a
    // button that copied the pixels. The new down picture is not seen, as the button is up.
    b->setUpPixels(std::vector<Pixel>(12, 9).data());
    windowDraw(fWindow);
    EXPECT_EQ(shown(), "9999\n9999\n9999");
}

TEST_F(Buttons, BlendOverBackgroundKeysEachPictureOverTheWindow) {
    Button b(kButtonX, kButtonY, 2, 2);
    // Laid out as 2 x 2, the rows are 1 3 and 1 1; each 1 gives way to the window's 8, which
    // leaves 83 over 88.
    const Pixel up[] = {1, 3, 1, 1};  // key 1: only the 3 shows
    b.setUpPixels(up);
    b.blendOverBackground(fWindow);
    Canvas c(2, 2);
    std::copy(b.upPixels(), b.upPixels() + 4, c.pixels());
    EXPECT_EQ(c.picture(), "83\n88");
    EXPECT_EQ(b.downPixels(), nullptr) << "a missing picture stays missing";
}

}  // namespace
