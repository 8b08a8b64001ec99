// Pictures into 16-bit drawing targets.
#include "ui/imagedraw.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "VRK/memory.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "ui/gamescreen.h"

namespace {

// Turns palette-indexed pictures into 16-bit pixels and draws ellipse outlines. Run-length data
// can only be read forwards, so PictureRows decodes it row by row and hands each index to the
// caller, which scales, clips or copies it; rows that are not wanted still have to be read.
// Pictures held as plain index bytes are clipped first and then addressed directly. Scaling in
// both forms walks in 16.16 fixed point, and colours come from a 256-entry table looked up by the
// index byte.
constexpr int64_t kOne = 65536;     // 1.0 in 16.16
constexpr int64_t kStepBias = 8;    // added to every 16.16 step, as the pictures were made with it

// Built from single bytes, so the data may lie at an odd address and the host's byte order does
// not matter.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

/** The rows of a run-length picture, decoded one after the other. Reads never pass the
 *  data's end; a run crossing the row's end is cut there. */
class PictureRows {
public:
    PictureRows(const RlePicture& picture, int32_t width) : fPicture(picture), fWidth(width) {}
    /** Decodes the next row, handing put(column, index) every covered column below the
     *  width, left to right; false when the data ended before the row was covered. */
    template <class Put>
    bool next(Put put) {
        int32_t column = 0;
        // A count of 0 covers nothing but still uses up its two bytes, so the loop moves towards
        // the data's end and cannot hang.
        while (column < fWidth) {
            if (fAt + 2 > fPicture.size) return false;
            const auto n = int16_t(le16(fPicture.data + fAt));
            fAt += 2;
            if (n < 0) {
                if (fAt >= fPicture.size) return false;
                const uint8_t index = fPicture.data[fAt++];
                // With width 10, column 7 and n = -5 the run would end at 12; it is cut to 10,
                // three pixels are put and the rest is dropped, not carried into the next row.
                const int32_t end = std::min<int32_t>(fWidth, column - int32_t(n));
                for (; column < end; ++column) put(column, index);
                column = std::max(column, end);
            } else if (n > 0) {
                // Two limits apply: the bytes left in the data and the columns left in the row.
                // With width 10, column 8 and n = 5, two pixels are put, but all five bytes are
                // passed over so that the next count is read from the right place.
                const size_t available = std::min<size_t>(size_t(n), fPicture.size - fAt);
                const int32_t shown = std::min<int32_t>(int32_t(available), fWidth - column);
                for (int32_t i = 0; i < shown; ++i) put(column + i, fPicture.data[fAt + i]);
                fAt += available;
                // The pixels that were present have already been handed to put, so a caller keeps
                // this partial row.
                if (available < size_t(n)) return false;
                column += n;
            }
        }
        return true;
    }

private:
    RlePicture fPicture;
    int32_t fWidth;
    // Between calls this stands at the count that opens the next row, so rows cannot be skipped
    // without decoding them.
    size_t fAt = kPictureRowsOffset;
};

/** The step of a 16.16 walk that spreads `from` pixels over `to`; a picture one pixel wide
 *  (no division possible) is not scaled. */
int64_t walkStep(int64_t from, int64_t to) { return from > 1 ? ((to << 16) - kOne) / (from - 1) : kOne; }

}  // namespace

bool ReadPictureHeader(const RlePicture& picture, int16_t* x, int16_t* y, int16_t* width, int16_t* height) {
    // The minimum size covers the palette as well as the four fields, so after true the callers
    // can convert the palette without another check. Null out pointers are skipped.
    if (!picture.data || picture.size < kPictureRowsOffset) return false;
    if (x) *x = int16_t(le16(picture.data));
    if (y) *y = int16_t(le16(picture.data + 2));
    if (width) *width = int16_t(le16(picture.data + kPictureWidthOffset));
    if (height) *height = int16_t(le16(picture.data + kPictureHeightOffset));
    return true;
}

void DrawScaledImage(const RlePicture& picture, Pixel* pixels, int32_t x, int32_t y, int32_t pitch, int32_t width,
                     int32_t height) {
    int16_t pw = 0, ph = 0;
    if (!pixels || !ReadPictureHeader(picture, nullptr, nullptr, &pw, &ph) || pw <= 0 || ph <= 0) return;
    const int32_t drawnW = width == 0 ? pw : width;
    const int32_t drawnH = height == 0 ? ph : height;
    if (drawnW <= 0 || drawnH <= 0) return;
    uint16_t colours[kPaletteEntries];
    ConvertPalette(colours, picture.data + kPicturePaletteOffset);
    // Columns end at the pitch because a longer line would run on into the next row.
    const Rect own{std::max(0, x), std::max(0, y), std::min(pitch, x + drawnW), y + drawnH};
    const Rect surface = SurfaceBounds(pixels, own);
    const int64_t across = walkStep(pw, drawnW) + kStepBias;
    const int64_t down = walkStep(ph, drawnH) + kStepBias;
    PictureRows rows(picture, pw);
    int32_t dy = y;
    int64_t rowAccumulator = 0;
    for (int32_t row = 0; row < ph; ++row) {
        int32_t dx = x;
        int64_t accumulator = 0;
        const bool rowOnSurface = dy >= surface.top && dy < surface.bottom;
        Pixel* line = rowOnSurface ? pixels + ptrdiff_t(dy) * pitch : nullptr;
        // The source drives the walk: each index is written at dx, and later ones overwrite
        // earlier ones until dx moves. From 4 pixels to 2 the step is 21,853, so sources 0, 1 and
        // 2 land on column 0, where 2 remains, and source 3 lands on column 1. Clipped pixels
        // advance dx too, which keeps the visible ones in place.
        const bool whole = rows.next([&](int32_t, uint8_t index) {
            if (rowOnSurface && dx >= surface.left && dx < surface.right) line[dx] = colours[index];
            accumulator += across;
            // At most one column per source pixel, even when the step is above 1.0; this is why a
            // larger requested size does not enlarge the picture.
            if (accumulator >= kOne) {
                ++dx;
                accumulator -= kOne;
            }
        });
        if (!whole) return;
        rowAccumulator += down;
        // Rows follow the same rule: while dy stays put, the next source row is drawn over the
        // last one.
        if (rowAccumulator >= kOne) {
            ++dy;
            rowAccumulator -= kOne;
        }
    }
}

void DecodePictureBlock(const RlePicture& picture, Pixel* pixels, int32_t x, int32_t y, int32_t w, int32_t h) {
    int16_t pw = 0, ph = 0;
    if (!pixels || w <= 0 || h <= 0 || !ReadPictureHeader(picture, nullptr, nullptr, &pw, &ph) || pw <= 0) return;
    uint16_t colours[kPaletteEntries];
    ConvertPalette(colours, picture.data + kPicturePaletteOffset);
    PictureRows rows(picture, pw);
    // Rows below the block are never decoded; rows above it are decoded and thrown away to reach
    // the wanted ones.
    const int32_t last = std::min<int32_t>(ph, y + h);
    for (int32_t row = 0; row < last; ++row) {
        Pixel* line = pixels + ptrdiff_t(row - y) * w;
        const bool wanted = row >= y;
        const bool whole = rows.next([&](int32_t column, uint8_t index) {
            // Block coordinates are picture coordinates less (x, y): with x = 10, picture column
            // 12 goes to block column 2. A negative x or y leaves a margin at the left or top
            // untouched.
            if (wanted && column >= x && column < x + w) line[column - x] = colours[index];
        });
        if (!whole) return;
    }
}

bool DrawImageResource(int32_t id, const DrawTarget* target, int32_t pitch, bool refresh, int32_t x, int32_t y) {
    if (!target || !ResourcePresent(id)) return false;
    char* bytes = LoadTextResource(id);
    // The loaded bytes belong to this function and are only borrowed by picture, so they are freed
    // after the drawing.
    if (!bytes) return false;
    const RlePicture picture{reinterpret_cast<const uint8_t*>(bytes), GetResourceSize(id)};
    int16_t px = 0, py = 0;
    if (ReadPictureHeader(picture, &px, &py, nullptr, nullptr)) {
        // Right and bottom count as the last column and row here: left 0 and right 639 ask for a
        // width of 640. The position is relative to the target's pixel pointer, whereas the
        // refresh below uses window coordinates.
        DrawScaledImage(picture, target->pixels, x == -1 ? px : x, y == -1 ? py : y, pitch,
                        target->right - target->left + 1, target->bottom - target->top + 1);
        if (refresh) windowDrawRect(target->window, ScreenRect{target->left, target->top, target->right, target->bottom});
    }
    memFree(bytes);
    return true;
}

void DrawImage(const ImageResource* picture, int32_t x, int32_t y, bool transparent, const DrawTarget* target) {
    if (!picture || !picture->colors) return;
    if (!target) target = GetLayoutRegion(0);
    if (!target || !target->pixels || picture->width <= 0 || picture->height <= 0) return;
    const Rect surface = TargetSurface(*target);
    const int32_t limitW = std::min<int32_t>(target->right - target->left, kScreenWidth);
    const int32_t limitH = std::min<int32_t>(target->bottom - target->top, kScreenHeight);
    // The offset is the hot spot inside the picture: x = 100 with xOffset 8 puts the left edge at
    // column 92.
    const int32_t dx = x - picture->xOffset;
    const int32_t dy = y - picture->yOffset;
    const int32_t left = std::max({0, surface.left, dx});
    const int32_t right = std::min({limitW, surface.right, dx + int32_t(picture->width)});
    const int32_t top = std::max({0, surface.top, dy});
    const int32_t bottom = std::min({limitH, surface.bottom, dy + int32_t(picture->height)});
    // Left and top are the largest of the lower limits, right and bottom the smallest of the upper
    // ones, so crossed edges mean that nothing is visible. This check also keeps the loops inside
    // both the picture and the target.
    if (left >= right || top >= bottom) return;
    const uint8_t* indices = picture->pixels();
    // The key is an index, not a colour: another index with the same colour is still drawn.
    const uint8_t key = indices[0];
    for (int32_t row = top; row < bottom; ++row) {
        const uint8_t* source = indices + ptrdiff_t(row - dy) * picture->width;
        Pixel* dest = target->pixels + ptrdiff_t(row) * target->pitch;
        for (int32_t column = left; column < right; ++column) {
            // With dx = -5 the first visible column is 0 and reads source column 5.
            const uint8_t index = source[column - dx];
            if (!transparent || index != key) dest[column] = picture->colors[index];
        }
    }
}

void DrawImageResourceAt(int32_t id, int32_t x, int32_t y, bool transparent, const DrawTarget* target) {
    // An absent resource gives a null picture, for which DrawImage does nothing.
    DrawImage(GetImageResource(id), x, y, transparent, target);
}

void ExpandPalettedPixels(const uint8_t* indices, Pixel* pixels, const uint16_t* colours, int32_t count) {
    for (int32_t i = 0; i < count; ++i) pixels[i] = colours[indices[i]];
}

// Both pitches count elements, bytes for the indices and pixels for the output, so either side may
// be a part of a wider picture.
void ExpandPalettedRect(const uint8_t* indices, int32_t width, int32_t height, int32_t indexPitch, Pixel* pixels,
                        int32_t pixelPitch, const uint16_t* colours) {
    for (int32_t row = 0; row < height; ++row)
        ExpandPalettedPixels(indices + ptrdiff_t(row) * indexPitch, pixels + ptrdiff_t(row) * pixelPitch, colours,
                             width);
}

ImageResource* ScaleImage(const ImageResource* picture, int32_t divisor) {
    if (!picture || divisor < 1 || picture->width <= 0 || picture->height <= 0) return nullptr;
    // A divisor of 65,536 keeps the size and 131,072 halves it: 40 becomes 20. The 64-bit product
    // cannot overflow, and fractions are cut towards zero.
    const auto scaled = [divisor](int32_t v) { return int64_t(v) * kOne / divisor; };
    const int64_t w = std::max<int64_t>(1, scaled(picture->width));
    const int64_t h = std::max<int64_t>(1, scaled(picture->height));
    if (w > INT16_MAX || h > INT16_MAX) return nullptr;
    // The index bytes follow the structure in the same allocation, so one memFree releases both.
    auto* result = static_cast<ImageResource*>(memAlloc(sizeof(ImageResource) + size_t(w) * size_t(h)));
    if (!result) return nullptr;
    result->width = int16_t(w);
    result->height = int16_t(h);
    result->xOffset = int16_t(scaled(picture->xOffset));
    result->yOffset = int16_t(scaled(picture->yOffset));
    // Only the pointer is taken over, so the source's colour table must outlive the scaled
    // picture.
    result->colors = picture->colors;
    // A result one pixel wide or high takes the first column or row.
    const int64_t across = w > 1 ? ((int64_t(picture->width) << 16) - kOne) / (w - 1) + kStepBias : 0;
    const int64_t down = h > 1 ? ((int64_t(picture->height) << 16) - kOne) / (h - 1) + kStepBias : 0;
    const uint8_t* source = picture->pixels();
    uint8_t* dest = result->pixels();
    int64_t rowAt = 0;
    for (int64_t row = 0; row < h; ++row, rowAt += down) {
        // The bias adds up over a large result: after 10,000 steps it is 80,000, more than one
        // source pixel, so the index is held at the last row; columns are held likewise.
        const int64_t sourceRow = std::min<int64_t>(rowAt >> 16, picture->height - 1);
        int64_t columnAt = 0;
        for (int64_t column = 0; column < w; ++column, columnAt += across) {
            const int64_t sourceColumn = std::min<int64_t>(columnAt >> 16, picture->width - 1);
            dest[row * w + column] = source[sourceRow * picture->width + sourceColumn];
        }
    }
    return result;
}

// ----- ellipse -----

namespace {

/** The first octant's steps of an ellipse with radii a (along the walk) and b: from (0, b),
 *  x rises by one per step while the slope stays below 1; a step is 1 when y falls too. */
std::vector<uint8_t> octantSteps(int64_t a, int64_t b) {
    std::vector<uint8_t> steps;
    const int64_t a2 = a * a, b2 = b * b;
    int64_t x = 0, y = b;
    // x rises and y never does, so the walk ends. For radii 5 and 5 the steps are 0, 0, 1, 1,
    // giving (1, 5), (2, 5), (3, 4) and (4, 3).
    while (b2 * x < a2 * y) {
        // The midpoint between the next two candidates, scaled by 4 to stay whole.
        const int64_t d = 4 * b2 * (x + 1) * (x + 1) + a2 * (2 * y - 1) * (2 * y - 1) - 4 * a2 * b2;
        ++x;
        // A positive d means that the midpoint lies outside the ellipse, so the lower candidate is
        // nearer to the curve.
        const uint8_t falls = d > 0 ? 1 : 0;
        y -= falls;
        steps.push_back(falls);
        if (y < 0) break;
    }
    return steps;
}

}  // namespace

void RasterizeEllipse(Pixel* pixels, int32_t pitch, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                      int32_t clipBottom, int32_t centreX, int32_t centreY, int32_t radiusX, int32_t radiusY,
                      Pixel colour) {
    if (!pixels || radiusX < 1 || radiusY < 1) return;
    // Right and bottom are exclusive, hence the + 1 that keeps the outermost pixels in the box.
    const Rect box{centreX - radiusX, centreY - radiusY, centreX + radiusX + 1, centreY + radiusY + 1};
    Rect clip;
    if (!IntersectRects(clip, Rect{clipLeft, clipTop, clipRight, clipBottom}, SurfaceBounds(pixels, box))) return;
    Rect touched;
    if (!IntersectRects(touched, box, clip)) return;
    // The square inscribed in the ellipse (half-sides radius / sqrt 2) holds no outline.
    const int32_t hx = int32_t(int64_t(radiusX) * 46341 / kOne);
    const int32_t hy = int32_t(int64_t(radiusY) * 46341 / kOne);
    if (clip.left > centreX - hx && clip.right <= centreX + hx && clip.top > centreY - hy &&
        clip.bottom <= centreY + hy) {
        return;
    }
    // Two walks of the first quadrant, each mirrored into four octants.
    const auto walk = [](int32_t a, int32_t b, bool swap) {
        std::vector<std::pair<int32_t, int32_t>> points;
        int32_t x = 0, y = b;
        // The second walk runs along the vertical axis, so its coordinates are swapped back here.
        // Together the walks cover the quadrant from both axes to where the slope reaches 1.
        const auto add = [&] { points.emplace_back(swap ? y : x, swap ? x : y); };
        add();
        for (uint8_t falls : octantSteps(a, b)) {
            ++x;
            y -= falls;
            add();
        }
        return points;
    };
    const std::vector<std::pair<int32_t, int32_t>> walks[2] = {walk(radiusX, radiusY, false),
                                                               walk(radiusY, radiusX, true)};
    for (const auto& points : walks) {
        for (int sx : {1, -1}) {
            for (int sy : {1, -1}) {
                // Starts inverted, so the first point sets all four sides.
                Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
                for (const auto& [dx, dy] : points) {
                    const int32_t px = centreX + sx * dx, py = centreY + sy * dy;
                    bounds = Rect{std::min(bounds.left, px), std::min(bounds.top, py), std::max(bounds.right, px + 1),
                                  std::max(bounds.bottom, py + 1)};
                }
                Rect overlap;
                // Each mirrored piece is judged by its own box: one that misses the clip is
                // skipped, and one wholly inside needs no test per pixel.
                if (!IntersectRects(overlap, bounds, clip)) continue;
                const bool whole = overlap.left == bounds.left && overlap.top == bounds.top &&
                                   overlap.right == bounds.right && overlap.bottom == bounds.bottom;
                for (const auto& [dx, dy] : points) {
                    const int32_t px = centreX + sx * dx, py = centreY + sy * dy;
                    // Points on the axes and where the walks meet may be written twice; the colour
                    // is the same, so this does not show.
                    if (whole || (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom))
                        pixels[ptrdiff_t(py) * pitch + px] = colour;
                }
            }
        }
    }
}
