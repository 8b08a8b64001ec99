// The installer's smoothed fonts: loading, measuring, drawing through the blend tables, and
// the font manager the library selects them through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Setup/fontmgr.h"
#include "VRK/color.h"
#include "VRK/font.h"
#include "VRK/setuplib.h"
#include "tests/Setup/setupfixture.h"
#include "tools/aafwriter/aafwriter.h"
#include "tools/setupart/setupart.h"

namespace {

// With these numbers a line is 6 + 2 = 8 high, and the canvas of 12 rows has room for the shadow's
// row below the 6-row cell.
constexpr int kCell = 6, kGap = 1, kSpace = 4, kLineGap = 2;
constexpr int kPitch = 64, kRows = 12;

// Glyph 'A': 3 x 4, full coverage; glyph 'b': 2 x 6 with the given level everywhere.
AafWriterFont testFont(int level = kAafWriterFullLevel) {
    AafWriterFont f;
    f.cellHeight = kCell;
    f.gap = kGap;
    f.spaceWidth = kSpace;
    f.lineGap = kLineGap;
    // One coverage byte per pixel: 3 x 4 and 2 x 6 both need 12. Only 'b' follows the level
    // argument.
    f.glyphs['A'] = {3, 4, std::vector<uint8_t>(12, kAafWriterFullLevel)};
    f.glyphs['b'] = {2, 6, std::vector<uint8_t>(12, static_cast<uint8_t>(level))};
    return f;
}

// Tests write numbered font files to the scratch folder and then call fontmgrInit. The colour
// tables are built first, because the drawing tests look up white and black in them.
class FontmgrTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        std::vector<uint8_t> palette = setupArtPalette();
        ASSERT_EQ(colorBuildInverseMap(palette.data(), nullptr), 0);
    }
    void TearDown() override {
        // One test has already called fontmgrExit by the time this runs, so a second call has to
        // be harmless.
        fontmgrExit();
        colorExit();
        SetupTest::TearDown();
    }
    // The number in the file name is the font's offset from kAafFirstFontId, the id that
    // fontmgrSelect takes.
    void writeFont(int index, const std::vector<uint8_t>& bytes) {
        fScratch.write("font" + std::to_string(index) + ".aaf", std::string(bytes.begin(), bytes.end()));
    }
    // The fill value 1 marks pixels that drawing has left alone.
    std::vector<uint8_t> canvas(uint8_t fill = 1) { return std::vector<uint8_t>(kPitch * kRows, fill); }
};

TEST_F(FontmgrTest, DamagedFontsAreRefused) {
    const std::vector<uint8_t> good = aafWriterEncode(testFont());
    // A good font goes into slot 0 first, so the first refused parse below also shows that the old
    // font is dropped rather than kept.
    ASSERT_EQ(fontmgrParse(0, good.data(), good.size()), 0);
    // A case sets the byte at "at" to "value", or cuts the file to "keep" bytes; a keep of 0
    // leaves the length as it is.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t keep;
    };
    // The cases patch single bytes of this entry: the high and low bytes of the width at +0 and
    // +1, the low byte of the height at +3 and that of the data offset at +7. Numbers are stored
    // high byte first, so 0xFF at +0 turns the width negative.
    const size_t entryA = kAafHeaderBytes + kAafGlyphEntryBytes * 'A';
    const Case cases[] = {
        {"magic in the wrong byte order", 0, 'F', 0},
        {"shorter than its glyph table", 0, 0, kAafGlyphDataAt - 1},
        {"glyph taller than the cell", entryA + 3, kCell + 1, 0},
        {"glyph wider than the data", entryA + 1, 200, 0},
        {"glyph data outside the file", entryA + 7, 250, 0},
        {"glyph of negative width", entryA, 0xFF, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.keep) bad.resize(c.keep);
        if (c.at || c.value) bad[c.at] = c.value;
        // Turns the leading AAFF into FFAA, the same magic with its bytes reversed.
        if (c.at == 0 && c.value) bad[1] = 'F', bad[2] = 'A', bad[3] = 'A';
        EXPECT_EQ(fontmgrParse(0, bad.data(), bad.size()), -1) << c.what;
        EXPECT_EQ(fontmgrGet(0), nullptr) << c.what;
    }
    // A font without glyph data loads.
    std::vector<uint8_t> empty(kAafGlyphDataAt, 0);
    // The length is exactly kAafGlyphDataAt, one byte more than the refused short case, so this
    // pins the smallest file that loads.
    empty[0] = empty[1] = 'A';
    empty[2] = empty[3] = 'F';
    EXPECT_EQ(fontmgrParse(0, empty.data(), empty.size()), 0);
}

TEST_F(FontmgrTest, TextIsMeasuredByAdvancesAndGaps) {
    writeFont(0, aafWriterEncode(testFont()));
    ASSERT_EQ(fontmgrInit(), 0);
    EXPECT_EQ(fontmgrTextWidth("  "), 2 * (kSpace + kGap));
    // The gap follows the last glyph too: 3 + 1 + 2 + 1 = 7. fontmgrCharWidth leaves the gap out.
    EXPECT_EQ(fontmgrTextWidth("Ab"), 3 + kGap + 2 + kGap);
    EXPECT_EQ(fontmgrCharWidth(' '), kSpace);
    EXPECT_EQ(fontmgrTextHeight(), kCell + kLineGap);
    // The space, 4 wide, beats both glyphs (3 and 2), so it sets the maximum of 5. The monospaced
    // width multiplies that by the character count, and 'c' counts although it has no glyph.
    EXPECT_EQ(fontmgrMaxWidth(), kGap + kSpace);
    EXPECT_EQ(fontmgrMonoWidth("abc"), 3 * (kGap + kSpace));
    EXPECT_EQ(fontmgrTextSize("A"), (3 + kGap) * (kCell + kLineGap));
}

TEST_F(FontmgrTest, GlyphsAreBlendedBottomAlignedWithAShadow) {
    writeFont(0, aafWriterEncode(testFont()));
    ASSERT_EQ(fontmgrInit(), 0);
    // The table is indexed by 15-bit colours, five bits per channel, so 0x7FFF is white and 0 is
    // black.
    const uint8_t white = gColorIndexTable[0x7FFF], black = gColorIndexTable[0];
    std::vector<uint8_t> px = canvas();
    EXPECT_EQ(fontmgrTextToBuffer(px.data(), "A", 100, kPitch, white), 3 + kGap);
    // 'A' is 4 rows high in a 6-row cell: rows 2 to 5, full coverage gives the colour itself.
    EXPECT_EQ(px[1 * kPitch + 0], 1);
    EXPECT_EQ(px[2 * kPitch + 0], white);
    EXPECT_EQ(px[5 * kPitch + 2], white);
    EXPECT_EQ(px[5 * kPitch + 3], 1);
    // With the shadow a black copy shows one pixel right and down where the glyph is not.
    px = canvas();
    fontmgrTextToBuffer(px.data(), "A", 100, kPitch, white | kTextShadow);
    // The glyph covers columns 0 to 2 of rows 2 to 5 and its shadow columns 1 to 3 of rows 3 to 6.
    // Column 3 of row 6 is therefore shadow alone, column 0 of that row is untouched, and where
    // the two overlap the glyph wins.
    EXPECT_EQ(px[6 * kPitch + 3], black);
    EXPECT_EQ(px[6 * kPitch + 0], 1);
    EXPECT_EQ(px[5 * kPitch + 2], white);
    // A width limit below the first advance draws nothing.
    px = canvas();
    // The advance of 'A' is 3 + 1 = 4, so a limit of 3 refuses it even though its pixels alone
    // would fit.
    EXPECT_EQ(fontmgrTextToBuffer(px.data(), "A", 3, kPitch, white), 0);
    EXPECT_EQ(px, canvas());
}

TEST_F(FontmgrTest, CoverageLevelsStayInsideTheBlendTable) {
    // Levels above the table's last row draw as that row; none reads past the table.
    const uint8_t white = gColorIndexTable[0x7FFF];
    // Each row of the blend table has 256 entries, one per palette index, so the size divided by
    // 256 is the row count.
    const int lastRow = static_cast<int>(kColorBlendTableSize / 256) - 1;
    writeFont(0, aafWriterEncode(testFont(255)));
    writeFont(1, aafWriterEncode(testFont(lastRow)));
    ASSERT_EQ(fontmgrInit(), 0);
    std::vector<uint8_t> high = canvas(), last = canvas();
    fontmgrSelect(kAafFirstFontId);
    fontmgrTextToBuffer(high.data(), "b", 100, kPitch, white);
    fontmgrSelect(kAafFirstFontId + 1);
    fontmgrTextToBuffer(last.data(), "b", 100, kPitch, white);
    EXPECT_EQ(high, last);
}

TEST_F(FontmgrTest, SelectingAMissingFontKeepsTheSelectedOne) {
    AafWriterFont wide = testFont();
    // A space of 9 instead of 4 lets the width of a space tell which font is selected.
    wide.spaceWidth = 9;
    writeFont(0, aafWriterEncode(testFont()));
    writeFont(2, aafWriterEncode(wide));
    ASSERT_EQ(fontmgrInit(), 0);
    EXPECT_EQ(fontmgrCharWidth(' '), kSpace);
    // No font1.aaf was written, so this id is inside the manager's numbering but has no font
    // behind it.
    fontmgrSelect(kAafFirstFontId + 1);
    EXPECT_EQ(fontmgrCharWidth(' '), kSpace);
    fontmgrSelect(kAafFirstFontId + 2);
    EXPECT_EQ(fontmgrCharWidth(' '), 9);
    fontmgrExit();
    EXPECT_EQ(fontmgrCharWidth(' '), 0);
}

TEST_F(FontmgrTest, TheLibraryDrawsWithTheInstallersFontsThroughTheManager) {
    writeFont(0, aafWriterEncode(testFont()));
    ASSERT_EQ(fontmgrInit(), 0);
    ASSERT_EQ(fontAddManager(&gInstallerFontManager), 0);
    fontSet(kAafFirstFontId);
    EXPECT_EQ(gTextWidth("  "), 2 * (kSpace + kGap));
    EXPECT_EQ(gTextHeight(), kCell + kLineGap);
    fontExit();
}

TEST(FontManagers, RangesMayNotMeet) {
    auto manager = [](int low, int high) {
        // Copying the installer's manager keeps its functions valid, so only the id range differs
        // between the candidates.
        FontManager m = gInstallerFontManager;
        m.lowId = low;
        m.highId = high;
        return m;
    };
    // b overlaps a in 105 to 110. d starts at 120, the last id of b, so its acceptance also shows
    // that the refused b left nothing registered.
    const FontManager a = manager(100, 110), b = manager(105, 120), c = manager(7, 7), d = manager(120, 130);
    EXPECT_EQ(fontAddManager(&a), 0);
    EXPECT_EQ(fontAddManager(&b), -1);
    EXPECT_EQ(fontAddManager(&c), -1);
    EXPECT_EQ(fontAddManager(nullptr), -1);
    EXPECT_EQ(fontAddManager(&d), 0);
    fontExit();
}

}  // namespace
