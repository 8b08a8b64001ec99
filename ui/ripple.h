/** @file ripple.h Water that reacts to the mouse: while a button is held over an area,
 *  rings spread from the pointer. A RippleEffect holds one area of a target (its saved
 *  pixels, two height fields, an optional mask) and steps it at most every 40 ms; the
 *  library's rippleStep and rippleRender do the arithmetic and the drawing. MenuRipples
 *  holds the four water areas of a menu screen. Main thread. */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "VRK/pixel.h"
#include "VRK/ripple.h"
#include "ui/drawtarget.h"

/** The pointer position and the library's mouse-button flags, read once per step. */
void ReadPointerForRipples(int32_t* x, int32_t* y, int* buttons);

class RippleEffect {
public:
    RippleEffect() = default;
    RippleEffect(const RippleEffect&) = delete;
    RippleEffect& operator=(const RippleEffect&) = delete;
    ~RippleEffect() = default;

    /** Frees every buffer. */
    void release();
    /** The area (x, y, width, height) of pixels with the pitch (and the same place of a
     *  second target, or null): its pixels saved, the height fields zeroed, the defaults
     *  (strength 400, right-button radius 30, damping shift 3, stepping on). */
    void setup(Pixel* pixels, Pixel* secondPixels, int16_t x, int16_t y, int16_t width, int16_t height,
               int32_t pitch);
    /** The run-length picture no larger than the area becomes the mask (1 where its pixel is
     *  not 0); a larger picture changes nothing; an absent one (-1) removes the mask. */
    void setMask(int32_t pictureId);
    /** At most every 40 ms: a held button at a new point inside the area disturbs the water
     *  there (left radius 2, right half the right-button radius); then the changed part is
     *  drawn and the field advanced. True when the caller must refresh changedRect(). */
    bool step(int32_t x, int32_t y, int buttons, int32_t key);
    /** Adds the strength to every cell within the radius of (x, y), inside the area and the
     *  mask; nothing when the point is outside the mask. */
    void disturb(int32_t x, int32_t y, int32_t radius, int32_t strength);
    /** The saved pixels back into the target; the whole area marked changed. */
    void restore();

    /** The last drawn change in the target's coordinates (right and bottom exclusive). */
    Rect changedRect() const { return fChanged; }
    /** The area still to draw, in cells (inclusive); left above right when none. */
    Rect pendingArea() const { return Rect{fRecord.left, fRecord.top, fRecord.right, fRecord.bottom}; }
    /** The current height of a cell (tests). */
    int16_t height(int32_t x, int32_t y) const;
    bool hasMask() const { return !fMask.empty(); }
    /** The area's place in the target. */
    int16_t x() const { return fX; }
    int16_t y() const { return fY; }
    bool ready() const { return !fHeights.empty(); }
    int32_t strength = 400;
    int32_t rightRadius = 30;
    uint8_t dampingShift = 3;
    uint8_t stepping = 1;

private:
    int16_t* currentField() { return fRecord.heights + ptrdiff_t(fPage) * fRecord.pageSize; }
    const int16_t* currentField() const { return fRecord.heights + ptrdiff_t(fPage) * fRecord.pageSize; }
    void clearArea();

    int16_t fX = 0, fY = 0, fWidth = 0, fHeight = 0;
    int32_t fPitch = 0;
    Pixel* fArea = nullptr;
    Pixel* fArea2 = nullptr;
    std::vector<Pixel> fSaved, fSaved2;
    std::vector<int16_t> fHeights;
    std::vector<uint8_t> fMask;
    uint8_t fPage = 0;
    RippleRecord fRecord;
    Rect fChanged;
    int32_t fLastX = -1, fLastY = -1;
    uint32_t fLastStep = 0;
    bool fStepped = false;
};

/** The water areas of a menu screen. */
class MenuRipples {
public:
    static constexpr int kSlots = 6;
    MenuRipples() = default;
    MenuRipples(const MenuRipples&) = delete;
    MenuRipples& operator=(const MenuRipples&) = delete;
    ~MenuRipples() { release(); }
    /** Releases and frees the effects. */
    void release();
    /** Replaces the effects by the menu screen's four areas on the target (their sizes and
     *  masks depend on whether the background is picture 3413). */
    void attach(const DrawTarget& target, int32_t backgroundPicture);
    /** Reads the pointer once, steps every effect and refreshes what changed. */
    void step();
    RippleEffect* effect(int slot) { return slot >= 0 && slot < kSlots ? fEffects[slot].get() : nullptr; }

private:
    std::unique_ptr<RippleEffect> fEffects[kSlots];
    DrawTarget fTarget;
};
