// 16-bit colour for the game: the display's pixel format taken from its channel masks.
#include "core/colortables.h"

#include "VRK/memory.h"
#include "VRK/window.h"
#include "core/resources.h"
#include "platform/fatalexit.h"

// Shift and loss per channel as analyseMask finds them: with a red mask of 0xF800, red gets shift
// 11 and loss 3.
uint16_t gRedShift, gGreenShift, gBlueShift;
uint16_t gRedLoss, gGreenLoss, gBlueLoss;
uint16_t gHalfBrightMask;

// These colours are 0 until InitPixelFormatFromMasks has run, so it must come before any drawing
// that uses them.
uint16_t gColorText, gColorWhite, gColorBlack, gColorRed, gColorGreen, gColorGreen2, gColorDarkGreen, gColorBlue,
    gColorYellow, gColorYellow2, gColorYellow3, gColorLightCyan, gColorOrange, gColorOrange2;
uint16_t gTerrainColorLand, gTerrainColorWater, gTerrainColorShore, gTerrainColor8, gTerrainColor16, gTerrainColor32;
CaptionColors gCaptionGold, gCaptionGrey, gCaptionBlue, gCaptionGreen, gCaptionOrange;
uint16_t gTeamColors[kTeamColorCount];

Array<unsigned short*> gPaletteTables(5);
uint16_t gFilePaletteBase[kMaxPaletteFiles];
uint16_t gFilePaletteCount[kMaxPaletteFiles];

uint16_t gMapColorsFull[kPaletteEntries], gMapColors65[kPaletteEntries], gMapColors45[kPaletteEntries];
uint16_t gMapRedFull[kPaletteEntries], gMapRed65[kPaletteEntries], gMapRed45[kPaletteEntries];

namespace {

constexpr int kChannelBits = 8;
constexpr int kMaskBits = 16;
/** Sprite data: the palette number is the 16-bit value at byte 2. */
constexpr uint32_t kSpritePaletteOffset = 2;
constexpr uint32_t kTeamColoredFlag = 0x01000000;
constexpr int kTeamColorSlot = 1;
constexpr int kShade65 = 65;
constexpr int kShade45 = 45;
constexpr int kPercent = 100;

struct Rgb {
    int r, g, b;
};

/** Shift and loss of one channel mask: zero bits below it, and 8 minus its run of ones. */
void analyseMask(uint32_t mask, uint16_t& shift, uint16_t& loss) {
    // A mask with no ones in its low 16 bits ends with bit 16 and width 0, so its loss is 8 and
    // the channel adds nothing to a pixel. For 0x07E0, bit is 5 and width 6, which gives loss 2.
    int bit = 0;
    while (bit < kMaskBits && !(mask & (1u << bit))) ++bit;
    int width = 0;
    while (bit + width < kMaskBits && (mask & (1u << (bit + width)))) ++width;
    shift = uint16_t(bit);
    // A channel wider than 8 bits gets loss 0, because a negative loss could not be used as a
    // shift count.
    loss = uint16_t(width >= kChannelBits ? 0 : kChannelBits - width);
}

uint16_t pixel(Rgb c) { return PixelFromRgb(c.r, c.g, c.b); }
CaptionColors caption(Rgb edge, Rgb body, Rgb shadow) { return {pixel(edge), pixel(body), pixel(shadow)}; }
// Dark colours can lose all their bits: with 5-6-5 masks (7, 3, 7) converts to 0 and is returned
// as 1, except at index 0.
uint16_t nonZero(uint16_t p, int index) { return p == 0 && index != 0 ? 1 : p; }

}  // namespace

uint16_t PixelFromRgb(int red, int green, int blue) {
    // Each component is cut to its low 8 bits, not clamped, so 256 counts as 0. The loss drops the
    // low bits the channel has no room for, then the shift moves the rest into place. With 5-6-5
    // masks (255, 128, 0) gives 31 << 11 | 32 << 5 = 0xFC00.
    uint32_t p = (uint32_t(red & 0xFF) >> gRedLoss << gRedShift) | (uint32_t(green & 0xFF) >> gGreenLoss << gGreenShift) |
                 (uint32_t(blue & 0xFF) >> gBlueLoss << gBlueShift);
    return uint16_t(p);
}

void InitPixelFormatFromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    // The shifts and losses must be set before the first pixel() call below, which reads them.
    // Palette and map tables that were converted earlier are not redone here and keep the former
    // format.
    analyseMask(redMask, gRedShift, gRedLoss);
    analyseMask(greenMask, gGreenShift, gGreenLoss);
    analyseMask(blueMask, gBlueShift, gBlueLoss);
    // Clears the top bit of each channel, where halving a pixel by a shift would bring in the
    // lowest bit of the channel above. Masks 0xF800, 0x07E0 and 0x001F give 0x7800 | 0x03E0 |
    // 0x000F = 0x7BEF.
    gHalfBrightMask = uint16_t(((redMask >> 1) & redMask) | ((greenMask >> 1) & greenMask) | ((blueMask >> 1) & blueMask));

    gColorText = pixel({240, 220, 190});
    gColorWhite = pixel({255, 255, 255});
    gColorBlack = pixel({0, 0, 0});
    gColorRed = pixel({255, 0, 0});
    gColorGreen = gColorGreen2 = pixel({0, 255, 0});
    gColorDarkGreen = pixel({0, 64, 0});
    gColorBlue = pixel({0, 0, 255});
    gColorYellow = gColorYellow2 = gColorYellow3 = pixel({255, 255, 0});
    gColorLightCyan = pixel({128, 255, 255});
    gColorOrange = gColorOrange2 = pixel({255, 128, 0});
    gTerrainColorLand = pixel({51, 97, 8});
    gTerrainColorWater = pixel({59, 82, 174});
    gTerrainColorShore = pixel({87, 158, 205});
    gTerrainColor8 = pixel({206, 34, 0});
    gTerrainColor16 = pixel({186, 186, 23});
    gTerrainColor32 = pixel({224, 141, 24});

    gCaptionGold = caption({233, 197, 64}, {218, 154, 10}, {90, 49, 10});
    gCaptionGrey = caption({48, 48, 48}, {74, 82, 64}, {56, 61, 48});
    gCaptionBlue = caption({0, 146, 210}, {10, 90, 146}, {33, 18, 10});
    gCaptionGreen = caption({51, 255, 160}, {77, 204, 204}, {51, 20, 84});
    gCaptionOrange = caption({255, 171, 0}, {186, 122, 87}, {84, 64, 43});

    // The position in this list is the team number.
    const Rgb teams[kTeamColorCount] = {{255, 0, 0},     {0, 212, 0},   {0, 112, 255},  {160, 160, 160},
                                        {160, 160, 0},   {255, 0, 255}, {255, 255, 255}};
    for (int t = 0; t < kTeamColorCount; ++t) gTeamColors[t] = pixel(teams[t]);
}

void InitPixelFormat() {
    uint32_t r = 0, g = 0, b = 0;
    windowGetRgbMasks(&r, &g, &b);
    InitPixelFormatFromMasks(r, g, b);
}

void ConvertPalette(uint16_t* destination, const uint8_t* palette) {
    for (int i = 0; i < kPaletteEntries; ++i)
        destination[i] = nonZero(PixelFromRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]), i);
}

bool AddResourcePalettes(const uint8_t* palettes, int count, int fileNumber) {
    if (fileNumber < 0 || fileNumber >= kMaxPaletteFiles || count < 0) return false;
    int first = gPaletteTables.count();
    // Checked for the whole file before anything is allocated, so a file that cannot fit adds no
    // table.
    if (first + count > ObjectArray::kMaxCount) return false;
    for (int k = 0; k < count; ++k) {
        auto* table = static_cast<unsigned short*>(memAlloc(sizeof(unsigned short) * kPaletteEntries));
        // The list takes the table only when append succeeds; until then this function must free
        // it.
        if (!table || !gPaletteTables.append(table)) {
            memFree(table);
            // Take back what this file added, so a failed file leaves the list as it was.
            while (gPaletteTables.count() > first) {
                // Removal runs from the end of the list, so the indexes of tables from earlier
                // files do not move. The table is freed first because its pointer is gone after
                // removeAt.
                memFree(gPaletteTables[gPaletteTables.count() - 1]);
                gPaletteTables.removeAt(gPaletteTables.count() - 1);
            }
            return false;
        }
        ConvertPalette(table, palettes + size_t(k) * kPaletteBytes);
    }
    // Recorded only once every table is in the list, so a failed call leaves this file's base and
    // count unchanged. A count of 0 is accepted and makes every later lookup for the file return
    // null.
    gFilePaletteBase[fileNumber] = uint16_t(first);
    gFilePaletteCount[fileNumber] = uint16_t(count);
    return true;
}

void FreeColorTables() {
    // The list holds bare pointers, so the tables are freed before it is emptied. Pointers handed
    // out by FilePaletteTable or GetImageColorTable are invalid afterwards.
    for (int i = 0; i < gPaletteTables.count(); ++i) memFree(gPaletteTables[i]);
    gPaletteTables.clear();
    // With the counts at 0, FilePaletteTable returns null instead of indexing the emptied list.
    for (int f = 0; f < kMaxPaletteFiles; ++f) gFilePaletteBase[f] = gFilePaletteCount[f] = 0;
}

void BuildMapColorTables(const uint8_t* palette) {
    for (int i = 0; i < kPaletteEntries; ++i) {
        int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
        // Only this table keeps 0 for index 0 alone; the five others may hold 0 at other indexes
        // too.
        gMapColorsFull[i] = nonZero(PixelFromRgb(r, g, b), i);
        // The components are scaled before conversion, with fractions dropped: a red of 200
        // becomes 130 here and 90 in the 45 percent table.
        gMapColors65[i] = PixelFromRgb(kShade65 * r / kPercent, kShade65 * g / kPercent, kShade65 * b / kPercent);
        gMapColors45[i] = PixelFromRgb(kShade45 * r / kPercent, kShade45 * g / kPercent, kShade45 * b / kPercent);
        gMapRedFull[i] = PixelFromRgb(r, 0, 0);
        gMapRed65[i] = PixelFromRgb(kShade65 * r / kPercent, 0, 0);
        gMapRed45[i] = PixelFromRgb(kShade45 * r / kPercent, 0, 0);
    }
}

unsigned short* FilePaletteTable(int fileNumber, int paletteNumber) {
    if (fileNumber < 0 || fileNumber >= kMaxPaletteFiles) return nullptr;
    // The palette number is relative to the file: with base 3 and count 2, numbers 0 and 1 give
    // tables 3 and 4.
    if (paletteNumber < 0 || paletteNumber >= gFilePaletteCount[fileNumber]) return nullptr;
    return gPaletteTables[gFilePaletteBase[fileNumber] + paletteNumber];
}

unsigned short* GetImageColorTable(int unitType, int team, bool useTeam) {
    if (unitType < 0 || unitType >= kUnitTypeCount) return nullptr;
    auto* data = static_cast<const uint8_t*>(GetResourceData(unitType));
    if (!data) return nullptr;
    // The palette number occupies bytes 2 and 3, so at least 4 bytes must be present before it is
    // read.
    if (GetResourceDataSize(unitType) < kSpritePaletteOffset + 2) FatalExit(kResourceReadError);
    // Low byte first, then taken as signed: bytes 03 00 give 3, while FF FF gives -1, which
    // FilePaletteTable refuses and so ends in the fatal exit.
    int paletteNumber = int16_t(data[kSpritePaletteOffset] | data[kSpritePaletteOffset + 1] << 8);
    unsigned short* table = FilePaletteTable(ResourceFileOf(unitType), paletteNumber);
    if (!table) FatalExit(kResourceReadError);
    // Without the hook no type counts as team-coloured and slot 1 stays as it is.
    uint32_t flags = gResourceHooks.unitTypeFlags ? gResourceHooks.unitTypeFlags(unitType) : 0;
    // The write goes into the shared table of the palette, not into a copy. A later call for a
    // team-coloured type with the same palette replaces slot 1, so the caller has to use the table
    // before asking for another team's.
    if (flags & kTeamColoredFlag)
        table[kTeamColorSlot] = useTeam && team >= 0 && team < kColoredTeams ? gTeamColors[team] : 0;
    return table;
}
