/*
 * Checks how a rectangle of a 16-bit or palettised 8-bit frame is scaled and written into 16- and
 * 32-bit targets. The frame rectangle goes through sysScaleRect to get a target rectangle, and
 * sysBlitRect then writes it from a pointer to that rectangle's first pixel. Targets are prefilled
 * with a marker, so a stray write shows up as well as a wrong pixel. Rectangles include their
 * right and bottom edges. The choice between vector and plain loops is state outside the calls,
 * and the test that switches it turns vectors back on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sysblit.h"

namespace {

constexpr int kW = 8, kH = 6;

const SysTargetFormat kXrgb{4, 16, 8, 0, 0};
// The last value is the fill, bits set in each pixel whatever its colour: black comes out as
// 0xFF000000 here.
const SysTargetFormat kArgb{4, 16, 8, 0, 0xFF000000u};
// The shifts are left at 0, as only 4-byte formats are compared by them.
const SysTargetFormat kRgb565{2, 0, 0, 0, 0};

/** A small 16-bit frame whose pixels all differ. */
std::vector<uint16_t> frame16() {
    std::vector<uint16_t> f(kW * kH);
    // The largest value is 47 * 1031 + 7 = 48464, so nothing wraps and no two pixels match; none
    // equals the marker 0x5A5A either.
    for (int i = 0; i < kW * kH; ++i) f[i] = static_cast<uint16_t>(i * 1031 + 7);
    return f;
}

// The expected 32-bit pixel for an RGB565 one. Each channel repeats its top bits in the low ones,
// so full stays full: 31 gives 248 | 7 = 255, and 63 gives 252 | 3 = 255. A plain shift would stop
// at 248 and 252.
uint32_t widened(uint16_t p, const SysTargetFormat& f) {
    int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return sysTargetPixel(f, uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2));
}

/** Blits r of the frame into a target of viewW x viewH filled with a marker, and returns it. */
template <typename Pixel>
std::vector<Pixel> blit(const SysFrameView& frame, const SysRect& r, int viewW, int viewH, const SysTargetFormat& f) {
    // The cast cuts the marker to 0x5A5A for 16-bit targets.
    std::vector<Pixel> target(size_t(viewW) * viewH, Pixel(0x5A5A5A5A));
    // The frame size is taken to be kW x kH, so this helper suits only frames of that size.
    SysRect to = sysScaleRect(r, kW, kH, viewW, viewH);
    // A rectangle that no target pixel shows comes back with right < left or bottom < top and is
    // skipped. The view handed over starts at the rectangle's top left pixel, not at the target's,
    // while the stride remains that of a whole target row.
    if (to.right >= to.left && to.bottom >= to.top)
        sysBlitRect(frame, to, viewW, viewH,
                    SysTargetView{reinterpret_cast<uint8_t*>(&target[size_t(to.top) * viewW + to.left]),
                                  int(viewW * sizeof(Pixel)), f});
    return target;
}

}  // namespace

TEST(DisplayBlit, TargetFormatsAreRecognisedFromTheirMasks) {
    struct Case {
        int bytes;
        uint32_t r, g, b, a;
        bool ok;
        SysTargetFormat expected;
    };
    // A shift is the position of the mask's lowest bit, 16 for 0xFF0000, and the alpha mask
    // becomes the fill.
    const Case cases[] = {
        {2, 0xF800, 0x07E0, 0x001F, 0, true, kRgb565},
        {4, 0xFF0000, 0xFF00, 0xFF, 0, true, kXrgb},
        {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, true, kArgb},
        {4, 0xFF, 0xFF00, 0xFF0000, 0, true, {4, 0, 8, 16, 0}},
        {2, 0x7C00, 0x03E0, 0x001F, 0, false, {}},     // 15-bit
        {3, 0xFF0000, 0xFF00, 0xFF, 0, false, {}},     // packed 24-bit
        {4, 0x3FF00000, 0xFFC00, 0x3FF, 0, false, {}}, // 10-bit channels
    };
    for (const Case& c : cases) {
        SysTargetFormat f{};
        ASSERT_EQ(sysTargetFormat(c.bytes, c.r, c.g, c.b, c.a, &f), c.ok) << std::hex << c.r;
        if (!c.ok) continue;
        EXPECT_EQ(f.bytesPerPixel, c.expected.bytesPerPixel);
        if (f.bytesPerPixel == 4) {
            EXPECT_EQ(f.redShift, c.expected.redShift);
            EXPECT_EQ(f.greenShift, c.expected.greenShift);
            EXPECT_EQ(f.blueShift, c.expected.blueShift);
            EXPECT_EQ(f.fill, c.expected.fill);
        }
    }
}

TEST(DisplayBlit, WidensRgb565ToFullChannels) {
    EXPECT_EQ(widened(0xFFFF, kXrgb), 0xFFFFFFu);
    EXPECT_EQ(widened(0x0000, kArgb), 0xFF000000u);
    EXPECT_EQ(widened(0xF800, kXrgb), 0xFF0000u);
    EXPECT_EQ(widened(0x07E0, kXrgb), 0x00FF00u);
    EXPECT_EQ(widened(0x001F, kXrgb), 0x0000FFu);
    // Going down to 565 drops the low bits: 0x80 >> 2 is 0x20 for green and 0x08 >> 3 is 1 for
    // blue.
    EXPECT_EQ(sysTargetPixel(kRgb565, 0xFF, 0x80, 0x08), 0xF800u | (0x20u << 5) | 0x01u);
}

TEST(DisplayBlit, ScaledRectanglesCoverExactlyThePixelsThatShowThem) {
    struct Case {
        SysRect r;
        int viewW, viewH;
        SysRect expected;
    };
    // Target column x shows frame column x * 8 / viewW, rounded down. At 2x the right edge 4
    // becomes (4 + 1) * 2 - 1 = 9. At width 12, columns 1, 2 and 3 show 0, 1 and 2, so pixel 1
    // gets column 2 alone. At width 4 just columns 0, 2, 4 and 6 are shown, and pixel 3 gives the
    // empty range 2 to 1.
    const Case cases[] = {
        {{2, 1, 4, 3}, kW, kH, {2, 1, 4, 3}},              // 1x
        {{2, 1, 4, 3}, kW * 2, kH * 2, {4, 2, 9, 7}},      // 2x
        {{0, 0, kW - 1, kH - 1}, kW * 3, kH * 3, {0, 0, kW * 3 - 1, kH * 3 - 1}},
        {{1, 0, 1, 0}, 12, 9, {2, 0, 2, 1}},               // 1.5x: pixel 1 shows at 2 only
        {{3, 0, 3, 0}, 4, 3, {2, 0, 1, 0}},                // shrunk: no target pixel shows it
    };
    for (const Case& c : cases) {
        SysRect to = sysScaleRect(c.r, kW, kH, c.viewW, c.viewH);
        EXPECT_EQ(to.left, c.expected.left) << c.viewW;
        EXPECT_EQ(to.top, c.expected.top) << c.viewW;
        EXPECT_EQ(to.right, c.expected.right) << c.viewW;
        EXPECT_EQ(to.bottom, c.expected.bottom) << c.viewW;
    }
}

TEST(DisplayBlit, Copies16BitPixelsOfTheRectangleOnlyAtEachScale) {
    std::vector<uint16_t> f = frame16();
    // The second value is the row pitch in bytes, two per pixel here; a 16-bit frame needs no
    // palette.
    SysFrameView frame{f.data(), kW * 2, 16, kW, kH, nullptr};
    const SysRect r{2, 1, 5, 3};
    for (int scale : {1, 2, 3}) {
        int vw = kW * scale, vh = kH * scale;
        auto same = blit<uint16_t>(frame, r, vw, vh, kRgb565);
        auto wide = blit<uint32_t>(frame, r, vw, vh, kArgb);
        for (int y = 0; y < vh; ++y) {
            for (int x = 0; x < vw; ++x) {
                // Whole scales repeat each frame pixel scale times both ways, so dividing leads
                // back to it.
                int fx = x / scale, fy = y / scale;
                bool inside = fx >= r.left && fx <= r.right && fy >= r.top && fy <= r.bottom;
                uint16_t p = f[fy * kW + fx];
                EXPECT_EQ(same[y * vw + x], inside ? p : 0x5A5A) << scale << ":" << x << "," << y;
                EXPECT_EQ(wide[y * vw + x], inside ? widened(p, kArgb) : 0x5A5A5A5Au) << scale << ":" << x << "," << y;
            }
        }
    }
}

TEST(DisplayBlit, FractionalScaleShowsTheNearestFramePixel) {
    std::vector<uint16_t> f = frame16();
    SysFrameView frame{f.data(), kW * 2, 16, kW, kH, nullptr};
    struct View {
        int width, height;
    };
    // Neither a whole multiple nor the frame's aspect; a whole multiple across only; the
    // frame's aspect at a fractional scale.
    for (View view : {View{13, 8}, View{kW * 2, 9}, View{12, 9}}) {
        const int vw = view.width, vh = view.height;
        auto whole = blit<uint16_t>(frame, SysRect{0, 0, kW - 1, kH - 1}, vw, vh, kRgb565);
        // The product comes before the division, which rounds down: at width 13, column 5 shows 5
        // * 8 / 13 = 3.
        for (int y = 0; y < vh; ++y)
            for (int x = 0; x < vw; ++x)
                EXPECT_EQ(whole[y * vw + x], f[(y * kH / vh) * kW + x * kW / vw]) << vw << ":" << x << "," << y;
        // A part written on its own gives the same pixels as the whole frame there.
        const SysRect r{3, 2, 6, 4};
        auto part = blit<uint16_t>(frame, r, vw, vh, kRgb565);
        SysRect to = sysScaleRect(r, kW, kH, vw, vh);
        for (int y = to.top; y <= to.bottom; ++y)
            for (int x = to.left; x <= to.right; ++x)
                EXPECT_EQ(part[y * vw + x], whole[y * vw + x]) << vw << ":" << x << "," << y;
    }
}

TEST(DisplayBlit, EightBitPixelsGoThroughThePaletteInTheTargetsFormat) {
    std::vector<uint8_t> f(kW * kH);
    // 37 is odd, so the 48 values stay distinct after being cut to a byte.
    for (int i = 0; i < kW * kH; ++i) f[i] = static_cast<uint8_t>(i * 37);
    // Entries are already in the target's pixel format, so each format needs its own palette. They
    // are 32 bits wide even for a 16-bit target, which takes the low half.
    uint32_t palette32[256], palette16[256];
    for (int i = 0; i < 256; ++i) {
        palette32[i] = sysTargetPixel(kXrgb, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
        palette16[i] = sysTargetPixel(kRgb565, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    }
    const SysRect r{1, 1, 6, 4};
    for (int scale : {1, 2}) {
        int vw = kW * scale, vh = kH * scale;
        auto wide = blit<uint32_t>(SysFrameView{f.data(), kW, 8, kW, kH, palette32}, r, vw, vh, kXrgb);
        auto narrow = blit<uint16_t>(SysFrameView{f.data(), kW, 8, kW, kH, palette16}, r, vw, vh, kRgb565);
        for (int y = 0; y < vh; ++y) {
            for (int x = 0; x < vw; ++x) {
                int fx = x / scale, fy = y / scale;
                bool inside = fx >= r.left && fx <= r.right && fy >= r.top && fy <= r.bottom;
                uint8_t index = f[fy * kW + fx];
                EXPECT_EQ(wide[y * vw + x], inside ? palette32[index] : 0x5A5A5A5Au) << x << "," << y;
                EXPECT_EQ(narrow[y * vw + x], inside ? uint16_t(palette16[index]) : 0x5A5A) << x << "," << y;
            }
        }
    }
}

TEST(DisplayBlit, WideRowsWidenEveryPixelValueInEachChannelOrder) {
    // Rows long enough for the vector loops, starting at an odd pixel and ending with a
    // tail that they leave to the plain loop; every 16-bit value appears. The vector loop (where
    // the processor runs it) gives the plain loop's pixels.
    constexpr int kWide = 1024 + 5, kRows = 65536 / 1024 + 1;
    std::vector<uint16_t> f(size_t(kWide) * kRows);
    // An odd multiplier permutes the 16-bit values, so 65536 consecutive pixels hold each of them
    // once, in scattered order.
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint16_t>(i * 40503u);
    SysFrameView frame{f.data(), kWide * 2, 16, kWide, kRows, nullptr};
    // These vary the channel order and the fill separately; the last one puts the fill in the low
    // byte and red at the top.
    const SysTargetFormat formats[] = {kXrgb, kArgb, {4, 0, 8, 16, 0}, {4, 0, 8, 16, 0xFF000000u}, {4, 24, 16, 8, 0xFFu}};
    const SysRect r{1, 0, kWide - 1, kRows - 1};
    for (bool vectors : {false, true}) {
        // The plain loop is checked first, then the vector loop against the same expected pixels.
        sysBlitAllowVectors(vectors);
        for (const SysTargetFormat& format : formats) {
            std::vector<uint32_t> target(f.size(), 0x5A5A5A5Au);
            // At 1x both rectangles are the same, so the view begins at pixel 1, matching r.left.
            // The stride is in bytes.
            sysBlitRect(frame, r, kWide, kRows, SysTargetView{reinterpret_cast<uint8_t*>(&target[1]), kWide * 4, format});
            for (int y = 0; y < kRows; ++y) {
                // Column 0 lies outside the rectangle and must keep its marker in each row.
                EXPECT_EQ(target[size_t(y) * kWide], 0x5A5A5A5Au) << y;
                for (int x = 1; x < kWide; ++x) {
                    size_t at = size_t(y) * kWide + x;
                    ASSERT_EQ(target[at], widened(f[at], format)) << vectors << ":" << format.redShift << ":" << x << "," << y;
                }
            }
        }
    }
    sysBlitAllowVectors(true);
}
