/** @file buffer.h Drawing on plain pixel buffers: lines, outlines, bevels, fills, block
 *  copies, darkening and colour swaps. Used by the window manager, the buttons, the menus
 *  and the game's own drawing. A buffer is a pointer to pixels plus a pitch counted in
 *  pixels; these routines do not clip, so callers pass coordinates inside the buffer.
 *  They touch only the buffers given and run on the caller's thread. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"

/** Level of the intensity table that bufferDarken uses (below 128 darkens). */
constexpr int kDarkenLevel = 147;

/** A line with both end points included. Horizontal lines are filled, vertical lines are
 *  drawn from both ends towards the middle, and sloped lines step along the longer axis
 *  from both ends at once, so the line is the same whichever end is given first. */
void bufferDrawLine(Pixel* buffer, int pitch, int x1, int y1, int x2, int y2, Pixel colour);
/** The outline of the rectangle whose corners are (left, top) and (right, bottom), both
 *  included. */
void bufferDrawRect(Pixel* buffer, int pitch, int left, int top, int right, int bottom,
                    Pixel colour);
/** A bevel: top and left edges in the first colour, bottom and right edges in the second,
 *  drawn top, bottom, left, right, so the top-right corner takes the second colour and the
 *  bottom-left corner the first. */
void bufferDrawBevel(Pixel* buffer, int pitch, int left, int top, int right, int bottom,
                     Pixel topLeft, Pixel bottomRight);
/** Copies a width x height block. Overlapping blocks of one buffer are copied correctly. */
void bufferCopy(const Pixel* source, int width, int height, int sourcePitch, Pixel* dest,
                int destPitch);
/** Like bufferCopy, but source pixels of value 0 leave the destination unchanged. */
void bufferCopyTransparent(const Pixel* source, int width, int height, int sourcePitch,
                           Pixel* dest, int destPitch);
/** Fills a width x height block with one colour. */
void bufferFill(Pixel* buffer, int width, int height, int pitch, Pixel colour);
/** Replaces each pixel by the colour module's gColorIntensityTable entry at level
 *  kDarkenLevel for the palette index in the pixel's low byte; meant for palette-index
 *  pixels (the 8-bit decorations). */
void bufferDarken(Pixel* buffer, int width, int height, int pitch);
/** Every pixel equal to a becomes b and every pixel equal to b becomes a. */
void bufferSwapColors(Pixel* buffer, int width, int height, int pitch, Pixel a, Pixel b);

/** The row copy behind bufferCopy (destination first). */
void blitCopy(Pixel* dest, int destPitch, const Pixel* source, int sourcePitch, int width,
              int height);
/** The row copy behind bufferCopyTransparent: source pixels of value 0 are skipped. */
void blitCopyTransparent(Pixel* dest, int destPitch, const Pixel* source, int sourcePitch,
                         int width, int height);
