// The display's copy out of the frame buffer.
#include "platform/sysblit.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kRgb565Red = 0xF800, kRgb565Green = 0x07E0, kRgb565Blue = 0x001F;

/** The shift of an 8-bit channel mask, or -1 when the mask is not 8 contiguous bits. */
int channelShift(uint32_t mask) {
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == (0xFFu << shift)) return shift;
    return -1;
}

/** An RGB565 pixel in a 32-bit target: each channel widened by repeating its top bits. */
inline uint32_t widen565(uint32_t p, int redShift, int greenShift, int blueShift, uint32_t fill) {
    uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return (r << redShift) | (g << greenShift) | (b << blueShift) | fill;
}

/** The byte layouts of 32-bit targets that the vector loop below writes: green in the
 *  second byte, red and blue in the first and third (either way round), the top byte only
 *  the fill. Nearly every 32-bit window surface and texture is one of these. */
enum class Layout32 { Other, RedHigh, RedLow };

Layout32 layoutOf(const SysTargetFormat& f) {
    if (f.greenShift != 8 || (f.fill & 0x00FFFFFFu) != 0) return Layout32::Other;
    if (f.redShift == 16 && f.blueShift == 0) return Layout32::RedHigh;
    if (f.redShift == 0 && f.blueShift == 16) return Layout32::RedLow;
    return Layout32::Other;
}

#if defined(__x86_64__)
// The vector loop widens RGB565 in 16-bit lanes, with no table: a channel masked (or shifted)
// in its lane, times m with the high half kept, is the channel widened to 8 bits by
// repeating its top bits: red (r << 11) * 264 >> 16 = r << 3 | r >> 2, green (g << 5) * 8320 >> 16 = g << 2 | g >> 4,
// blue likewise from (b << 11). The 32-bit pixels are then the lanes' low halves (green
// over red or blue) interleaved with their high halves (the other one and the fill).
constexpr short kWidenRedBlue = 264, kWidenGreen = 8320;

/** The pixels that the vector loop widens, sixteen at a time; returns how many it did.
 *  Processors without its instructions take the plain loop for the whole row. */
__attribute__((target("avx2"))) int widenRowAvx2(const uint16_t* s, uint32_t* d, int count, bool redLow, uint32_t fill) {
    const __m256i fillHigh = _mm256_set1_epi16(short(fill >> 16));
    const __m256i redMask = _mm256_set1_epi16(short(0xF800)), greenMask = _mm256_set1_epi16(0x07E0);
    const __m256i redBlue = _mm256_set1_epi16(kWidenRedBlue), green = _mm256_set1_epi16(kWidenGreen);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // The 64-bit quarters in the order 0, 2, 1, 3: the in-lane unpacks below then give
        // pixels 0-7 and 8-15 in order.
        __m256i p = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), 0xD8);
        __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(p, redMask), redBlue);
        __m256i g = _mm256_slli_epi16(_mm256_mulhi_epu16(_mm256_and_si256(p, greenMask), green), 8);
        __m256i b = _mm256_mulhi_epu16(_mm256_slli_epi16(p, 11), redBlue);
        __m256i low = _mm256_or_si256(g, redLow ? r : b), high = _mm256_or_si256(redLow ? b : r, fillHigh);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_unpacklo_epi16(low, high));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), _mm256_unpackhi_epi16(low, high));
    }
    return i;
}

std::atomic<bool> gVectorsAllowed{true};

int widenRowVector(const uint16_t* s, uint32_t* d, int count, bool redLow, uint32_t fill) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2 || !gVectorsAllowed.load(std::memory_order_relaxed)) return 0;
    return widenRowAvx2(s, d, count, redLow, fill);
}
#else
std::atomic<bool> gVectorsAllowed{false};
int widenRowVector(const uint16_t*, uint32_t*, int, bool, uint32_t) { return 0; }
#endif

/** One target row at 1x: count frame pixels from src. */
void convertRow(const SysFrameView& frame, const uint8_t* src, uint8_t* dst, int count, const SysTargetFormat& f) {
    if (frame.bits == 16 && f.bytesPerPixel == 2) {
        std::memcpy(dst, src, size_t(count) * 2);
        return;
    }
    if (frame.bits == 16) {
        const auto* s = reinterpret_cast<const uint16_t*>(src);
        auto* d = reinterpret_cast<uint32_t*>(dst);
        Layout32 layout = layoutOf(f);
        int i = layout == Layout32::Other ? 0 : widenRowVector(s, d, count, layout == Layout32::RedLow, f.fill);
        const int rs = f.redShift, gs = f.greenShift, bs = f.blueShift;
        const uint32_t fill = f.fill;
        for (; i < count; ++i) d[i] = widen565(s[i], rs, gs, bs, fill);
        return;
    }
    if (f.bytesPerPixel == 2) {
        auto* d = reinterpret_cast<uint16_t*>(dst);
        for (int i = 0; i < count; ++i) d[i] = static_cast<uint16_t>(frame.palette[src[i]]);
        return;
    }
    auto* d = reinterpret_cast<uint32_t*>(dst);
    for (int i = 0; i < count; ++i) d[i] = frame.palette[src[i]];
}

/** The target pixel for frame pixel x of a row. */
inline uint32_t targetPixel(const SysFrameView& frame, const uint8_t* row, int x, const SysTargetFormat& f) {
    if (frame.bits == 8) return frame.palette[row[x]];
    uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
    return f.bytesPerPixel == 2 ? p : widen565(p, f.redShift, f.greenShift, f.blueShift, f.fill);
}

/** One scaled target row: target pixels left..right of a view viewWidth wide. */
void scaleRow(const SysFrameView& frame, const uint8_t* src, uint8_t* dst, int left, int right, int viewWidth,
              const SysTargetFormat& f) {
    // x walks the frame exactly: x = dx * width / viewWidth, kept as quotient and remainder.
    long long start = static_cast<long long>(left) * frame.width;
    int x = static_cast<int>(start / viewWidth);
    int remainder = static_cast<int>(start % viewWidth);
    for (int dx = left; dx <= right; ++dx) {
        uint32_t p = targetPixel(frame, src, x < frame.width ? x : frame.width - 1, f);
        if (f.bytesPerPixel == 2)
            reinterpret_cast<uint16_t*>(dst)[dx - left] = static_cast<uint16_t>(p);
        else
            reinterpret_cast<uint32_t*>(dst)[dx - left] = p;
        remainder += frame.width;
        while (remainder >= viewWidth) {
            remainder -= viewWidth;
            ++x;
        }
    }
}

/** Widens a row's first count pixels in place to count * times pixels, each repeated times
 *  over. Runs from the right end, so no pixel is overwritten before it is read. */
template <typename Pixel>
void repeatPixels(uint8_t* row, int count, int times) {
    auto* p = reinterpret_cast<Pixel*>(row);
    for (int x = count - 1; x >= 0; --x) {
        const Pixel v = p[x];
        for (int i = times - 1; i >= 0; --i) p[x * times + i] = v;
    }
}

}  // namespace

void sysBlitAllowVectors(bool allow) { gVectorsAllowed.store(allow, std::memory_order_relaxed); }

bool sysTargetFormat(int bytesPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                     uint32_t alphaMask, SysTargetFormat* format) {
    if (bytesPerPixel == 2 && redMask == kRgb565Red && greenMask == kRgb565Green && blueMask == kRgb565Blue) {
        *format = {2, 0, 0, 0, 0};
        return true;
    }
    if (bytesPerPixel != 4) return false;
    int r = channelShift(redMask), g = channelShift(greenMask), b = channelShift(blueMask);
    if (r < 0 || g < 0 || b < 0 || r == g || g == b || r == b) return false;
    *format = {4, r, g, b, alphaMask};
    return true;
}

uint32_t sysTargetPixel(const SysTargetFormat& format, uint8_t red, uint8_t green, uint8_t blue) {
    if (format.bytesPerPixel == 2) return uint32_t((red >> 3) << 11) | uint32_t((green >> 2) << 5) | (blue >> 3);
    return (uint32_t(red) << format.redShift) | (uint32_t(green) << format.greenShift) |
           (uint32_t(blue) << format.blueShift) | format.fill;
}

SysRect sysScaleRect(const SysRect& r, int frameWidth, int frameHeight, int viewWidth, int viewHeight) {
    // The first target pixel at or after the rectangle's start, and the last before its end.
    auto first = [](int at, int frame, int view) {
        return static_cast<int>((static_cast<long long>(at) * view + frame - 1) / frame);
    };
    return {first(r.left, frameWidth, viewWidth), first(r.top, frameHeight, viewHeight),
            first(r.right + 1, frameWidth, viewWidth) - 1, first(r.bottom + 1, frameHeight, viewHeight) - 1};
}

void sysBlitRect(const SysFrameView& frame, const SysRect& to, int viewWidth, int viewHeight,
                 const SysTargetView& target) {
    if (to.right < to.left || to.bottom < to.top || viewWidth <= 0 || viewHeight <= 0) return;
    const int frameBytes = frame.bits / 8;
    const int count = to.right - to.left + 1;
    const auto* pixels = static_cast<const uint8_t*>(frame.pixels);
    if (viewWidth == frame.width && viewHeight == frame.height) {
        for (int y = to.top; y <= to.bottom; ++y)
            convertRow(frame, pixels + size_t(y) * frame.pitchBytes + size_t(to.left) * frameBytes,
                       target.pixels + size_t(y - to.top) * target.pitchBytes, count, target.format);
        return;
    }
    // A whole-number widening (the window at 2x, 3x ...) of whole frame pixels: each row is
    // converted at 1x by the fast loop, then its pixels repeated in place.
    const int times = viewWidth / frame.width;
    const bool whole = times >= 2 && times * frame.width == viewWidth && to.left % times == 0 && count % times == 0;
    int previous = -1;
    for (int dy = to.top; dy <= to.bottom; ++dy) {
        int y = static_cast<int>(static_cast<long long>(dy) * frame.height / viewHeight);
        if (y >= frame.height) y = frame.height - 1;
        uint8_t* dst = target.pixels + size_t(dy - to.top) * target.pitchBytes;
        if (y == previous) {
            std::memcpy(dst, dst - target.pitchBytes, size_t(count) * target.format.bytesPerPixel);
            continue;
        }
        const uint8_t* src = pixels + size_t(y) * frame.pitchBytes;
        if (whole) {
            convertRow(frame, src + size_t(to.left / times) * frameBytes, dst, count / times, target.format);
            if (target.format.bytesPerPixel == 2)
                repeatPixels<uint16_t>(dst, count / times, times);
            else
                repeatPixels<uint32_t>(dst, count / times, times);
        } else {
            scaleRow(frame, src, dst, to.left, to.right, viewWidth, target.format);
        }
        previous = y;
    }
}
