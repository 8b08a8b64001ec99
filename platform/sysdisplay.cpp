// The one 640x480 display.
#include "platform/sysdisplay.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/sysblit.h"
#include "platform/sysexit.h"
#include "platform/sysvideo_internal.h"
#include "platform/syswindowfit.h"

namespace {

/** How the frame reaches the screen. */
enum class Backend {
    Headless,  // SDL's dummy or offscreen driver: nothing is shown, nothing is converted
    Texture,   // a renderer's streaming texture in the frame's own format, scaled by the renderer
    Surface,   // the window's own surface, written (and scaled) here, shown rectangle by rectangle
};

struct Display {
    bool open = false;
    int width = 0, height = 0, bits = 16;
    std::vector<uint16_t> frame16;  // 16-bit mode
    std::vector<uint8_t> frame8;    // 8-bit mode
    uint8_t paletteRgb[256 * 3] = {};  // 8-bit mode: the palette as set, 8-bit channels
    uint32_t palette[256] = {};        // the same as pixels of the current target
    bool paletteStale = true;          // palette must be made again from paletteRgb
    bool dirty = false;
    SysRect dirtyRect{0, 0, -1, -1};
    Backend backend = Backend::Headless;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SysTargetFormat textureFormat{};
    SDL_Surface* surface = nullptr;  // the window surface last written (Surface backend)
    int surfaceWidth = 0, surfaceHeight = 0;
    SysTargetFormat surfaceFormat{};
    SysArea view{0, 0, 0, 0};  // where the frame lies in the window surface
    std::string title;
};

// Guards the frame buffer, its dirty state and the palette. Present holds it only while it
// copies the changed rectangle out of the frame, never while the picture is shown.
std::mutex gFrameMutex;
Display gDisplay;
std::atomic<bool> gDisplayLost{false};

constexpr int kWindowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
const SysTargetFormat kArgb8888{4, 16, 8, 0, 0xFF000000u};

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

void markAllDirty() {
    gDisplay.dirty = true;
    gDisplay.dirtyRect = {0, 0, gDisplay.width - 1, gDisplay.height - 1};
}

bool isHeadlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

/** Xlib calls this when the connection to the X server breaks; it must not return. Every
 *  later call on the connection would wait for replies that never come, so the display
 *  is marked lost (close then leaves SDL's video alone) and the program ends. */
int onDisplayConnectionLost(void*) {
    gDisplayLost.store(true);
    static const char kNote[] = "display: the connection to the display was lost, ending\n";
    ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
    (void)ignored;
    sysExit(kSysExitDisplayLost);
}

/** On X11, routes a lost connection to onDisplayConnectionLost. SDL loads Xlib itself; its
 *  handler function is looked up there, so the build needs no X headers or library. */
void watchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using IoErrorHandler = int (*)(void*);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(onDisplayConnectionLost);
    dlclose(xlib);
}

SysArea usableArea(int displayIndex) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(displayIndex, &r) != 0 && SDL_GetDisplayBounds(displayIndex, &r) != 0) return {0, 0, 0, 0};
    return {r.x, r.y, r.w, r.h};
}

/** Sizes and places a new real window: the largest whole multiple of the frame that the
 *  usable area of its display holds with the window's borders, centred there. */
void fitWindow(SDL_Window* window, int width, int height) {
    SysBorders borders{0, 0, 0, 0};
    if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        borders = {0, 0, 0, 0};
    int index = SDL_GetWindowDisplayIndex(window);
    SysWindowFit fit = sysWindowFit(usableArea(index < 0 ? 0 : index), borders, width, height);
    if (!fit.placed) return;  // already 1x, where the window manager put it
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    if (w != width * fit.scale || h != height * fit.scale) SDL_SetWindowSize(window, width * fit.scale, height * fit.scale);
    if (x != fit.x || y != fit.y) SDL_SetWindowPosition(window, fit.x, fit.y);
}

SDL_Window* createWindow(const char* title, int width, int height, bool headless) {
    if (headless) return SDL_CreateWindow(title, 0, 0, width, height, kWindowFlags);
    // First guess: the first display, no borders yet (they are known once the window is
    // mapped); fitWindow then corrects for the display it opened on and its borders.
    SysWindowFit guess = sysWindowFit(usableArea(0), SysBorders{0, 0, 0, 0}, width, height);
    int x = guess.placed ? guess.x : int(SDL_WINDOWPOS_UNDEFINED);
    int y = guess.placed ? guess.y : int(SDL_WINDOWPOS_UNDEFINED);
    SDL_Window* window = SDL_CreateWindow(title, x, y, width * guess.scale, height * guess.scale, kWindowFlags);
    if (window) fitWindow(window, width, height);
    return window;
}

bool makeTexture(SDL_Renderer* renderer) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer, gDisplay.width, gDisplay.height);  // scaled to fit, aspect kept
    // The texture takes the 16-bit frame as it is; 8-bit frames go through the palette.
    gDisplay.texture = SDL_CreateTexture(renderer, gDisplay.bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, gDisplay.width, gDisplay.height);
    gDisplay.textureFormat = gDisplay.bits == 16 ? SysTargetFormat{2, 0, 0, 0, 0} : kArgb8888;
    return gDisplay.texture != nullptr;
}

bool surfaceFormatOf(SDL_Surface* s, SysTargetFormat* format) {
    const SDL_PixelFormat* f = s->format;
    return sysTargetFormat(f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask, format);
}

/** True when the renderer's OpenGL runs on the processor (a software rasteriser, as on a
 *  virtual X server or a machine without a graphics driver): every present would then draw
 *  the whole window's texture on the processor, several times the cost of writing the
 *  changed rectangle into the window's own surface. */
bool rendersOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, software)) return true;
    return false;
}

/** Whether a renderer on the graphics card can exist, asked before any is made (making one
 *  loads its library and starts its threads, which stay when it is thrown away): SDL must
 *  offer an accelerated driver, and one that is only OpenGL needs a graphics device of this
 *  machine, without the OpenGL library told to draw on the processor. */
bool acceleratedRendererLikely() {
    bool openGlOnly = true, any = false;
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name || !(info.flags & SDL_RENDERER_ACCELERATED)) continue;
        if (std::strcmp(info.name, "software") == 0) continue;
        any = true;
        if (std::strncmp(info.name, "opengl", 6) != 0) openGlOnly = false;
    }
    if (!any) return false;
    if (!openGlOnly) return true;
    const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::strcmp(forced, "0") != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0 ||
                   std::strcmp(driver, "kmsdrm") == 0)) {
        // A machine without a graphics device draws OpenGL on the processor.
        return access("/dev/dri", F_OK) == 0;
    }
    return true;
}

/** Chooses how frames are shown: an accelerated renderer scales on the graphics card; without
 *  one (when none can exist, when the software renderer is asked for, or when the renderer's
 *  OpenGL turns out to be drawn on the processor) the window's own surface is written directly; a surface in a format
 *  this layer does not write falls back to SDL's software renderer, which converts. */
void chooseBackend() {
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool software = wanted && SDL_strcasecmp(wanted, "software") == 0;
    if (!software && (wanted || acceleratedRendererLikely())) {
        gDisplay.renderer = SDL_CreateRenderer(gDisplay.window, -1, SDL_RENDERER_ACCELERATED);
        if (gDisplay.renderer && !rendersOnProcessor(gDisplay.renderer) && makeTexture(gDisplay.renderer)) {
            gDisplay.backend = Backend::Texture;
            return;
        }
        if (gDisplay.texture) SDL_DestroyTexture(gDisplay.texture);
        if (gDisplay.renderer) SDL_DestroyRenderer(gDisplay.renderer);
        gDisplay.texture = nullptr;
        gDisplay.renderer = nullptr;
    }
    // The window's own pixels (on X11 an image shared with the server), not SDL's copy of
    // them in a texture of some renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(gDisplay.window);
    SysTargetFormat format;
    if (s && surfaceFormatOf(s, &format)) {
        gDisplay.backend = Backend::Surface;
        return;
    }
    gDisplay.renderer = SDL_CreateRenderer(gDisplay.window, -1, SDL_RENDERER_SOFTWARE);
    if (gDisplay.renderer && makeTexture(gDisplay.renderer)) gDisplay.backend = Backend::Texture;
    // Without a renderer either, the frame buffer is kept and nothing is shown.
}

/** Makes the 8-bit palette in the target's pixels when it or the target changed. Called
 *  with gFrameMutex held. */
void refreshPalette(const SysTargetFormat& format) {
    if (gDisplay.bits != 8 || !gDisplay.paletteStale) return;
    for (int i = 0; i < 256; ++i)
        gDisplay.palette[i] = sysTargetPixel(format, gDisplay.paletteRgb[i * 3], gDisplay.paletteRgb[i * 3 + 1],
                                             gDisplay.paletteRgb[i * 3 + 2]);
    gDisplay.paletteStale = false;
}

SysFrameView frameView() {
    if (gDisplay.bits == 16)
        return {gDisplay.frame16.data(), gDisplay.width * 2, 16, gDisplay.width, gDisplay.height, nullptr};
    return {gDisplay.frame8.data(), gDisplay.width, 8, gDisplay.width, gDisplay.height, gDisplay.palette};
}

/** Takes the changed rectangle, clearing it; false when nothing changed. Called with
 *  gFrameMutex held. */
bool takeDirty(SysRect* r) {
    if (!gDisplay.dirty) return false;
    *r = gDisplay.dirtyRect;
    gDisplay.dirty = false;
    gDisplay.dirtyRect = {0, 0, -1, -1};
    return true;
}

void presentTexture() {
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        SysRect r;
        if (!takeDirty(&r)) return;
        // Locking a streaming texture hands out its pixels in memory; unlocking (after the
        // frame lock is released) uploads the rectangle.
        SDL_Rect area{r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(gDisplay.texture, &area, &pixels, &pitch) != 0) return;
        refreshPalette(gDisplay.textureFormat);
        sysBlitRect(frameView(), r, gDisplay.width, gDisplay.height,
                    SysTargetView{static_cast<uint8_t*>(pixels), pitch, gDisplay.textureFormat});
    }
    SDL_UnlockTexture(gDisplay.texture);
    SDL_SetRenderDrawColor(gDisplay.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gDisplay.renderer);
    SDL_RenderCopy(gDisplay.renderer, gDisplay.texture, nullptr, nullptr);
    SDL_RenderPresent(gDisplay.renderer);
}

void presentSurface() {
    // The surface is made again by SDL after the window changed size: then it is cleared,
    // the frame placed anew and written whole.
    SDL_Surface* s = SDL_GetWindowSurface(gDisplay.window);
    if (!s) return;
    bool fresh = s != gDisplay.surface || s->w != gDisplay.surfaceWidth || s->h != gDisplay.surfaceHeight;
    if (fresh) {
        if (!surfaceFormatOf(s, &gDisplay.surfaceFormat)) return;
        gDisplay.surface = s;
        gDisplay.surfaceWidth = s->w;
        gDisplay.surfaceHeight = s->h;
        gDisplay.view = sysFrameArea(s->w, s->h, gDisplay.width, gDisplay.height);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    }
    const SysArea& view = gDisplay.view;
    SysRect to;
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        if (fresh) {
            markAllDirty();
            gDisplay.paletteStale = true;
        }
        SysRect r;
        if (!takeDirty(&r)) return;
        to = sysScaleRect(r, gDisplay.width, gDisplay.height, view.width, view.height);
        if (to.right < to.left || to.bottom < to.top) return;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        refreshPalette(gDisplay.surfaceFormat);
        auto* first = static_cast<uint8_t*>(s->pixels) + size_t(view.y + to.top) * s->pitch +
                      size_t(view.x + to.left) * gDisplay.surfaceFormat.bytesPerPixel;
        sysBlitRect(frameView(), to, view.width, view.height, SysTargetView{first, s->pitch, gDisplay.surfaceFormat});
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    }
    SDL_Rect area = fresh ? SDL_Rect{0, 0, s->w, s->h}
                          : SDL_Rect{view.x + to.left, view.y + to.top, to.right - to.left + 1, to.bottom - to.top + 1};
    SDL_UpdateWindowSurfaceRects(gDisplay.window, &area, 1);
}

}  // namespace

int sysDisplayOpen(const char* title, int width, int height, int bits) {
    if (gDisplay.open) sysDisplayClose();
    if (width <= 0 || height <= 0 || (bits != 16 && bits != 8)) return -1;
    if (gDisplayLost.load()) return -1;
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    watchDisplayConnection();
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        gDisplay.width = width;
        gDisplay.height = height;
        gDisplay.bits = bits;
        gDisplay.title = title ? title : "";
        if (bits == 16) {
            gDisplay.frame16.assign(static_cast<size_t>(width) * height, 0);
        } else {
            gDisplay.frame8.assign(static_cast<size_t>(width) * height, 0);
            std::memset(gDisplay.paletteRgb, 0, sizeof gDisplay.paletteRgb);
        }
        gDisplay.paletteStale = true;
    }
    // The window, renderer and surface belong to the main thread; no lock is held while SDL
    // talks to the display (a lost display ends the program from inside SDL, and the exit
    // handlers take the frame lock).
    bool headless = isHeadlessDriver();
    gDisplay.window = createWindow(gDisplay.title.c_str(), width, height, headless);
    if (!gDisplay.window) return -1;
    gDisplay.backend = Backend::Headless;
    gDisplay.surface = nullptr;
    // A headless display keeps its frame buffer and shows nothing, so it converts nothing.
    if (!headless) chooseBackend();
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        gDisplay.open = true;
        markAllDirty();
    }
    sysVideoWindowOpened(gDisplay.window);
    return 0;
}

void sysDisplayClose() {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        if (!gDisplay.open) return;
        gDisplay.open = false;
        gDisplay.dirty = false;
        gDisplay.frame16.clear();
        gDisplay.frame8.clear();
        window = gDisplay.window;
        renderer = gDisplay.renderer;
        texture = gDisplay.texture;
        gDisplay.texture = nullptr;
        gDisplay.renderer = nullptr;
        gDisplay.window = nullptr;
        gDisplay.surface = nullptr;
        gDisplay.backend = Backend::Headless;
    }
    sysVideoWindowClosed();
    // After the display went away every call on it would wait forever: leave it alone.
    if (gDisplayLost.load()) return;
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool sysDisplayIsOpen() { return gDisplay.open; }

SysPixelFormat sysDisplayFormat() {
    if (gDisplay.bits == 8) return {8, 0, 0, 0};
    return {16, 0xF800, 0x07E0, 0x001F};
}

void sysDisplaySetTitle(const char* title) {
    std::string shown = title ? title : "";
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        gDisplay.title = shown;
    }
    if (gDisplay.window && !gDisplayLost.load()) SDL_SetWindowTitle(gDisplay.window, shown.c_str());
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
    std::memcpy(gDisplay.paletteRgb + first * 3, rgb, size_t(count) * 3);
    gDisplay.paletteStale = true;
    if (gDisplay.open) markAllDirty();
}

void sysDisplayPresent() {
    if (!gDisplay.open || gDisplayLost.load()) return;
    switch (gDisplay.backend) {
    case Backend::Headless: {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        SysRect r;
        takeDirty(&r);
        return;
    }
    case Backend::Texture:
        presentTexture();
        return;
    case Backend::Surface:
        presentSurface();
        return;
    }
}

void sysDisplayPresentRects(const SysRect* rects, int count) {
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        if (!gDisplay.open) return;
        for (int i = 0; i < count; ++i) {
            SysRect r = rects[i];
            if (!clipToFrame(r)) continue;
            unionRect(gDisplay.dirtyRect, r);
            gDisplay.dirty = true;
        }
    }
    sysDisplayPresent();
}

std::vector<uint16_t> sysDisplayReadback() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (gDisplay.bits == 16) return gDisplay.frame16;
    return std::vector<uint16_t>(gDisplay.frame8.begin(), gDisplay.frame8.end());
}

bool sysDisplayIsReal() {
    if (!gDisplay.open || gDisplayLost.load()) return false;
    return !isHeadlessDriver();
}

bool sysDisplayPointerToFrame(int x, int y, int* frameX, int* frameY) {
    if (!sysDisplayIsReal() || !gDisplay.window) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(gDisplay.window, &w, &h);
    SysArea view = sysFrameArea(w, h, gDisplay.width, gDisplay.height);
    sysWindowPointToFrame(view, gDisplay.width, gDisplay.height, x, y, frameX, frameY);
    return true;
}

bool sysDisplayLost() { return gDisplayLost.load(); }

void sysDisplayShowSystemCursor(bool show) {
    if (gDisplayLost.load()) return;
    if (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
