// The start-up chain on the generated game folder, headless: the title lock, the library's
// start, the 16-bit pixel format, the resource files, and a few resources drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "VRK/video.h"
#include "VRK/window.h"
#include "core/clans.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "platform/syssync.h"
#include "platform/systime.h"
#include "tests/support/scratch.h"
#include "tests/support/testpaths.h"

namespace {

TEST(StartupSmoke, GeneratedGameFolderLoadsAndDraws) {
    ScratchDir scratch;
    // The generated game folder: "qel2.res", "color.pal" and the fonts.
    for (const auto& file : std::filesystem::directory_iterator(testPath("QEL2_TEST_GAME_DIR")))
        if (file.is_regular_file()) std::filesystem::copy_file(file.path(), file.path().filename());
    sysSetLockFolder(scratch.path().c_str());
    sysClockSetVirtual(true, 1000);
    windowSetTitle("start-up smoke test");
    ASSERT_EQ(windowInit(videoInit, nullptr, 0), kWindowInitOk);

    uint32_t r = 0, g = 0, b = 0;
    windowGetRgbMasks(&r, &g, &b);
    EXPECT_EQ(r | g | b, 0xFFFFu);  // 16 bits of colour
    InitPixelFormat();

    static bool logoBound;
    logoBound = false;
    gResourceHooks.onBound = [](int16_t id) { logoBound = logoBound || id == QLOGO; };
    ASSERT_EQ(InitResources(), kResourceOk);
    EXPECT_TRUE(logoBound);
    EXPECT_EQ(ResourceFileCount(), 1);

    for (int cursor = 0; cursor < kCursorCount; ++cursor)
        EXPECT_NE(GetImageResource(CursorResourceId(cursor)), nullptr) << cursor;
    const ImageResource* target = GetImageResource(CursorResourceId(14));
    EXPECT_GE(target->width, 37);
    EXPECT_GE(target->height, 35);
    for (int type = 0; type < kUnitTypeCount; ++type) EXPECT_TRUE(ResourcePresent(type)) << type;
    for (int id : {int(SMOKFIRE), int(BOBBLE), int(S_BOBBLE), int(AM_SMOKF), int(AM_BOBBL), int(D_DEFALT)})
        EXPECT_NE(GetResourceData(id), nullptr) << id;
    uint8_t head[kPictureHeadSize];
    ASSERT_TRUE(ReadPaletteResource(QLOGO, head));
    EXPECT_EQ(head[4] | head[5] << 8, kScreenWidth);
    gClanAttributes.load();
    EXPECT_GT(gClanAttributes.gold(4), 0);
    SoundVolumeFile volumes;
    volumes.load();

    // Draw the pointer cursor into a window through its colour table.
    const ImageResource* pointer = GetImageResource(CursorResourceId(1));
    ASSERT_NE(pointer, nullptr);
    int32_t window = windowCreate(0, 0, 64, 64, 0, 0);
    ASSERT_GE(window, 0);
    Pixel* pixels = windowGetBuffer(window);
    for (int y = 0; y < pointer->height; ++y)
        for (int x = 0; x < pointer->width; ++x) {
            uint8_t index = pointer->pixels()[y * pointer->width + x];
            if (index) pixels[y * 64 + x] = pointer->colors[index];
        }
    windowDraw(window);
    EXPECT_EQ(pixels[5 * 64 + 3], gColorWhite);  // inside the arrow, just below its tip
    unsigned short* unitColors = GetImageColorTable(38, 2, true);
    ASSERT_NE(unitColors, nullptr);
    EXPECT_EQ(unitColors[0], 0);

    gClanAttributes.free();
    gResourceHooks = ResourceHooks{};
    CloseResources();
    windowExit();
    sysClockSetVirtual(false);
    sysSetLockFolder(nullptr);
}

}  // namespace
