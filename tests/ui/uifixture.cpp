/*
 * Gives the interface tests a known font, palette and resource file, so that drawn pixels can be
 * compared as text. The set-up builds the font in memory, loads it and registers one palette that
 * the images share. Tests then add images and pictures, which collect in the resource writer until
 * openResources writes them to the scratch folder and starts the resource system; whatever a test
 * needs must be added before that call. The tear-down empties the shared drawing queues and closes
 * the resources before the library itself goes down.
 */
#include "tests/ui/uifixture.h"

#include "VRK/font.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "ui/dirtyrects.h"
#include "tools/fontwriter/fontwriter.h"

namespace {

std::vector<uint8_t> testFont() {
    BitmapFont font;
    font.height = kGlyphHeight;
    font.spacing = kGlyphAdvance - kGlyphWidth;
    font.glyphs.resize(kFontWriterCodes);
    // Only the printable codes 32 to 126 get pixels. Each glyph starts as a full box, and the four
    // exceptions then overwrite it pixel by pixel.
    for (int code = 32; code < 127; ++code) {
        BitmapGlyph& g = font.glyphs[code];
        g.width = kGlyphWidth;
        g.pixels.assign(size_t(kGlyphWidth) * kGlyphHeight, 1);
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                uint8_t& p = g.pixels[size_t(row) * kGlyphWidth + col];
                if (code == ' ') p = 0;
                if (code == 'I') p = col == 1;
                if (code == 'L') p = col < 2;
                if (code == '-') p = row == 2;
            }
        }
    }
    return fontWriterEncode(font);
}

}  // namespace

std::string SolidPicture(int w, int h, char index) {
    std::string rows;
    // The line break goes before each row but the first, so the text has no trailing one and
    // compares equal to a Canvas picture.
    for (int y = 0; y < h; ++y) rows += (y ? "\n" : "") + std::string(size_t(w), index);
    return rows;
}

void UiTest::SetUp() {
    LibraryTest::SetUp();
    const std::vector<uint8_t> font = testFont();
    ASSERT_EQ(fontLoad(kFontId, font.data(), font.size()), 0);
    fontSet(kFontId);
    InitPixelFormat();
    fPalette = fResources.addPalette(testPalette());
}

void UiTest::TearDown() {
    // Drawing queued and not presented is the test's own.
    gMainDirtyRects.clear();
    gOverlayDirtyRects.clear();
    // The settings leave their file in the scratch folder: the defaults from memory take
    // their place, so that nothing is written when the program ends.
    const std::string defaults = DefaultSettingsText();
    gSettings.loadText(defaults.data(), defaults.size());
    CloseResources();
    LibraryTest::TearDown();
}

Bytes UiTest::testPalette() {
    Bytes palette;
    // Only the third component varies, in steps of 8: index 5 gives 40 and index 31 gives 248.
    // Index 32 would give 256, which no longer fits a byte, so the rest stay black.
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {0, 0, uint8_t(i < 32 ? i * 8 : 0)});
    return palette;
}

Bytes UiTest::indicesOfText(const std::string& picture, int* width, int* height) {
    const Canvas c = Canvas::fromPicture(picture);
    Bytes out(c.data().begin(), c.data().end());
    if (width) *width = c.width();
    if (height) *height = c.height();
    return out;
}

void UiTest::addImage(int id, const std::string& picture, int hotX, int hotY) {
    int w = 0, h = 0;
    const Bytes indices = indicesOfText(picture, &w, &h);
    fResources.addImage(kResourceNameTable[id], w, h, hotX, hotY, fPalette, indices);
}

void UiTest::addPicture(int id, const std::string& picture, int x, int y) {
    int w = 0, h = 0;
    const Bytes indices = indicesOfText(picture, &w, &h);
    fResources.addPicture(kResourceNameTable[id], x, y, w, h, testPalette(), indices);
}

void UiTest::openResources() {
    const Bytes bytes = fResources.build();
    scratch->write("qel2.res", std::string(bytes.begin(), bytes.end()));
    // A failed ASSERT leaves only this method; the caller goes on.
    ASSERT_EQ(InitResources(), kResourceOk);
}

std::string UiTest::windowPicture(int32_t window, int x, int y, int w, int h) {
    Canvas c(w, h);
    const Pixel* buffer = windowGetBuffer(window);
    // The window's width serves as the row pitch, and nothing is clipped: the rectangle must lie
    // inside the window.
    const int32_t pitch = windowGetWidth(window);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) c.at(col, row) = buffer[(y + row) * pitch + x + col];
    return c.picture();
}
