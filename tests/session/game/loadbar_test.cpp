// The load bar's window: the bar filled in proportion (clamped to 0-100) and the minimap uncovered from the
// left, whole from 75 %.
#include <gtest/gtest.h>

#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "session/game/worldload.h"
#include "tests/VRK/libfixture.h"
#include "tools/resourcewriter/resourcewriter.h"
#include "ui/scrollbar.h"

namespace {

// Builds a small resource file with a backdrop, a track and a fill image, opens it, and then reads
// the load bar's window pixel by pixel at several percentages. The fixture also fills the global
// minimap image, from which the bar uncovers columns. The resources and the minimap must be in
// place before a DrawLoadBar is made.
constexpr uint8_t kWindowIndex = 5, kTrackIndex = 7, kFillIndex = 9;

class LoadBar : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        InitPixelFormat();
        ResourceFileWriter resources;
        Bytes palette;
        for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(i), uint8_t(255 - i)});
        const int number = resources.addPalette(palette);
        resources.addPicture(kResourceNameTable[kLoadBarPicture], 0, 0, 160, 190, palette, Bytes(160 * 190, kWindowIndex));
        resources.addImage(kResourceNameTable[kLoadBarTrackImage], 130, 20, 0, 0, number, Bytes(130 * 20, kTrackIndex));
        Bytes fill(130 * 20, kFillIndex);
        fill[0] = 0;  // the colour key
        resources.addImage(kResourceNameTable[kLoadBarFillImage], 130, 20, 0, 0, number, fill);
        const Bytes bytes = resources.build();
        scratch->write(kMainResourceFile, std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(InitResources(), kResourceOk);
        // The value depends on the column alone, so a column drawn at the wrong place shows up as
        // a wrong pixel.
        for (int i = 0; i < kMinimapSize * kMinimapSize; ++i) gMinimapImage[i] = uint16_t(0x4000 + i % kMinimapSize);
    }
    void TearDown() override {
        CloseResources();
        LibraryTest::TearDown();
    }
    static Pixel at(const DrawLoadBar& bar, int x, int y) {
        return windowGetBuffer(bar.libraryWindow())[y * bar.width() + x];
    }
};

struct Step {
    int32_t percent;
    int32_t filled;   ///< bar columns filled
    int32_t columns;  ///< minimap columns shown
};
// The bar is 130 wide and rounds down: 75 % is 97.5, so 97. The minimap's 112 columns are spread
// over the first 75 %: at 10 % that is 112 * 10 / 75 = 14.9, so 14, and at 50 % it is 74. 140 %
// counts as 100 %.
const Step kSteps[] = {{0, 0, 0}, {10, 13, 14}, {50, 65, 74}, {75, 97, 112}, {100, 130, 112}, {140, 130, 112}};

TEST_F(LoadBar, FillsTheBarAndUncoversTheMinimap) {
    DrawLoadBar bar("");
    ASSERT_GT(bar.libraryWindow(), 0);
    ASSERT_EQ(bar.width(), 160);
    const Pixel track = GetImageResource(kLoadBarTrackImage)->colors[kTrackIndex];
    const Pixel fill = GetImageResource(kLoadBarFillImage)->colors[kFillIndex];
    // Taken before the first step, as the colour that covered minimap columns must still have.
    const Pixel background = at(bar, 2, 2);
    EXPECT_EQ(at(bar, 15, 160), track);
    for (const Step& step : kSteps) {
        bar.setPercent(step.percent);
        EXPECT_EQ(bar.bar()->fillLength(), step.filled) << step.percent;
        EXPECT_EQ(bar.minimapColumns(), step.columns) << step.percent;
        // The bar's left edge is at x 15 and the minimap's at x 24.
        for (int x = 0; x < 130; ++x) ASSERT_EQ(at(bar, 15 + x, 165), x < step.filled ? fill : track) << step.percent << " " << x;
        for (int c = 0; c < kMinimapSize; ++c) {
            const Pixel expected = c < step.columns ? Pixel(0x4000 + c) : background;
            ASSERT_EQ(at(bar, 24 + c, 26 + 50), expected) << step.percent << " column " << c;
        }
    }
}

}  // namespace
