#include "ui/scrollbar.h"

#include <algorithm>

#include "core/resources.h"

namespace {

// Copies the left columns of a paletted picture into the rectangle of the target, cut to
// the rectangle, the picture and the target's surface.
void DrawPictureColumns(const DrawTarget& target, const Rect& rect, int32_t imageId, int32_t columns) {
    const ImageResource* image = GetImageResource(imageId);
    if (!image || !image->colors || !target.pixels) return;
    const Rect surface = TargetSurface(target);
    const int32_t width = std::min({columns, rect.right - rect.left, int32_t(image->width)});
    const int32_t height = std::min(rect.bottom - rect.top, int32_t(image->height));
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = rect.top + row;
        if (y < surface.top || y >= surface.bottom) continue;
        const uint8_t* source = image->pixels() + size_t(row) * size_t(image->width);
        Pixel* line = target.pixels + ptrdiff_t(y) * target.pitch;
        for (int32_t column = 0; column < width; ++column) {
            const int32_t x = rect.left + column;
            if (x < surface.left || x >= surface.right) continue;
            line[x] = image->colors[source[column]];
        }
    }
}

}  // namespace

LimitedScrollbar::LimitedScrollbar(const DrawTarget& target, const Rect& rect, int32_t trackImage,
                                   int32_t fillImage, int32_t maximum)
    : fTarget(target), fRect(rect), fTrackImage(trackImage), fFillImage(fillImage), fMaximum(std::max(maximum, 1)) {}

int32_t LimitedScrollbar::filledWidth() const {
    return int32_t(int64_t(fRect.right - fRect.left) * fPosition / fMaximum);
}

void LimitedScrollbar::setPosition(int32_t position) {
    fPosition = std::clamp(position, int32_t(0), fMaximum);
    draw();
}

void LimitedScrollbar::draw() const {
    DrawPictureColumns(fTarget, fRect, fTrackImage, fRect.right - fRect.left);
    DrawPictureColumns(fTarget, fRect, fFillImage, filledWidth());
}
