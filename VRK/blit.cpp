// The map's inner loops.
#include "VRK/blit.h"

#include <algorithm>

#include "VRK/byteorder.h"

BlitTarget gBlitTarget;
TileBlitInput gTileBlitInput;
SpriteBlitInput gSpriteBlitInput;

namespace {

constexpr int kFixedShift = 16;
constexpr int64_t kFixedOne = int64_t{1} << kFixedShift;
/** Corners farther out than this are off any real view; the quad is not drawn (it also
 *  keeps the 16.16 arithmetic below inside 64 bits). */
constexpr int32_t kMaxQuadCoordinate = 1 << 20;
/** Low byte of a run word that ends an encoded sprite row. */
constexpr uint8_t kRowEnd = 0xFF;
/** Longest skip a run word can carry (0xFF ends the row). */
constexpr int kMaxSkip = 254;
constexpr int kMaxRun = 255;
/** Added to the texture steps of the rectangle case so that truncation still lets the last
 *  pixel reach the last texel. */
constexpr int64_t kStepBias = 8;

/** The texels of the tile being drawn, resolved once per quadrilateral. */
struct TileTexels {
    const uint8_t* base;
    const uint8_t* overlay;  ///< null: table A everywhere
    const Pixel* colorsA;
    const Pixel* colorsB;
    int size;
    int shift;  ///< log2 of size
};

/** Ceiling of a 16.16 value as an integer. */
inline int64_t fixedCeil(int64_t value) {
    return (value + kFixedOne - 1) >> kFixedShift;
}

/** One scan line of the quadrilateral: count pixels from row, the texture position (u, v)
 *  in 16.16 texels stepping by (du, dv) per pixel. */
void blitTexturedSpan(Pixel* row, int64_t count, int64_t u, int64_t v, int64_t du, int64_t dv,
                      const TileTexels& t) {
    const int64_t last = t.size - 1;
    for (int64_t i = 0; i < count; ++i, u += du, v += dv) {
        const int64_t tu = std::clamp<int64_t>(u >> kFixedShift, 0, last);
        const int64_t tv = std::clamp<int64_t>(v >> kFixedShift, 0, last);
        const int64_t k = (tv << t.shift) + tu;
        const uint8_t texel = t.base[k];
        row[i] = (t.overlay && t.overlay[k]) ? t.colorsB[texel] : t.colorsA[texel];
    }
}

Pixel* targetRow(int64_t y) {
    return gBlitTarget.pixels + y * gBlitTarget.pitch;
}

/** An axis-aligned rectangle: every pixel takes the texel at the integer part of its 16.16
 *  texture position, the steps chosen so that the last pixel takes the last texel. */
bool drawRectangle(const BlitPoint c[4], const BlitRect& clip, const TileTexels& t) {
    const int64_t width = int64_t{c[1].x} - c[0].x, height = int64_t{c[3].y} - c[0].y;
    auto step = [&](int64_t count) {
        return count <= 1 ? int64_t{0} : ((t.size - 1) * kFixedOne) / (count - 1) + kStepBias;
    };
    const int64_t du = step(width), dv = step(height);
    const int64_t x0 = std::max<int64_t>(c[0].x, clip.left);
    const int64_t x1 = std::min<int64_t>(c[1].x, clip.right);
    const int64_t y0 = std::max<int64_t>(c[0].y, clip.top);
    const int64_t y1 = std::min<int64_t>(c[3].y, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return false;
    const int64_t u0 = du * (x0 - c[0].x);
    int64_t v = dv * (y0 - c[0].y);
    for (int64_t y = y0; y < y1; ++y, v += dv)
        blitTexturedSpan(targetRow(y) + x0, x1 - x0, u0, v, du, 0, t);
    return true;
}

/** Where one scan line crosses an edge: x and texture position, all 16.16. */
struct EdgeHit {
    int64_t x, u, v;
};

/** Any other quadrilateral, sampled at pixel centres: scan line y meets the edges at
 *  y + 1/2, each edge covering the lines from its upper end up to but not including its
 *  lower end; the pixels whose centres lie from the leftmost crossing up to (not including)
 *  the rightmost are filled, with the texture position interpolated along the edges and
 *  across the span. The texture spans the full tile (0 to size) across the quadrilateral. */
bool drawQuad(const BlitPoint c[4], const BlitRect& clip, const TileTexels& t) {
    constexpr int64_t kHalf = kFixedOne / 2;
    const int64_t full = t.size * kFixedOne;
    const int64_t texU[4] = {0, full, full, 0}, texV[4] = {0, 0, full, full};
    int64_t top = c[0].y, bottom = c[0].y;
    for (int k = 1; k < 4; ++k) {
        top = std::min<int64_t>(top, c[k].y);
        bottom = std::max<int64_t>(bottom, c[k].y);
    }
    top = std::max<int64_t>(top, clip.top);
    bottom = std::min<int64_t>(bottom, clip.bottom);
    bool drawn = false;
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t centre = (y << kFixedShift) + kHalf;
        EdgeHit lo{}, hi{};
        bool any = false;
        for (int k = 0; k < 4; ++k) {
            // Each edge is walked from its upper end, so two quadrilaterals sharing an edge
            // compute the same crossings and meet without a gap or an overlap.
            int a = k, b = (k + 1) & 3;
            if (c[a].y > c[b].y) std::swap(a, b);
            const int64_t ya = int64_t{c[a].y} << kFixedShift, yb = int64_t{c[b].y} << kFixedShift;
            if (ya == yb || centre < ya || centre >= yb) continue;
            const int64_t num = centre - ya, den = yb - ya;
            const EdgeHit hit{(int64_t{c[a].x} << kFixedShift) +
                                  (int64_t{c[b].x} - c[a].x) * num / (den >> kFixedShift),
                              texU[a] + (texU[b] - texU[a]) * num / den,
                              texV[a] + (texV[b] - texV[a]) * num / den};
            if (!any || hit.x < lo.x) lo = hit;
            if (!any || hit.x > hi.x) hi = hit;
            any = true;
        }
        if (!any || hi.x <= lo.x) continue;
        const int64_t first = fixedCeil(lo.x - kHalf);
        const int64_t xs = std::max<int64_t>(first, clip.left);
        const int64_t xe = std::min<int64_t>(fixedCeil(hi.x - kHalf), clip.right);
        if (xs >= xe) continue;
        // The texture position of the span's first pixel, then stepped to the clip, so that
        // clipping never changes which texel a pixel takes.
        const int64_t dx = hi.x - lo.x, into = (first << kFixedShift) + kHalf - lo.x;
        const int64_t du = ((hi.u - lo.u) << kFixedShift) / dx;
        const int64_t dv = ((hi.v - lo.v) << kFixedShift) / dx;
        const int64_t u = lo.u + (hi.u - lo.u) * into / dx + du * (xs - first);
        const int64_t v = lo.v + (hi.v - lo.v) * into / dx + dv * (xs - first);
        blitTexturedSpan(targetRow(y) + xs, xe - xs, u, v, du, dv, t);
        drawn = true;
    }
    return drawn;
}

enum class SpriteMode { kPlain, kShadow, kAlpha };

inline Pixel blendChannel(Pixel dest, Pixel source, Pixel mask, int alpha) {
    const int32_t d = dest & mask, s = source & mask;
    return static_cast<Pixel>((d + (((s - d) * alpha) >> 8)) & mask);
}

/** The walk shared by the three sprite blitters (see SpriteBlitInput). A run of source
 *  columns [c0, c1) covers the destination columns whose back-mapped source column lies in
 *  it: from ceil(c0 x 65536 / scale) up to ceil(c1 x 65536 / scale). */
template <SpriteMode kMode>
void drawSprite(const SpriteBlitInput& in) {
    constexpr bool kHasPixels = kMode != SpriteMode::kShadow;
    if (!in.data || !gBlitTarget.pixels || in.scale <= 0 || in.rowStep < 0 || in.rows <= 0 ||
        in.columns <= 0 || in.sourceHeight <= 0 || in.skipColumns < 0)
        return;
    if (kHasPixels && !in.colorTable) return;
    if (in.rowTableOffset > in.dataSize ||
        (in.dataSize - in.rowTableOffset) / 4 < static_cast<size_t>(in.sourceHeight))
        return;
    const uint8_t* const begin = in.data;
    const uint8_t* const end = in.data + in.dataSize;
    const uint8_t* const table = in.data + in.rowTableOffset;
    const int64_t columnEnd = int64_t{in.skipColumns} + in.columns;
    const int64_t scale = in.scale;
    Pixel* destRow = gBlitTarget.pixels + in.destOffset;
    for (int32_t r = 0; r < in.rows; ++r, destRow += gBlitTarget.pitch) {
        const int64_t sourceRow = std::clamp<int64_t>(
            ((int64_t{in.skipRows} + r) * in.rowStep) >> kFixedShift, 0, in.sourceHeight - 1);
        const uint32_t offset = byteReadLe32(table + 4 * sourceRow);
        if (offset >= in.dataSize) continue;
        const uint8_t* p = begin + offset;
        int64_t column = 0;
        while (end - p >= 2) {
            const uint8_t skip = p[0], count = p[1];
            p += 2;
            if (skip == kRowEnd) break;
            column += skip;
            if (count == 0) continue;
            const uint8_t* const run = p;
            if (kHasPixels) {
                if (end - p < count) break;
                p += count;
            }
            if (kMode == SpriteMode::kAlpha) {
                const ptrdiff_t at = (run - begin) + in.alphaOffset;
                if (at < 0 || at > end - begin - count) break;
            }
            const int64_t first = column;
            column += count;
            const int64_t rawStart = ((first << kFixedShift) + scale - 1) / scale;
            if (rawStart >= columnEnd) break;
            const int64_t start = std::max<int64_t>(rawStart, in.skipColumns);
            const int64_t stop =
                std::min<int64_t>(((column << kFixedShift) + scale - 1) / scale, columnEnd);
            // By the choice of start and stop every back-mapped column lies in the run.
            int64_t position = start * scale - (first << kFixedShift);
            for (int64_t d = start; d < stop; ++d, position += scale) {
                Pixel& dest = destRow[d - in.skipColumns];
                if constexpr (kMode == SpriteMode::kShadow) {
                    dest = static_cast<Pixel>((dest >> 1) & in.shadowMask);
                } else {
                    const int64_t i = position >> kFixedShift;
                    const Pixel value = in.colorTable[run[i]];
                    if (value == 0) continue;
                    if constexpr (kMode == SpriteMode::kPlain) {
                        dest = value;
                    } else {
                        const int alpha = run[i + in.alphaOffset];
                        dest = static_cast<Pixel>(blendChannel(dest, value, in.redMask, alpha) |
                                                  blendChannel(dest, value, in.greenMask, alpha) |
                                                  blendChannel(dest, value, in.blueMask, alpha));
                    }
                }
            }
        }
    }
}

void putRunWord(std::vector<uint8_t>& out, int skip, int count) {
    byteAppendLe16(out, static_cast<uint32_t>(skip | (count << 8)));
}

}  // namespace

int blitTexturedQuad(const BlitPoint corners[4], const BlitRect& clip, int smallTiles) {
    const TileBlitInput& in = gTileBlitInput;
    int32_t left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (int k = 0; k < 4; ++k) {
        if (corners[k].x < -kMaxQuadCoordinate || corners[k].x > kMaxQuadCoordinate ||
            corners[k].y < -kMaxQuadCoordinate || corners[k].y > kMaxQuadCoordinate)
            return 0;
        left = std::min(left, corners[k].x);
        right = std::max(right, corners[k].x);
        top = std::min(top, corners[k].y);
        bottom = std::max(bottom, corners[k].y);
    }
    if (right <= clip.left || left >= clip.right || bottom <= clip.top || top >= clip.bottom)
        return 0;
    if (!gBlitTarget.pixels || !in.tileSheet || !in.tileTable || !in.colorsA) return 0;
    const int size = smallTiles ? kSmallTileSize : kTileSize;
    const int shift = smallTiles ? 4 : 5;
    const uint16_t tile = in.tileTable[in.squareIndex];
    if (tile >= in.tileCount) return 0;
    TileTexels t{in.tileSheet + static_cast<size_t>(tile) * size * size, nullptr, in.colorsA,
                 in.colorsB, size, shift};
    if (in.overlayTile != 0 && in.overlaySheet && in.colorsB && in.overlayTile < in.overlayCount)
        t.overlay = in.overlaySheet + static_cast<size_t>(in.overlayTile) * size * size;

    const BlitPoint* c = corners;
    const bool rectangle = c[0].x == c[3].x && c[0].y == c[1].y && c[1].x == c[2].x &&
                           c[2].y == c[3].y && c[1].x > c[0].x && c[3].y > c[0].y;
    return (rectangle ? drawRectangle(c, clip, t) : drawQuad(c, clip, t)) ? 1 : 0;
}

void blitRleScaled() { drawSprite<SpriteMode::kPlain>(gSpriteBlitInput); }
void blitRleScaledShadow() { drawSprite<SpriteMode::kShadow>(gSpriteBlitInput); }
void blitRleScaledAlpha() { drawSprite<SpriteMode::kAlpha>(gSpriteBlitInput); }

EncodedSprite blitEncodeSprite(const uint8_t* indexes, int width, int height, bool withPixels,
                               const uint8_t* alpha) {
    EncodedSprite out;
    if (width <= 0 || height <= 0) return out;
    const size_t tableBytes = static_cast<size_t>(height) * 4;
    std::vector<uint8_t> rows, alphas;
    std::vector<uint32_t> offsets;
    for (int y = 0; y < height; ++y) {
        offsets.push_back(static_cast<uint32_t>(tableBytes + rows.size()));
        const uint8_t* row = indexes + static_cast<size_t>(y) * width;
        int x = 0;
        while (x < width) {
            int skip = 0;
            while (x + skip < width && row[x + skip] == 0) ++skip;
            if (x + skip == width) break;
            int count = 0;
            while (x + skip + count < width && row[x + skip + count] != 0) ++count;
            x += skip;
            for (; skip > kMaxSkip; skip -= kMaxSkip) putRunWord(rows, kMaxSkip, 0);
            while (count > 0) {
                const int n = std::min(count, kMaxRun);
                putRunWord(rows, skip, n);
                skip = 0;
                if (withPixels) rows.insert(rows.end(), row + x, row + x + n);
                x += n;
                count -= n;
            }
        }
        putRunWord(rows, kRowEnd, 0);
    }
    if (alpha && withPixels) {
        // The alpha plane mirrors the rows: each index byte's alpha sits at a fixed distance.
        alphas = rows;
        for (int y = 0; y < height; ++y) {
            const uint8_t* a = alpha + static_cast<size_t>(y) * width;
            size_t p = offsets[y] - tableBytes;
            int x = 0;
            while (true) {
                const uint8_t skip = rows[p], count = rows[p + 1];
                p += 2;
                if (skip == kRowEnd) break;
                x += skip;
                for (int i = 0; i < count; ++i) alphas[p + i] = a[x + i];
                x += count;
                p += count;
            }
        }
        out.alphaOffset = static_cast<int32_t>(rows.size());
    }
    for (uint32_t o : offsets) byteAppendLe32(out.bytes, o);
    out.bytes.insert(out.bytes.end(), rows.begin(), rows.end());
    out.bytes.insert(out.bytes.end(), alphas.begin(), alphas.end());
    return out;
}
