// The movie front end: the start-up movie played full screen through the movie player.
#include "ui/movie.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "VRK/archstream.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "media/movieplayer.h"
#include "media/soundmanager.h"
#include "platform/sysaudio.h"
#include "ui/gamescreen.h"

// Plays a movie by giving the movie player a set of callbacks and letting it drive them.
// PlayMovie() prepares sound, window, stream and colour shifts; moviePlay() then calls back to
// read data, convert the palette, draw frames and ask whether to stop. The callbacks get no window
// or colour argument, so that state sits in file-level variables, which must be set before
// moviePlay() starts and serve one movie at a time.
uint16_t gMovieColourTable[256] = {};
MovieColourShift gMovieColourShifts[3] = {};
bool gMoviePlaying = false;

namespace {

constexpr int32_t kMovieWindowWidth = 640, kMovieWindowHeight = 480;
constexpr uint32_t kMovieWindowFlags = 4;
constexpr size_t kMaxPath = 255;
constexpr int kDisplayToken = 1;  // the display stands for the player's drawing surface

int32_t gMovieWindow = -1;
int32_t gMovieFramesShown = 0;

// Doubles each 5-bit component to the 6-bit range the shifts expect. With 5-6-5 screen masks,
// white is 62 per component and comes out as 0xFFDF.
uint16_t convert555(uint16_t pixel) {
    // A 5-5-5 frame pixel as a 6-bit-per-component colour through the shifts.
    const uint32_t r = (pixel >> 10 & 31) << 1, g = (pixel >> 5 & 31) << 1, b = (pixel & 31) << 1;
    uint32_t out = 0;
    const uint32_t c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        const MovieColourShift& s = gMovieColourShifts[i];
        const uint32_t v = s.shift >= 0 ? c[i] << s.shift : c[i] >> -s.shift;
        out |= v & s.mask;
    }
    return uint16_t(out);
}

}  // namespace

// Scans upwards, so the last set bit found wins: 0xF800 gives 15.
int32_t GetMaskShift(uint32_t mask) {
    int32_t top = 0;
    for (int32_t bit = 0; bit < 32; ++bit)
        if (mask >> bit & 1) top = bit;
    return top;
}

// Entry e is read at palette[e * 3] even when first is not 0, so the caller passes the start of
// the full palette, not of the changed part.
void SetMoviePalette(const uint8_t* palette, int32_t first, int32_t count) {
    for (int32_t e = first; e < first + count; ++e) {
        if (e < 0 || e > 255) continue;
        uint32_t colour = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t v = palette[e * 3 + i] & 63;
            const MovieColourShift& s = gMovieColourShifts[i];
            colour |= (s.shift >= 0 ? v << s.shift : v >> -s.shift) & s.mask;
        }
        gMovieColourTable[e] = uint16_t(colour);
    }
}

// regionX and regionWidth count bytes, not pixels: a 1280-byte region of a 16-bit frame is 640
// pixels wide. A frame without a window buffer or surface is not counted as shown.
void ShowMovieFrame(const uint8_t* surface, int32_t rowBytes, int32_t lines, int32_t regionX, int32_t regionY,
                    int32_t regionWidth, int32_t regionHeight, int32_t, int32_t) {
    Pixel* screen = windowGetBuffer(gMovieWindow);
    if (!screen || !surface) return;
    ++gMovieFramesShown;
    const bool sixteen = movieFrameIsSixteenBit();
    const int32_t bytes = sixteen ? 2 : 1;
    const int32_t width = regionWidth / bytes;
    // Centred in the window; the parts outside it (a frame a little wider than the screen)
    // are cut off.
    const int32_t left = (kMovieWindowWidth - width) / 2, top = (kMovieWindowHeight - regionHeight) / 2;
    for (int32_t row = 0; row < regionHeight; ++row) {
        const int32_t y = top + row, sourceLine = regionY + row;
        if (y < 0 || y >= kMovieWindowHeight || sourceLine < 0 || sourceLine >= lines) continue;
        const uint8_t* from = surface + size_t(sourceLine) * rowBytes + regionX;
        Pixel* to = screen + size_t(y) * kMovieWindowWidth;
        for (int32_t col = 0; col < width; ++col) {
            const int32_t x = left + col;
            // The last test keeps the whole source pixel, both bytes of a 16-bit one, within its
            // row.
            if (x < 0 || x >= kMovieWindowWidth || regionX + (col + 1) * bytes > rowBytes) continue;
            to[x] = sixteen ? convert555(uint16_t(from[2 * col] | from[2 * col + 1] << 8))
                                     : gMovieColourTable[from[col]];
        }
    }
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int32_t x1 = std::min(left + width, kMovieWindowWidth) - 1, y1 = std::min(top + regionHeight, kMovieWindowHeight) - 1;
    if (x1 >= x0 && y1 >= y0) windowDrawRect(gMovieWindow, ScreenRect{x0, y0, x1, y1});
}

// Takes events off the queue until it meets a button release, so queued presses are dropped
// without ending the movie. inputPoll() is asked only when no release was queued.
int32_t PollMovieAbort() {
    MouseEvent e;
    while (PopMouseEvent(&e))
        if (e.code & (kMouseLeftUp | kMouseRightUp)) return 1;
    const int32_t code = inputPoll();
    if (code >= 0) return 1;
    if (code == kInputMouseButton) return (mouseGetButtons() & kMouseLeftReleased) ? 1 : 0;
    return 0;
}

// A short read counts as failure: 1 is returned only when the whole block arrived.
int MovieReadBlock(void* stream, void* buffer, size_t count) {
    return archiveRead(buffer, 1, count, static_cast<ArchiveStream*>(stream)) == count ? 1 : 0;
}

void* MovieAlloc(size_t size) { return std::malloc(size); }
void MovieFree(void* block) { std::free(block); }

// The pointer is blanked, the screen cleared and the music stopped before the first check, so they
// happen even when false is returned, and nothing here undoes them.
bool PlayMovie(int32_t resourceId, bool prefix) {
    static const Pixel kNoPointer = 0;
    mouseSetShape(&kNoPointer, 1, 1, 1, 0, 0, 0);
    mouseShow();
    ClearScreen();
    gSoundManager.stopMusic();
    if (!windowIsStarted()) return false;  // no window of the game
    SysSoundDevice* sound = sysSoundOpen();
    if (!sound) return false;
    bool shown = false;
    char* name = LoadTextResource(resourceId);
    if (name) {
        // The movie folder's prefix stays empty: the name is taken in the working directory.
        std::string path = prefix ? std::string() + name : std::string(name);
        memFree(name);
        if (path.size() > kMaxPath) path.resize(kMaxPath);
        const int32_t window = windowCreate(0, 0, kMovieWindowWidth, kMovieWindowHeight, 0, kMovieWindowFlags);
        // While a movie is playing no stream is opened, so a nested call leaves the running
        // movie's state alone and returns false.
        ArchiveStream* stream = window >= 0 && !gMoviePlaying ? archiveOpenFile(path.c_str(), "rb") : nullptr;
        if (stream) {
            gMovieWindow = window;
            gMoviePlaying = true;
            movieSetControlFunction(PollMovieAbort);
            movieSetShowFrameFunction(ShowMovieFrame);
            uint32_t masks[3] = {0, 0, 0};
            windowGetRgbMasks(&masks[0], &masks[1], &masks[2]);
            // Puts the top bit of a 6-bit component on the mask's top bit: 5-6-5 masks give shifts
            // of 10, 5 and -1.
            for (int i = 0; i < 3; ++i) gMovieColourShifts[i] = {GetMaskShift(masks[i]) - 5, masks[i]};
            movieSetMemoryFunctions(MovieAlloc, MovieFree);
            movieSetSound(sound);
            movieSetDirectDraw(&kDisplayToken);
            movieSetPaletteFunction(SetMoviePalette);
            movieSetScreen(kMovieWindowWidth, kMovieWindowHeight, 480, 0, 0, 0, 0, 0, 16);
            movieSetReadFunction(MovieReadBlock);
            archiveRewind(stream);
            gMovieFramesShown = 0;
            moviePlay(stream, 0, 0, 0);
            shown = gMovieFramesShown > 0;  // a bad header or first chunk shows none
            // The player is stopped and released before its stream is closed, and its sound is
            // detached before sysSoundClose() ends the device.
            movieStop();
            movieRelease();
            movieSetSound(nullptr);
            archiveCloseFile(stream);
            gMoviePlaying = false;
            ClearMouseEvents();
            gMovieWindow = -1;
        }
        if (window >= 0) windowDelete(window);
    }
    sysSoundClose(sound);
    return shown;
}

bool PlayStartupMovie() { return PlayMovie(INTROFLC, true); }
