/** @file sysblit.h The display's copy out of the frame buffer: a rectangle of 16-bit RGB565
 *  pixels or 8-bit palette indices written into what is shown (a streaming texture or the
 *  window's own surface), either RGB565 or 32 bits with 8-bit channels, scaled to the
 *  target's view by nearest pixel. Pure; the display calls it on the main thread under its
 *  frame mutex, so it allocates nothing and touches only the pixels that changed. */
#pragma once
#include <cstdint>

#include "platform/sysdisplay.h"

struct SysTargetFormat {
    int bytesPerPixel;                    // 2: RGB565; 4: 8-bit channels at the shifts below
    int redShift, greenShift, blueShift;  // 4 bytes per pixel only
    uint32_t fill;                        // bits set in every 32-bit pixel (its alpha)
};

/** The format of a target with these bytes per pixel and channel masks; false when it is
 *  neither RGB565 nor 32 bits with 8-bit channels (the display then lets SDL convert). */
bool sysTargetFormat(int bytesPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                     uint32_t alphaMask, SysTargetFormat* format);
/** A colour of 8-bit channels as a pixel of the target. */
uint32_t sysTargetPixel(const SysTargetFormat& format, uint8_t red, uint8_t green, uint8_t blue);

/** The frame buffer: rows of width pixels; 8-bit frames carry their palette as 256 target
 *  pixels. */
struct SysFrameView {
    const void* pixels;
    int pitchBytes;
    int bits;  // 16 or 8
    int width, height;
    const uint32_t* palette;
};

/** Where the scaled rectangle goes: pixels is its first (top-left) target pixel. */
struct SysTargetView {
    uint8_t* pixels;
    int pitchBytes;
    SysTargetFormat format;
};

/** The part of a view of viewWidth x viewHeight that shows the frame's rectangle r (all
 *  inclusive; right < left or bottom < top when no target pixel shows it). Target pixel x
 *  shows frame pixel x * frameWidth / viewWidth, and likewise for rows. */
SysRect sysScaleRect(const SysRect& r, int frameWidth, int frameHeight, int viewWidth, int viewHeight);

/** Whether the copy from 16 to 32 bits may take its vector loop where the processor runs it
 *  (the default) or only the plain one, so that tests and benchmarks can compare them. */
void sysBlitAllowVectors(bool allow);

/** Writes the target pixels of to = sysScaleRect(from, ...) from the frame. */
void sysBlitRect(const SysFrameView& frame, const SysRect& to, int viewWidth, int viewHeight,
                 const SysTargetView& target);
