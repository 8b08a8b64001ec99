// The interface's 16-bit picture.
#include "ui/imagebuffer.h"

#include <algorithm>
#include <cstring>

#include "core/resources.h"
#include "ui/imagedraw.h"

// Holds a rectangle of 16-bit pixels with a position and moves it between paletted or run-length
// sources, other pictures and drawing targets. Copies of a picture point at one reference-counted
// block, so code that changes existing pixels first goes through writablePixels, which splits the
// block off while it is shared. Drawing only reads and leaves the sharing as it is. Loading builds
// a new block instead, so pictures that shared the old one keep their pixels.
ImageBuffer::ImageBuffer(int16_t x, int16_t y, int16_t w, int16_t h) : fX(x), fY(y) { allocate(w, h); }

ImageBuffer::ImageBuffer(const RlePicture& picture, int16_t x, int16_t y, int16_t w, int16_t h) : fX(x), fY(y) {
    allocate(w, h);
    if (fBlock) DecodePictureBlock(picture, fBlock.get(), x, y, fWidth, fHeight);
}

// One side of 0 or less makes both sides 0 and leaves no block: 10 x -1 becomes 0 x 0. A new block
// starts with all pixels 0, which is what a decoded picture leaves where it does not reach.
void ImageBuffer::allocate(int16_t w, int16_t h) {
    fBlock.reset();
    fWidth = w > 0 && h > 0 ? w : 0;
    fHeight = w > 0 && h > 0 ? h : 0;
    if (fWidth > 0) fBlock = std::make_shared<Pixel[]>(size_t(fWidth) * size_t(fHeight));
}

bool ImageBuffer::loadResource(int32_t id, int16_t x, int16_t y) {
    const ImageResource* image = GetImageResource(id);
    if (!image || !image->colors) return false;
    fX = x < 0 ? image->xOffset : x;
    fY = y < 0 ? image->yOffset : y;
    allocate(image->width, image->height);
    if (fBlock) {
        ExpandPalettedRect(image->pixels(), fWidth, fHeight, image->width, fBlock.get(), fWidth, image->colors);
    }
    return true;
}

void ImageBuffer::makeOwn() {
    if (!fBlock || owns()) return;
    auto copy = std::make_shared<Pixel[]>(size_t(fWidth) * size_t(fHeight));
    std::memcpy(copy.get(), fBlock.get(), size_t(fWidth) * size_t(fHeight) * sizeof(Pixel));
    fBlock = std::move(copy);
}

void ImageBuffer::freePixels() { fBlock.reset(); }

// The pointer bypasses the copy on write: once the picture is copied again, writes through an old
// pointer would show in both. Fetch it anew for each change.
Pixel* ImageBuffer::writablePixels() {
    makeOwn();
    return fBlock.get();
}

DrawTarget ImageBuffer::target() { return BufferTarget(writablePixels(), fWidth, fHeight); }

void ImageBuffer::clear() {
    if (Pixel* p = writablePixels()) std::fill_n(p, size_t(fWidth) * size_t(fHeight), Pixel(0));
}

void ImageBuffer::grab(const DrawTarget& target) {
    if (Pixel* p = writablePixels()) CopyBlockFromTarget(target, fX, fY, p, fWidth, fHeight, fWidth);
}

void ImageBuffer::copyBlock(const ImageBuffer& other, bool keyed) {
    const Pixel* source = other.pixels();
    if (!source || !fBlock) return;
    // Read through a reference that keeps the other block alive while this one is made private.
    const std::shared_ptr<Pixel[]> keep = other.fBlock;
    // If other is this very picture, keep raises the count to 2, so dest becomes a fresh block
    // while source still reads the old one.
    Pixel* dest = writablePixels();
    const int32_t w = std::min(fWidth, other.fWidth);
    const int32_t h = std::min(fHeight, other.fHeight);
    // The key is compared as a 16-bit colour, not as a palette index.
    const Pixel key = source[0];
    for (int32_t row = 0; row < h; ++row) {
        const Pixel* s = source + ptrdiff_t(row) * other.fWidth;
        Pixel* d = dest + ptrdiff_t(row) * fWidth;
        for (int32_t col = 0; col < w; ++col) {
            if (!keyed || s[col] != key) d[col] = s[col];
        }
    }
}

void ImageBuffer::copyFrom(const ImageBuffer& other) { copyBlock(other, false); }

void ImageBuffer::overlay(const ImageBuffer& other) { copyBlock(other, true); }

void ImageBuffer::drawAt(const DrawTarget& target, int32_t x, int32_t y) const {
    CopyBlockToTarget(target, x, y, pixels(), fWidth, fHeight, fWidth);
}

void ImageBuffer::drawPart(const DrawTarget& target, const Rect& r) const {
    Rect part;
    if (!pixels() || !IntersectRects(part, r, Rect{0, 0, fWidth, fHeight})) return;
    // The target point moves with the cut edge, so pixels stay in place: r.left -3 at fX 10 starts
    // with picture column 0 at target column 10.
    CopyBlockToTarget(target, fX + part.left, fY + part.top, pixels() + ptrdiff_t(part.top) * fWidth + part.left,
                      part.right - part.left, part.bottom - part.top, fWidth);
}
