/*
 * Checks how colours become 16-bit pixels, from channel masks through palettes to the tables used
 * for drawing units. InitPixelFormatFromMasks sets global shifts, losses and named colours that
 * the later conversions rely on, so the tests call it before they compare any pixel. The unit
 * tests add a resource file with two palettes and three sprites, and look at which palette table a
 * unit type gets and what stands in its slot 1.
 */
#include <gtest/gtest.h>

#include "core/colortables.h"
#include "core/resources.h"
#include "tests/support/exitcatch.h"
#include "tests/support/scratch.h"
#include "tools/resourcewriter/resourcewriter.h"

namespace {

TEST(PixelFormat, ChannelsComeFromTheMasks) {
    struct Case {
        uint32_t r, g, b;
        uint16_t redShift, redLoss, greenShift, greenLoss, blueShift, blueLoss, halfBright;
    };
    // A shift is the number of zero bits below the mask, and a loss is 8 minus the mask's width:
    // 0xF800 has 5 bits from bit 11, so 11 and 3. An empty mask gives shift 16 and loss 8. The
    // half-bright mask drops the top bit of each channel, 0x7BEF for 565, so that a pixel shifted
    // right by one can be masked without bits leaking into the next channel.
    const Case cases[] = {{0xF800, 0x07E0, 0x001F, 11, 3, 5, 2, 0, 3, 0x7BEF},
                          {0x7C00, 0x03E0, 0x001F, 10, 3, 5, 3, 0, 3, 0x3DEF},
                          {0, 0x07E0, 0x001F, 16, 8, 5, 2, 0, 3, 0x03EF}};
    for (const Case& c : cases) {
        InitPixelFormatFromMasks(c.r, c.g, c.b);
        EXPECT_EQ(gRedShift, c.redShift);
        EXPECT_EQ(gRedLoss, c.redLoss);
        EXPECT_EQ(gGreenShift, c.greenShift);
        EXPECT_EQ(gGreenLoss, c.greenLoss);
        EXPECT_EQ(gBlueShift, c.blueShift);
        EXPECT_EQ(gBlueLoss, c.blueLoss);
        EXPECT_EQ(gHalfBrightMask, c.halfBright);
    }
}

TEST(PixelFormat, NamedColoursIn565) {
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(gColorText, 0xF6F7);
    EXPECT_EQ(gColorWhite, 0xFFFF);
    EXPECT_EQ(gColorBlack, 0);
    EXPECT_EQ(gColorRed, 0xF800);
    EXPECT_EQ(gTeamColors[6], 0xFFFF);
    EXPECT_EQ(gTeamColors[1], PixelFromRgb(0, 212, 0));
    EXPECT_EQ(gCaptionGold.body, PixelFromRgb(218, 154, 10));
}

TEST(PaletteConversion, OnlyIndexZeroMayBeTransparent) {
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    uint8_t palette[kPaletteBytes] = {};
    // Blue 4 loses its low 3 bits and converts to 0, which would read as transparent. Entries
    // other than index 0 are raised to 1 instead, as black index 7 is too.
    palette[5 * 3 + 2] = 4;  // index 5: 0, 0, 4 converts to 0
    palette[6 * 3] = 255;
    uint16_t table[kPaletteEntries];
    ConvertPalette(table, palette);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[5], 1);
    EXPECT_EQ(table[6], 0xF800);
    EXPECT_EQ(table[7], 1);
}

TEST(PaletteConversion, MapTablesShadeAndKeepRedAlone) {
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    uint8_t palette[kPaletteBytes] = {};
    palette[3] = palette[4] = palette[5] = 10;
    palette[6] = 200;
    palette[7] = 100;
    BuildMapColorTables(palette);
    // 65 percent of 10 is 6. Red and blue drop 3 bits and reach 0, green drops 2 and keeps 1,
    // which sits at bit 5.
    EXPECT_EQ(gMapColors65[1], 1 << 5);  // 6, 6, 6: only green keeps a bit
    EXPECT_EQ(gMapColorsFull[1], PixelFromRgb(10, 10, 10));
    EXPECT_EQ(gMapColorsFull[2], PixelFromRgb(200, 100, 0));
    EXPECT_EQ(gMapRedFull[2], PixelFromRgb(200, 0, 0));
    // 45 percent of 200 is 90; the red tables leave green and blue at 0.
    EXPECT_EQ(gMapRed45[2], PixelFromRgb(90, 0, 0));
    EXPECT_EQ(gMapColors45[2], PixelFromRgb(90, 45, 0));
    EXPECT_EQ(gMapColorsFull[0], 0);
}

class UnitColorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
        ResourceFileWriter w;
        // Both palettes are grey 40 throughout, so a changed slot 1 stands out. There are two so
        // that a team colour put in one can be seen not to reach the other.
        Bytes palette(kPaletteBytes, 40);
        w.addPalette(palette);
        w.addPalette(palette);
        SpriteFrame frame{1, 1, 0, 0, {1}};
        w.addSpriteSet("RADAR", 1, {frame});
        w.addSpriteSet("ADUMP", 0, {frame});
        // Palette 7 does not exist in this file; the last check of the test needs such a sprite.
        w.addSpriteSet("DEPOT", 7, {frame});
        Bytes built = w.build();
        scratch.write("qel2.res", std::string(built.begin(), built.end()));
        ASSERT_EQ(InitResources(), kResourceOk);
        // Only type 0 carries the flag that marks a team-coloured type.
        gResourceHooks.unitTypeFlags = [](int type) -> uint32_t { return type == 0 ? 0x01000000u : 0u; };
    }
    void TearDown() override {
        CloseResources();
        gResourceHooks = ResourceHooks{};
    }
    ScratchDir scratch;
};

TEST_F(UnitColorTest, TeamColouredTypesGetTheirTeamInSlotOne) {
    unsigned short* table = GetImageColorTable(0, 2, true);
    // The result is the file's own palette table, not a copy. Slot 1 is set to suit the call, so
    // read it before asking for another team.
    ASSERT_EQ(table, FilePaletteTable(0, 1));
    EXPECT_EQ(table[1], gTeamColors[2]);
    // Team 6 gets 0 here, although gTeamColors[6] is white; so does a call whose last argument is
    // false.
    EXPECT_EQ(GetImageColorTable(0, 6, true)[1], 0);
    EXPECT_EQ(GetImageColorTable(0, 1, false)[1], 0);
    unsigned short* plain = GetImageColorTable(1, 2, true);
    EXPECT_EQ(plain, FilePaletteTable(0, 0));
    EXPECT_EQ(plain[1], PixelFromRgb(40, 40, 40));
    EXPECT_EQ(GetImageColorTable(3, 0, true), nullptr);  // no sprite
    // Turns the program's exit into a ProgramExit exception, so the test can see it and carry on.
    // A missing palette ends the program, while a type without a sprite just gives null.
    ExitCatcher exits;
    EXPECT_THROW(GetImageColorTable(2, 0, true), ProgramExit);  // palette 7 is not in the file
}

}  // namespace
