// Fuzz target: a movie file through the player, as the start-up movie would be played, on
// the virtual clock with the headless mixer, once for a palettised and once for a high-colour
// screen. The player must stay inside its buffers whatever the file says, end within a
// bounded number of steps for a bounded file, and refuse what is not a movie.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "media/movieplayer.h"
#include "platform/sysaudio.h"
#include "platform/systime.h"

namespace {

struct Stream {
    const uint8_t* data;
    size_t size, pos;
};

int readStream(void* stream, void* buffer, size_t count) {
    auto* s = static_cast<Stream*>(stream);
    if (s->size - s->pos < count) return 0;
    std::memcpy(buffer, s->data + s->pos, count);
    s->pos += count;
    return 1;
}

void show(const uint8_t* surface, int32_t rowBytes, int32_t lines, int32_t x, int32_t y, int32_t w, int32_t h, int32_t,
          int32_t) {
    // Read the region as a screen would, to catch a region outside the surface.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > rowBytes || y + h > lines) std::abort();
    volatile uint8_t sum = 0;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; c += 7) sum = uint8_t(sum + surface[(y + r) * rowBytes + x + c]);
}
void palette(const uint8_t* p, int32_t first, int32_t count) {
    if (first < 0 || count < 0 || first + count > 256) std::abort();
    volatile uint8_t sum = 0;
    for (int32_t i = first * 3; i < (first + count) * 3; ++i) sum = uint8_t(sum + p[i]);
}
int kDisplay = 1;
SysSoundDevice* gDevice = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sysAudioUseNoDevice(true);
    sysClockSetVirtual(true, 0);
    gDevice = sysSoundOpen();
    movieSetMemoryFunctions(::malloc, ::free);
    movieSetReadFunction(readStream);
    movieSetDirectDraw(&kDisplay);
    movieSetShowFrameFunction(show);
    movieSetPaletteFunction(palette);
    movieSetControlFunction(nullptr);
    movieSetSound(gDevice);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int32_t depth : {0, 16}) {
        movieSetScreen(640, 480, 640, 0, 0, 0, 0, 0, depth);
        Stream s{data, size, 0};
        int32_t r = moviePrepare(&s, -1, -1, 0);
        // Each step reads at least one opcode header of the file, or a chunk of it.
        for (size_t steps = 0; r == kMovieOk; ++steps) {
            if (steps > size) std::abort();
            r = movieStep();
        }
        if (r > 0) std::abort();
        movieRelease();
    }
    return 0;
}
