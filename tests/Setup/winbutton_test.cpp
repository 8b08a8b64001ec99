// Buttons of the installer's windows over the library's buttons, and the installer build's
// button members.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Setup/instutil.h"
#include "Setup/window.h"
#include "VRK/button.h"
#include "VRK/color.h"
#include "VRK/input.h"
#include "VRK/setuplib.h"
#include "tests/Setup/screenfixture.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> gEvents;
// The first number is the argument registered with the callback, the second the event, so the
// pairs keep both the source and the order.
void record(int32_t argument, int32_t event) { gEvents.emplace_back(argument, event); }

TEST_F(SetupScreenTest, APressByProgramQueuesThePressAndReleaseCodes) {
    std::vector<uint8_t> up(20 * 10, 3), down(20 * 10, 4);
    // 13 and 14 are the codes for press and release, and the polls below must return them in that
    // order.
    const int32_t id = buttonCreate(winGetLibWindow(), 5, 5, 20, 10, -1, -1, 13, 14, up.data(), down.data(),
                                    nullptr, 0);
    ASSERT_GE(id, 0);
    EXPECT_EQ(buttonGetWindow(id), winGetLibWindow());
    EXPECT_EQ(buttonPress(id), 0);
    EXPECT_EQ(inputPoll(), 13);
    EXPECT_EQ(inputPoll(), 14);
    // An id that belongs to no button gives -1 from both calls.
    EXPECT_EQ(buttonGetWindow(id + 100), -1);
    EXPECT_EQ(buttonPress(id + 100), -1);
}

TEST_F(SetupScreenTest, InstallerButtonsReportTheirEventsToTheirCallback) {
    gEvents.clear();
    ASSERT_EQ(winAddButton("Next", 10, 10, 60, 20, 0), 1);
    // Names are matched without regard to case: the button added as Next is found as NEXT, next
    // and Next.
    ASSERT_EQ(winSetButtonCallback("NEXT", record, 7), 1);
    EXPECT_EQ(buttonPress(winFindButton("next")), 0);
    // One press by program runs the callback twice, each time with the argument 7.
    EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, int32_t>>{{7, kWinButtonPress}, {7, kWinButtonRelease}}));
    // A pop-up button only goes back up.
    gEvents.clear();
    winSetButtonFlags("Next", kWinButtonPopUp);
    buttonPress(winFindButton("Next"));
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(winFindButton("Exit"), -1);
    EXPECT_EQ(winSetButtonCallback("Exit", record, 1), 0);
    // Adding a button of the same name replaces it.
    ASSERT_EQ(winAddButton("next", 10, 40, 60, 20, 0), 1);
    EXPECT_EQ(winGetRecord(winSelect("Main"))->buttonCount, 1);
    ButtonRecord* b = buttonFind(winFindButton("Next"), nullptr);
    ASSERT_NE(b, nullptr);
    // The record found is the new button's: its top is 40, where the first one was placed at 10.
    EXPECT_EQ(b->rect.top, 40);
}

TEST_F(SetupScreenTest, TheDefaultPicturesAreBevels) {
    ASSERT_EQ(winAddButton("OK", 0, 0, 30, 12, 0), 1);
    ButtonRecord* b = buttonFind(winFindButton("OK"), nullptr);
    ASSERT_NE(b, nullptr);
    const uint8_t black = gColorIndexTable[0], white = gColorIndexTable[0x7FFF];
    // A shade is looked up at colour * 256 + level, so face and shadow are white at the levels 89
    // and 44.
    const uint8_t face = gColorIntensityTable[white * 256 + 89], shadow = gColorIntensityTable[white * 256 + 44];
    EXPECT_EQ(b->up[0], black);
    EXPECT_EQ(b->up[1 * 30 + 5], white);
    // Row 10 of the 12 carries the shadow while row 1 carries the white; in the pressed picture
    // row 1 is the shadowed one.
    EXPECT_EQ(b->up[(12 - 2) * 30 + 5], shadow);
    EXPECT_EQ(b->up[6 * 30 + 15], face);
    EXPECT_EQ(b->down[1 * 30 + 5], shadow);
    EXPECT_EQ(b->down[6 * 30 + 15], face);
}

TEST_F(SetupScreenTest, ALabelWiderThanItsButtonIsCutOnBothSides) {
    ASSERT_EQ(winAddButton("Wide", 0, 0, 20, 12, kWinButtonCallerPaints), 1);
    winSetTextFlags(kWinTextTransparent);
    ASSERT_EQ(winSetButtonLabel("Wide", "ABCDEFGHIJ", 0, 0, 0, 0), 1);
    ButtonRecord* b = buttonFind(winFindButton("Wide"), nullptr);
    ASSERT_NE(b, nullptr);
    // The label's middle lies across the whole button: ink at both edges of a text row.
    const uint8_t ink = static_cast<uint8_t>(winGetLabelColour());
    // (12 - 8) / 2 + 1 is 3: one row into a text 8 pixels high centred in 12 rows.
    const int row = (12 - 8) / 2 + 1;
    int inked = 0;
    for (int x = 0; x < 20; ++x) inked += b->up[row * 20 + x] == ink;
    EXPECT_GT(inked, 10);
    EXPECT_EQ(b->up[row * 20 + 1], ink);   // a glyph column near the left edge
    EXPECT_EQ(b->up[row * 20 + 18], ink);  // and one near the right edge
}

TEST_F(SetupScreenTest, BevelButtonsShadeTheWindowUnderThem) {
    uint8_t* pixels = winGetBuffer();
    // One flat colour under the button makes every expected shade a single lookup from 120.
    std::memset(pixels, 120, 640 * 480);
    ASSERT_EQ(instCreateBevelButton("Arrow", 100, 100, 15, 15, 0, 640), 1);
    ButtonRecord* b = buttonFind(winFindButton("Arrow"), nullptr);
    ASSERT_NE(b, nullptr);
    // The raised button is shaded with 1.3 at its top left corner and 0.8 at its bottom right;
    // pressed, the top left takes 0.8.
    EXPECT_EQ(b->up[0], gColorIntensityTable[120 * 256 + instShadeLevel(1.3f)]);
    EXPECT_EQ(b->down[0], gColorIntensityTable[120 * 256 + instShadeLevel(0.8f)]);
    // Pixel 7, 7 is the middle of the 15 by 15 picture and keeps the window's colour.
    EXPECT_EQ(b->up[7 * 15 + 7], 120);
    EXPECT_EQ(b->up[14 * 15 + 14], gColorIntensityTable[120 * 256 + instShadeLevel(0.8f)]);
}

}  // namespace
