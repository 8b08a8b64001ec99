// The installer's mouse cursor: a PCX picture named by the script.
#include "Setup/mousemgr.h"

#include <cstdint>

#include "Setup/memdbg.h"
#include "Setup/pcx.h"
#include "VRK/color.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/setuplib.h"

namespace {

constexpr int kArrowWidth = 9, kArrowHeight = 15;
constexpr uint8_t kOutline = 1, kBody = 255;  // replaced by palette indexes when used
constexpr int kBlack555 = 0, kWhite555 = 0x7FFF;

// The arrow, row by row: B outline, W body, . transparent.
constexpr const char* kArrowRows[kArrowHeight] = {
    "B........", "BB.......", "BWB......", "BWWB.....", "BWWWB....", "BWWWWB...", "BWWWWWB..", "BWWWWWWB.",
    "BWWWWBBBB", "BWBWWB...", "BB.BWWB..", "B..BWWB..", "....BWWB.", "....BWWB.", ".....BB.."};

uint8_t gArrow[kArrowWidth * kArrowHeight];
uint8_t* gPicture = nullptr;

}  // namespace

int mousemgrSetDefault() {
    // The arrow's values are turned into the current palette's black and white each time,
    // so it follows a palette that changed since its last use.
    for (int y = 0; y < kArrowHeight; ++y)
        for (int x = 0; x < kArrowWidth; ++x) {
            char c = kArrowRows[y][x];
            uint8_t v = c == 'B' ? kOutline : c == 'W' ? kBody : 0;
            gArrow[y * kArrowWidth + x] =
                v == kOutline ? gColorIndexTable[kBlack555] : v == kBody ? gColorIndexTable[kWhite555] : 0;
        }
    debugPrint("(using default cursor)\n");
    return mouseSetShape(gArrow, kArrowWidth, kArrowHeight, kArrowWidth, 0, 0, 0) == 0 ? 1 : 0;
}

int mousemgrLoad(const char* pictureName) {
    if (gPicture) mousemgrExit();
    mouseSetSpeed(1.0);
    if (!pictureName || !*pictureName) return mousemgrSetDefault();
    debugPrint("Loading mouse graphic, %s... ", pictureName);
    int32_t width = 0, height = 0;
    uint8_t palette[kPcxPaletteBytes];
    gPicture = pcxLoad(pictureName, &width, &height, palette);
    if (!gPicture) return mousemgrSetDefault();
    const int32_t count = width * height;
    int32_t first = 0;
    while (first < count && gPicture[first] == 0) ++first;
    const int32_t hotX = first % width, hotY = first / width;
    debugPrint("(hot spot x: %d, y: %d)\n", hotX, hotY);
    mouseSetShape(gPicture, width, height, width, hotX, hotY, 0);
    return 1;
}

int mousemgrExit() {
    mouseHide();
    mouseSetShape(nullptr, 0, 0, 0, 0, 0, 0);
    if (gPicture) INST_FREE(gPicture);
    gPicture = nullptr;
    return 1;
}
