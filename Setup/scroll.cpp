// The installer's list widget.
#include "Setup/scroll.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Setup/keycodes.h"
#include "Setup/memdbg.h"
#include "Setup/window.h"
#include "VRK/font.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "platform/systime.h"

namespace {

// The window pixels under the last list created with kListSaveBackground.
struct SavedPixels {
    // Owned here. While it is null, restoreSaved draws nothing.
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
} gSaved;

void freeSaved() {
    if (gSaved.pixels) INST_FREE(gSaved.pixels);
    // Clearing the struct makes a second call harmless.
    gSaved = SavedPixels{};
}

// The default for the row callbacks, which lets the list call them without a null check.
void doNothingRow(int32_t) {}
void fillBlack(int32_t x, int32_t y, int32_t width, int32_t height) { winFillRect(x, y, width, height, 0, 0, 0); }
void copyToScreen(int32_t x, int32_t y, int32_t width, int32_t height) { winDrawRect(x, y, x + width, y + height); }
// Ignores the width and height it is given: the block goes back in the size it was saved with,
// even after listSetRect.
void restoreSaved(int32_t x, int32_t y, int32_t, int32_t) {
    if (gSaved.pixels) winCopyFrom(gSaved.pixels, gSaved.width, 0, x, y, gSaved.width, gSaved.height);
}

// Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32.
uint32_t elapsed(uint32_t since) { return sysTicks() - since; }

// The cast keeps characters above 127 from reaching tolower as negative values, which it does not
// accept.
int lower(int c) { return std::tolower(static_cast<unsigned char>(c)); }

// A missing array or entry reads as an empty string, so callers can take its length or first
// character unchecked. The row itself must be in range.
const char* rowText(const ListDevice* list, int32_t row) {
    const char* text = list->items ? list->items[row] : nullptr;
    return text ? text : "";
}

// Runs f with the list's font selected; the previous font comes back afterwards.
template <typename F>
auto withFont(const ListDevice* list, F f) {
    const int previous = fontGetCurrent();
    fontSet(list->font);
    // f has to return a value, even a dummy one as in listClickAt, because the result is stored
    // while the font is restored.
    auto result = f();
    fontSet(previous);
    return result;
}

// Line height plus spacing of one single-line row.
int32_t rowStep(const ListDevice* list) {
    return withFont(list, [&] { return gTextHeight() + list->lineSpacing; });
}

// Lines of a wrapped row in the list's width (the list's font selected).
int32_t wrappedLines(const ListDevice* list, int32_t row) {
    // An empty text still takes one line, as it does in listDraw, so clicks and drawing agree on
    // row heights.
    return std::max(1, winCountLines(rowText(list, row), list->width, 0));
}

// Moves the top by the smallest step that shows the selected row: with 3 rows shown from row 0,
// selecting row 4 makes the top 4 - 3 + 1 = 2. The top callback runs before the drawing and only
// when the top moved; the list is redrawn in either case.
void scrollIntoView(ListDevice* list) {
    const int32_t shown = std::max<int32_t>(list->visible, 1);  // a list not drawn yet shows one row
    if (list->selected < list->top) {
        list->top = list->selected;
        list->topChanged(list->top);
    } else if (list->selected >= list->top + shown) {
        list->top = list->selected - shown + 1;
        list->topChanged(list->top);
    }
    listDraw(list);
}

// Selects a row by the user's action: into view, drawn and reported.
void moveTo(ListDevice* list, int32_t row) {
    list->selected = row;
    scrollIntoView(list);
    // Reported last, so the callback finds the new selection already stored and drawn.
    list->selection(row);
}

// With nothing selected both arrows choose row 0. At either end the selection stays put and no
// callback runs; it does not wrap around.
void moveByKey(ListDevice* list, int32_t code) {
    if (list->count <= 0) return;
    if (code == kCodeUp) {
        if (list->selected < 0) {
            list->top = 0;
            moveTo(list, 0);
        } else if (list->selected > 0) {
            moveTo(list, list->selected - 1);
        }
        return;
    }
    if (list->selected < 0)
        moveTo(list, 0);
    else if (list->selected < list->count - 1)
        moveTo(list, list->selected + 1);
}

}  // namespace

ListDevice* listCreate(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t flags) {
    auto* list = static_cast<ListDevice*>(INST_CALLOC(1, sizeof(ListDevice)));
    if (!list) {
        debugPrint("Error - Allocating new list device.\n");
        return nullptr;
    }
    list->x = x;
    list->y = y;
    list->width = width;
    list->height = height;
    list->flags = flags;
    list->selected = -1;
    // Callbacks are not null from here on, and the setters keep that by ignoring null arguments.
    list->selection = list->settled = list->doubleClick = list->topChanged = list->visibleChanged = doNothingRow;
    list->background = fillBlack;
    list->refresh = copyToScreen;
    list->lineSpacing = 1;
    // Dated back by one interval so that the first mouse poll is not held off.
    list->lastPoll = sysTicks() - kListMousePollMs;
    // Copies what the window shows now, so the list must be created before something else is drawn
    // in its rectangle.
    if (flags & kListSaveBackground) {
        freeSaved();
        const uint8_t* buffer = winGetBuffer();
        const int32_t windowWidth = winGetWidth(), windowHeight = winGetHeight();
        // Without a buffer or with an empty rectangle nothing is saved, and the background
        // callback then does nothing.
        if (buffer && width > 0 && height > 0) {
            gSaved.width = width;
            gSaved.height = height;
            gSaved.pixels = static_cast<uint8_t*>(INST_CALLOC(static_cast<size_t>(width) * height, 1));
            for (int32_t row = 0; row < height; ++row)
                for (int32_t col = 0; col < width; ++col) {
                    const int32_t wx = x + col, wy = y + row;
                    // Pixels outside the window stay 0 in the copy.
                    if (wx >= 0 && wy >= 0 && wx < windowWidth && wy < windowHeight)
                        gSaved.pixels[row * width + col] = buffer[wy * windowWidth + wx];
                }
        }
        list->background = restoreSaved;
    }
    return list;
}

void listSetItems(ListDevice* list, void*, const char* const* items, int32_t count, int32_t font,
                  uint32_t rowColour, uint32_t selectedColour) {
    if (!list) return;
    // Resets top and selection as well; the top is then set directly, so the list is drawn once,
    // from its first row and with nothing selected.
    listSetContents(list, items, count, font, 1, rowColour, selectedColour);
    list->top = 0;
    list->selected = -1;
    listDraw(list);
}

void listSetContents(ListDevice* list, const char* const* items, int32_t count, int32_t font, int32_t lineSpacing,
                     uint32_t rowColour, uint32_t selectedColour) {
    if (!list) return;
    // Keeps the caller's array, which must stay valid and unchanged in place until it is replaced
    // or the list is destroyed.
    list->items = items;
    list->count = items ? std::max<int32_t>(count, 0) : 0;
    list->font = font;
    list->lineSpacing = lineSpacing;
    list->rowColour = rowColour;
    list->selectedColour = selectedColour;
    // -1 matches no real row, so a following listSetTop(0) is a change and draws. This function
    // itself does not draw.
    list->top = -1;
    list->selected = -1;
    list->visible = 0;
}

// The row is not checked against the count: a negative top is drawn from row 0, and one past the
// end shows no rows.
void listSetTop(ListDevice* list, int32_t row) {
    if (!list || row == list->top) return;
    list->top = row;
    listDraw(list);
}

// Unlike a click or a key, this does not call the selection callback, though the top callback runs
// when the list scrolls. A row out of range changes nothing and gives 0.
int listSelect(ListDevice* list, int32_t row) {
    if (!list || row < 0 || row >= list->count) return 0;
    list->selected = row;
    scrollIntoView(list);
    return 1;
}

int32_t listGetSelected(const ListDevice* list) { return list ? list->selected : -1; }

// Null keeps the callback already set, so a caller can replace one and leave the others.
void listSetCallbacks(ListDevice* list, ListRowFn selection, ListRectFn background, ListRectFn refresh) {
    if (!list) return;
    if (selection) list->selection = selection;
    if (background) list->background = background;
    if (refresh) list->refresh = refresh;
}

void listSetCallbacksAll(ListDevice* list, ListRowFn selection, ListRowFn topChanged, ListRowFn visibleChanged,
                         ListRowFn doubleClick) {
    if (!list) return;
    if (selection) list->selection = selection;
    if (topChanged) list->topChanged = topChanged;
    if (visibleChanged) list->visibleChanged = visibleChanged;
    if (doubleClick) list->doubleClick = doubleClick;
}

void listSetTopCallback(ListDevice* list, ListRowFn fn) {
    if (list && fn) list->topChanged = fn;
}
void listSetVisibleCallback(ListDevice* list, ListRowFn fn) {
    if (list && fn) list->visibleChanged = fn;
}
void listSetDoubleClickCallback(ListDevice* list, ListRowFn fn) {
    if (list && fn) list->doubleClick = fn;
}
void listSetSettledCallback(ListDevice* list, ListRowFn fn) {
    if (list && fn) list->settled = fn;
}

void listSetRect(ListDevice* list, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!list) return;
    list->x = x;
    list->y = y;
    list->width = width;
    list->height = height;
}

void listSetFlags(ListDevice* list, uint8_t flags) {
    if (list) list->flags = flags;
}

void listInput(ListDevice* list, int32_t code, int withKeys) {
    if (!list) return;
    // The mouse goes first: a button found down here makes listHandleKey ignore keys in the same
    // call.
    listPollMouse(list);
    if (withKeys) listHandleKey(list, code, kListInputKeys);
}

// Returns 1 when the mouse was read and 0 when the last reading is too recent, so it may be called
// on each pass of a loop.
int listPollMouse(ListDevice* list) {
    if (!list || elapsed(list->lastPoll) < kListMousePollMs) return 0;
    list->lastPoll = sysTicks();
    if (!(mouseGetButtons() & (kMouseLeftPressed | kMouseLeftHeld))) {
        list->mouseHeld = false;
        return 1;
    }
    // Only the first reading of a press counts. A press that began outside the list also sets
    // mouseHeld, so dragging into the list selects nothing.
    if (!list->mouseHeld) {
        list->lastPress = sysTicks();
        int32_t mx = 0, my = 0;
        mouseGetPosition(&mx, &my);
        // Mouse positions are on the screen, while the list's rectangle is in window pixels.
        mx -= winGetX();
        my -= winGetY();
        if (mx >= list->x && mx < list->x + list->width && my >= list->y && my < list->y + list->height)
            listClickAt(list, my);
    }
    list->mouseHeld = true;
    return 1;
}

void listClickAt(ListDevice* list, int32_t y) {
    if (!list || list->count <= 0) return;
    const int32_t top = std::max<int32_t>(list->top, 0);
    int32_t row = -1;
    if (list->flags & kListWrapped) {
        withFont(list, [&] {
            const int32_t lineHeight = gTextHeight();
            int32_t used = 0;
            // Walks the rows under the same condition as listDraw, since wrapped rows differ in
            // height and a click must land on the row drawn there.
            for (int32_t r = top; r < list->count && list->height - used >= lineHeight; ++r) {
                const int32_t rowHeight = lineHeight * wrappedLines(list, r) + list->lineSpacing;
                if (y - list->y < used + rowHeight) {
                    row = r;
                    break;
                }
                used += rowHeight;
            }
            return 0;
        });
    } else {
        const int32_t step = rowStep(list);
        // With a step of 17 and the top at row 2, a click 40 pixels down gives 2 + 40 / 17 = row
        // 4.
        if (step > 0 && y >= list->y) row = top + (y - list->y) / step;
        // The space below the last drawn row selects nothing.
        if (row >= top + list->visible || row >= list->count) row = -1;
    }
    if (row < 0) return;
    // The first click on another row selects it and starts the double-click time; only a click on
    // the row already selected can be a double click.
    if (row != list->selected) {
        list->lastClick = sysTicks();
        list->selected = row;
        listDraw(list);
        list->selection(row);
        return;
    }
    if (elapsed(list->lastClick) < kListDoubleClickMs) list->doubleClick(row);
    // Written after the callback, so a double-click callback must not destroy the list.
    list->lastClick = sysTicks();
}

int listHandleKey(ListDevice* list, int32_t code, int mask) {
    if (!list) return 0;
    // Keys close together form one run. When it has been quiet for longer than kListRunEndMs, the
    // row it ended on is reported once as settled, so slow work can wait until the user stops
    // moving.
    if (list->keyRun && elapsed(list->lastKey) > kListRunEndMs) {
        list->keyRun = false;
        if (list->selected >= 0) list->settled(list->selected);
        return 0;
    }
    if (code < 0) {
        // No key is down, so the next arrow key counts as a new press and moves at once.
        list->repeating = false;
        return 0;
    }
    if (list->mouseHeld) return 0;
    switch (code) {
    case kCodeEnter: list->matched = false; return 0;
    case kCodeUp:
    case kCodeDown: {
        if (!(mask & kListKeyArrows)) return 0;
        list->lastKey = sysTicks();
        list->keyRun = true;
        list->matched = false;
        // The first press moves one row. Codes of a held key are then dropped for kListRepeatMs,
        // after which each one moves a row; the dropped ones still refresh lastKey and keep the
        // run alive.
        if (!list->repeating) {
            list->repeatStart = sysTicks();
            list->repeating = true;
        } else if (elapsed(list->repeatStart) < kListRepeatMs) {
            return 0;
        }
        const int32_t before = list->selected;
        moveByKey(list, code);
        // 0 also when the key was accepted but the selection was already at the end.
        return list->selected != before ? 1 : 0;
    }
    // Caught here so that these keys do not fall through to type-ahead.
    case kCodeHome:
    case kCodeEnd:
    case kCodePageUp:
    case kCodePageDown: return 0;
    default: return (mask & kListKeyTypeAhead) ? listTypeAhead(list, code) : 0;
    }
}

// Finds a row by its first letters, one key at a time. In "Full", "Medium", "Minimal", the key m
// starts a run and selects "Medium"; i then looks at position 1 from that row on and moves to
// "Minimal", whose first letter is the same.
int listTypeAhead(ListDevice* list, int32_t key) {
    if (!list) return 0;
    list->lastKey = sysTicks();
    // Codes that are not characters become -1 and match no row.
    const int typed = key >= 0 && key < 256 ? lower(key) : -1;
    if (!list->keyRun) {
        list->keyRun = true;
        list->typePosition = 0;
        for (int32_t row = 0; row < list->count; ++row)
            if (typed >= 0 && lower(rowText(list, row)[0]) == typed) {
                list->matched = true;
                moveTo(list, row);
                return 1;
            }
        list->matched = false;
        return 0;
    }
    // After a miss, or after an arrow key, further letters are ignored until the run has ended.
    if (!list->matched || list->selected < 0) {
        list->matched = false;
        return 0;
    }
    const int32_t position = ++list->typePosition;
    const char* current = rowText(list, list->selected);
    for (int32_t row = list->selected; row < list->count; ++row) {
        const char* text = rowText(list, row);
        if (static_cast<int32_t>(std::strlen(text)) <= position || typed < 0 || lower(text[position]) != typed)
            continue;
        // The current row already fits the longer text: it is reported again, but 0 says that the
        // selection did not move.
        if (row == list->selected) {
            list->selection(row);
            return 0;
        }
        // Checks that the letters before this position are those of the selected row, ignoring
        // case.
        bool samePrefix = static_cast<int32_t>(std::strlen(current)) >= position;
        for (int32_t i = 0; samePrefix && i < position; ++i) samePrefix = lower(text[i]) == lower(current[i]);
        if (samePrefix) {
            moveTo(list, row);
            return 1;
        }
        // The search ends at the first row that has the letter but another beginning, so rows that
        // share a beginning need to stand together.
        break;
    }
    list->matched = false;
    return 0;
}

void listDraw(ListDevice* list) {
    if (!list) return;
    const int previous = fontGetCurrent();
    fontSet(list->font);
    list->background(list->x, list->y, list->width, list->height);
    const int32_t window = winGetLibWindow();
    const int32_t lineHeight = gTextHeight();
    int32_t used = 0, drawn = 0;
    // A row is started only when a whole line still fits; a top of -1 is drawn from row 0.
    for (int32_t row = std::max<int32_t>(list->top, 0);
         row < list->count && lineHeight > 0 && list->height - used >= lineHeight; ++row, ++drawn) {
        const char* text = rowText(list, row);
        const uint32_t colour = row == list->selected ? list->selectedColour : list->rowColour;
        if (list->flags & kListWrapped) {
            const int lines = winPrintBox(window, text, list->width, list->height - used, list->x, list->y + used,
                                          colour, kWinAlignCentre);
            // Counts at least one line, so an empty row still takes up space.
            used += lineHeight * std::max(lines, 1) + list->lineSpacing;
        } else {
            winPrintLine(window, text, static_cast<int>(std::strlen(text)), list->width,
                         list->y + used + lineHeight, list->x, list->y + used, colour, kWinAlignCentre);
            used += lineHeight + list->lineSpacing;
        }
    }
    if (drawn != list->visible) {
        // scrollIntoView and listClickAt rely on this count from the last drawing. The callback is
        // kept for wrapped lists, where the number changes with the rows shown.
        list->visible = drawn;
        if (list->flags & kListWrapped) list->visibleChanged(drawn);
    }
    list->refresh(list->x, list->y, list->width, list->height);
    fontSet(previous);
}

// For wrapped lists the rows are added up from the end until the next one no longer fits. The
// spacing is left out for the first one counted: one-line rows of 16 with spacing 1 take 16, 33
// and 50, so a height of 50 holds 3.
int32_t listLastPageSize(ListDevice* list) {
    if (!list || list->count <= 0) return 0;
    return withFont(list, [&] {
        const int32_t lineHeight = gTextHeight();
        if (!(list->flags & kListWrapped)) {
            const int32_t step = lineHeight + list->lineSpacing;
            return step > 0 ? std::min(list->count, list->height / step) : 0;
        }
        int32_t used = 0, rows = 0;
        for (int32_t row = list->count - 1; row >= 0; --row) {
            const int32_t need = lineHeight * wrappedLines(list, row) + (rows ? list->lineSpacing : 0);
            if (used + need > list->height) break;
            used += need;
            ++rows;
        }
        return rows;
    });
}

void listDestroy(ListDevice* list) {
    freeSaved();
    // The row texts belong to the caller and are not freed.
    if (list) INST_FREE(list);
}
