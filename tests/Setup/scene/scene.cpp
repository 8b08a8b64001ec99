/*
 * Draws a fixed picture through the window library and returns it as pixels of five bits per
 * colour, so that builds with palette indexes and with 16-bit pixels can be compared value by
 * value. Colours enter through ink and leave through to555, which hide the pixel format from the
 * drawing code. The font file is written and its folder set before the library starts, and the
 * frame is read and converted before it shuts down. The colour tables, which the whole program
 * shares, are saved first and put back on return.
 */
#include "tests/Setup/scene/scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "VRK/buffer.h"
#include "VRK/color.h"
#include "VRK/mouse.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysdisplay.h"
#include "platform/sysinput.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "tools/fontwriter/fontwriter.h"
#include "tools/setupart/setupart.h"

namespace {

constexpr int kFontHeight = 9;

// The ink of a palette entry: the index itself in the 8-bit build, the entry's colour in
// the 16-bit build.
Pixel ink(const std::vector<uint8_t>& palette, int index) {
#if VRK_PIXEL_BITS == 8
    (void)palette;
    return static_cast<Pixel>(index);
#else
    return videoPixelFromRgb(palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]);
#endif
}

// Brings both display formats down to five bits per component, since the two builds could not be
// compared at a finer step.
uint16_t to555(uint16_t shown) {
#if VRK_PIXEL_BITS == 8
    const uint8_t* p = videoGetPalette() + shown * 3;
    // Halving drops the lowest bit of each component, so a full 63 becomes 31.
    return static_cast<uint16_t>((p[0] >> 1) << 10 | (p[1] >> 1) << 5 | (p[2] >> 1));
#else
    // Green has six bits in this format and loses its lowest one, while red and blue pass
    // unchanged: 0xFFFF becomes 0x7FFF.
    return static_cast<uint16_t>((shown >> 11) << 10 | ((shown >> 6) & 31) << 5 | (shown & 31));
#endif
}

void writeFont() {
    // Printable codes: a diagonal stroke and a bar, so that the glyphs are not plain boxes.
    BitmapFont font;
    font.height = kFontHeight;
    font.spacing = 1;
    font.glyphs.resize(kFontWriterCodes);
    for (int code = 33; code < 127; ++code) {
        BitmapGlyph& g = font.glyphs[code];
        // Widths run from 4 to 6, so that wrong letter spacing shows in the picture. The letter A,
        // code 65, is 6 wide with its bar in row 65 % 9 = 2, and its stroke starts in column 65 %
        // 6 = 5.
        g.width = 4 + code % 3;
        g.pixels.assign(static_cast<size_t>(g.width) * kFontHeight, 0);
        for (int y = 0; y < kFontHeight; ++y) g.pixels[y * g.width + (y + code) % g.width] = 1;
        for (int x = 0; x < g.width; ++x) g.pixels[(code % kFontHeight) * g.width + x] = 1;
    }
    // The space lies outside the loop's range and gets a blank glyph of its own, three columns
    // wide.
    font.glyphs[' '].width = 3;
    font.glyphs[' '].pixels.assign(3 * kFontHeight, 0);
    std::vector<uint8_t> bytes = fontWriterEncode(font);
    // The name is relative, so the file lands in the current folder, which sceneRender then makes
    // the lock folder. The temporary stream closes at the end of this statement, so the file is
    // complete before the library starts.
    std::ofstream("font0.fon", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

namespace {

/** The colour module's tables as they were, put back when the scene is done: a test program
 *  that renders the scene goes on with the tables it had. */
struct SavedColourTables {
    // The copies are taken when the object is made. sizeof serves as the element count here only
    // because the tables are arrays of single bytes; a table turned into a pointer or given wider
    // elements would be saved wrongly.
    std::vector<uint8_t> palette{gCurrentPalette, gCurrentPalette + sizeof gCurrentPalette};
    std::vector<uint8_t> mapped{gColorMapped, gColorMapped + sizeof gColorMapped};
    std::vector<uint8_t> system{gSystemPalette, gSystemPalette + sizeof gSystemPalette};
    std::vector<uint8_t> index{gColorIndexTable, gColorIndexTable + sizeof gColorIndexTable};
    std::vector<uint8_t> intensity{gColorIntensityTable, gColorIntensityTable + sizeof gColorIntensityTable};
    std::vector<uint8_t> add{gColorMixAddTable, gColorMixAddTable + sizeof gColorMixAddTable};
    std::vector<uint8_t> multiply{gColorMixMultiplyTable, gColorMixMultiplyTable + sizeof gColorMixMultiplyTable};
    ~SavedColourTables() {
        std::copy(palette.begin(), palette.end(), gCurrentPalette);
        std::copy(mapped.begin(), mapped.end(), gColorMapped);
        std::copy(system.begin(), system.end(), gSystemPalette);
        std::copy(index.begin(), index.end(), gColorIndexTable);
        std::copy(intensity.begin(), intensity.end(), gColorIntensityTable);
        std::copy(add.begin(), add.end(), gColorMixAddTable);
        std::copy(multiply.begin(), multiply.end(), gColorMixMultiplyTable);
    }
};

}  // namespace

std::vector<uint16_t> sceneRender() {
    // Must stay ahead of the calls that change the tables. Its destructor runs on either way out,
    // including the early return.
    const SavedColourTables saved;
    writeFont();
    const std::string folder = std::filesystem::current_path().string();
    sysSetLockFolder(folder.c_str());
    sysClockSetVirtual(true, 1000);
    sysInputReset();
    gAppActive = 1;
    windowSetTitle("scene");
    // A failed start is reported as an empty frame, which the caller can tell by its size.
    if (windowInit(videoInit, nullptr, 0) != kWindowInitOk) return {};
    const std::vector<uint8_t> palette = setupArtPalette();
#if VRK_PIXEL_BITS == 8
    // Needed only where pixels are palette indexes; 16-bit pixels already carry their colour from
    // ink.
    colorSetPaletteAndMap(palette.data(), nullptr);
#endif
    mouseHide();
    // Window colours name palette indexes or the library's colours; the windows are filled
    // with display pixels instead.
    int32_t back = windowCreate(0, 0, kScreenWidth, kScreenHeight, 0, 0);
    int32_t a = windowCreate(20, 30, 300, 200, 0, 0);
    int32_t b = windowCreate(200, 150, 250, 150, 0, 0);
    bufferFill(windowGetBuffer(back), kScreenWidth, kScreenHeight, kScreenWidth, ink(palette, 230));
    bufferFill(windowGetBuffer(a), 300, 200, 300, ink(palette, 40));
    bufferFill(windowGetBuffer(b), 250, 150, 250, ink(palette, 180));
    Pixel* pa = windowGetBuffer(a);
    bufferDrawLine(pa, 300, 0, 0, 299, 199, ink(palette, 216));
    bufferDrawLine(pa, 300, 10, 190, 290, 20, ink(palette, 5));
    bufferDrawRect(pa, 300, 5, 5, 120, 80, ink(palette, 100));
    bufferDrawBevel(pa, 300, 130, 10, 280, 60, ink(palette, 216), ink(palette, 1));
    // Starts at row 100, column 150 of the window, with the window's width of 300 as the step
    // between rows. The block ends at column 209 and row 139, inside the buffer.
    bufferFill(pa + 100 * 300 + 150, 60, 40, 300, ink(palette, 250));
    windowPrint(a, "Quorvane 8 and 16", 0, 12, 120, ink(palette, 216) | kPrintNoClear);
    windowPrint(b, "The same picture, twice.", 0, 8, 8, ink(palette, 1) | kPrintNoClear);
    windowDrawOutline(b, 2, 2, 247, 147, ink(palette, 60));
    // Drawn from back to front: b overlaps a from x 200 to 319 and y 150 to 229, and the later
    // call wins there.
    windowDraw(back);
    windowDraw(a);
    windowDraw(b);
    std::vector<uint16_t> frame = sysDisplayReadback();
    // In the 8-bit build the conversion looks up the display's palette, so it has to come before
    // windowExit.
    for (uint16_t& p : frame) p = to555(p);
    windowExit();
    sysClockSetVirtual(false);
    sysSetLockFolder(nullptr);
    return frame;
}
