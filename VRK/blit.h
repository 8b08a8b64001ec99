/** @file blit.h The map's inner loops: terrain tiles drawn onto textured quadrilaterals and
 *  run-length-encoded sprites drawn scaled (plain, as shadow, alpha-blended). The game sets
 *  the blit target and the tile or sprite input globals before each call, on the thread
 *  that draws the map; the blitters keep no other state. Sprite data comes from resource
 *  files, so every read of it is checked against the size the caller gives. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "VRK/pixel.h"

/** Where the tile and sprite blitters draw. */
struct BlitTarget {
    Pixel* pixels = nullptr;
    uint16_t pitch = 0;  ///< pixels per row
};
extern BlitTarget gBlitTarget;

/** A clip rectangle in target pixels; right and bottom are exclusive. */
struct BlitRect {
    int32_t left, top, right, bottom;
};

/** A point in target pixels. */
struct BlitPoint {
    int32_t x, y;
};

/** Tile sides in texels. */
constexpr int kTileSize = 32;
constexpr int kSmallTileSize = 16;

/** What the tile blitter draws. Tile t of a sheet holds size x size texels, one byte each,
 *  row by row, at sheet + t x size x size. */
struct TileBlitInput {
    const uint8_t* tileSheet = nullptr;
    int32_t tileCount = 0;               ///< tiles in the sheet; larger numbers draw nothing
    const uint16_t* tileTable = nullptr; ///< tile number of each map square
    int32_t squareIndex = 0;             ///< the square being drawn
    const uint8_t* overlaySheet = nullptr;
    int32_t overlayCount = 0;            ///< tiles in the overlay sheet
    uint16_t overlayTile = 0;            ///< 0: no overlay
    const Pixel* colorsA = nullptr;      ///< 256 entries: texel to pixel
    const Pixel* colorsB = nullptr;      ///< 256 entries, where the overlay texel is not 0
};
extern TileBlitInput gTileBlitInput;

/** Draws the current square's tile onto the quadrilateral whose corners carry the texture
 *  corners (0,0), (size-1,0), (size-1,size-1), (0,size-1) in that order, clipped. Pixels are
 *  covered half-open: an axis-aligned rectangle from (x0,y0) to (x1,y1) fills x0 <= x < x1,
 *  y0 <= y < y1, so quadrilaterals sharing corners tile without gaps or overlap. Small
 *  tiles selects 16 x 16 texels, else 32 x 32. Returns 1 when any pixel was drawn, else 0. */
int blitTexturedQuad(const BlitPoint corners[4], const BlitRect& clip, int smallTiles);

/** What the sprite blitters draw.
 *
 *  The row table (at rowTableOffset from data) holds one 32-bit little-endian offset per
 *  source row, from data to the row's encoding. An encoded row is a sequence of 16-bit
 *  little-endian words: the low byte counts transparent pixels to skip, the high byte n
 *  opaque pixels that follow as n index bytes (shadow sprites carry no index bytes); a word
 *  whose low byte is 0xFF ends the row. For the alpha blitter each index byte has its alpha
 *  (0 to 255) at alphaOffset bytes from it.
 *
 *  Destination row r (from 0) shows source row ((skipRows + r) x rowStep) >> 16; destination
 *  column d shows source column (d x scale) >> 16, so source column c lands at destination
 *  column c x 65536 / scale. Of the unclipped columns, those from skipColumns on are
 *  written, at most columns of them, starting at destOffset in the target. */
struct SpriteBlitInput {
    const uint8_t* data = nullptr;
    size_t dataSize = 0;            ///< bytes readable from data
    uint32_t rowTableOffset = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;       ///< rows in the row table
    int32_t skipRows = 0;           ///< destination rows clipped away at the top
    int32_t rowStep = 0;            ///< 16.16 source rows per destination row
    int32_t scale = 0;              ///< 16.16 source columns per destination column
    int32_t destOffset = 0;         ///< x + y x pitch of the first drawn pixel
    int32_t rows = 0;               ///< destination rows to draw
    int32_t skipColumns = 0;        ///< destination columns clipped away at the left
    int32_t columns = 0;            ///< destination columns to draw at most
    const Pixel* colorTable = nullptr;  ///< 256 entries; value 0 is transparent
    Pixel shadowMask = 0;           ///< shadow: pixel := (pixel >> 1) & mask
    int32_t alphaOffset = 0;        ///< alpha: from an index byte to its alpha byte
    Pixel redMask = 0, greenMask = 0, blueMask = 0;  ///< alpha: the pixel format's channels
};
extern SpriteBlitInput gSpriteBlitInput;

/** Draws the sprite through its colour table; table value 0 leaves the pixel alone. */
void blitRleScaled();
/** Halves every target pixel under an opaque run: (pixel >> 1) & shadow mask. */
void blitRleScaledShadow();
/** Blends each opaque pixel whose table value is not 0 into the target, channel by channel:
 *  dest + ((source - dest) x alpha >> 8). */
void blitRleScaledAlpha();

/** An encoded sprite frame: the row table at offset 0, then the rows; with an alpha plane,
 *  a copy of the rows with alphas in place of the indexes follows at alphaOffset from the
 *  rows' own bytes. */
struct EncodedSprite {
    std::vector<uint8_t> bytes;
    int32_t alphaOffset = 0;
};
/** Encodes width x height indexes (row by row) in the blitters' form; index 0 is
 *  transparent. Without pixels (shadows) only the run words are written. alpha, when given,
 *  holds one alpha per pixel. */
EncodedSprite blitEncodeSprite(const uint8_t* indexes, int width, int height, bool withPixels,
                               const uint8_t* alpha = nullptr);
