#include "platform/sysdisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/sysvideo_internal.h"

namespace {

struct Display {
    bool open = false;
    int width = 0, height = 0, bits = 16;
    std::vector<uint16_t> frame16;  // 16-bit mode
    std::vector<uint8_t> frame8;    // 8-bit mode
    uint32_t palette[256] = {};      // 8-bit mode: ARGB8888 per index
    bool dirty = false;
    SysRect dirtyRect{0, 0, -1, -1};
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> convert;  // 8-bit mode: one frame converted to ARGB8888
    std::string title;
};

std::mutex gFrameMutex;  // guards the frame buffer and its dirty state
Display gDisplay;

void unionRect(SysRect& into, const SysRect& r) {
    if (into.right < into.left) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

bool clipToFrame(SysRect& r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, gDisplay.width - 1);
    r.bottom = std::min(r.bottom, gDisplay.height - 1);
    return r.left <= r.right && r.top <= r.bottom;
}

/** Copies the rectangle of the frame into the texture. Called with gFrameMutex held. */
void uploadRect(const SysRect& r) {
    if (!gDisplay.texture) return;
    SDL_Rect area{r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
    if (gDisplay.bits == 16) {
        SDL_UpdateTexture(gDisplay.texture, &area, &gDisplay.frame16[r.top * gDisplay.width + r.left],
                          gDisplay.width * 2);
        return;
    }
    for (int y = r.top; y <= r.bottom; ++y) {
        const uint8_t* src = &gDisplay.frame8[y * gDisplay.width];
        uint32_t* dst = &gDisplay.convert[y * gDisplay.width];
        for (int x = r.left; x <= r.right; ++x) dst[x] = gDisplay.palette[src[x]];
    }
    SDL_UpdateTexture(gDisplay.texture, &area, &gDisplay.convert[r.top * gDisplay.width + r.left],
                      gDisplay.width * 4);
}

void render() {
    if (!gDisplay.renderer) return;
    SDL_SetRenderDrawColor(gDisplay.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gDisplay.renderer);
    SDL_RenderCopy(gDisplay.renderer, gDisplay.texture, nullptr, nullptr);
    SDL_RenderPresent(gDisplay.renderer);
}

}  // namespace

int sysDisplayOpen(const char* title, int width, int height, int bits) {
    if (gDisplay.open) sysDisplayClose();
    if (width <= 0 || height <= 0 || (bits != 16 && bits != 8)) return -1;
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    std::lock_guard<std::mutex> lock(gFrameMutex);
    gDisplay.width = width;
    gDisplay.height = height;
    gDisplay.bits = bits;
    gDisplay.title = title ? title : "";
    if (bits == 16) {
        gDisplay.frame16.assign(static_cast<size_t>(width) * height, 0);
    } else {
        gDisplay.frame8.assign(static_cast<size_t>(width) * height, 0);
        gDisplay.convert.assign(static_cast<size_t>(width) * height, 0xFF000000u);
        for (int i = 0; i < 256; ++i) gDisplay.palette[i] = 0xFF000000u;
    }
    // A real window opens at twice the size (it scales to whatever the player makes it);
    // a headless one needs no more pixels than the frame.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool headless = !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
    int scale = headless ? 1 : 2;
    gDisplay.window = SDL_CreateWindow(gDisplay.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       width * scale, height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!gDisplay.window) return -1;
    gDisplay.renderer = SDL_CreateRenderer(gDisplay.window, -1, 0);
    if (!gDisplay.renderer) gDisplay.renderer = SDL_CreateRenderer(gDisplay.window, -1, SDL_RENDERER_SOFTWARE);
    if (gDisplay.renderer) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_RenderSetLogicalSize(gDisplay.renderer, width, height);  // scaled to fit, aspect kept
        gDisplay.texture = SDL_CreateTexture(gDisplay.renderer,
                                             bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    // A display without renderer or texture still keeps its frame buffer: nothing is shown,
    // which is what a headless run needs.
    gDisplay.open = true;
    gDisplay.dirty = true;
    gDisplay.dirtyRect = {0, 0, width - 1, height - 1};
    sysVideoWindowOpened(gDisplay.window);
    return 0;
}

void sysDisplayClose() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (!gDisplay.open) return;
    sysVideoWindowClosed();
    if (gDisplay.texture) SDL_DestroyTexture(gDisplay.texture);
    if (gDisplay.renderer) SDL_DestroyRenderer(gDisplay.renderer);
    if (gDisplay.window) SDL_DestroyWindow(gDisplay.window);
    gDisplay.texture = nullptr;
    gDisplay.renderer = nullptr;
    gDisplay.window = nullptr;
    gDisplay.frame16.clear();
    gDisplay.frame8.clear();
    gDisplay.convert.clear();
    gDisplay.open = false;
    gDisplay.dirty = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool sysDisplayIsOpen() { return gDisplay.open; }

SysPixelFormat sysDisplayFormat() {
    if (gDisplay.bits == 8) return {8, 0, 0, 0};
    return {16, 0xF800, 0x07E0, 0x001F};
}

void sysDisplaySetTitle(const char* title) {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    gDisplay.title = title ? title : "";
    if (gDisplay.window) SDL_SetWindowTitle(gDisplay.window, gDisplay.title.c_str());
}

void* sysDisplayLock(int* pitchBytes) {
    gFrameMutex.lock();
    if (!gDisplay.open) {
        gFrameMutex.unlock();
        return nullptr;
    }
    if (pitchBytes) *pitchBytes = gDisplay.width * (gDisplay.bits / 8);
    return gDisplay.bits == 16 ? static_cast<void*>(gDisplay.frame16.data())
                               : static_cast<void*>(gDisplay.frame8.data());
}

void sysDisplayUnlock(const SysRect* dirty) {
    if (dirty) {
        SysRect r = *dirty;
        if (clipToFrame(r)) {
            unionRect(gDisplay.dirtyRect, r);
            gDisplay.dirty = true;
        }
    }
    gFrameMutex.unlock();
}

void sysDisplaySetPalette(const uint8_t* rgb, int first, int count) {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (!rgb || first < 0 || count <= 0 || first + count > 256) return;
    for (int i = 0; i < count; ++i)
        gDisplay.palette[first + i] = 0xFF000000u | (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    if (gDisplay.open) {
        gDisplay.dirty = true;
        gDisplay.dirtyRect = {0, 0, gDisplay.width - 1, gDisplay.height - 1};
    }
}

void sysDisplayPresent() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (!gDisplay.open || !gDisplay.dirty) return;
    uploadRect(gDisplay.dirtyRect);
    gDisplay.dirty = false;
    gDisplay.dirtyRect = {0, 0, -1, -1};
    render();
}

void sysDisplayPresentRects(const SysRect* rects, int count) {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (!gDisplay.open) return;
    for (int i = 0; i < count; ++i) {
        SysRect r = rects[i];
        if (clipToFrame(r)) uploadRect(r);
    }
    render();
}

std::vector<uint16_t> sysDisplayReadback() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (gDisplay.bits == 16) return gDisplay.frame16;
    return std::vector<uint16_t>(gDisplay.frame8.begin(), gDisplay.frame8.end());
}

bool sysDisplayIsReal() {
    if (!gDisplay.open) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void sysDisplayShowSystemCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
