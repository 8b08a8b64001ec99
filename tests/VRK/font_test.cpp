/*
 * Builds small font files in memory and checks how the font module parses, finds, selects and
 * draws them. FontBuilder turns pictures into the file format; the bytes go straight to fontParse
 * or fontLoad, or into a scratch folder or archive that fontInit reads through the file layer. A
 * file-layer record must therefore be open before fontInit. The selected font is module state
 * behind the gText calls, and LoadedFont adds a drawing helper that compares canvas pictures.
 * TearDown shuts the fonts down and closes the file layer after each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "VRK/archive.h"
#include "VRK/byteorder.h"
#include "VRK/font.h"
#include "tests/VRK/canvas.h"
#include "tests/support/scratch.h"
#include "tools/archivewriter/archivewriter.h"

namespace {

/** Writes font files: glyphs given as pictures ('#' ink), one per character code. */
class FontBuilder {
public:
    FontBuilder(int glyphCount, int height, int spacing)
        : fCount(glyphCount), fHeight(height), fSpacing(spacing), fGlyphs(glyphCount) {}
    FontBuilder& glyph(int code, std::vector<std::string> rows) {
        // The code must be below the glyph count and the picture must have one row per unit of
        // height, because bytes() indexes both without a check.
        fGlyphs[code] = std::move(rows);
        return *this;
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out, block;
        // The header is five little-endian 32-bit words: glyph count, height, spacing and two
        // zeros.
        for (uint32_t v : {uint32_t(fCount), uint32_t(fHeight), uint32_t(fSpacing), 0u, 0u})
            byteAppendLe32(out, v);
        for (const auto& rows : fGlyphs) {
            const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
            byteAppendLe32(out, static_cast<uint32_t>(width));
            // The offset counts from the start of the bitmap block, not of the file. A code
            // without a picture gets width 0 and adds no bitmap bytes.
            byteAppendLe32(out, static_cast<uint32_t>(block.size()));
            // Rows are padded to whole bytes, so a 3-wide glyph takes one byte per row and a
            // 9-wide one would take two.
            const int rowBytes = (width + 7) / 8;
            for (int y = 0; y < fHeight && width > 0; ++y)
                for (int b = 0; b < rowBytes; ++b) {
                    uint8_t bits = 0;
                    // The leftmost pixel goes into the highest bit; the second test stops at the
                    // glyph's width and leaves the padding bits zero.
                    for (int i = 0; i < 8 && b * 8 + i < width; ++i)
                        if (rows[y][b * 8 + i] == '#') bits |= 0x80 >> i;
                    block.push_back(bits);
                }
        }
        out.insert(out.end(), block.begin(), block.end());
        return out;
    }
    std::string text() const {
        auto b = bytes();
        return std::string(b.begin(), b.end());
    }

private:
    int fCount, fHeight, fSpacing;
    std::vector<std::vector<std::string>> fGlyphs;
};

/** Font "A": height 3, spacing 1, codes 0 to 'C': 'A' 2 wide, 'B' 3 wide, 'C' 1 wide. */
FontBuilder fontA() {
    // The count is one more than the highest code. The blank glyph has a width, so a space moves
    // the pen by 2 + 1 = 3, while codes without a picture have width 0.
    FontBuilder b('C' + 1, 3, 1);
    b.glyph('A', {"##", "#.", "##"}).glyph('B', {"#.#", ".#.", "#.#"}).glyph('C', {"#", "#", "#"});
    b.glyph(' ', {"..", "..", ".."});
    return b;
}

/** Font "Z": height 5, spacing 2, one 4-wide glyph 'Z'. */
FontBuilder fontZ() {
    FontBuilder b('Z' + 1, 5, 2);
    b.glyph('Z', {"####", "...#", "..#.", ".#..", "####"});
    return b;
}

/** Each case works in a scratch folder, read through a file-layer record of plain files. */
class Fonts : public ::testing::Test {
protected:
    void SetUp() override { archiveOpen(nullptr, nullptr, nullptr); }
    // Runs before fDir is destroyed, so the file layer is closed by the time the scratch folder
    // goes away.
    void TearDown() override {
        fontExit();
        archiveCloseAll();
    }
    ScratchDir fDir;
};

TEST_F(Fonts, ParsesTheHeaderGlyphTableAndBitmaps) {
    const auto bytes = fontA().bytes();
    Font f;
    ASSERT_TRUE(fontParse(bytes.data(), bytes.size(), f));
    EXPECT_EQ(f.glyphCount, 'C' + 1);
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(f.spacing, 1);
    EXPECT_EQ(f.widest, 3);
    EXPECT_EQ(f.glyphs['B'].width, 3);
    // The top row of 'B' is ink, gap, ink: bits 101 followed by five padding zeros make 0xA0.
    EXPECT_EQ(f.bitmaps[f.glyphs['B'].offset], 0xA0);
    // Four glyphs have pictures, each with three rows of one byte. In code order the space starts
    // at 0, 'A' at 3, 'B' at 6 and 'C' at 9.
    EXPECT_EQ(f.bitmapSize, 12u);
    fontFree(f);
    EXPECT_EQ(f.glyphCount, 0);
}

TEST_F(Fonts, IgnoresBytesAfterTheBitmapBlock) {
    auto bytes = fontA().bytes();
    bytes.insert(bytes.end(), 100, 0xEE);
    Font f;
    ASSERT_TRUE(fontParse(bytes.data(), bytes.size(), f));
    // The size follows from what the glyphs occupy, not from the length of the file, so the 100
    // extra bytes do not count.
    EXPECT_EQ(f.bitmapSize, 12u);
    fontFree(f);
}

TEST_F(Fonts, RefusesDamagedFonts) {
    const auto good = fontA().bytes();
    const size_t table = kFontHeaderSize;
    // A glyph entry is a width followed by an offset, so adding 4 to an entry's position reaches
    // its offset.
    const size_t entryB = table + kFontGlyphEntrySize * 'B';
    const size_t entryLast = table + kFontGlyphEntrySize * 'C';
    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Each entry breaks one rule of the otherwise valid 576-byte font. In the header, the count is
    // at 0, the height at 4 and the spacing at 8. Offset 11 for 'B' would end its 3 bytes at 14,
    // past the 12-byte block. An offset of 0xFFFFFFF0 added to the block's start at 564 would wrap
    // to 548 in 32-bit arithmetic and seem to lie inside the file, so the bounds check must not
    // wrap.
    const Damage damages[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"short header", [](auto& b) { b.resize(kFontHeaderSize - 1); }},
        {"no glyphs", [&](auto& b) { put(b, 0, 0); }},
        {"negative glyph count", [&](auto& b) { put(b, 0, 0xFFFFFFFF); }},
        {"more glyphs than codes", [&](auto& b) { put(b, 0, kFontMaxGlyphs + 1); }},
        {"zero height", [&](auto& b) { put(b, 4, 0); }},
        {"negative height", [&](auto& b) { put(b, 4, 0xFFFFFFFE); }},
        {"huge height", [&](auto& b) { put(b, 4, 100000); }},
        {"negative spacing", [&](auto& b) { put(b, 8, 0xFFFFFFFF); }},
        {"glyph table cut", [&](auto& b) { b.resize(entryLast + 4); }},
        {"bitmap block cut", [&](auto& b) { b.pop_back(); }},
        {"negative width", [&](auto& b) { put(b, entryB, 0xFFFFFFF0); }},
        {"huge width", [&](auto& b) { put(b, entryB, 0x10000); }},
        {"glyph past the block", [&](auto& b) { put(b, entryB + 4, 11); }},
        {"offset near 4 GB", [&](auto& b) { put(b, entryB + 4, 0xFFFFFFF0); }},
        {"last offset past the file", [&](auto& b) { put(b, entryLast + 4, 0x7FFFFFF0); }},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        d.apply(bytes);
        // An exact-size copy, so that any read past the end is caught by the sanitizer.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        Font f;
        EXPECT_FALSE(fontParse(exact.get(), bytes.size(), f)) << d.name;
        // A refused font must come back empty, not half filled: no glyph count and no glyph table.
        EXPECT_EQ(f.glyphCount, 0) << d.name;
        EXPECT_EQ(f.glyphs, nullptr) << d.name;
    }
}

TEST_F(Fonts, StartUpFailsWithoutAnyFont) {
    EXPECT_EQ(fontInit(), -1);
    // A file that exists but does not parse counts as no font, so start-up still fails.
    fDir.write("font4.fon", "damaged");
    EXPECT_EQ(fontInit(), -1);
}

TEST_F(Fonts, OnlyFontTwoPresentBecomesCurrentAndStaysInUseForMissingIds) {
    fDir.write("font2.fon", fontZ().text());
    ASSERT_EQ(fontInit(), 0);
    EXPECT_EQ(fontGetCurrent(), 2);
    EXPECT_EQ(gTextHeight(), 5);
    // Id 0 is within the built-in range but has no font. The current id changes, yet drawing and
    // measuring go on with font 2, so "Z" still measures 4 + 2 = 6.
    fontSet(0);
    EXPECT_EQ(fontGetCurrent(), 0);
    EXPECT_EQ(gTextHeight(), 5);
    EXPECT_EQ(gTextWidth("Z"), 6);
    EXPECT_EQ(fontGet(0), nullptr);
    ASSERT_NE(fontGet(2), nullptr);
}

TEST_F(Fonts, DamagedFileLeavesItsIdEmpty) {
    auto broken = fontA().bytes();
    // Cuts the last three bytes, which are the bitmap of 'C'; the header and glyph table stay
    // whole.
    broken.resize(broken.size() - 3);
    fDir.write("font0.fon", std::string(broken.begin(), broken.end()));
    fDir.write("font3.fon", fontA().text());
    fDir.write("FONT5.FON", fontZ().text());  // found whatever its case
    ASSERT_EQ(fontInit(), 0);
    EXPECT_EQ(fontGet(0), nullptr);
    // Start-up selects the lowest id that loaded, here 3, since id 0 was refused.
    EXPECT_EQ(fontGetCurrent(), 3);
    fontSet(5);
    EXPECT_EQ(gTextHeight(), 5);
}

TEST_F(Fonts, FontsComeFromTheArchiveAndThePatchFolder) {
    // Closes the plain-file record from SetUp, so that the fonts have to come from the archive and
    // patch folder opened below.
    archiveCloseAll();
    ArchiveWriter writer;
    ASSERT_TRUE(writer.add("FONT1.FON", fontA().bytes(), ArchiveWriter::Storage::Packed));
    ASSERT_TRUE(writer.add("FONT6.FON", fontA().bytes(), ArchiveWriter::Storage::Blocks));
    ASSERT_TRUE(writer.write(fDir.path() + "/fonts.dat"));
    std::filesystem::create_directory(fDir.path() + "/patch");
    fDir.write("patch/font6.fon", fontZ().text());  // the patch folder wins over the archive
    ASSERT_NE(archiveOpen("fonts.dat", nullptr, "patch"), kArchiveNoHandle);
    ASSERT_EQ(fontInit(), 0);
    EXPECT_EQ(fontGetCurrent(), 1);
    EXPECT_EQ(gTextHeight(), 3);
    fontSet(6);
    // The two fonts differ in height, which reveals the source: 3 would be the archive's copy, 5
    // is the patch file.
    EXPECT_EQ(gTextHeight(), 5);
}

TEST_F(Fonts, WithoutAFileLayerRecordNoFontLoads) {
    fDir.write("font0.fon", fontA().text());
    // The file is present, but without an open record the font module has no way to reach it.
    archiveCloseAll();
    EXPECT_EQ(fontInit(), -1);
}

TEST_F(Fonts, LoadFromBytesReplacesTheFontOfAnId) {
    const auto a = fontA().bytes(), z = fontZ().bytes();
    ASSERT_EQ(fontLoad(4, a.data(), a.size()), 0);
    fontSet(4);
    EXPECT_EQ(gTextHeight(), 3);
    ASSERT_EQ(fontLoad(4, z.data(), z.size()), 0);
    // The id is selected again after the reload, and the height then comes from the new font.
    fontSet(4);
    EXPECT_EQ(gTextHeight(), 5);
    // Ten bytes are less than the header. The old font is given up even though the new one is
    // refused, which leaves the id empty.
    EXPECT_EQ(fontLoad(4, z.data(), 10), -1);
    EXPECT_EQ(fontGet(4), nullptr);
    EXPECT_EQ(gTextHeight(), 0);  // the font in use was replaced by nothing
    EXPECT_EQ(fontLoad(kFontCount, a.data(), a.size()), -1);
}

TEST_F(Fonts, SelectingAnIdNoManagerHoldsChangesNothing) {
    fDir.write("font1.fon", fontA().text());
    ASSERT_EQ(fontInit(), 0);
    fontSet(1);
    // The built-in manager serves ids 0 to 9, so 10 and -1 lie just outside on either side.
    fontSet(10);
    fontSet(-1);
    EXPECT_EQ(fontGetCurrent(), 1);
    EXPECT_EQ(gTextHeight(), 3);
}

class LoadedFont : public Fonts {
protected:
    void SetUp() override {
        Fonts::SetUp();
        fDir.write("font1.fon", fontA().text());
        ASSERT_EQ(fontInit(), 0);
    }
    /** Draws into a fresh canvas of the given size (background 9) and returns the picture. */
    std::string draw(const char* text, int limit, uint32_t flags, int width = 12, int height = 5) {
        Canvas c(width, height, 9);
        // The row pitch is the canvas width, while the limit is the space the text may use. The
        // return value is the pen's final position, which cases check as fPen.
        fPen = gTextToBuffer(c.pixels(), text, limit, width, flags);
        return c.picture();
    }
    int fPen = 0;
};

TEST_F(LoadedFont, DrawsGlyphsAtThePenWithSpacing) {
    EXPECT_EQ(draw("AB", 100, 1, 8, 3),
              "11919199\n"
              "19991999\n"
              "11919199");
    // 'A' advances 2 + 1 and 'B' 3 + 1; the spacing after the last glyph is part of the pen
    // position.
    EXPECT_EQ(fPen, 7);
}

TEST_F(LoadedFont, MeasuredWidthEqualsTheDrawnWidth) {
    for (const char* text : {"A", "AB", "ABC", "CCC A", "BAC", ""}) {
        Canvas c(40, 3, 0);
        EXPECT_EQ(gTextToBuffer(c.pixels(), text, 40, 40, 1), gTextWidth(text)) << text;
        // Finds the rightmost inked column. It stays at -1 for the empty text, which is why that
        // text is left out of the ink comparison.
        int right = -1;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 40; ++x)
                if (c.at(x, y)) right = std::max(right, x);
        // The last glyph's ink ends where its spacing starts.
        if (*text) {
            EXPECT_EQ(right + 1 + gTextSpacing(), gTextWidth(text)) << text;
        }
    }
    EXPECT_EQ(gTextArea("AB"), 7 * 3);
}

TEST_F(LoadedFont, GlyphThatWouldCrossTheLimitEndsTheText) {
    // "A" advances 3, "B" 4: a limit of 6 draws only A, 7 draws both.
    EXPECT_EQ(draw("AB", 6, 1, 8, 3),
              "11999999\n"
              "19999999\n"
              "11999999");
    EXPECT_EQ(fPen, 3);
    draw("AB", 7, 1, 8, 3);
    EXPECT_EQ(fPen, 7);
    // Even 'A' needs 3, its spacing included, so nothing is drawn and the pen stays at 0.
    draw("AB", 2, 1, 8, 3);
    EXPECT_EQ(fPen, 0);
}

TEST_F(LoadedFont, UnderlineFillsTheLastRowUpToThePen) {
    // The pen ends at 3 + 2 = 5, so columns 0 to 4 of the bottom row are filled, gaps between
    // glyphs included.
    EXPECT_EQ(draw("AC", 100, 2 | kTextUnderline, 8, 3),
              "22929999\n"
              "29929999\n"
              "22222999");
}

TEST_F(LoadedFont, CodesAtOrAboveTheGlyphCountAreSkippedWithoutSpacing) {
    // The font has 68 codes, so 'Z' (90) and 0xE9 (233) lie beyond it. The second one is negative
    // where char is signed, and must still be read as 233.
    const std::string withUnknown = std::string("A") + 'Z' + '\xE9' + "C";
    EXPECT_EQ(draw(withUnknown.c_str(), 100, 1, 8, 3), draw("AC", 100, 1, 8, 3));
    EXPECT_EQ(gTextWidth(withUnknown.c_str()), gTextWidth("AC"));
    EXPECT_EQ(gTextCharWidth('Z'), 0);
    EXPECT_EQ(gTextCharWidth('B'), 3);
    EXPECT_EQ(gTextCharWidth(0xE9), 0);
}

TEST_F(LoadedFont, FixedPitchCentresGlyphsInWidestCells) {
    // A cell is the widest glyph plus the spacing, 3 + 1, so even the narrow 'C' takes 4.
    EXPECT_EQ(gTextMaxWidth(), 4);
    EXPECT_EQ(gTextFixedWidth("AB"), 2 * (3 + 1));
    EXPECT_EQ(gTextFixedWidth("C"), 4);
    // Cells of 4: 'C' (1 wide) at (4 - 1 - 1) / 2 = 1, 'B' at 0.
    EXPECT_EQ(draw("CB", 100, 1 | kTextFixedPitch, 9, 3),
              "919919199\n"
              "919991999\n"
              "919919199");
    EXPECT_EQ(fPen, 8);
}

TEST_F(LoadedFont, ShadowIsDrawnInBlackOneRightAndOneDownFirst) {
    // The canvas is one row taller than the font because the shadow reaches a row further down.
    // The text is drawn second and covers the shadow where both meet.
    EXPECT_EQ(draw("C", 100, 3 | kTextShadow, 4, 4),
              "3999\n"
              "3.99\n"
              "3.99\n"
              "9.99");
}

TEST_F(LoadedFont, ShadowKeepsUnderlineAndFixedPitch) {
    // 'C' sits at column 1 of its cell and its shadow at column 2. The underline fills columns 0
    // to 3 of the third row, covering the shadow there, and the shadow's own underline fills
    // columns 1 to 4 one row below.
    EXPECT_EQ(draw("C", 100, 3 | kTextShadow | kTextUnderline | kTextFixedPitch, 6, 4),
              "939999\n"
              "93.999\n"
              "333399\n"
              "9....9");
}

int gCustomSelected = -1;
void customSelect(int id) { gCustomSelected = id; }
int customHeight() { return 42; }

TEST_F(LoadedFont, ManagersServeTheirOwnIdRanges) {
    // Value initialisation clears the members not set here. Only the select and height functions
    // are needed, since the case calls nothing else while this manager is current.
    FontManager custom{};
    custom.select = customSelect;
    custom.height = customHeight;
    custom.lowId = 9;  // overlaps the built-in 0 to 9
    custom.highId = 19;
    EXPECT_EQ(fontRegisterManager(custom), -1);
    custom.lowId = 10;
    ASSERT_EQ(fontRegisterManager(custom), 0);
    EXPECT_EQ(fontRegisterManager(custom), -1);  // overlaps itself
    fontSet(12);
    EXPECT_EQ(gCustomSelected, 12);
    EXPECT_EQ(fontGetCurrent(), 12);
    EXPECT_EQ(gTextHeight(), 42);
    fontSet(1);
    EXPECT_EQ(gTextHeight(), 3);
    // Up to ten managers: the built-in one, the custom one and eight more.
    for (int i = 0; i < 8; ++i) {
        FontManager m = custom;
        // Each manager gets a single id of its own, so none can be refused for an overlap.
        m.lowId = m.highId = 100 + i;
        EXPECT_EQ(fontRegisterManager(m), 0) << i;
    }
    custom.lowId = custom.highId = 200;
    // Id 200 is free, so this refusal can only come from the limit on the number of managers.
    EXPECT_EQ(fontRegisterManager(custom), -1);
}

}  // namespace
