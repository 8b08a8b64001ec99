/** @file scroll.h The installer's list widget: a rectangle of the current installer window
 *  showing a column of text rows (single lines, or word-wrapped rows), one of which is
 *  selected with the mouse, Up and Down, or by typing the first letters of a row. The list
 *  has no scroll bar: it scrolls to keep the selection in view. The options panel drives its
 *  type and drive lists with one listInput step per pass of its loop. Timing reads the
 *  platform clock: the mouse is polled at most every 33 ms, a held arrow key repeats after
 *  333 ms, a run of arrow or type-ahead keys ends 333 ms after its last key, and a second
 *  click within 250 ms is a double click. Main thread. */
#pragma once
#include <cstdint>

/** List flags: rows word-wrapped; the window's pixels under the list saved when it is
 *  created and put back before each redraw. */
constexpr uint8_t kListWrapped = 0x1;
constexpr uint8_t kListSaveBackground = 0x2;

/** listHandleKey mask bits: Up/Down, Page Up/Page Down, Home/End, type-ahead. */
constexpr int kListKeyArrows = 1, kListKeyPages = 2, kListKeyHomeEnd = 4, kListKeyTypeAhead = 8;
/** The mask of listInput: arrows, Home/End and type-ahead. */
constexpr int kListInputKeys = 13;

constexpr uint32_t kListMousePollMs = 33;
constexpr uint32_t kListRepeatMs = 333;
constexpr uint32_t kListRunEndMs = 333;
constexpr uint32_t kListDoubleClickMs = 250;

using ListRowFn = void (*)(int32_t row);
using ListRectFn = void (*)(int32_t x, int32_t y, int32_t width, int32_t height);

struct ListDevice {
    int32_t x, y, width, height;  // current window pixels
    uint8_t flags;
    const char* const* items;  // owned by the caller
    int32_t count;
    int32_t visible;  // rows drawn by the last redraw
    int32_t top;      // first drawn row
    int32_t selected; // -1: none
    ListRowFn selection, settled, doubleClick, topChanged, visibleChanged;
    ListRectFn background, refresh;
    int32_t font, lineSpacing;
    uint32_t rowColour, selectedColour;  // palette index plus text flags
    uint32_t lastPoll, lastPress, lastClick, repeatStart, lastKey;
    bool mouseHeld, repeating, keyRun, matched;
    int32_t typePosition;
};

/** A new list on the current window, or null when memory runs out. */
ListDevice* listCreate(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t flags);
/** Contents with line spacing 1, shown from row 0 with no selection (drawn). The installer
 *  passes no scroll bar. */
void listSetItems(ListDevice* list, void* scrollBar, const char* const* items, int32_t count, int32_t font,
                  uint32_t rowColour, uint32_t selectedColour);
/** Contents; forgets the top row and the selection (both -1, no rows visible); not drawn. */
void listSetContents(ListDevice* list, const char* const* items, int32_t count, int32_t font, int32_t lineSpacing,
                     uint32_t rowColour, uint32_t selectedColour);
/** Sets the top row and redraws when it differs. */
void listSetTop(ListDevice* list, int32_t row);
/** Selects a row (no selection callback), scrolls it into view and redraws; 0 for a row
 *  outside the list. */
int listSelect(ListDevice* list, int32_t row);
int32_t listGetSelected(const ListDevice* list);
/** Callback setters; a null function keeps the current one. */
void listSetCallbacks(ListDevice* list, ListRowFn selection, ListRectFn background, ListRectFn refresh);
void listSetCallbacksAll(ListDevice* list, ListRowFn selection, ListRowFn topChanged, ListRowFn visibleChanged,
                         ListRowFn doubleClick);
void listSetTopCallback(ListDevice* list, ListRowFn fn);
void listSetVisibleCallback(ListDevice* list, ListRowFn fn);
void listSetDoubleClickCallback(ListDevice* list, ListRowFn fn);
/** The function told the row when a run of arrow or type-ahead keys ends. */
void listSetSettledCallback(ListDevice* list, ListRowFn fn);
void listSetRect(ListDevice* list, int32_t x, int32_t y, int32_t width, int32_t height);
void listSetFlags(ListDevice* list, uint8_t flags);

/** One input step: the mouse, then (withKeys not 0) the code with kListInputKeys. */
void listInput(ListDevice* list, int32_t code, int withKeys);
/** 0 within 33 ms of the last poll, else 1; a new left press inside the list clicks. */
int listPollMouse(ListDevice* list);
/** A click at window row y: selects the row there, or reports a double click on the
 *  selected one. */
void listClickAt(ListDevice* list, int32_t y);
/** 1 when the code moved the selection. */
int listHandleKey(ListDevice* list, int32_t code, int mask);
/** Type-ahead with one typed key; 1 when the selection moved. */
int listTypeAhead(ListDevice* list, int32_t key);
void listDraw(ListDevice* list);
/** Rows that fit when the list is scrolled to its end. */
int32_t listLastPageSize(ListDevice* list);
/** Frees the list (and the saved pixels of the lists). */
void listDestroy(ListDevice* list);
