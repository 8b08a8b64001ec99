// The base of every in-game window, menu and dialog, and the notifications its widgets send it.
#include "ui/window.h"

#include "VRK/window.h"
#include "core/resources.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"

// Sizes, places and opens the windows that menus and dialogs build on. The constructors only
// compute a rectangle from the picture's header, so moveTo and setFlags reach the library only if
// called before open. open then creates the library window and paints the picture into its buffer,
// and the destructor deletes that window.
uint16_t gNextEventTypeId = 0;

namespace {

/** The width and height in a picture's header; 0 x 0 for -1 or an absent picture. */
void pictureSize(int32_t imageId, int16_t* width, int16_t* height) {
    *width = 0;
    *height = 0;
    uint8_t head[kPictureHeadSize];
    // Both sizes are already 0 here, so a failed read leaves an empty window centred at (320,
    // 240).
    if (!ReadPaletteResource(imageId, head)) return;
    *width = int16_t(head[kPictureWidthOffset] | (head[kPictureWidthOffset + 1] << 8));
    *height = int16_t(head[kPictureHeightOffset] | (head[kPictureHeightOffset + 1] << 8));
}

}  // namespace

Window::Window(int32_t imageId) : fBackground(imageId) {
    pictureSize(imageId, &fWidth, &fHeight);
    fX = int16_t((kScreenWidth - fWidth) / 2);
    fY = int16_t((kScreenHeight - fHeight) / 2);
}

Window::Window(int32_t imageId, int region) : fBackground(imageId) {
    pictureSize(imageId, &fWidth, &fHeight);
    const DrawTarget* r = GetLayoutRegion(region);
    const DrawTarget screen{0, 0, kScreenWidth, kScreenHeight, kScreenWidth, 0, nullptr};
    if (!r) r = &screen;
    // Centring is measured from the region's left edge: a region from 100 to 300 and a picture 50
    // wide give (200 - 50) / 2 + 100 = 175.
    fX = int16_t((r->right - r->left - fWidth) / 2 + r->left);
    fY = int16_t((r->bottom - r->top - fHeight) / 2 + r->top);
}

Window::~Window() {
    // 0 means never opened and -1 a refusal, so neither is passed to the library.
    if (fLibraryWindow > 0) windowDelete(fLibraryWindow);
}

bool Window::handleEvent(const Event&) { return false; }

void Window::open(bool refresh) {
    fLibraryWindow = windowCreate(fX, fY, fWidth, fHeight, 0, fFlags);
    if (fLibraryWindow < 0 || fBackground == -1) return;
    DrawTarget own;
    getDrawTarget(&own);
    DrawImageResource(fBackground, &own, own.pitch, refresh, -1, -1);
}

DrawTarget LibraryWindowTarget(int32_t libraryWindow) {
    Pixel* pixels = windowGetBuffer(libraryWindow);
    if (!pixels) return DrawTarget{};
    const int32_t w = windowGetWidth(libraryWindow);
    return DrawTarget{0, 0, w, windowGetHeight(libraryWindow), int16_t(w), libraryWindow, pixels};
}

void Window::getDrawTarget(DrawTarget* out) const {
    *out = DrawTarget{0, 0, fWidth, fHeight, fWidth, fLibraryWindow, windowGetBuffer(fLibraryWindow)};
}
