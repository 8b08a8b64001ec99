// The movie encoder: header, chunks and opcodes, the 8-bit block coder and the sound's deltas.
#include "tools/movieencoder/movieencoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/moviedecode.h"
#include "tools/movieencoder/moviefile.h"

using namespace movieencoder;

namespace {

constexpr size_t kMaxBody = 60000;  // an opcode's or a chunk's body, well inside 16 bits
constexpr uint32_t kSoundBufferFrames = 8;
// The first chunk carries the sound of this many frames, so that each frame's sound lies
// inside what was written before its frame is synchronised.
constexpr size_t kSoundLeadIn = 2;

struct Frames {
    int32_t wb, hb;
    const uint8_t* pixel(const std::vector<uint8_t>& f, int32_t bx, int32_t by, int32_t row) const {
        return f.data() + size_t(by * 8 + row) * size_t(wb * 8) + size_t(bx * 8);
    }
    bool same(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t bx, int32_t by) const {
        for (int r = 0; r < 8; ++r)
            if (std::memcmp(pixel(a, bx, by, r), pixel(b, bx, by, r), 8) != 0) return false;
        return true;
    }
    bool flat(const std::vector<uint8_t>& a, int32_t bx, int32_t by) const {
        const uint8_t c = *pixel(a, bx, by, 0);
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k)
                if (pixel(a, bx, by, r)[k] != c) return false;
        return true;
    }
};

/** One region of block rows: its map and its data. The decoder draws into the surface
 *  that held the frame before the previous one, with the previous frame in the other. */
void codeRows(const Frames& f, const std::vector<uint8_t>& now, const std::vector<uint8_t>& previous,
              const std::vector<uint8_t>& older, int32_t firstRow, int32_t rows, std::vector<uint8_t>* map,
              std::vector<uint8_t>* data) {
    for (int32_t by = firstRow; by < firstRow + rows; ++by)
        for (int32_t bx = 0; bx < f.wb; bx += 2) {
            uint8_t pair = 0;
            for (int half = 0; half < 2; ++half) {
                const int32_t x = bx + half;
                uint8_t code;
                if (f.same(now, previous, x, by)) {
                    code = 0;
                } else if (f.same(now, older, x, by)) {
                    code = 1;
                } else if (f.flat(now, x, by)) {
                    code = 14;
                    data->push_back(*f.pixel(now, x, by, 0));
                } else {
                    code = 11;
                    for (int r = 0; r < 8; ++r) data->insert(data->end(), f.pixel(now, x, by, r), f.pixel(now, x, by, r) + 8);
                }
                pair |= uint8_t(code << (4 * half));
            }
            map->push_back(pair);
        }
}

/** The sound of frame n (silence past the end), as opcode 8 or 9. */
void soundOpcode(Bytes& body, const MovieEncoderInput& in, size_t frame, size_t perFrame) {
    const size_t from = frame * perFrame;
    Bytes d;
    d.u16(uint32_t(frame));
    d.u16(1);  // track 0
    d.u16(uint32_t(perFrame * 2));
    if (from + perFrame > in.sound.size()) {
        opcode(body, 9, 0, d.v);
        return;
    }
    d.append(movieEncodeSoundDeltas(in.sound.data() + from, perFrame));
    opcode(body, 8, 0, d.v);
}

}  // namespace

size_t movieSamplesPerFrame(const MovieEncoderInput& input) {
    const uint32_t period = (input.rate * input.subdivision + 500) / 1000;
    return size_t(input.soundRate) * period / 1000;
}

std::vector<uint8_t> movieEncodeSoundDeltas(const int16_t* samples, size_t count) {
    std::vector<uint8_t> out;
    if (count == 0) return out;
    int16_t predictor = samples[0];
    out.push_back(uint8_t(uint16_t(predictor) & 0xFF));
    out.push_back(uint8_t(uint16_t(predictor) >> 8));
    for (size_t i = 1; i < count; ++i) {
        int best = 0;
        int32_t bestError = INT32_MAX;
        for (int b = 0; b < 256; ++b) {
            const int16_t next = int16_t(uint16_t(predictor) + uint16_t(gMovieDeltaTable[b]));
            const int32_t error = std::abs(int32_t(next) - samples[i]);
            if (error < bestError) {
                bestError = error;
                best = b;
            }
        }
        predictor = int16_t(uint16_t(predictor) + uint16_t(gMovieDeltaTable[best]));
        out.push_back(uint8_t(best));
    }
    return out;
}

std::vector<uint8_t> movieEncode(const MovieEncoderInput& in) {
    Bytes file;
    movieFileHeader(file);
    const Frames f{in.widthBlocks, in.heightBlocks};
    const size_t perFrame = in.sound.empty() ? 0 : movieSamplesPerFrame(in);

    // The first chunk: timer, sound and video set-up, the first palette, the sound lead-in.
    Bytes first;
    {
        Bytes d;
        d.u32(in.rate);
        d.u16(in.subdivision);
        opcode(first, 2, 0, d.v);
    }
    if (perFrame) {
        Bytes d;
        d.u16(0);
        d.u16(2 | 4);  // 16-bit, compressed, mono
        d.u16(in.soundRate);
        d.u32(uint32_t(perFrame * 2 * kSoundBufferFrames));
        opcode(first, 3, 1, d.v);
    }
    {
        Bytes d;
        d.u16(uint32_t(in.widthBlocks));
        d.u16(uint32_t(in.heightBlocks));
        opcode(first, 5, 0, d.v);
    }
    if (!in.frames.empty() && !in.frames[0].palette.empty()) {
        Bytes d;
        d.u16(0);
        d.u16(256);
        d.append(in.frames[0].palette);
        opcode(first, 12, 0, d.v);
    }
    for (size_t n = 0; perFrame && n < kSoundLeadIn; ++n) soundOpcode(first, in, n, perFrame);
    opcode(first, 1, 0, {});
    chunk(file, first);

    const std::vector<uint8_t> blank(size_t(in.widthBlocks) * 8 * size_t(in.heightBlocks) * 8, 0);
    const std::vector<uint8_t>* previous = &blank;
    const std::vector<uint8_t>* older = &blank;
    const size_t rowCost = size_t(in.widthBlocks) * 64 + size_t(in.widthBlocks) / 2;  // the most a block row takes
    const int32_t rowsPerRegion = std::max<int32_t>(1, int32_t(kMaxBody / (rowCost + 64)));
    for (size_t n = 0; n < in.frames.size(); ++n) {
        const MovieEncoderFrame& frame = in.frames[n];
        Bytes body;
        opcode(body, 4, 0, {});
        if (perFrame) soundOpcode(body, in, n + kSoundLeadIn, perFrame);
        const bool newPalette = n > 0 && !frame.palette.empty();
        if (newPalette) {
            Bytes d;
            d.u16(0);
            d.u16(256);
            d.append(frame.palette);
            opcode(body, 12, 0, d.v);
        }
        for (int32_t row = 0; row < in.heightBlocks; row += rowsPerRegion) {
            const int32_t rows = std::min(rowsPerRegion, in.heightBlocks - row);
            std::vector<uint8_t> map, data;
            codeRows(f, frame.pixels, *previous, *older, row, rows, &map, &data);
            std::vector<uint8_t> video = regionHeader(0, row, in.widthBlocks, rows, row == 0);
            video.insert(video.end(), data.begin(), data.end());
            opcode(body, 15, 0, map);
            opcode(body, 17, 3, video);
            if (row + rows < in.heightBlocks) {  // the next region in a chunk of its own
                opcode(body, 1, 0, {});
                chunk(file, body);
                body = Bytes();
            }
        }
        if (in.heightBlocks > rowsPerRegion) {
            // The player shows the region decoded last: one unchanged pass over the whole
            // frame makes that the whole frame.
            std::vector<uint8_t> map(size_t(in.widthBlocks / 2) * size_t(in.heightBlocks), 0x11);
            opcode(body, 15, 0, map);
            opcode(body, 17, 3, regionHeader(0, 0, in.widthBlocks, in.heightBlocks, false));
        }
        Bytes show;
        show.u16(0);
        show.u16(newPalette || n == 0 ? 256 : 0);
        opcode(body, 7, 0, show.v);
        opcode(body, 1, 0, {});
        chunk(file, body);
        older = previous;
        previous = &frame.pixels;
    }
    Bytes last;
    opcode(last, 0, 0, {});
    chunk(file, last);
    file.u32(0);  // the header bytes behind the last chunk
    return file.v;
}
