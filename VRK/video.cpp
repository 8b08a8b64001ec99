// The video layer: the one window and display.
#include "VRK/video.h"

#include <bit>
#include <cstring>

#include "VRK/color.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/sysdisplay.h"

// Turns colours into display pixels and copies clipped pixel rectangles into the locked display
// frame. videoSetMode opens the display and records its size, channel masks and shifts in gVideo;
// the colour conversions, the clipping and the palette calls then work from that state. Palette
// changes pass through storeEntries, which either programs the display's own palette at 8 bits or
// rebuilds a table of pixel values and has the window layer redraw. Drawing code reaches the
// screen through the three blit pointers below, set by videoStartDisplay once a mode is running
// and cleared again by videoExit.
VideoBlitFn gWindowBlit = nullptr;
VideoBlitFn gCursorBlit = nullptr;
VideoBlitKeyedFn gCursorBlitKeyed = nullptr;

namespace {

constexpr int kPaletteEntries = 256;
constexpr int kPaletteBytes = kPaletteEntries * 3;
constexpr int kComponentScale = 4;  // 6-bit palette components to 8-bit display values

struct VideoState {
    bool setUp = false;
    int bits = VRK_PIXEL_BITS;
    int32_t width = kScreenWidth, height = kScreenHeight;
    uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    // These match the default masks: their top bits are 15, 10 and 4, and subtracting 7 gives 8, 3
    // and -3.
    int shifts[3] = {8, 3, -3};
    uint8_t palette6[kPaletteBytes] = {};  // as last set, 6-bit components
    Pixel paletteTable[kPaletteEntries] = {};
    // Buffer that videoGetPalette hands out; the next call overwrites it.
    uint8_t answer[kPaletteBytes] = {};
};

VideoState gVideo;

// Later matches replace earlier ones, so 0x07E0 gives 10; an empty mask gives -1.
int topBit(uint32_t mask) {
    int bit = -1;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i)) bit = i;
    return bit;
}

// The shift brings bit 7 of the value onto the mask's top bit, and the mask drops the low bits
// that do not fit. Green 255 becomes 0x7F8, then 0x7E0; blue 255 is shifted right by 3 to 31.
uint32_t placeChannel(int value8, int channel) {
    int shift = gVideo.shifts[channel];
    uint32_t v = shift >= 0 ? static_cast<uint32_t>(value8) << shift : static_cast<uint32_t>(value8) >> -shift;
    return v & gVideo.masks[channel];
}

int readChannel(uint32_t pixel, int channel) {
    // 6-bit value: the 8-bit value the pixel holds, divided by 4.
    int shift = gVideo.shifts[channel] + 2;
    uint32_t v = pixel & gVideo.masks[channel];
    return static_cast<int>(shift >= 0 ? v >> shift : v << -shift) & 63;
}

// A range that does not fit is dropped whole, not trimmed: first 250 with count 10 would end at
// 260, so nothing is stored.
void storeEntries(const uint8_t* entries, int first, int count) {
    if (!entries || first < 0 || count <= 0 || first + count > kPaletteEntries) return;
    std::memcpy(gVideo.palette6 + first * 3, entries, static_cast<size_t>(count) * 3);
    // At 8 bits the screen holds palette indexes, so changing the display's palette recolours it
    // without a redraw.
    if (gVideo.bits == 8) {
        uint8_t rgb[kPaletteBytes];
        for (int i = 0; i < count * 3; ++i) rgb[i] = static_cast<uint8_t>((entries[i] & 63) * kComponentScale);
        sysDisplaySetPalette(rgb, first, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * 3;
        gVideo.paletteTable[first + i] = videoPixelFromRgb((e[0] & 63) * kComponentScale, (e[1] & 63) * kComponentScale,
                                                           (e[2] & 63) * kComponentScale);
    }
    // While windowInit is still starting the video this does nothing, because the window table is
    // not marked as started yet.
    windowRefreshScreenRect(ScreenRect{0, 0, gVideo.width - 1, gVideo.height - 1});
}

/** Copies the clipped rectangle to the frame buffer; keyed leaves pixels equal to key. */
template <bool kKeyed>
void blitRows(const Pixel* source, int32_t sourcePitch, int32_t sourceX, int32_t sourceY, int32_t width,
              int32_t height, int32_t screenX, int32_t screenY, uint32_t key) {
    if (!source || width <= 0 || height <= 0) return;
    if (!gAppActive) return;
    DisplayLock lock;
    // Tested again under the lock, since the state may have changed while this thread waited for
    // it.
    if (!gAppActive || !gVideo.setUp) return;
    // Clip to the screen; the source moves with the clipped edge.
    if (screenX < 0) {
        // With screenX -10 and width 50, the copy starts 10 source pixels further in, is 40 wide
        // and lands at column 0. Only the screen side is clipped, so the caller must pass a source
        // rectangle that lies inside its buffer.
        sourceX -= screenX;
        width += screenX;
        screenX = 0;
    }
    if (screenY < 0) {
        sourceY -= screenY;
        height += screenY;
        screenY = 0;
    }
    if (screenX + width > gVideo.width) width = gVideo.width - screenX;
    if (screenY + height > gVideo.height) height = gVideo.height - screenY;
    if (width <= 0 || height <= 0) return;
    int pitchBytes = 0;
    auto* frame = static_cast<Pixel*>(sysDisplayLock(&pitchBytes));
    if (!frame) return;
    // The display reports its pitch in bytes, while the row arithmetic below counts pixels.
    int32_t framePitch = pitchBytes / static_cast<int>(sizeof(Pixel));
    const Pixel keyPixel = static_cast<Pixel>(key);
    for (int32_t y = 0; y < height; ++y) {
        const Pixel* src = source + (sourceY + y) * sourcePitch + sourceX;
        Pixel* dst = frame + (screenY + y) * framePitch + screenX;
        if constexpr (kKeyed) {
            for (int32_t x = 0; x < width; ++x)
                if (src[x] != keyPixel) dst[x] = src[x];
        } else {
            std::memcpy(dst, src, sizeof(Pixel) * width);
        }
    }
    // The dirty rectangle has inclusive edges, hence the -1. No path may return between the lock
    // and this unlock.
    SysRect dirty{screenX, screenY, screenX + width - 1, screenY + height - 1};
    sysDisplayUnlock(&dirty);
}

}  // namespace

int videoInit() { return videoStartDisplay(kScreenWidth, kScreenHeight, true); }

int videoStartDisplay(int32_t width, int32_t height, bool keyedCursor) {
    // The first start-up makes the one window (videoSetMode opens the display); later ones
    // keep it and only change its size.
    bool first = !gMainWindow;
    // The blit pointers are set after the mode has succeeded, so a failure leaves them as they
    // were.
    if (videoSetMode(width, height, VRK_PIXEL_BITS) != 0) return -1;
    if (first) sysDisplayShowSystemCursor(gSystemCursorVisible != 0);
    gWindowBlit = videoBlit;
    gCursorBlit = videoBlit;
    gCursorBlitKeyed = keyedCursor ? videoBlitKeyed : nullptr;
    return 0;
}

void videoExit() {
    if (!gVideo.setUp && !gMainWindow) return;
    // With setUp false, later blits return before locking the frame and videoGetPalette returns
    // null.
    gVideo.setUp = false;
    gWindowBlit = nullptr;
    gCursorBlit = nullptr;
    gCursorBlitKeyed = nullptr;
    sysDisplayClose();
    gMainWindow = 0;
}

int videoSetMode(int32_t width, int32_t height, int32_t bits) {
    if (bits != VRK_PIXEL_BITS) return -1;
#if VRK_SETUP_BUILD
    if (width <= 0 || height <= 0 || width > kVideoMaxWidth || height > kVideoMaxHeight) return -1;
#else
    if (width != kScreenWidth || height != kScreenHeight) return -1;
#endif
    // The display is reopened when the mode's size differs from the one it has.
    if ((!sysDisplayIsOpen() || width != gVideo.width || height != gVideo.height) &&
        sysDisplayOpen(windowGetTitle(), width, height, bits) != 0)
        return -1;
    gMainWindow = 1;
    // gVideo changes only after the display has opened, so a failed call keeps the previous size
    // and format.
    gVideo.bits = bits;
    gVideo.width = width;
    gVideo.height = height;
    SysPixelFormat format = sysDisplayFormat();
    if (bits != 8) {
        videoComputeShifts(format.redMask, format.greenMask, format.blueMask, &gVideo.shifts[0], &gVideo.shifts[1],
                           &gVideo.shifts[2]);
        gVideo.masks[0] = format.redMask;
        gVideo.masks[1] = format.greenMask;
        gVideo.masks[2] = format.blueMask;
    }
    gVideo.setUp = true;
    uint8_t ramp[kPaletteBytes];
    // The grey ramp repeats every 64 entries, so entries 0, 64, 128 and 192 are all black.
    for (int i = 0; i < kPaletteEntries; ++i) ramp[i * 3] = ramp[i * 3 + 1] = ramp[i * 3 + 2] = static_cast<uint8_t>(i & 63);
    // Must follow the masks and shifts, because the pixel table is built with them.
    storeEntries(ramp, 0, kPaletteEntries);
    return 0;
}

void videoSetColor(int index, int red, int green, int blue) {
    uint8_t e[3] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    storeEntries(e, index, 1);
}

void videoSetColors(const uint8_t* entries, int first, int count) { storeEntries(entries, first, count); }

void videoSetPalette(const uint8_t* entries) { storeEntries(entries, 0, kPaletteEntries); }

// In 16-bit mode the answer is read back from the pixel table and shows the display's precision:
// red 63 is scaled to 252, stored as 0xF800 under the default masks and returned as 62.
const uint8_t* videoGetPalette() {
    if (!gVideo.setUp) return nullptr;
    if (gVideo.bits == 8) {
        std::memcpy(gVideo.answer, gVideo.palette6, kPaletteBytes);
        return gVideo.answer;
    }
    for (int i = 0; i < kPaletteEntries; ++i)
        for (int c = 0; c < 3; ++c) gVideo.answer[i * 3 + c] = static_cast<uint8_t>(readChannel(gVideo.paletteTable[i], c));
    return gVideo.answer;
}

void videoBlit(const Pixel* source, int32_t sourcePitch, int32_t, int32_t sourceX, int32_t sourceY, int32_t width,
               int32_t height, int32_t screenX, int32_t screenY) {
    blitRows<false>(source, sourcePitch, sourceX, sourceY, width, height, screenX, screenY, 0);
}

void videoBlitKeyed(const Pixel* source, int32_t sourcePitch, int32_t, int32_t sourceX, int32_t sourceY,
                    int32_t width, int32_t height, int32_t screenX, int32_t screenY, uint32_t key) {
    blitRows<true>(source, sourcePitch, sourceX, sourceY, width, height, screenX, screenY, key);
}

int32_t videoScreenWidth() { return gVideo.width; }

int32_t videoScreenHeight() { return gVideo.height; }

void videoGetRgbMasks(uint32_t* red, uint32_t* green, uint32_t* blue) {
    if (red) *red = gVideo.masks[0];
    if (green) *green = gVideo.masks[1];
    if (blue) *blue = gVideo.masks[2];
}

void videoGetShifts(int* red, int* green, int* blue) {
    if (red) *red = gVideo.shifts[0];
    if (green) *green = gVideo.shifts[1];
    if (blue) *blue = gVideo.shifts[2];
}

void videoComputeShifts(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int* red, int* green, int* blue) {
    if (red) *red = topBit(redMask) - 7;
    if (green) *green = topBit(greenMask) - 7;
    if (blue) *blue = topBit(blueMask) - 7;
}

Pixel videoPixelFromRgb(int red8, int green8, int blue8) {
    return static_cast<Pixel>(placeChannel(red8, 0) | placeChannel(green8, 1) | placeChannel(blue8, 2));
}

Pixel videoPaletteToPixel(int index) {
    if (index < 0 || index >= kPaletteEntries) return 0;
    return gVideo.bits == 8 ? static_cast<Pixel>(index) : gVideo.paletteTable[index];
}

Pixel videoPixelFromRgb555(uint16_t rgb555) {
    if (gVideo.bits == 8) return static_cast<Pixel>(gColorIndexTable[rgb555 & 0x7FFF]);  // nearest palette index
    int r5 = (rgb555 >> 10) & 31, g5 = (rgb555 >> 5) & 31, b5 = rgb555 & 31;
    // Repeating the top bits at the bottom stretches 5 bits over the full 8-bit range: 31 becomes
    // 255, 16 becomes 132 and 0 stays 0.
    return videoPixelFromRgb(r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, b5 << 3 | b5 >> 2);
}

Pixel videoDarkenPixel(Pixel pixel) {
    if (gVideo.bits == 8) return pixel;  // the installer darkens through its colour tables
    uint32_t out = 0;
    for (uint32_t m : gVideo.masks) {
        // countr_zero of an empty mask is 32, which is not a valid shift count.
        if (!m) continue;
        int low = std::countr_zero(m);
        // Each channel is halved on its own so no bit leaks into its neighbour: with the default
        // masks 0xFFFF becomes 0x7BEF.
        out |= ((((pixel & m) >> low) / 2) << low) & m;
    }
    return static_cast<Pixel>(out);
}
