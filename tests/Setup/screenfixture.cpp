/*
 * Starts the library for each screen test and stops it afterwards. SetUp builds on the base
 * fixture: it writes a generated font into the scratch folder, takes the install palette, and only
 * then starts the window layer and selects "Main", which later drawing calls rely on. TearDown
 * stops the library first and calls the base last. writePicture encodes with fPalette, while
 * frameColours reads through the palette the display holds at that moment.
 */
#include "tests/Setup/screenfixture.h"

#include "Setup/window.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysdisplay.h"
#include "platform/sysinput.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "tools/fontwriter/fontwriter.h"
#include "tools/pcxwriter/pcxwriter.h"
#include "tools/setupart/setupart.h"

namespace {

constexpr int kFontHeight = 7, kGlyphWidth = 5;

}  // namespace

void SetupScreenTest::SetUp() {
    SetupTest::SetUp();
    sysSetLockFolder(fScratch.path().c_str());
    // Time is virtual until TearDown, so results do not hang on the real clock.
    sysClockSetVirtual(true, 1000);
    sysInputReset();
    gAppActive = 1;
    // The library needs one font of its own to start.
    BitmapFont font;
    font.height = kFontHeight;
    font.spacing = 1;
    font.glyphs.resize(kFontWriterCodes);
    for (int code = 32; code < 127; ++code) {
        font.glyphs[code].width = kGlyphWidth;
        // Printable glyphs are solid blocks and the space is blank, so with a spacing of 1 text
        // column c is inked when c % 6 is below 5.
        font.glyphs[code].pixels.assign(kGlyphWidth * kFontHeight, code == ' ' ? 0 : 1);
    }
    std::vector<uint8_t> bytes = fontWriterEncode(font);
    fScratch.write("font0.fon", std::string(bytes.begin(), bytes.end()));
    fPalette = setupArtPalette();
    windowSetTitle("Setup");
    winStart(kWinMode640x480, 0);
    ASSERT_GE(winCreate("Main", 0, 0, kScreenWidth, kScreenHeight, 1, 0), 0);
    ASSERT_GE(winSelect("Main"), 0);
}

void SetupScreenTest::TearDown() {
    winStop();
    sysInputReset();
    sysClockSetVirtual(false);
    sysSetLockFolder(nullptr);
    SetupTest::TearDown();
}

void SetupScreenTest::writePicture(const std::string& name, const std::vector<uint8_t>& pixels, int width,
                                   int height) {
    std::vector<uint8_t> bytes = pcxWriterEncode(pixels.data(), width, height, fPalette.data());
    fScratch.write(name, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> SetupScreenTest::frameColours() const {
    std::vector<uint16_t> frame = sysDisplayReadback();
    const uint8_t* palette = videoGetPalette();
    std::vector<uint8_t> out;
    out.reserve(frame.size() * 3);
    // Each readback value is a palette index here: index 20 takes bytes 60 to 62.
    for (uint16_t index : frame)
        for (int c = 0; c < 3; ++c) out.push_back(palette[index * 3 + c]);
    return out;
}
