// Keyboard focus over the controls of an installer panel: each control.
#include "Setup/focus.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Setup/window.h"
#include "VRK/color.h"
#include "VRK/mouse.h"

namespace {

// Tracks which control of a panel has the focus and shows it by drawing a one-pixel outline
// straight into the window's buffer. The shared state holds a fixed table of slots, the number in
// use and the selected slot; adding fills a slot, and selecting repaints the old frame in black
// and the new one in the focus colour. Input goes through focusTrackMouse, which may first move
// the selection and then passes the code on to the selected handler. focusInit has to run with the
// panel's window current, because drawing relies on the row length it takes.
constexpr int kDefaultRed = 31, kDefaultGreen = 31, kDefaultBlue = 11;
constexpr int kBlack555 = 0;

struct FocusState {
    FocusEntry entries[kFocusEntries];
    int count = 0;
    int selected = -1;
    uint8_t frameColor = 0;
    uint8_t eraseColor = 0;
    int red = kDefaultRed, green = kDefaultGreen, blue = kDefaultBlue;
    int32_t rowLength = 0;
} gFocus;

void clearEntry(FocusEntry& e) {
    std::memset(&e, 0, sizeof e);
    e.slot = -1;
}

// Packs the components into a 15-bit table index, so each must lie within 0 to 31. The default 31,
// 31, 11 gives 31744 + 992 + 11 = 32747.
uint8_t colorOf(int r, int g, int b) { return gColorIndexTable[(r << 10) | (g << 5) | b]; }

// The outline from (x1, y1) to (x2, y2), both included, cut at the window's edges.
void outline(uint8_t* buffer, int32_t pitch, int32_t height, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
             uint8_t colour) {
    auto put = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < pitch && y < height) buffer[y * pitch + x] = colour;
    };
    for (int32_t x = x1; x <= x2; ++x) {
        put(x, y1);
        put(x, y2);
    }
    for (int32_t y = y1; y <= y2; ++y) {
        put(x1, y);
        put(x2, y);
    }
}

}  // namespace

int focusInit() {
    for (FocusEntry& e : gFocus.entries) clearEntry(e);
    ScreenRect r{0, 0, -1, -1};
    // Both edges belong to the rectangle, so 0 to 639 gives 640. A length of 0 makes
    // focusDrawFrame draw nothing.
    gFocus.rowLength = winGetRect(&r) ? r.right - r.left + 1 : 0;
    gFocus.eraseColor = colorOf(0, 0, kBlack555);
    gFocus.frameColor = colorOf(gFocus.red, gFocus.green, gFocus.blue);
    return 1;
}

int focusClear() {
    for (FocusEntry& e : gFocus.entries)
        if (e.slot != -1) focusRemove(e.name);
    gFocus.count = 0;
    gFocus.selected = -1;
    return 1;
}

int focusSetColor(int red, int green, int blue) {
    // Only the low five bits are kept, which holds the index in colorOf within 15 bits; 32 becomes
    // 0.
    gFocus.red = red & 31;
    gFocus.green = green & 31;
    gFocus.blue = blue & 31;
    gFocus.frameColor = colorOf(gFocus.red, gFocus.green, gFocus.blue);
    return 1;
}

int focusAdd(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, FocusHandler handler) {
    if (!name) return -1;
    char cut[kFocusNameBytes];
    // The name is cut before the search so that a long name is compared in the same form in which
    // it was stored.
    std::snprintf(cut, sizeof cut, "%s", name);
    int slot = -1;
    for (int i = 0; i < kFocusEntries; ++i) {
        FocusEntry& e = gFocus.entries[i];
        if (e.slot == -1) {
            // The first free slot is only remembered here; the search goes on because the same
            // name may sit in a later slot, which then takes precedence.
            if (slot < 0) slot = i;
        } else if (strcasecmp(e.name, cut) == 0) {
            // This lowers the count, and the increment below restores it, so a replacement leaves
            // the count unchanged.
            focusRemove(e.name);
            slot = i;
            break;
        }
    }
    if (slot < 0) return -1;
    FocusEntry& e = gFocus.entries[slot];
    e.slot = slot;
    std::memcpy(e.name, cut, sizeof e.name);
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.handler = handler;
    ++gFocus.count;
    focusDrawFrame(&e, false);
    // focusSelect is not used here: it returns early when slot 0 is already selected, as after
    // replacing that entry, and the frame would stay black.
    if (slot == 0) {
        gFocus.selected = 0;
        focusDrawFrame(&e, true);
    }
    return slot;
}

int focusRemove(const char* name) {
    if (!name) return -1;
    FocusEntry* found = nullptr;
    if (gFocus.selected >= 0 && strcasecmp(gFocus.entries[gFocus.selected].name, name) == 0)
        found = &gFocus.entries[gFocus.selected];
    for (int i = 0; i < kFocusEntries && !found; ++i)
        if (gFocus.entries[i].slot != -1 && strcasecmp(gFocus.entries[i].name, name) == 0) found = &gFocus.entries[i];
    if (!found) return -1;
    clearEntry(*found);
    return --gFocus.count;
}

int focusSelect(int slot) {
    if (gFocus.count <= 0) return gFocus.selected;
    // The selection wraps around. With three entries, focusNext from slot 2 asks for 3 and gets 0,
    // and focusPrev from slot 0 asks for -1 and gets 2.
    if (slot < 0) slot = gFocus.count - 1;
    if (slot >= gFocus.count) slot = 0;
    if (slot == gFocus.selected) return slot;
    if (gFocus.selected >= 0) focusDrawFrame(&gFocus.entries[gFocus.selected], false);
    focusDrawFrame(&gFocus.entries[slot], true);
    gFocus.selected = slot;
    return slot;
}

int focusPrev() { return focusSelect(gFocus.selected - 1); }
int focusNext() { return focusSelect(gFocus.selected + 1); }

int focusSelectByName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < gFocus.count; ++i)
        if (strcasecmp(gFocus.entries[i].name, name) == 0) return focusSelect(i);
    return -1;
}

int focusTrackMouse(int32_t code) {
    if (mouseGetButtons() & kMouseLeftPressed) {
        int32_t mx = 0, my = 0;
        mouseGetPosition(&mx, &my);
        // The entries are in window pixels, so the mouse position is made relative to the window
        // first.
        int32_t px = mx - winGetX(), py = my - winGetY();
        for (int i = 0; i < kFocusEntries; ++i) {
            const FocusEntry& e = gFocus.entries[i];
            // The right and bottom edges are excluded, and where rectangles overlap the lowest
            // slot wins.
            if (e.slot != -1 && px >= e.x && px < e.x + e.width && py >= e.y && py < e.y + e.height) {
                focusSelect(i);
                break;
            }
        }
    }
    // Read after the click was handled, so the newly selected control already receives this same
    // code.
    const FocusEntry* e = focusGetSelected();
    return e && e->handler ? e->handler(code) : 0;
}

void focusDrawFrame(const FocusEntry* entry, bool on) {
    uint8_t* buffer = winGetBuffer();
    if (!entry || !buffer || gFocus.rowLength <= 0) return;
    outline(buffer, gFocus.rowLength, winGetHeight(), entry->x, entry->y, entry->x + entry->width,
            entry->y + entry->height, on ? gFocus.frameColor : gFocus.eraseColor);
    winDrawRect(entry->x, entry->y, entry->x + entry->width, entry->y + entry->height + 1);
}

const FocusEntry* focusGetSelected() {
    // The selected slot may have been freed by focusRemove, which leaves the selection alone, so
    // the slot is checked too.
    return gFocus.selected >= 0 && gFocus.entries[gFocus.selected].slot != -1 ? &gFocus.entries[gFocus.selected]
                                                                              : nullptr;
}

int focusGetCount() { return gFocus.count; }
