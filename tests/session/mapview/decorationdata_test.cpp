// The generated game folder holds the map view's decoration pictures: the waiting mark with
// its hot spot at its centre, the status icons at offset 0, each with a clear colour key.
#include <gtest/gtest.h>

#include "tests/support/testpaths.h"

#include <filesystem>

#include "core/colortables.h"
#include "core/resourceids.h"
#include "core/resources.h"

namespace {

TEST(DecorationData, PicturesAreThereWithTheirHotSpots) {
    std::filesystem::current_path(testPath("QEL2_TEST_GAME_DIR"));
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    ASSERT_EQ(InitResources(), kResourceOk);
    const ImageResource* mark = GetImageResource(BULB);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->xOffset, mark->width / 2);
    EXPECT_EQ(mark->yOffset, mark->height / 2);
    for (int id : {IL_SPEED, IL_SHOTS, IL_DSBLD, ICON_CARRYING_FLAG}) {
        const ImageResource* icon = GetImageResource(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(icon->xOffset, 0) << id;
        EXPECT_EQ(icon->yOffset, 0) << id;
        EXPECT_LE(icon->width, 12) << id << " fits a zoom-16 footprint";
        EXPECT_EQ(icon->pixels()[0], 0) << id << " the first pixel is the colour key";
    }
    CloseResources();
}

TEST(ChatMenuData, TheMenuAndItsTogglesAndButtonsAreThere) {
    std::filesystem::current_path(testPath("QEL2_TEST_GAME_DIR"));
    InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
    ASSERT_EQ(InitResources(), kResourceOk);
    EXPECT_TRUE(ResourcePresent(3355));
    for (int id = 1210; id <= 1229; ++id) {  // six toggles, four buttons, each up and down
        const ImageResource* picture = GetImageResource(id);
        ASSERT_NE(picture, nullptr) << id;
        EXPECT_GT(picture->width, 0) << id;
        EXPECT_GT(picture->height, 0) << id;
    }
    CloseResources();
}

}  // namespace
