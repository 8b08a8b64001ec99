// The water-ripple height field and its renderer.
#include "VRK/ripple.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

/** Largest damping shift that still means something for 16-bit heights. */
constexpr int kMaxDampingShift = 16;

// A page byte other than 0 selects the second page; otherPage picks the opposite one.
int16_t* currentPage(const RippleRecord& r) {
    return r.heights + (*r.page ? r.pageSize : 0);
}

int16_t* otherPage(const RippleRecord& r) {
    return r.heights + (*r.page ? 0 : r.pageSize);
}

// Mask rows are width bytes apart, not pitch, because the mask has no border cells.
bool cellActive(const RippleRecord& r, int x, int y) {
    return !r.mask || r.mask[static_cast<ptrdiff_t>(y) * r.width + x] != 0;
}

}  // namespace

// The area is widened because a change reaches one cell further per step. An empty area gives a
// left beyond the right, so the loops do nothing.
void rippleStep(RippleRecord& r) {
    if (!r.heights || !r.page || r.width <= 0 || r.height <= 0) return;
    const int left = std::max(0, r.left - 1), top = std::max(0, r.top - 1);
    const int right = std::min(r.width - 1, r.right + 1);
    const int bottom = std::min(r.height - 1, r.bottom + 1);
    // Reset once the old bounds are used, so the minimum and maximum below can build the new box
    // from nothing.
    r.left = r.top = kRippleNoArea;
    r.right = r.bottom = 0;
    const int shift = r.dampingShift ? std::min<int>(*r.dampingShift, kMaxDampingShift) : -1;
    const int16_t* cur = currentPage(r);
    int16_t* next = otherPage(r);
    const ptrdiff_t p = r.pitch;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (!cellActive(r, x, y)) continue;
            const ptrdiff_t i = y * p + x;
            const int sum = cur[i - p - 1] + cur[i - p] + cur[i - p + 1] + cur[i - 1] +
                            cur[i + 1] + cur[i + p - 1] + cur[i + p] + cur[i + p + 1];
            // The other page still holds the heights of the step before the current one. With
            // neighbours summing to 100 and 0 there, h is 25; a damping shift of 3 makes it 22.
            int h = (sum >> 2) - next[i];
            if (shift >= 0) h -= h >> shift;
            // A cell that was and stays flat is left out, which keeps the box small.
            if (cur[i] == 0 && next[i] == 0 && h == 0) continue;
            next[i] = static_cast<int16_t>(std::clamp<int>(
                h, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
            r.left = static_cast<int16_t>(std::min<int>(r.left, x));
            r.top = static_cast<int16_t>(std::min<int>(r.top, y));
            r.right = static_cast<int16_t>(std::max<int>(r.right, x));
            r.bottom = static_cast<int16_t>(std::max<int>(r.bottom, y));
        }
    }
}

// Draws the page that the page byte selects, so the caller's flip after rippleStep decides whether
// the new heights are seen.
void rippleRender(const RippleRecord& r) {
    if (!r.heights || !r.page || !r.background || !r.output || r.imageSize <= 0) return;
    const int16_t* cur = currentPage(r);
    const ptrdiff_t p = r.pitch;
    const int right = std::min<int>(r.right, r.width - 1);
    const int bottom = std::min<int>(r.bottom, r.height - 1);
    for (int y = std::max<int>(r.top, 0); y <= bottom; ++y) {
        for (int x = std::max<int>(r.left, 0); x <= right; ++x) {
            if (!cellActive(r, x, y)) continue;
            const ptrdiff_t i = y * p + x;
            const int h = cur[i];
            // An eighth of each slope is the displacement: height 80 with 40 to the right and 64
            // below reads 5 pixels right and 2 rows down.
            const int64_t offset = ((h - cur[i + 1]) >> 3) +
                                   int64_t{(h - cur[i + p]) >> 3} * r.imageWidth +
                                   int64_t{y} * r.imageWidth + x;
            // Keeps the read inside the saved picture; a sideways shift may still run into a
            // neighbouring row.
            const int64_t at = std::clamp<int64_t>(offset, 0, r.imageSize - 1);
            const ptrdiff_t out = static_cast<ptrdiff_t>(y) * r.outputPitch + x;
            r.output[out] = r.background[at];
            if (r.output2) r.output2[out] = (r.background2 ? r.background2 : r.background)[at];
        }
    }
}
