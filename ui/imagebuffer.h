/** @file imagebuffer.h The interface's 16-bit picture: a block of width x height pixels placed
 *  at a position of the target it is drawn to or grabbed from. Copies share their pixel
 *  block until one of them is written (copy on write), so pictures handed around are not
 *  duplicated. Every copy into or out of a target is cut to the target's surface. Used by
 *  the buttons, the menus and the dialogs; main thread. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"

struct RlePicture;

class ImageBuffer {
public:
    ImageBuffer() = default;
    /** A new w x h block at (x, y), owned; negative sizes give an empty picture. */
    ImageBuffer(int16_t x, int16_t y, int16_t w, int16_t h);
    /** The w x h block at (x, y) of a run-length-encoded picture, through its palette. */
    ImageBuffer(const RlePicture& picture, int16_t x, int16_t y, int16_t w, int16_t h);
    /** Shares the other picture's pixels until either is written. */
    ImageBuffer(const ImageBuffer& other) = default;
    ImageBuffer& operator=(const ImageBuffer& other) = default;
    ~ImageBuffer() { freePixels(); }

    /** The picture resource id converted to 16-bit pixels, its size from the resource; x or
     *  y negative takes the resource's own offset. False (the picture unchanged) for -1 or
     *  an absent resource. */
    bool loadResource(int32_t id, int16_t x, int16_t y);
    /** Gives this picture a private copy of its pixels unless it owns them already. */
    void makeOwn();
    /** Lets go of the pixels (freed when no other picture shares them). */
    void freePixels();
    /** True when no other picture shares the block. */
    bool owns() const { return fBlock && fBlock.use_count() == 1; }

    /** All pixels 0. */
    void clear();
    /** The target's pixels at (x, y) into the picture. */
    void grab(const DrawTarget& target);
    /** The top-left block of the other picture that fits both. */
    void copyFrom(const ImageBuffer& other);
    /** The same, skipping the other picture's pixels equal to its first pixel. */
    void overlay(const ImageBuffer& other);
    /** The picture into the target at (x, y), or at a given point. */
    void draw(const DrawTarget& target) const { drawAt(target, fX, fY); }
    void drawAt(const DrawTarget& target, int32_t x, int32_t y) const;
    /** The picture's part r (picture coordinates) into the target at (x + r.left, y + r.top). */
    void drawPart(const DrawTarget& target, const Rect& r) const;
    /** (x, y, x + width, y + height). */
    Rect getRect() const { return Rect{fX, fY, fX + fWidth, fY + fHeight}; }
    /** A target over the picture's own pixels (made private first), for drawing into it. */
    DrawTarget target();

    /** The pixels for reading (null for an empty picture). */
    const Pixel* pixels() const { return fBlock.get(); }
    /** The pixels for writing (made private first). */
    Pixel* writablePixels();
    int16_t x() const { return fX; }
    int16_t y() const { return fY; }
    int16_t width() const { return fWidth; }
    int16_t height() const { return fHeight; }
    void moveTo(int16_t x, int16_t y) {
        fX = x;
        fY = y;
    }

private:
    void allocate(int16_t w, int16_t h);
    void copyBlock(const ImageBuffer& other, bool keyed);

    std::shared_ptr<Pixel[]> fBlock;
    int16_t fX = 0;
    int16_t fY = 0;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
};
