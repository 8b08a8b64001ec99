// Writes the start-up movie of the default data set: intromovie <output file>. A ringed
// planet rises over a star field, the title comes up, the palette fades in and out, and a
// low chord swells under it; 320 x 240 pixels at 15 frames a second.
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/movieencoder/movieencoder.h"

namespace {

constexpr int32_t kWidthBlocks = 40, kHeightBlocks = 30;
constexpr int kW = kWidthBlocks * 8, kH = kHeightBlocks * 8;
constexpr int kFrames = 45;
constexpr int kFade = 10;  // frames of the fade in and of the fade out
constexpr double kPi = 3.14159265358979323846;

// Palette: 0 black, 1-63 a blue ramp (space and planet shade), 64-127 an orange ramp
// (the planet's light side), 128-191 a grey ramp (rings and stars), 192-255 gold (title).
std::vector<uint8_t> basePalette() {
    std::vector<uint8_t> p(768, 0);
    for (int i = 0; i < 64; ++i) {
        auto set = [&](int e, int r, int g, int b) {
            p[e * 3] = uint8_t(r);
            p[e * 3 + 1] = uint8_t(g);
            p[e * 3 + 2] = uint8_t(b);
        };
        set(i, i / 5, i / 4, i * 3 / 4);
        set(64 + i, 20 + i * 2 / 3, 8 + i / 2, i / 6);
        set(128 + i, i, i, i);
        set(192 + i, 30 + i / 2, 22 + i / 2, i / 8);
    }
    return p;
}

std::vector<uint8_t> faded(const std::vector<uint8_t>& p, int level, int of) {
    std::vector<uint8_t> out(p.size());
    for (size_t i = 0; i < p.size(); ++i) out[i] = uint8_t(p[i] * level / of);
    return out;
}

// The title's letters as rows of five bits, most significant bit leftmost.
const uint8_t kLetterQ[7] = {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D};
const uint8_t kLetterE[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
const uint8_t kLetterL[7] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
const uint8_t kDigit2[7] = {0x0E, 0x11, 0x01, 0x06, 0x08, 0x10, 0x1F};

void drawFrame(int n, std::vector<uint8_t>& px) {
    px.assign(size_t(kW) * kH, 0);
    uint32_t seed = 12345;
    for (int s = 0; s < 90; ++s) {  // stars, twinkling
        seed = seed * 1103515245u + 12345u;
        const int x = int(seed >> 8) % kW;
        seed = seed * 1103515245u + 12345u;
        const int y = int(seed >> 8) % kH;
        px[size_t(y) * kW + x] = uint8_t(128 + 30 + int((seed >> 4) + n * 3) % 34);
    }
    // The planet rises from below.
    const double cx = kW * 0.5, cy = kH + 40 - (n / 2) * 6.4, r = 70;  // moves every other frame
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d <= r) {
                const double light = std::max(0.0, (-dx - dy) / (2 * r) + 0.5);
                px[size_t(y) * kW + x] = light > 0.45 ? uint8_t(64 + std::min(63, int(light * 63))) : uint8_t(8 + int(light * 100));
            }
            const double ring = std::sqrt((dx / 2.1) * (dx / 2.1) + (dy / 0.35) * (dy / 0.35));
            if (ring > r * 0.62 && ring < r * 0.72 && !(dy < 0 && d < r)) px[size_t(y) * kW + x] = uint8_t(128 + 40 + (x / 8) % 20);
        }
    // The title, once the planet is up.
    if (n >= 18) {
        const uint8_t* letters[4] = {kLetterQ, kLetterE, kLetterL, kDigit2};
        const int scale = 6, gap = 3 * scale, letterW = 5 * scale;
        const int total = 4 * letterW + 3 * gap + letterW / 2;
        int x0 = (kW - total) / 2;
        const int y0 = 40;
        for (int i = 0; i < 4; ++i) {
            if (i == 3) x0 += letterW / 2;  // a wider gap before the number
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (letters[i][row] >> (4 - col) & 1)
                        for (int yy = 0; yy < scale; ++yy)
                            for (int xx = 0; xx < scale; ++xx) {
                                const int x = x0 + i * (letterW + gap) + col * scale + xx, y = y0 + row * scale + yy;
                                if (x >= 0 && x < kW && y >= 0 && y < kH) px[size_t(y) * kW + x] = uint8_t(192 + 20 + yy * 6);
                            }
        }
    }
}

std::vector<int16_t> chord(size_t samples, int rate) {
    std::vector<int16_t> s(samples);
    for (size_t i = 0; i < samples; ++i) {
        const double t = double(i) / rate, envelope = std::min(1.0, t / 1.2) * std::max(0.0, 1.0 - t / 3.4);
        const double v = std::sin(2 * kPi * 110 * t) + 0.6 * std::sin(2 * kPi * 165 * t) + 0.4 * std::sin(2 * kPi * 220.5 * t);
        s[i] = int16_t(std::lround(v * envelope * 6000));
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s intro-movie-file\n", argv[0]);
        return 2;
    }
    MovieEncoderInput in;
    in.widthBlocks = kWidthBlocks;
    in.heightBlocks = kHeightBlocks;
    const std::vector<uint8_t> palette = basePalette();
    for (int n = 0; n < kFrames; ++n) {
        MovieEncoderFrame f;
        drawFrame(n, f.pixels);
        if (n <= kFade) f.palette = faded(palette, n, kFade);
        if (n >= kFrames - kFade) f.palette = faded(palette, kFrames - 1 - n, kFade - 1);
        in.frames.push_back(std::move(f));
    }
    in.sound = chord(movieSamplesPerFrame(in) * (kFrames + 2), in.soundRate);
    const std::vector<uint8_t> file = movieEncode(in);
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
