// Fuzz target: the movie decoders on their own. The leading bytes choose the decoder, the
// frame (8- or 16-bit pixels, its size in blocks, its fields) and the region; the rest is the
// decoder's maps and data. Every read must stay inside the data and every write inside the
// two surfaces, whatever the region and the codes say.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/moviedecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t decoder = data[0] % 6, form = data[1];
    const bool sixteen = form & 1;
    const int32_t fields = 1 + (form >> 1 & 1);
    const int32_t wb = 1 + data[2] % 12, hb = 1 + data[3] % 10;
    // The region may reach past the frame: the decoders must refuse it.
    const int32_t x = data[4] % (wb + 2), y = data[5] % (hb + 2);
    const int32_t w = data[6] % (wb + 2), h = data[7] % (hb + 2);
    const uint8_t split = data[8];
    const uint8_t* rest = data + 9;
    const size_t restSize = size - 9;

    MovieFrame& f = gMovieFrame;
    movieLayOutFrame(&f, wb, hb, fields, sixteen);
    std::vector<uint8_t> a(size_t(f.rowBytes) * f.lines, 0x55), b(size_t(f.rowBytes) * f.lines, 0xAA);
    f.current = a.data();
    f.other = b.data();
    movieBuildLineTable();

    // Maps first, data after: the split byte sets where the maps end.
    const size_t mapSize = restSize * split / 256;
    std::vector<uint8_t> map(rest, rest + mapSize), coded(rest + mapSize, rest + restSize);
    switch (decoder) {
        case 0: movieDecodeOffsetMap(coded.data(), coded.size(), x, y, w, h); break;
        case 1: {
            const size_t half = map.size() / 2;
            std::vector<uint8_t> changes(map.begin(), map.begin() + half), offsets(map.begin() + half, map.end());
            movieDecodeChangeMap(changes.data(), changes.size(), offsets.data(), offsets.size(), coded.data(),
                                 coded.size(), x, y, w, h);
            break;
        }
        case 2: movieDecodeBlocks8(map.data(), map.size(), coded.data(), coded.size(), x, y, w, h); break;
        case 3: movieDecodeBlocks16(map.data(), map.size(), coded.data(), coded.size(), x, y, w, h); break;
        case 4: {
            std::vector<int16_t> out(restSize);
            movieDecodeAudioMono(out.data(), rest, restSize, int16_t(split));
            break;
        }
        default: {
            std::vector<int16_t> out(restSize / 2 * 2);
            movieDecodeAudioStereo(out.data(), rest, restSize / 2, split * 0x10001u);
            break;
        }
    }
    // A decoded region lies inside the frame.
    if (f.regionX < 0 || f.regionY < 0 || f.regionX + f.regionWidth > f.rowBytes || f.regionY + f.regionHeight > f.lines)
        std::abort();
    gMovieFrame = MovieFrame{};
    return 0;
}
