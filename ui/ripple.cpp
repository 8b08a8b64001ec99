// Ripple effects: the water areas of the menu screens.
#include "ui/ripple.h"

#include <algorithm>
#include <cstring>

#include "VRK/mouse.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "core/resources.h"
#include "platform/systime.h"
#include "ui/imagedraw.h"

namespace {

// Animates water by keeping a field of wave heights over a rectangle of the screen and redrawing
// the saved background through it. setup() saves the pixels and builds two height pages, disturb()
// raises cells under the pointer and widens the dirty box, and step() renders that box, advances
// the waves and flips the page. MenuRipples owns up to four such effects on a menu screen and
// feeds them all the same pointer reading. At most one step runs per interval, so callers may call
// as often as they like.
constexpr uint32_t kStepMs = 40;
constexpr int32_t kLeftRadius = 2;
constexpr int kLeftButtons = 1 | 4;
constexpr int kRightButtons = 2 | 8;
constexpr int32_t kMenuWaterBackground = 3413;

}  // namespace

void ReadPointerForRipples(int32_t* x, int32_t* y, int* buttons) {
    mouseGetPosition(x, y);
    *buttons = mouseGetButtons();
}

// Drops the saved background without putting it back, so restore() has to come first if the
// picture should return. The record is reset because it points into the vectors cleared here;
// empty heights then make step() and disturb() do nothing.
void RippleEffect::release() {
    fSaved.clear();
    fSaved2.clear();
    fHeights.clear();
    fMask.clear();
    fArea = fArea2 = nullptr;
    fRecord = RippleRecord{};
    fWidth = fHeight = 0;
}

// An inverted box stands for "nothing dirty": disturb() grows it by min and max, and step()
// returns early while left exceeds right.
void RippleEffect::clearArea() {
    fRecord.left = fRecord.top = kRippleNoArea;
    fRecord.right = fRecord.bottom = 0;
}

// The pitch counts pixels, and the area must lie inside the surface, which is not checked here;
// MenuRipples::attach() does that. Strength, radius and damping are reset, so custom values and
// the mask must be set afterwards.
void RippleEffect::setup(Pixel* pixels, Pixel* secondPixels, int16_t x, int16_t y, int16_t width, int16_t height,
                         int32_t pitch) {
    release();
    if (!pixels || width <= 0 || height <= 0) return;
    fX = x;
    fY = y;
    fWidth = width;
    fHeight = height;
    fPitch = pitch;
    fArea = pixels + ptrdiff_t(y) * pitch + x;
    fArea2 = secondPixels ? secondPixels + ptrdiff_t(y) * pitch + x : nullptr;
    const size_t count = size_t(width) * size_t(height);
    fSaved.resize(count);
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(&fSaved[size_t(row) * width], fArea + ptrdiff_t(row) * pitch, size_t(width) * sizeof(Pixel));
    if (fArea2) {
        fSaved2.resize(count);
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(&fSaved2[size_t(row) * width], fArea2 + ptrdiff_t(row) * pitch, size_t(width) * sizeof(Pixel));
    }
    // A border of one cell surrounds each page. An area of 133 x 63 gives a pitch of 135 and 135 *
    // 65 = 8775 cells a page.
    const int32_t fieldPitch = width + 2;
    const int32_t pageSize = fieldPitch * (height + 2);
    fHeights.assign(size_t(pageSize) * 2, 0);
    fPage = 0;
    strength = 400;
    rightRadius = 30;
    dampingShift = 3;
    stepping = 1;
    fRecord.width = width;
    fRecord.height = height;
    fRecord.pitch = fieldPitch;
    // The record holds addresses of this object's own members, here and for the damping, so a
    // copied or moved effect would still point at the old object.
    fRecord.page = &fPage;
    fRecord.pageSize = pageSize;
    fRecord.heights = fHeights.data() + fieldPitch + 1;  // cell (0, 0) inside the border
    fRecord.mask = nullptr;
    fRecord.dampingShift = &dampingShift;
    fRecord.background = fSaved.data();
    fRecord.background2 = fArea2 ? fSaved2.data() : nullptr;
    fRecord.imageWidth = width;
    fRecord.imageSize = int32_t(count);
    fRecord.output = fArea;
    fRecord.output2 = fArea2;
    fRecord.outputPitch = pitch;
    clearArea();
    fChanged = Rect{};
    // No cell inside the area has these coordinates, so the first press always counts as a move.
    fLastX = fLastY = -1;
    fStepped = false;
}

// A negative or absent picture removes the mask, opening the whole area. A picture smaller than
// the area is placed at its top left, and the rest is closed to disturbances.
void RippleEffect::setMask(int32_t pictureId) {
    if (pictureId < 0 || !ResourcePresent(pictureId)) {
        fMask.clear();
        fRecord.mask = nullptr;
        return;
    }
    const RlePicture picture{static_cast<const uint8_t*>(GetResourceData(pictureId)),
                             GetResourceDataSize(pictureId)};
    int16_t pw = 0, ph = 0;
    if (!ReadPictureHeader(picture, nullptr, nullptr, &pw, &ph) || pw > fWidth || ph > fHeight || pw <= 0 || ph <= 0)
        return;  // a larger picture leaves the mask as it was
    std::vector<Pixel> decoded(size_t(fWidth) * size_t(fHeight), 0);
    std::vector<Pixel> block(size_t(pw) * size_t(ph), 0);
    DecodePictureBlock(picture, block.data(), 0, 0, pw, ph);
    for (int32_t row = 0; row < ph; ++row)
        std::memcpy(&decoded[size_t(row) * fWidth], &block[size_t(row) * pw], size_t(pw) * sizeof(Pixel));
    fMask.assign(decoded.size(), 0);
    for (size_t i = 0; i < decoded.size(); ++i) fMask[i] = decoded[i] != 0;
    fRecord.mask = fMask.data();
}

int16_t RippleEffect::height(int32_t x, int32_t y) const {
    if (fHeights.empty() || x < 0 || y < 0 || x >= fWidth || y >= fHeight) return 0;
    return currentField()[ptrdiff_t(y) * fRecord.pitch + x];
}

// The circle excludes its rim: radius 2 raises a block of 3 x 3 cells, and radius 0 none. With a
// mask the centre must itself be open water; without one it may lie outside the area.
void RippleEffect::disturb(int32_t x, int32_t y, int32_t radius, int32_t amount) {
    if (fHeights.empty()) return;
    const auto inMask = [this](int32_t cx, int32_t cy) {
        return fMask.empty() || fMask[size_t(cy) * fWidth + size_t(cx)] != 0;
    };
    const bool inside = x >= 0 && y >= 0 && x < fWidth && y < fHeight;
    if (!fMask.empty() && (!inside || !inMask(x, y))) return;
    int16_t* field = currentField();
    bool touched = false;
    for (int32_t i = -radius; i <= radius; ++i) {
        for (int32_t j = -radius; j <= radius; ++j) {
            if (i * i + j * j >= radius * radius) continue;
            const int32_t cx = x + j, cy = y + i;
            if (cx < 0 || cy < 0 || cx >= fWidth || cy >= fHeight || !inMask(cx, cy)) continue;
            int16_t& h = field[ptrdiff_t(cy) * fRecord.pitch + cx];
            // Clamped because repeated hits add up: at 400 each, the 82nd on a flat cell would
            // pass 32767 and wrap to a negative height.
            h = int16_t(std::clamp<int32_t>(h + amount, INT16_MIN, INT16_MAX));
            touched = true;
        }
    }
    if (!touched) return;
    fRecord.left = int16_t(std::min<int32_t>(fRecord.left, std::max(0, x - radius)));
    fRecord.top = int16_t(std::min<int32_t>(fRecord.top, std::max(0, y - radius)));
    fRecord.right = int16_t(std::max<int32_t>(fRecord.right, std::min<int32_t>(fWidth - 1, x + radius)));
    fRecord.bottom = int16_t(std::max<int32_t>(fRecord.bottom, std::min<int32_t>(fHeight - 1, y + radius)));
}

bool RippleEffect::step(int32_t x, int32_t y, int buttons, int32_t) {
    if (fHeights.empty()) return false;
    const uint32_t now = sysTicks();
    // The unsigned difference stays right when the tick counter wraps. A pass that comes too early
    // also ignores the pointer.
    if (fStepped && now - fLastStep <= kStepMs) return false;
    fStepped = true;
    fLastStep = now;
    const bool inside = x >= 0 && y >= 0 && x < fWidth && y < fHeight;
    // A button held still adds one splash, not one per step. The left button wins when both are
    // down.
    if (inside && (x != fLastX || y != fLastY) && (buttons & (kLeftButtons | kRightButtons))) {
        const int32_t radius = (buttons & kLeftButtons) ? kLeftRadius : rightRadius / 2;
        disturb(x, y, radius, strength);
        fLastX = x;
        fLastY = y;
    }
    if (fRecord.left > fRecord.right || fRecord.top > fRecord.bottom) return false;
    rippleRender(fRecord);
    // The box's right and bottom are inclusive; the changed rectangle's are one past the end, in
    // surface coordinates.
    fChanged = Rect{fX + fRecord.left, fY + fRecord.top, fX + fRecord.right + 1, fY + fRecord.bottom + 1};
    if (stepping) {
        rippleStep(fRecord);
        fPage ^= 1;
    } else {
        const int16_t* from = currentField();
        int16_t* to = fRecord.heights + ptrdiff_t(fPage ^ 1) * fRecord.pageSize;
        // With stepping off the whole page, border included, is copied to the other one, so the
        // flip shows the same frozen waves.
        std::memcpy(to - fRecord.pitch - 1, from - fRecord.pitch - 1, size_t(fRecord.pageSize) * sizeof(int16_t));
        fPage ^= 1;
    }
    return true;
}

// Marks the whole area dirty but keeps the heights, so the next step draws the waves again over
// the restored picture.
void RippleEffect::restore() {
    if (!fArea || fSaved.empty()) return;
    for (int32_t row = 0; row < fHeight; ++row) {
        std::memcpy(fArea + ptrdiff_t(row) * fPitch, &fSaved[size_t(row) * fWidth], size_t(fWidth) * sizeof(Pixel));
        if (fArea2 && !fSaved2.empty())
            std::memcpy(fArea2 + ptrdiff_t(row) * fPitch, &fSaved2[size_t(row) * fWidth],
                        size_t(fWidth) * sizeof(Pixel));
    }
    fRecord.left = 0;
    fRecord.top = 0;
    fRecord.right = int16_t(fWidth - 1);
    fRecord.bottom = int16_t(fHeight - 1);
}

// ---------------------------------------------------------------------------------------

void MenuRipples::release() {
    for (auto& e : fEffects) {
        if (e) e->release();
        e.reset();
    }
}

void MenuRipples::attach(const DrawTarget& target, int32_t backgroundPicture) {
    release();
    fTarget = target;
    // The water background shortens the two side areas to 132 lines (rows 219 to 350) and uses
    // other masks; any other background gets 140 lines.
    const bool water = backgroundPicture == kMenuWaterBackground;
    const struct {
        int16_t x, y, w, h;
        int32_t mask;
    } areas[4] = {
        {27, 417, 133, 63, 3396},
        {480, 418, 133, 62, 3397},
        {0, 219, 218, int16_t(water ? 132 : 140), water ? 3390 : 3388},
        {422, 219, 218, int16_t(water ? 132 : 140), water ? 3391 : 3389},
    };
    if (!target.pixels) return;
    const Rect surface = TargetSurface(target);
    for (int i = 0; i < 4; ++i) {
        const auto& a = areas[i];
        // An area that does not fit the target's surface is left out.
        if (a.x < surface.left || a.y < surface.top || a.x + a.w > surface.right || a.y + a.h > surface.bottom)
            continue;
        fEffects[i] = std::make_unique<RippleEffect>();
        fEffects[i]->setup(target.pixels, nullptr, a.x, a.y, a.w, a.h, target.pitch);
        fEffects[i]->setMask(a.mask);
    }
}

// With the window at (100, 50), a pointer at (600, 500) becomes (500, 450) in the target and (20,
// 32) in the area at (480, 418).
void MenuRipples::step() {
    int32_t x = 0, y = 0;
    int buttons = 0;
    ReadPointerForRipples(&x, &y, &buttons);
    ScreenRect place{0, 0, 0, 0};
    if (fTarget.window > 0 && windowGetRect(fTarget.window, &place) == 0) {
        x -= place.left;  // the pointer in the target's own coordinates
        y -= place.top;
    }
    for (auto& e : fEffects) {
        // step() runs before the window test, so without a window the ripples still advance in the
        // target's pixels.
        if (!e || !e->step(x - e->x(), y - e->y(), buttons, 0) || fTarget.window <= 0) continue;
        const Rect r = e->changedRect();
        windowDrawRect(fTarget.window, ScreenRect{r.left, r.top, r.right, r.bottom});
    }
}
