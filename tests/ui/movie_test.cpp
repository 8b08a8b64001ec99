// The movie front end's colours: the shifts of the screen's masks and the palette's table.
#include <gtest/gtest.h>

#include "ui/movie.h"

namespace {

TEST(MovieFrontEnd, ColoursOfA565Screen) {
    EXPECT_EQ(GetMaskShift(0xF800), 15);
    EXPECT_EQ(GetMaskShift(0x07E0), 10);
    EXPECT_EQ(GetMaskShift(0x001F), 4);
    EXPECT_EQ(GetMaskShift(0), 0);
    const MovieColourShift saved[3] = {gMovieColourShifts[0], gMovieColourShifts[1], gMovieColourShifts[2]};
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    for (int i = 0; i < 3; ++i) gMovieColourShifts[i] = {GetMaskShift(masks[i]) - 5, masks[i]};
    EXPECT_EQ(gMovieColourShifts[0].shift, 10);
    EXPECT_EQ(gMovieColourShifts[1].shift, 5);
    EXPECT_EQ(gMovieColourShifts[2].shift, -1);
    uint8_t palette[768] = {};
    palette[3 * 7] = palette[3 * 7 + 1] = palette[3 * 7 + 2] = 63;
    palette[3 * 8] = 32;
    SetMoviePalette(palette, 7, 2);
    EXPECT_EQ(gMovieColourTable[7], 0xFFFF);
    EXPECT_EQ(gMovieColourTable[8], 0x8000);
    // Entries outside the range given stay as they were; entries past 255 are cut off.
    gMovieColourTable[9] = 0x1234;
    SetMoviePalette(palette, 250, 20);
    EXPECT_EQ(gMovieColourTable[9], 0x1234);
    for (int i = 0; i < 3; ++i) gMovieColourShifts[i] = saved[i];
}

}  // namespace
