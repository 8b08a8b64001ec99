/** @file imagedraw.h Pictures into 16-bit drawing targets: run-length-encoded pictures drawn
 *  scaled (window and screen backgrounds) or decoded in blocks, paletted pictures drawn
 *  clipped with their colour key (icons, knobs, markers, button faces), nearest-neighbour
 *  scaling of pictures to the map's zoom, and the ellipse outline of the range circles
 *  (unitsprites.h draws the unit sprites). Every routine writes only inside the surface its target
 *  lies in. Main thread. */
#pragma once
#include <cstddef>
#include <cstdint>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"

struct ImageResource;

/** A run-length-encoded picture as the resource file holds it: x, y, width, height (16-bit
 *  little-endian), a 768-byte palette, then the rows. Each row is runs until its width is
 *  covered: a signed 16-bit count n; n < 0: one index byte repeated -n times; n > 0: n index
 *  bytes; n = 0: nothing. */
struct RlePicture {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
/** Offsets in a run-length-encoded picture. */
constexpr size_t kPictureWidthOffset = 4;
constexpr size_t kPictureHeightOffset = 6;
constexpr size_t kPicturePaletteOffset = 8;
constexpr size_t kPictureRowsOffset = 776;

/** The picture's header fields; false when the data is too short for the header. */
bool ReadPictureHeader(const RlePicture& picture, int16_t* x, int16_t* y, int16_t* width, int16_t* height);

/** Draws the picture with its top-left at (x, y) of the pixels (pitch given), scaled down to
 *  width x height (0: the picture's own size); never enlarged, no colour key. */
void DrawScaledImage(const RlePicture& picture, Pixel* pixels, int32_t x, int32_t y, int32_t pitch, int32_t width,
                     int32_t height);
/** The w x h block of the picture whose top-left is (x, y), as pixels with pitch w; pixels
 *  that the picture does not cover are left as they are. */
void DecodePictureBlock(const RlePicture& picture, Pixel* pixels, int32_t x, int32_t y, int32_t w, int32_t h);
/** Loads the run-length picture resource and draws it scaled to the target's size
 *  (right - left + 1 by bottom - top + 1) at (x, y), or at the picture's default position
 *  for -1; refreshes the target's window when asked. False when the resource is absent. */
bool DrawImageResource(int32_t id, const DrawTarget* target, int32_t pitch, bool refresh, int32_t x, int32_t y);

/** Draws a paletted picture with its hot spot at (x, y) of the target (null: region 0 of the
 *  current layout), clipped to the target's width and height (at most 640 x 480); with
 *  transparent, pixels of the colour key (the first pixel's index) are skipped. */
void DrawImage(const ImageResource* picture, int32_t x, int32_t y, bool transparent, const DrawTarget* target);
/** DrawImage of the cached picture resource id. */
void DrawImageResourceAt(int32_t id, int32_t x, int32_t y, bool transparent, const DrawTarget* target);

/** Index bytes to pixels through a 256-entry colour table. */
void ExpandPalettedPixels(const uint8_t* indices, Pixel* pixels, const uint16_t* colours, int32_t count);
void ExpandPalettedRect(const uint8_t* indices, int32_t width, int32_t height, int32_t indexPitch, Pixel* pixels,
                        int32_t pixelPitch, const uint16_t* colours);

/** A new picture (the caller memFrees it) of the picture's size and offsets times
 *  65,536 / divisor, at least 1 x 1, nearest neighbour, same colour table. Null for no
 *  picture, a divisor below 1 or a result wider or taller than 32,767. */
ImageResource* ScaleImage(const ImageResource* picture, int32_t divisor);

/** The outline of the ellipse with the centre and radii, in the clip rectangle (right and
 *  bottom exclusive); nothing when a radius is below 1, the ellipse misses the clip or the
 *  clip lies wholly inside the square inscribed in it. */
void RasterizeEllipse(Pixel* pixels, int32_t pitch, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                      int32_t clipBottom, int32_t centreX, int32_t centreY, int32_t radiusX, int32_t radiusY,
                      Pixel colour);
