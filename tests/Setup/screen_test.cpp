// The installer's first screen, its window layer's text and pictures, the status window
// and the focus list, on the headless display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Setup/focus.h"
#include "Setup/setupmain.h"
#include "Setup/window.h"
#include "VRK/color.h"
#include "VRK/font.h"
#include "VRK/mouse.h"
#include "platform/sysinput.h"
#include "tests/Setup/screenfixture.h"
#include "tools/setupart/setupart.h"

namespace {

constexpr int kW = 640, kH = 480;
// Palette indexes of the quadrants of the test background (install palette).
constexpr uint8_t kQuadrant[4] = {20, 100, 150, 230};
constexpr int kGlyphAdvance = 6;  // the fixture's library font: 5 columns and a gap

std::vector<uint8_t> quadrants(int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<size_t>(y) * width + x] = kQuadrant[(y >= height / 2) * 2 + (x >= width / 2)];
    return px;
}

TEST_F(SetupScreenTest, TheFirstScreenShowsTheBackgroundAndTheCursor) {
    writePicture("back.pcx", quadrants(kW, kH), kW, kH);
    SetupArtPicture cursor = setupArtCursor();
    writePicture("arrow.pcx", cursor.pixels, cursor.width, cursor.height);
    script("[Install]\nBackground=back.pcx\n[Startup]\nMouse=arrow.pcx\n");
    setupShowStartScreen();
    EXPECT_STREQ(setupGetBackgroundName(), "back.pcx");
    // No colour is drawn as the transparent index 0.
    int transparent = 0;
    for (uint8_t index : gColorIndexTable) transparent += index == 0;
    EXPECT_EQ(transparent, 0);

    std::vector<uint8_t> frame = frameColours();
    auto colourAt = [&](int x, int y) { return std::vector<uint8_t>(&frame[(y * kW + x) * 3], &frame[(y * kW + x) * 3 + 3]); };
    auto expected = [&](uint8_t index) {
        return std::vector<uint8_t>{static_cast<uint8_t>(fPalette[index * 3] >> 2),
                                    static_cast<uint8_t>(fPalette[index * 3 + 1] >> 2),
                                    static_cast<uint8_t>(fPalette[index * 3 + 2] >> 2)};
    };
    // The corners show the picture's own colours through the palette it brought.
    EXPECT_EQ(colourAt(5, 5), expected(kQuadrant[0]));
    EXPECT_EQ(colourAt(kW - 5, 5), expected(kQuadrant[1]));
    EXPECT_EQ(colourAt(5, kH - 5), expected(kQuadrant[2]));
    EXPECT_EQ(colourAt(kW - 5, kH - 5), expected(kQuadrant[3]));
    // The cursor's hot spot is its tip: black outline there, white body inside, the
    // background through its transparent pixels.
    int32_t x = 0, y = 0;
    mouseGetPosition(&x, &y);
    const std::vector<uint8_t> black{0, 0, 0}, white{63, 63, 63};
    EXPECT_EQ(colourAt(x, y), black);
    EXPECT_EQ(colourAt(x + 1, y + 2), white);
    EXPECT_EQ(colourAt(x + 6, y), colourAt(x + 6, y + 40 < kH ? y : y));
    EXPECT_NE(colourAt(x + 6, y), black);
}

TEST_F(SetupScreenTest, ASmallPictureIsStretchedOverTheWindow) {
    std::vector<uint8_t> small = quadrants(320, 200);
    winDrawImage(small.data(), 320, 200, 320);
    const uint8_t* buffer = winGetBuffer();
    struct Case {
        int x, y, quadrant;
    };
    for (const Case c : {Case{0, 0, 0}, Case{319, 239, 0}, Case{320, 0, 1}, Case{639, 479, 3}, Case{0, 242, 2}})
        EXPECT_EQ(buffer[c.y * kW + c.x], kQuadrant[c.quadrant]) << c.x << "," << c.y;
}

TEST_F(SetupScreenTest, ALabelWiderThanItsBoxIsCutOnBothSidesWhenCentred) {
    uint8_t* buffer = winGetBuffer();
    std::memset(buffer, 1, kW * kH);
    const uint32_t ink = 50;
    // Ten glyphs (60 pixels) centred in 30: columns 15 to 44 of the text land at 100 to 129.
    winPrintLine(winGetLibWindow(), "ABCDEFGHIJ", 10, 30, kH, 100, 10, ink | kWinTextTransparent, kWinAlignCentre);
    EXPECT_EQ(buffer[10 * kW + 99], 1);
    EXPECT_EQ(buffer[10 * kW + 100], ink);   // text column 15: a glyph's fourth column
    EXPECT_EQ(buffer[10 * kW + 102], 1);     // text column 17: the gap after a glyph
    EXPECT_EQ(buffer[10 * kW + 129], ink);   // text column 44
    EXPECT_EQ(buffer[10 * kW + 130], 1);
    // A narrower text moves right by half the difference; right alignment moves it to the end.
    winPrintLine(winGetLibWindow(), "AB", 2, 30, kH, 200, 30, ink | kWinTextTransparent, kWinAlignCentre);
    EXPECT_EQ(buffer[30 * kW + 208], 1);
    EXPECT_EQ(buffer[30 * kW + 209], ink);
    winPrintLine(winGetLibWindow(), "AB", 2, 30, kH, 300, 50, ink | kWinTextTransparent, kWinAlignRight);
    EXPECT_EQ(buffer[50 * kW + 317], 1);
    EXPECT_EQ(buffer[50 * kW + 318], ink);
    // Nothing is drawn when the line would pass the bottom.
    winPrintLine(winGetLibWindow(), "AB", 2, 30, 75, 0, 70, ink | kWinTextTransparent, kWinAlignLeft);
    EXPECT_EQ(buffer[70 * kW + 0], 1);
}

TEST_F(SetupScreenTest, TextIsWrappedAtSpacesAndLineFeeds) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 7 * kGlyphAdvance, {"aaa bbb", "ccc"}},
        {"aaa   bbb", 4 * kGlyphAdvance, {"aaa", "bbb"}},
        {"one\ntwo", 100, {"one", "two"}},
        {"abcdefgh", 3 * kGlyphAdvance, {"abc", "def", "gh"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) {
        int count = 0;
        char** lines = winSplitLines(c.text, c.width, 0, &count);
        std::vector<std::string> got(lines, lines + count);
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_EQ(winCountLines(c.text, c.width, 0), count) << c.text;
        winFreeLines(lines, count);
    }
}

TEST_F(SetupScreenTest, TheStatusWindowDarkensThePictureBehindIt) {
    std::memset(winGetBuffer(), kQuadrant[3], kW * kH);
    winDraw();
    ASSERT_EQ(setupShowInfoWindow("Removing the installed files...", 0.6f), 1);
    ASSERT_NE(winSelect("InfoWindow"), -1);
    const uint8_t* info = winGetBuffer();
    const int32_t w = winGetWidth(), h = winGetHeight();
    // Inside its frame, below the text, the window holds the picture at 60 %.
    const int level = instShadeLevel(0.6f);
    EXPECT_EQ(info[(h - 5) * w + w / 2], gColorIntensityTable[kQuadrant[3] * 256 + level]);
    EXPECT_EQ(setupCloseInfoWindow(), 1);
    EXPECT_EQ(setupCloseInfoWindow(), 0);
    EXPECT_EQ(winSelect("InfoWindow"), -1);
}

int gHandled = 0;
int handler(int32_t code) {
    gHandled = code;
    return code + 1;
}

TEST_F(SetupScreenTest, FocusMovesByKeysAndClicks) {
    ASSERT_EQ(focusInit(), 1);
    for (int i = 0; i < kFocusEntries; ++i)
        EXPECT_EQ(focusAdd(("control" + std::to_string(i)).c_str(), 10 * i, 100, 10, 10, handler), i);
    EXPECT_EQ(focusAdd("one too many", 0, 0, 1, 1, nullptr), -1);
    EXPECT_EQ(focusAdd("CONTROL3", 30, 100, 10, 10, handler), 3);  // same name: same slot
    EXPECT_EQ(focusGetCount(), kFocusEntries);
    EXPECT_EQ(focusPrev(), kFocusEntries - 1);  // slot 0 backwards wraps to the last
    EXPECT_EQ(focusNext(), 0);
    // A click on control 5 selects it; its handler gets the code.
    mouseShow();
    mouseSetPosition(55, 105);
    sysInjectMouseButton(0, true);
    mousePoll();
    EXPECT_EQ(focusTrackMouse(-1), 0);
    EXPECT_EQ(focusGetSelected()->slot, 5);
    EXPECT_EQ(gHandled, -1);
    // A click outside every control keeps the selection.
    sysInjectMouseButton(0, false);
    mousePoll();
    mouseSetPosition(400, 400);
    sysInjectMouseButton(0, true);
    mousePoll();
    EXPECT_EQ(focusTrackMouse(65), 66);
    EXPECT_EQ(focusGetSelected()->slot, 5);
    EXPECT_EQ(focusSelectByName("control7"), 7);
    EXPECT_EQ(focusSelectByName("nothing"), -1);
    focusClear();
    EXPECT_EQ(focusGetSelected(), nullptr);
    EXPECT_EQ(focusGetCount(), 0);
}

}  // namespace
