/** @file uifixture.h Test fixture of the interface tests: the library started headless on
 *  the virtual clock, a tiny fixed-width font selected, the pixel format known, and a
 *  resource file of small pictures written and opened on demand. Palette index i (1 to 31)
 *  is display pixel i, so pictures compare as Canvas text. */
#pragma once
#include <string>
#include <vector>

#include "core/resourceids.h"
#include "tests/VRK/canvas.h"
#include "tests/VRK/libfixture.h"
#include "tools/resourcewriter/resourcewriter.h"

/** The test font: every glyph 3 x 4 with a gap of 1 (4 pixels a character). 'I' is a
 *  one-pixel vertical stroke in column 1, 'L' a two-pixel stroke in columns 0 and 1, the
 *  space is blank and '-' is row 2; every other printable character is a full box. */
constexpr int kFontId = 3;
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 4;
constexpr int kGlyphAdvance = 4;

/** Resource ids the tests use for their pictures (any fixed names do). */
constexpr int kPictureA = 1700;
constexpr int kPictureB = 1701;
constexpr int kPictureC = 1702;
constexpr int kPictureD = 1703;
constexpr int kPictureE = 1704;

/** A picture text of w x h pixels of one index character. */
std::string SolidPicture(int w, int h, char index);

class UiTest : public LibraryTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /** The palette whose index i (below 32) converts to pixel i. */
    static Bytes testPalette();
public:
    /** Indices from a Canvas picture ('.' 0, '1'-'9', 'a'-'v'). */
    static Bytes indicesOfText(const std::string& picture, int* width = nullptr, int* height = nullptr);

protected:
    /** Adds a paletted picture (an image resource) and a run-length picture to the file. */
    void addImage(int id, const std::string& picture, int hotX = 0, int hotY = 0);
    void addPicture(int id, const std::string& picture, int x = 0, int y = 0);
    /** Writes "qel2.res" and opens the resource files. */
    void openResources();
    /** A window's pixels as a Canvas picture of the rectangle. */
    static std::string windowPicture(int32_t window, int x, int y, int w, int h);

    ResourceFileWriter fResources;
    int fPalette = -1;
};
