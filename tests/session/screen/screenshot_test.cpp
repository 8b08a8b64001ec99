// The PCX screenshot writer: the first free number, the header and the run-length rows.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "session/screen/screenshot.h"
#include "core/settings.h"
#include "tests/support/scratch.h"

namespace {

std::vector<uint8_t> encode(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out;
    EncodePcxRow(row.data(), int32_t(row.size()), out);
    return out;
}

TEST(PcxRow, OneColourEncodesAsRunsOfSixtyThree) {
    const std::vector<uint8_t> row(130, 7);
    EXPECT_EQ(encode(row), (std::vector<uint8_t>{255, 7, 255, 7, 196, 7}));
}

TEST(PcxRow, ALoneHighByteTakesARunMarkOfOne) {
    EXPECT_EQ(encode({192}), (std::vector<uint8_t>{193, 192}));
    EXPECT_EQ(encode({191, 5, 5}), (std::vector<uint8_t>{191, 194, 5}));
}

class ScreenshotFile : public testing::Test {
protected:
    void SetUp() override { gProgramDirectory = fScratch.path() + "/"; }
    void TearDown() override { gProgramDirectory.clear(); }
    std::string path(int n) const { return ScreenshotName(gProgramDirectory.c_str(), n); }
    void touch(int n) const { std::ofstream(path(n)) << "x"; }
    ScratchDir fScratch;
};

TEST_F(ScreenshotFile, FillsTheFirstGap) {
    touch(0);
    touch(1);
    touch(3);
    const uint16_t pixels[4] = {0xF800, 0xF800, 0x07E0, 0x001F};
    uint8_t palette[48];
    for (int i = 0; i < 48; ++i) palette[i] = uint8_t(i);
    EXPECT_EQ(WriteScreenshot(2, 2, pixels, palette), 0);
    std::ifstream in(path(2), std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 129u);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[8], 1);   // x max
    EXPECT_EQ(bytes[10], 1);  // y max
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(bytes[63], 47);  // the palette copied
    EXPECT_EQ(bytes[65], 3);
    EXPECT_EQ(bytes[66], 2);
    EXPECT_EQ(bytes[68], 1);
    // Row 0: red 248 twice, green and blue 0 twice, each a run of 2. Row 1: red 0 twice;
    // green 252 (a high byte) then 0; blue 0 then 248.
    const std::vector<uint8_t> rows(bytes.begin() + 128, bytes.end());
    const std::vector<uint8_t> expected = {194, 248, 194, 0,   194, 0,  // row 0
                                           194, 0,   193, 252, 0,       // row 1 red, green
                                           0,   193, 248,               // row 1 blue
                                           12};
    EXPECT_EQ(rows, expected);
}

}  // namespace
