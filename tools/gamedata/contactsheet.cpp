/*
 * Draws unit frames and world tiles into one canvas and saves it as a PNG. The canvas is sized
 * first from the frame counts and the tile count, then filled with one row of cells per unit type,
 * and the tiles go in a grid below. Unit frames hold palette indices that putFrame turns into
 * colours, replacing the team index and skipping the clear one. Frames that share a cell are
 * therefore drawn from the bottom up.
 */
#include "tools/gamedata/contactsheet.h"

#include <algorithm>

#include "core/resourceids.h"
#include "tools/artcanvas/artcanvas.h"
#include "tools/colortable/colortable.h"
#include "tools/gamedata/unitart.h"
#include "tools/worldwriter/worldwriter.h"

namespace {

constexpr int kCell = 68;          // a 2 x 2 building at zoom 32 with a margin
constexpr int kTeams = 2;
constexpr ArtRgb kTeamColours[kTeams] = {0xFF0000, 0x0070FF};
constexpr ArtRgb kBackground = 0x557744;
constexpr int kTileSide = 32;
constexpr int kTilesPerRow = 30;

// The palette holds three bytes an entry, red first: index 2 reads bytes 6, 7 and 8. The index
// must lie inside the palette, as nothing checks it here.
ArtRgb paletteColour(const std::vector<uint8_t>& palette, int index) {
    return ArtRgb(palette[size_t(index) * 3] << 16 | palette[size_t(index) * 3 + 1] << 8 | palette[size_t(index) * 3 + 2]);
}

/** Copies a frame at half size (zoom 32) centred in the cell at (x, y). */
void putFrame(ArtCanvas& sheet, const SpriteFrame& f, int x, int y, ArtRgb team, const std::vector<uint8_t>& palette) {
    // A frame 128 pixels wide is drawn 64 wide and starts 2 pixels into the cell; one 64 wide
    // starts at 18.
    const int left = x + (kCell - f.width / 2) / 2, top = y + (kCell - f.height / 2) / 2;
    for (int j = 0; j < f.height / 2; ++j)
        for (int i = 0; i < f.width / 2; ++i) {
            // Takes every second pixel of every second row, so (3, 1) comes from (6, 2). Averaging
            // would not work, because neighbouring palette indices are not neighbouring colours.
            const uint8_t p = f.pixels[size_t(j * 2) * size_t(f.width) + size_t(i * 2)];
            if (p == kArtClearIndex) continue;
            sheet.setPixel(left + i, top + j, p == kArtTeamIndex ? team : paletteColour(palette, p));
        }
}

}  // namespace

bool gamedataWriteContactSheet(const std::string& path) {
    const std::vector<uint8_t> palette = colortableDefaultPalette();
    const WorldContent world = worldwriterContent(worldwriterDefaultWorld());
    // Rounds up so that a part-filled last row gets its space: 61 tiles need (61 + 29) / 30 = 3
    // rows.
    const int tileRows = (int(world.tiles.size()) + kTilesPerRow - 1) / kTilesPerRow;
    int extra = 0;  // the firing and death images, shown after the facings for the first team
    for (int type = 0; type < kUnitTypeCount; ++type)
        extra = std::max(extra, UnitArtFiringCount(type) + UnitArtDeathCount(type));
    const int width = std::max((kTeams * kUnitArtFacings + extra) * kCell, kTilesPerRow * (kTileSide + 2));
    const int height = kUnitTypeCount * kCell + tileRows * (kTileSide + 2) + 8;
    ArtCanvas sheet(width, height);
    sheet.clear(kBackground);
    for (int type = 0; type < kUnitTypeCount; ++type) {
        for (int f = 0; f < kUnitArtFacings; ++f) {
            const SpriteFrame body = UnitArtFrame(type, f);
            const bool turret = UnitArtFrameCount(type) > kUnitArtFacings;
            for (int team = 0; team < kTeams; ++team) {
                const int x = (team * kUnitArtFacings + f) * kCell, y = type * kCell;
                putFrame(sheet, body, x, y, kTeamColours[team], palette);
                if (turret) putFrame(sheet, UnitArtFrame(type, kUnitArtFacings + f), x, y, kTeamColours[team], palette);
            }
        }
        // A firing image on a turret stands on the body at its facing; a spinning part on the
        // body facing up; the death images alone.
        const int firingStart = kUnitArtFacings + UnitArtTurretCount(type);
        // Frame numbers run facings, turrets, firing, then death, so firingEnd is also the first
        // death frame.
        const int firingEnd = firingStart + UnitArtFiringCount(type);
        for (int f = firingStart; f < UnitArtFrameCount(type); ++f) {
            const int x = (kTeams * kUnitArtFacings + f - firingStart) * kCell, y = type * kCell;
            const bool onBody = f < firingEnd && (UnitArtTurretCount(type) > 0 || UnitArtFiringCount(type) == kUnitArtFacings);
            if (onBody) {
                // Firing frames beyond one full turn wrap round to the first facing again.
                const int facing = UnitArtTurretCount(type) > 0 ? (f - firingStart) % kUnitArtFacings : 0;
                putFrame(sheet, UnitArtFrame(type, facing), x, y, kTeamColours[0], palette);
            }
            putFrame(sheet, UnitArtFrame(type, f), x, y, kTeamColours[0], palette);
        }
    }
    const int tilesTop = kUnitTypeCount * kCell + 8;
    for (size_t t = 0; t < world.tiles.size(); ++t) {
        // Tile 31 falls in column 1 of row 1, so it starts 34 pixels right and 34 below tilesTop.
        const int x = int(t % kTilesPerRow) * (kTileSide + 2), y = tilesTop + int(t / kTilesPerRow) * (kTileSide + 2);
        for (int j = 0; j < kTileSide; ++j)
            for (int i = 0; i < kTileSide; ++i)
                sheet.setPixel(x + i, y + j, paletteColour(world.palette, world.tiles[t][size_t(j * kTileSide + i)]));
    }
    return sheet.writePng(path);
}
