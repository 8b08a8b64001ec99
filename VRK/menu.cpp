// Pull-down menu bars of the library's windows.
#include "VRK/menu.h"

#include <cstdlib>
#include <cstring>

#include "VRK/buffer.h"
#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/winmain.h"
#include "platform/systime.h"

namespace {

/** List layout: items start this far in and down; the item area leaves out the top margin
 *  and the bottom margin plus one row of pixels. */
constexpr int32_t kListTextX = 2;
constexpr int32_t kListTextY = 8;
constexpr int32_t kListExtraWidth = 4;
// Eight rows above the items and eight below them.
constexpr int32_t kListExtraHeight = 16;
constexpr int32_t kItemAreaTop = 8;
constexpr int32_t kItemAreaBottom = 9;
/** The mouse must move this far (in either direction) before the list follows it. */
constexpr int32_t kMouseSlack = 4;

// Shared by menuOpen, which sets it, and menuCheckKey, which reads it for each code. A non-null
// openBar also stops a second menu from opening inside the first.
struct MenuState {
    MenuBar* openBar = nullptr;  // the bar whose menu is open
    bool itemPending = false;    // an item index was queued behind a hot key
    int32_t pendingItem = -1;
    bool lastWasItem = false;
};

MenuState gMenu;

// The slot is the message's vertical place on the screen and is independent of its position in the
// ring.
struct MessageEntry {
    int32_t window;
    int slot;
    uint32_t created;
};

// The ring keeps messages in the order they were opened, from first up to but not including end.
// When first equals end the ring is full, because an empty ring is marked by first being -1.
struct MessageState {
    MessageEntry ring[kMessageSlots] = {};
    int first = -1;  // oldest entry, -1 when none
    int end = 0;     // where the next entry goes
    bool slotUsed[kMessageSlots] = {};
    int32_t slotY[kMessageSlots] = {};
    int32_t centreX = 0;
    int32_t margin = 0;
    bool expiring = false;
};

MessageState gMessages;

constexpr int32_t kMessageMargin = 16;
constexpr int32_t kMessageSmallMargin = 10;
constexpr int32_t kMessageFullHeight = 480;  // below this many lines the margins shrink

// The mask drops the print flags that share the word with the colour, leaving a plain pixel value.
Pixel inkOf(uint32_t colorAndFlags) {
#if VRK_SETUP_BUILD
    colorAndFlags = windowTextColor(colorAndFlags);
#endif
    return static_cast<Pixel>(colorAndFlags & kTextInkMask);
}

// Both are function pointers that stay null until a font is set. The helpers below call them
// unchecked, so the public entry points must test this first.
bool fontsReady() { return gTextWidth && gTextHeight; }

int32_t widestItem(const char* const* items, int32_t count) {
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i)
        if (items[i] && items[i][0]) {
            int32_t w = gTextWidth(items[i]);
            if (w > widest) widest = w;
        }
    return widest;
}

bool selectable(const char* const* items, int32_t i) { return items[i] && items[i][0]; }

/** Paints a list: background, items, the selected row darkened, the two outlines. */
void paintList(int32_t id, const char* const* items, int32_t count, uint32_t textColorAndFlags, int32_t selected) {
    WindowRecord* w = windowGet(id);
    if (!w || !w->buffer) return;
    // Takes back the item width that menuOpenList widened by the same constant.
    int32_t widest = w->width - kListExtraWidth;
    bufferFill(w->buffer, w->width, w->height, w->width, static_cast<Pixel>(w->color));
    // Immediate showing is switched off so that the list does not appear before the darkened row
    // and the outlines are done. The caller draws the window afterwards.
    windowPrintLines(id, items, count, widest, kListTextX, kListTextY, textColorAndFlags & ~kPrintShowNow);
    if (selected >= 0 && selected < count) {
        int32_t fh = gTextHeight();
        buttonDarken(w->buffer + (kListTextY + selected * fh) * w->width + kListTextX, widest, fh, w->width);
    }
    bufferDrawRect(w->buffer, w->width, 0, 0, w->width - 1, w->height - 1, windowStandardColor(kRgb555Black));
    bufferDrawRect(w->buffer, w->width, 1, 1, w->width - 2, w->height - 2, inkOf(textColorAndFlags));
}

/** Exchanges the bar's two colours inside a menu's title and shows it. */
void swapTitle(MenuBar* bar, int32_t menu) {
    if (!bar) return;
    WindowRecord* w = windowGet(bar->window);
    if (!w || !w->buffer) return;
    const ScreenRect& t = bar->menus[menu].title;
    // Exchanging two colours undoes itself when repeated, so menuRun calls this once to highlight
    // the title and once more to restore it. The title's edges are inclusive, hence the + 1.
    bufferSwapColors(w->buffer + t.top * w->width + t.left, t.right - t.left + 1, t.bottom - t.top + 1, w->width,
                     bar->highlightA, bar->highlightB);
    windowDrawRect(bar->window, t);
}

/** The menu whose title holds the screen point, or -1. */
int32_t titleAt(const MenuBar* bar, int32_t x, int32_t y) {
    if (!bar) return -1;
    WindowRecord* w = windowGet(bar->window);
    if (!w) return -1;
    // Titles are stored in window coordinates, so the screen point is shifted by the window's
    // corner first.
    int32_t lx = x - w->rect.left, ly = y - w->rect.top;
    for (int32_t i = 0; i < bar->menuCount; ++i) {
        const ScreenRect& t = bar->menus[i].title;
        if (lx >= t.left && lx <= t.right && ly >= t.top && ly <= t.bottom) return i;
    }
    return -1;
}

bool inItemArea(const ScreenRect& list, int32_t x, int32_t y) {
    return x >= list.left && x <= list.right && y >= list.top + kItemAreaTop && y <= list.bottom - kItemAreaBottom;
}

/** The item under a point of the item area, -1 for a separator or past the last row. */
int32_t itemAt(const ScreenRect& list, const char* const* items, int32_t count, int32_t y) {
    // With the list's top at 100 and a font 10 high, y = 125 gives (125 - 100 - 8) / 10 = row 1.
    // Callers test inItemArea first, so the difference is not negative.
    int32_t row = (y - list.top - kListTextY) / gTextHeight();
    return row >= 0 && row < count && selectable(items, row) ? row : -1;
}

int32_t previousItem(const char* const* items, int32_t count, int32_t selected) {
    // With nothing selected the search starts from the last item. Separators are stepped over, and
    // when no item lies above, the selection stays where it is.
    for (int32_t i = (selected < 0 ? count : selected) - 1; i >= 0; --i)
        if (selectable(items, i)) return i;
    return selected;
}

int32_t nextItem(const char* const* items, int32_t count, int32_t selected) {
    // A selection of -1 makes the search start at item 0. There is no wrap past the last item.
    for (int32_t i = selected + 1; i < count; ++i)
        if (selectable(items, i)) return i;
    return selected;
}

char* copyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(memAlloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Right and bottom are inclusive, so they must be strictly less than the width and height.
bool inside(const WindowRecord* w, const ScreenRect& r) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right < w->width &&
           r.bottom < w->height;
}

// Leaves first untouched, so the callers follow it with advanceFirst to drop the emptied entry.
void closeMessage(int index) {
    MessageEntry& e = gMessages.ring[index];
    windowDelete(e.window);
    if (e.slot >= 0 && e.slot < kMessageSlots) gMessages.slotUsed[e.slot] = false;
    e = MessageEntry{-1, -1, 0};
}

/** Drops the oldest entry; the ring starts over when it becomes empty. */
void advanceFirst() {
    gMessages.first = (gMessages.first + 1) % kMessageSlots;
    // An entry has just been removed, so equal indexes mean empty here, while after an addition
    // they mean full. Setting first to -1 keeps the two cases apart.
    if (gMessages.first == gMessages.end) {
        gMessages.first = -1;
        gMessages.end = 0;
    }
}

}  // namespace

void menuInit() {
    gMenu = MenuState{};
    messageInit();
}

void menuExit() {
    messageCloseAll();
    gMenu = MenuState{};
}

void menuBarFree(MenuBar* bar) {
    if (!bar) return;
    // Borrowed texts belong to the caller, so for such a bar only the menu array and the bar
    // itself are freed.
    for (int32_t m = 0; m < bar->menuCount && !bar->borrowedItems; ++m) {
        Menu& menu = bar->menus[m];
        for (int32_t i = 0; i < menu.itemCount; ++i) memFree(menu.items ? menu.items[i] : nullptr);
        memFree(menu.items);
    }
    memFree(bar->menus);
    memFree(bar);
}

int menuBarCreate(int32_t window, const ScreenRect& barRect, const MenuDef* defs, int32_t count, Pixel highlightA,
                  Pixel highlightB) {
    WindowRecord* w = window > 0 ? windowGet(window) : nullptr;
    if (!w || !defs || count <= 0 || count > kMenuMaxMenus || !inside(w, barRect)) return -1;
    // Every definition is checked before anything is allocated, so a bad one leaves nothing to
    // undo.
    for (int32_t m = 0; m < count; ++m) {
        const MenuDef& d = defs[m];
        if (d.itemCount <= 0 || d.itemCount > kMenuMaxItems || !d.items || !inside(w, d.title)) return -1;
    }
    auto* bar = static_cast<MenuBar*>(memAlloc(sizeof(MenuBar)));
    if (!bar) return -1;
    *bar = MenuBar{window, barRect, 0, nullptr, highlightA, highlightB, false, 0, 0};
    bar->menus = static_cast<Menu*>(memAlloc(sizeof(Menu) * count));
    bool ok = bar->menus != nullptr;
    for (int32_t m = 0; ok && m < count; ++m) {
        const MenuDef& d = defs[m];
        Menu& menu = bar->menus[m];
        menu = Menu{d.title, d.hotKey, d.listX, nullptr, 0, d.textColorAndFlags, d.listColor};
        // The menu is counted once its entry is filled in with no items. If a later allocation
        // fails, menuBarFree then visits only entries that hold real values and not memAlloc's
        // fill bytes.
        ++bar->menuCount;
        menu.items = static_cast<char**>(memAlloc(sizeof(char*) * d.itemCount));
        ok = menu.items != nullptr;
        for (int32_t i = 0; ok && i < d.itemCount; ++i) {
            menu.items[i] = copyText(d.items[i] ? d.items[i] : "");
            ok = menu.items[i] != nullptr;
            // Counted even when the copy failed: the entry is then null, which memFree ignores.
            ++menu.itemCount;
        }
    }
    if (!ok) {
        menuBarFree(bar);
        return -1;
    }
    DisplayLock lock;
    // The old bar goes only after the new one is complete, so a failure above leaves the window
    // with its old bar.
    menuBarFree(w->menuBar);
    w->menuBar = bar;
    return 0;
}

int32_t menuCheckKey(int32_t code) {
    // The index is the very next code the input loop returns after the hot key.
    bool wasItem = gMenu.itemPending && code == gMenu.pendingItem;
    // Cleared for every code, so a queued index counts for one code only. If item 13 was chosen,
    // the next 13 is an index and the one after it is Enter again.
    gMenu.itemPending = false;
    gMenu.lastWasItem = wasItem;
    // An item index is never taken for a hot key; while a menu is open its own loop reads
    // the codes.
    if (wasItem || code < 0 || gMenu.openBar || !windowIsStarted()) return code;
    for (int slot = windowCount() - 1; slot >= 1; --slot) {
        WindowRecord* w = windowGet(windowAtSlot(slot));
        if (!w || (w->flags & kWindowHidden)) continue;
        if (MenuBar* bar = w->menuBar)
            for (int32_t m = 0; m < bar->menuCount; ++m)
                if (bar->menus[m].hotKey == code) return menuOpen(bar, m);
        // The modal window's own bar has been searched by now; only the windows below it are shut
        // out.
        if (w->flags & kWindowModal) break;
    }
    return code;
}

bool menuCodeIsItem() { return gMenu.lastWasItem; }

int32_t menuOpen(MenuBar* bar, int32_t menu) {
    if (!bar || menu < 0 || menu >= bar->menuCount || gMenu.openBar) return kMenuCancelled;
    gMenu.openBar = bar;
    int32_t result = kMenuCancelled;
    // Each pass opens the list of one menu. A switch to a neighbour starts another pass with a new
    // list window; any other answer ends the loop.
    while (windowIsStarted()) {
        // Looked up again on each pass, because menuRun polls input and the window may have been
        // closed or given another bar meanwhile.
        WindowRecord* w = windowGet(bar->window);
        if (!w || w->menuBar != bar || !fontsReady()) break;
        Menu& m = bar->menus[menu];
        ScreenRect listRect;
        int32_t list = menuOpenList(m.items, m.itemCount, w->rect.left + m.listX, w->rect.top + bar->rect.bottom + 1,
                                    m.textColorAndFlags, m.listColor, &listRect);
        if (list < 0) break;
        int32_t switchTo = -1;
        int32_t chosen = menuRun(list, listRect, m.items, m.itemCount, m.textColorAndFlags, m.listColor, bar, menu,
                                 &switchTo);
        if (chosen == kMenuSwitch && switchTo >= 0 && switchTo < bar->menuCount) {
            menu = switchTo;
            continue;
        }
        if (chosen >= 0) {
            // The ring is emptied first so that the index is the next code read. Choosing item 2
            // of a menu with hot key 315 makes inputPoll return 315 and then 2.
            inputFlush();
            inputPushCode(chosen);
            gMenu.itemPending = true;
            gMenu.pendingItem = chosen;
            result = m.hotKey;
        }
        break;
    }
    // Must be reached on every way out of the loop, since menuOpen refuses to start while openBar
    // is set.
    gMenu.openBar = nullptr;
    return result;
}

int32_t menuOpenList(const char* const* items, int32_t count, int32_t x, int32_t y, uint32_t textColorAndFlags,
                     uint32_t listColor, ScreenRect* listRect) {
    if (!items || count <= 0 || !fontsReady()) return -1;
    int32_t width = widestItem(items, count) + kListExtraWidth;
    // Three items in a font 10 high give a list 46 high.
    int32_t height = count * gTextHeight() + kListExtraHeight;
    int32_t id = windowCreate(x, y, width, height, listColor, kWindowStayOnTop | kWindowModal);
    if (id < 0) return -1;
    paintList(id, items, count, textColorAndFlags, -1);
    windowShow(id);
    windowDraw(id);
    // Read back from the window so that menuRun tests the mouse against the rectangle the window
    // really has.
    if (listRect) windowGetRect(id, listRect);
    return id;
}

int32_t menuRun(int32_t listWindow, const ScreenRect& listRect, const char* const* items, int32_t count,
                uint32_t textColorAndFlags, uint32_t, MenuBar* bar, int32_t menu, int32_t* switchTo) {
    if (switchTo) *switchTo = -1;
    // The list window belongs to this function from the call on, so it is deleted even when the
    // arguments are refused.
    if ((bar && (menu < 0 || menu >= bar->menuCount)) || !items || count <= 0) {
        windowDelete(listWindow);
        return kMenuCancelled;
    }
    swapTitle(bar, menu);
    int32_t selected = -1, result = kMenuCancelled;
    int32_t refX, refY;
    // The pointer's position at opening is the reference, so a mouse at rest over the list selects
    // nothing by itself.
    mouseGetPosition(&refX, &refY);
    bool done = false;
    while (!done && windowIsStarted() && windowGet(listWindow)) {
        int32_t code = inputPoll();
        int32_t x, y;
        mouseGetPosition(&x, &y);
        // A shift of 4 pixels is ignored and one of 5 is followed.
        bool moved = std::abs(x - refX) > kMouseSlack || std::abs(y - refY) > kMouseSlack;
        if (code == kInputNone && !moved) continue;
        int32_t next = selected;
        auto switchMenu = [&](int32_t target) {
            if (switchTo) *switchTo = target;
            result = kMenuSwitch;
            done = true;
        };
        switch (code) {
        case kInputMouseButton: {
            int state = mouseLastButtonEvent();
            int32_t title = titleAt(bar, x, y);
            // A release ends the menu, and so does a press that is not also reported as held. This
            // allows both dragging to an item and clicking on it.
            bool ends = (state & kMouseLeftReleased) || ((state & kMouseLeftPressed) && !(state & kMouseLeftHeld));
            if (title >= 0 && title != menu) {
                switchMenu(title);
            } else if (ends) {
                // itemAt's -1 for a separator equals kMenuCancelled, so clicking a separator
                // closes the menu with nothing chosen.
                result = inItemArea(listRect, x, y) ? itemAt(listRect, items, count, y) : kMenuCancelled;
                done = true;
            }
            break;
        }
        case kMenuKeyEnter:
            // With nothing selected this is -1, the same as cancelling.
            result = selected;
            done = true;
            break;
        case kMenuKeyEsc:
            result = kMenuCancelled;
            done = true;
            break;
        case kMenuKeyUp:
            next = previousItem(items, count, selected);
            break;
        case kMenuKeyDown:
            next = nextItem(items, count, selected);
            break;
        case kMenuKeyLeft:
            // The first and last menus are ends; the arrow keys do not wrap around the bar.
            if (bar && menu > 0) switchMenu(menu - 1);
            break;
        case kMenuKeyRight:
            if (bar && menu < bar->menuCount - 1) switchMenu(menu + 1);
            break;
        default:
            break;
        }
        // The reference moves only once the slack is exceeded, so a slow drift adds up until it
        // counts. Over a separator the selection is cleared; outside the item area it stays.
        if (moved) {
            refX = x;
            refY = y;
            if (inItemArea(listRect, x, y)) next = itemAt(listRect, items, count, y);
        }
        if (!done && next != selected) {
            selected = next;
            paintList(listWindow, items, count, textColorAndFlags, selected);
            windowDraw(listWindow);
        }
    }
    windowDelete(listWindow);
    swapTitle(bar, menu);
    return result;
}

void messageInit() {
    gMessages = MessageState{};
    const int32_t lastLine = videoScreenHeight() - 1;
    for (int i = 0; i < kMessageSlots; ++i) gMessages.slotY[i] = lastLine / 4 + i * (lastLine / 8);
    gMessages.centreX = videoScreenWidth() / 2;
    gMessages.margin = videoScreenHeight() < kMessageFullHeight ? kMessageSmallMargin : kMessageMargin;
}

void messageCloseAll() {
    inputRemoveBackgroundProcess(messageExpire);
    while (gMessages.first >= 0) {
        closeMessage(gMessages.first);
        advanceFirst();
    }
}

int32_t messageShow(const char* text) {
    if (!text || !windowIsStarted() || !fontsReady()) return -1;
    // The lowest free slot is taken, whatever the ring position. If the message in slot 0 has
    // expired while slot 1 is still shown, the next one goes to slot 0.
    int slot = 0;
    while (slot < kMessageSlots && gMessages.slotUsed[slot]) ++slot;
    if (slot == kMessageSlots || messageCount() == kMessageSlots) return -1;
    int32_t margin = gMessages.margin;
    // A text 100 wide with margin 16 makes a window 132 wide, which starts at 320 - 66 = 254 on a
    // 640-pixel screen.
    int32_t width = gTextWidth(text) + 2 * margin, height = gTextHeight() + 2 * margin;
    int32_t id = windowCreate(gMessages.centreX - width / 2, gMessages.slotY[slot], width, height,
                              kWindowColorDefault, kWindowStayOnTop);
    if (id < 0) return -1;
    windowDrawFrame(id);
    windowPrint(id, text, 0, margin, margin, windowStandardColor(kRgb555ButtonText) | kTextShadow);
    windowDraw(id);
    gMessages.slotUsed[slot] = true;
    gMessages.ring[gMessages.end] = MessageEntry{id, slot, sysTicks()};
    // Done before end advances, so that an empty ring starts at the entry just written.
    if (gMessages.first < 0) gMessages.first = gMessages.end;
    gMessages.end = (gMessages.end + 1) % kMessageSlots;
    inputAddBackgroundProcess(messageExpire);
    return id;
}

void messageExpire() {
    // Keeps a nested call from closing entries while the loop below is still working on the ring.
    if (gMessages.expiring) return;
    gMessages.expiring = true;
    // All messages have the same lifetime and the ring is in opening order, so the loop can stop
    // at the first one that is still young.
    while (gMessages.first >= 0 && sysTicks() - gMessages.ring[gMessages.first].created >= kMessageLifetimeMs) {
        closeMessage(gMessages.first);
        advanceFirst();
    }
    if (gMessages.first < 0) inputRemoveBackgroundProcess(messageExpire);
    gMessages.expiring = false;
}

int messageCount() {
    if (gMessages.first < 0) return 0;
    // With first 3 and end 1 this is (1 - 3 + 5) % 5 = 3. A result of 0 means a full ring, since
    // the empty case has already returned.
    int n = (gMessages.end - gMessages.first + kMessageSlots) % kMessageSlots;
    return n == 0 ? kMessageSlots : n;
}
