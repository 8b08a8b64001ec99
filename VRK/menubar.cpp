// The installer build's window menu bars (see dialog.h), run by the library's menu module
// (VRK/menu.h); nothing in the game's build.
#include "VRK/dialog.h"

#if VRK_SETUP_BUILD

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/memory.h"
#include "VRK/window.h"
#include "VRK/winmain.h"

namespace {

// Gives a window a menu bar, fills it with menus and takes it away again. menuBarCreate hangs a
// new bar on the window record and draws it; menuBarAddMenu needs that bar and adds one titled
// button with its entry at a time. menuBarRemove paints the bar over, detaches it and frees it. A
// window holds one bar at most, and the pointer to it changes under the display mutex.
constexpr uint32_t kTransparentText = kPrintNoClear;

// Null when the window system is not started, for ids of 0 or below, and for a window without a
// buffer, so callers have one test to make.
WindowRecord* userWindow(int32_t window) {
    if (!windowIsStarted() || window <= 0) return nullptr;
    WindowRecord* w = windowGet(window);
    return w && w->buffer ? w : nullptr;
}

}  // namespace

int menuBarCreate(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t titleColor,
                  uint32_t barColor) {
    WindowRecord* w = userWindow(window);
    if (!w || w->menuBar) return -1;
    // The bar must lie wholly inside the window: in one 200 wide, x 0 with width 200 fits and x 1
    // does not.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > w->width || y + height > w->height) return -1;
    auto* bar = static_cast<MenuBar*>(memAlloc(sizeof(MenuBar)));
    auto* menus = static_cast<Menu*>(memAlloc(sizeof(Menu) * kMenuBarMaxMenus));
    if (!bar || !menus) {
        memFree(bar);
        memFree(menus);
        return -1;
    }
    const Pixel barPixel = windowColorPixel(barColor);
    // An open menu keeps its title as drawn: both highlight colours are the bar's.
    *bar = MenuBar{window, ScreenRect{x, y, x + width - 1, y + height - 1}, 0, menus, barPixel, barPixel, true,
                   titleColor, barColor};
    {
        // The bar is complete before it is published, so a thread holding the mutex finds either
        // no bar or a finished one.
        DisplayLock lock;
        w->menuBar = bar;
    }
    windowFill(window, x, y, width, height, barColor);
    windowOutlineRect(window, x, y, x + width - 1, y + height - 1, windowTextColor(titleColor) & kTextInkMask);
    return 0;
}

int menuBarAddMenu(int32_t window, int32_t xOffset, const char* title, int32_t menuCode, int32_t itemCount,
                   const char* const* items, uint32_t itemColor, uint32_t popupColor) {
    WindowRecord* w = userWindow(window);
    if (!w || !w->menuBar || w->menuBar->menuCount >= kMenuBarMaxMenus || !gTextHeight || !gTextWidth) return -1;
    MenuBar* bar = w->menuBar;
    if (!title) title = "";
    const int32_t h = gTextHeight();
    // Centres the title: rows 0 to 19 and a text height of 11 give y = (0 + 19 - 11) / 2 = 4.
    const int32_t x = bar->rect.left + xOffset, y = (bar->rect.top + bar->rect.bottom - h) / 2;
    const int32_t titleWidth = gTextWidth(title);
    // The button comes first, so a failure leaves no title drawn and menuCount unchanged.
    if (buttonCreate(window, x, y, titleWidth, h, -1, -1, menuCode, -1, nullptr, nullptr, nullptr, 0) < 0) return -1;
    windowPrint(window, title, 0, x, y, bar->titleColor | kTransparentText);
    // The entry keeps the caller's items pointer, not a copy, so the array must outlive the menu.
    // A null array counts as no items.
    bar->menus[bar->menuCount++] = Menu{ScreenRect{x, y, x + titleWidth - 1, y + h - 1},
                                        menuCode,
                                        x,
                                        const_cast<char**>(items),
                                        items ? itemCount : 0,
                                        itemColor,
                                        popupColor};
    return 0;
}

void menuBarRemove(int32_t window) {
    WindowRecord* w = userWindow(window);
    if (!w || !w->menuBar) return;
    MenuBar* bar = w->menuBar;
    const ScreenRect r = bar->rect;
    windowFill(window, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, w->color);
    {
        DisplayLock lock;
        // Detached before it is freed, so the window record never points at released memory.
        w->menuBar = nullptr;
    }
    menuBarFree(bar);
}

int32_t windowMenuRun(MenuBar* bar, int32_t menu) { return menuOpen(bar, menu); }

#endif
