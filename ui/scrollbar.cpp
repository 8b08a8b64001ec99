// The bar's codes:
// - increase: one step up while below the maximum; decrease: one step down while above the
//   minimum;
// - thumb: the value under the pointer (the owner window's coordinates): vertically the
//   distance up from the track's bottom, horizontally the distance right of its left edge,
//   scaled to the range and rounded to the nearest step, clamped to the range;
// - any other code is not the bar's.
// The arithmetic runs in 32 bits and is clamped to the 16-bit fields afterwards.
#include "ui/scrollbar.h"

#include <algorithm>
#include <cstdio>

#include "VRK/mouse.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "media/soundmanager.h"
#include "ui/textdraw.h"

namespace {

/** The picture's block (sx, sy, w, h) at (x, y) of the target, skipping the colour key
 *  (the picture's first index) and cut to the picture and the target's surface. */
void drawPictureBlock(const DrawTarget& target, const ImageResource* picture, int32_t sx, int32_t sy, int32_t w,
                      int32_t h, int32_t x, int32_t y) {
    if (!picture || !picture->colors || !target.pixels) return;
    const Rect surface = TargetSurface(target);
    const uint8_t* indices = picture->pixels();
    const uint8_t key = indices[0];
    for (int32_t row = 0; row < h; ++row) {
        const int32_t py = sy + row, ty = y + row;
        if (py < 0 || py >= picture->height || ty < surface.top || ty >= surface.bottom) continue;
        for (int32_t column = 0; column < w; ++column) {
            const int32_t px = sx + column, tx = x + column;
            if (px < 0 || px >= picture->width || tx < surface.left || tx >= surface.right) continue;
            const uint8_t index = indices[ptrdiff_t(py) * picture->width + px];
            if (index != key) target.pixels[ptrdiff_t(ty) * target.pitch + tx] = picture->colors[index];
        }
    }
}

int16_t clamp16(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

void refresh(int32_t window, const Rect& r) {
    if (window > 0 && r.right > r.left && r.bottom > r.top)
        windowDrawRect(window, ScreenRect{r.left, r.top, r.right - 1, r.bottom - 1});
}

}  // namespace

Scrollbar::Scrollbar(Window& owner, const Rect& track, const Rect& label, int32_t fillImage, int32_t increaseCode,
                     int32_t decreaseCode, int32_t thumbCode, int16_t labelMultiplier, bool vertical)
    : fOwner(owner),
      fTrack(track),
      fLabel(label),
      fFillImage(fillImage),
      fIncreaseCode(increaseCode),
      fDecreaseCode(decreaseCode),
      fThumbCode(thumbCode),
      fLabelMultiplier(labelMultiplier),
      fVertical(vertical) {}

Scrollbar::~Scrollbar() = default;

int32_t Scrollbar::trackLength() const {
    return std::max(0, fVertical ? fTrack.bottom - fTrack.top : fTrack.right - fTrack.left);
}

int32_t Scrollbar::fillLength() const {
    const int32_t range = int32_t(fMaximum) - fMinimum;
    if (range <= 0) return 0;
    const int32_t length = trackLength();
    return std::clamp<int32_t>((int32_t(fPosition) - fMinimum) * length / range, 0, length);
}

void Scrollbar::draw() {
    DrawTarget own;
    fOwner.getDrawTarget(&own);
    const auto grab = [&own](ImageBuffer& picture, const Rect& r) {
        picture = ImageBuffer(int16_t(r.left), int16_t(r.top), int16_t(r.right - r.left), int16_t(r.bottom - r.top));
        picture.grab(own);
    };
    if (fLabelMultiplier != 0) grab(fLabelPicture, fLabel);
    grab(fTrackPicture, fTrack);
    const int32_t w = fTrack.right - fTrack.left, h = fTrack.bottom - fTrack.top;
    constexpr int32_t kThumbOverhang = 3;
    fThumb = fVertical ? std::make_unique<Button>(int16_t(fTrack.left), int16_t(fTrack.top - kThumbOverhang),
                                                  int16_t(w), int16_t(h + 2 * kThumbOverhang))
                       : std::make_unique<Button>(int16_t(fTrack.left - kThumbOverhang), int16_t(fTrack.top),
                                                  int16_t(w + 2 * kThumbOverhang), int16_t(h));
    fThumb->setCodes(fThumbCode, -1);
    fThumb->create(fOwner.libraryWindow());
}

void Scrollbar::drawThumb() {
    DrawTarget own;
    fOwner.getDrawTarget(&own);
    if (fLabelMultiplier != 0) fLabelPicture.draw(own);
    fTrackPicture.draw(own);
    const ImageResource* fill = GetImageResource(fFillImage);
    const int32_t length = fillLength();
    if (fill && length > 0) {
        const int32_t trackW = fTrack.right - fTrack.left, trackH = fTrack.bottom - fTrack.top;
        if (fVertical) {
            // The picture's first rows, their top at the fill's top: the fill rises from the
            // track's bottom.
            const int32_t rows = std::min<int32_t>(length, fill->height);
            drawPictureBlock(own, fill, 0, 0, fill->width, rows, fTrack.left + (trackW - fill->width) / 2,
                             fTrack.bottom - length);
        } else {
            // The picture's rightmost columns from the track's left.
            const int32_t columns = std::min<int32_t>(length, fill->width);
            const int32_t y = fill->height < trackH ? fTrack.top + (trackH - fill->height) / 2 : fTrack.top;
            drawPictureBlock(own, fill, fill->width - columns, 0, columns, fill->height, fTrack.left, y);
        }
    }
    if (fLabelMultiplier != 0 && own.pixels) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", int(fPosition) * int(fLabelMultiplier));
        DrawTextInBox(own.pixels, own.pitch, text, fLabel.left, fLabel.top, fLabel.right - fLabel.left,
                      fLabel.bottom - fLabel.top, gColorWhite, true, true);
    }
    refresh(fOwner.libraryWindow(), fTrack);
    if (fLabelMultiplier != 0) refresh(fOwner.libraryWindow(), fLabel);
}

int32_t Scrollbar::thumbPosition() const {
    const int32_t range = int32_t(fMaximum) - fMinimum;
    const int32_t length = trackLength();
    if (range == 0 || length == 0) return fPosition;
    int32_t x = 0, y = 0;
    mouseGetPosition(&x, &y);
    x -= fOwner.x();
    y -= fOwner.y();
    const int32_t distance = fVertical ? fTrack.bottom - y : x - fTrack.left;
    const int64_t scaled = (int64_t(distance) * range + length / 2) / length;
    return int32_t(std::clamp<int64_t>(fMinimum + scaled, fMinimum, fMaximum));
}

void Scrollbar::announce(int16_t previous) {
    gSoundManager.playEffect(kScrollbarSound);
    drawThumb();
    fOwner.handleEvent(EventScrollbarChange(this, previous));
}

bool Scrollbar::handleButton(int32_t code) {
    const int16_t previous = fPosition;
    if (isCode(code, fIncreaseCode)) {
        if (fPosition < fMaximum) {
            fPosition = clamp16(int32_t(fPosition) + 1);
            announce(previous);
        }
        return true;
    }
    if (isCode(code, fDecreaseCode)) {
        if (fMinimum < fPosition) {
            fPosition = clamp16(int32_t(fPosition) - 1);
            announce(previous);
        }
        return true;
    }
    if (isCode(code, fThumbCode)) {
        const int16_t next = clamp16(thumbPosition());
        if (next != fPosition) {
            fPosition = next;
            announce(previous);
        }
        return true;
    }
    return false;
}

LimitedScrollbar::LimitedScrollbar(Window& owner, const Rect& track, const Rect& label, int32_t fillImage,
                                   int32_t increaseCode, int32_t decreaseCode, int32_t thumbCode,
                                   int16_t labelMultiplier, bool vertical)
    : Scrollbar(owner, track, label, fillImage, increaseCode, decreaseCode, thumbCode, labelMultiplier, vertical) {}

bool LimitedScrollbar::handleButton(int32_t code) {
    if (isCode(code, fIncreaseCode) && fPosition >= fUpperLimit) return true;
    if (isCode(code, fDecreaseCode) && fPosition <= fLowerLimit) return true;
    if (isCode(code, fThumbCode)) {
        const int32_t range = int32_t(fMaximum) - fMinimum;
        if (range == 0 || trackLength() == 0) return true;
        // Clamped to the range by thumbPosition, then to the limits (the upper one last, so
        // that crossed limits give the upper).
        const int32_t limited = std::min<int32_t>(std::max<int32_t>(thumbPosition(), fLowerLimit), fUpperLimit);
        const int16_t previous = fPosition;
        const int16_t next = clamp16(limited);
        if (next != fPosition) {
            fPosition = next;
            announce(previous);
        }
        return true;
    }
    return Scrollbar::handleButton(code);
}
