// The installer build's stock dialogs (see dialog.h); nothing in the game's build.
#include "VRK/dialog.h"

#if VRK_SETUP_BUILD

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "VRK/buffer.h"
#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/memory.h"
#include "VRK/mouse.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "VRK/keycodes.h"

namespace {

// The character codes of y, Y, n and N, so that the Yes and No buttons and the typed letters give
// the same codes.
constexpr int32_t kAnswerYes = 121, kAnswerYesUpper = 89, kAnswerNo = 110, kAnswerNoUpper = 78;
constexpr int32_t kNoCode = -1;
constexpr uint32_t kTransparentText = kPrintNoClear;  // 0x2000000: only the glyph pixels
constexpr uint32_t kFontFlagBits = 0xFF0000;          // the flags the font's draw operation reads
constexpr int32_t kMinDialogWidth = 160;
constexpr int32_t kThumbSize = 15;   // the thumb's block, its bevel one pixel less
constexpr int32_t kArrowUp = 24, kArrowDown = 25;
// Room for the longest 32-bit number, "-2147483648", which takes 11 characters and the terminator.
constexpr size_t kNumberScratchBytes = 17;
// The range message has 36 fixed characters; two numbers of 11 characters and the terminator bring
// it to 59 bytes at most.
constexpr size_t kMessageBytes = 80;

bool fontsReady() { return gTextToBuffer && gTextHeight && gTextWidth && gTextCharWidth && gTextMaxWidth; }

bool ready() { return windowIsStarted() && fontsReady(); }

// A null text counts as 0 wide, so lists may hold null entries while being measured.
int32_t textWidth(const char* text) { return text ? gTextWidth(text) : 0; }

Pixel black() { return windowStandardColor(kRgb555Black); }

// Clips to the window, so bevels and outlines may reach past its edges without writing outside the
// buffer.
void putPixel(WindowRecord* w, int32_t x, int32_t y, Pixel p) {
    if (x >= 0 && y >= 0 && x < w->width && y < w->height) w->buffer[y * w->width + x] = p;
}

void outlineBlack(WindowRecord* w) {
    const Pixel p = black();
    for (int32_t x = 0; x < w->width; ++x) {
        putPixel(w, x, 0, p);
        putPixel(w, x, w->height - 1, p);
    }
    for (int32_t y = 0; y < w->height; ++y) {
        putPixel(w, 0, y, p);
        putPixel(w, w->width - 1, y, p);
    }
}

/** A text button at (x, y) of the window with only a release code, or only a press code. */
int32_t releaseButton(int32_t window, int32_t x, int32_t y, const char* label, int32_t releaseCode) {
    return buttonCreateText(window, x, y, kNoCode, kNoCode, kNoCode, releaseCode, label, 0);
}

/** Waits until inputPoll gives one of the codes; the code. */
int32_t waitFor(std::initializer_list<int32_t> codes) {
    // Codes not asked for are dropped. If the window manager stops during the wait the result is
    // Escape, so callers see a cancelled dialog instead of hanging.
    for (;;) {
        int32_t code = inputPoll();
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) return code;
        if (!windowIsStarted()) return kKeyEsc;
    }
}

/** The screen rectangle of a block of the window (inclusive). */
ScreenRect onScreen(const WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    return ScreenRect{w->rect.left + x, w->rect.top + y, w->rect.left + x + width - 1, w->rect.top + y + height - 1};
}

// ---------------------------------------------------------------------------------------------
// List chooser.

struct ListChooser {
    int32_t window = -1;
    const char* const* items = nullptr;
    int32_t count = 0;          // N
    int32_t rows = 0;           // R
    int32_t first = 0;          // F
    // The item under the cursor is first + cursor. Scrolling changes first and leaves the cursor
    // on its row, so it selects another item.
    int32_t cursor = 0;         // C, a row of the visible rows
    int32_t areaWidth = 0;
    int32_t width = 0, height = 0;
    int32_t h = 0;
    // Window rows in pixels: the list's first pixel row and the one just past its last text row.
    int32_t listTop = 0, listBottom = 0;  // L, B
    int32_t thumbY = 0;                   // P
    uint32_t itemColor = 0;

    // Looked up at each use; dialogListAt ends its loop when this gives null.
    WindowRecord* record() const { return windowGet(window); }

    // Maps first item f linearly to the thumb's top edge. The track is (rows - 2) * h - 15 high
    // and the thumb 15, so a travel of 31 less than (rows - 2) * h leaves one pixel free at the
    // bottom. With 20 items, 8 rows and h = 10 the travel is 29, and f = 6 gives 29 * 6 / 12 = 14
    // pixels below the top. The product is formed in 64 bits so that long lists do not overflow
    // it.
    int32_t thumbFor(int32_t f) const {
        int32_t top = listTop + h + 7;
        if (count <= rows) return top;
        return top + static_cast<int32_t>(int64_t{(rows - 2) * h - 31} * f / (count - rows));
    }

    void drawThumb() {
        WindowRecord* w = record();
        dialogDrawBevel(w, width - 21, thumbY, width - 7, thumbY + kThumbSize - 1, true);
        dialogDarken(w, width - 21, thumbY, kThumbSize - 1, kThumbSize - 1);
    }

    void drawItems() {
        WindowRecord* w = record();
        // Fewer items than rows leave the lower rows blank; reading past count would leave the
        // item array.
        int32_t shown = std::min(count, rows);
        if (shown > 0)
            windowPrintLines(window, items + first, shown, areaWidth, 8, listTop, itemColor | kTransparentText);
        // The highlight darkens pixels already in the buffer, so the text must be drawn first, and
        // the area cleared before a redraw, or the old highlight would remain under the new one.
        dialogDarken(w, 8, listTop + cursor * h, areaWidth, h);
    }

    void refreshRow(int32_t row) {
        WindowRecord* w = record();
        windowRefreshScreenRect(onScreen(w, 8, listTop + row * h, areaWidth, h));
    }

    /** Moves the cursor from its row to another and shows both rows. */
    void moveCursor(int32_t row) {
        WindowRecord* w = record();
        int32_t old = cursor;
        // Darkening is not reversed; the old row is cleared and its text drawn again. A null item
        // stays a blank row.
        windowFill(window, 8, listTop + old * h, areaWidth, h, kColorGrey);
        if (first + old < count && items[first + old])
            dialogDrawText(w, 8, listTop + old * h, items[first + old], areaWidth, itemColor);
        refreshRow(old);
        cursor = row;
        // The new row's text is already in the buffer, so it only needs darkening.
        dialogDarken(w, 8, listTop + cursor * h, areaWidth, h);
        refreshRow(cursor);
    }

    /** Shows the list from another first item, the thumb following. */
    void scrollTo(int32_t f) {
        // Callers pass f between 0 and count - rows; drawItems and thumbFor depend on that range
        // and do not check it.
        first = f;
        windowFill(window, 8, listTop, areaWidth, rows * h, kColorGrey);
        drawItems();
        if (count > rows) {
            // The thumb is erased at its old position, so this must come before thumbY is
            // recomputed.
            windowFill(window, width - 21, thumbY, kThumbSize, kThumbSize, kColorGrey);
            thumbY = thumbFor(first);
            drawThumb();
        }
        windowDraw(window);
    }

    /** The cursor on the first item starting with the letter, in either case. */
    void jumpToLetter(int32_t letter) {
        int lower = std::tolower(letter);
        for (int32_t i = 0; i < count; ++i) {
            // The cast keeps characters above 127 from reaching tolower as negative values. Null
            // items are passed over.
            if (!items[i] || std::tolower(static_cast<unsigned char>(items[i][0])) != lower) continue;
            // The first item is held to the last full page and the cursor takes up the rest: with
            // 20 items and 8 rows, item 15 gives f = 12 and cursor 3. This needs count > rows,
            // which dialogListAt tests before calling.
            int32_t f = std::min(i, count - rows);
            cursor = i - f;
            scrollTo(f);
            return;
        }
    }
};

/** Builds and draws the chooser's window with the selected item under the cursor; false
 *  when no size fits. */
bool openChooser(ListChooser& c, const char* title, int32_t x, int32_t y, int32_t selected) {
    const int32_t h = c.h;
    int32_t widest = 0;
    for (int32_t i = 0; i < c.count; ++i) widest = std::max(widest, textWidth(c.items[i]));
    const int32_t titleWidth = textWidth(title);
    int32_t innerWidth;
    // The wider of title and items sets the window's width. Items 50 wide under a title of 100
    // give an area of 84, an inner width of 100 and a window of 120; items 100 wide under a title
    // of 50 give 100, 116 and 136.
    if (widest + 16 < titleWidth) {
        c.areaWidth = titleWidth - 16;
        innerWidth = titleWidth;
    } else {
        c.areaWidth = widest;
        innerWidth = widest + 16;
    }
    c.width = innerWidth + 20;
    // Tries the tallest list first and gives up one row at a time until windowCreate accepts the
    // size; rows and height then describe the window that was made.
    for (int32_t rows = kDialogListMostRows; rows >= kDialogListFewestRows && c.window < 0; --rows) {
        c.rows = rows;
        c.height = h * (rows + 3) + 22;
        c.window = windowCreate(x, y, c.width, c.height, kWindowColorDefault, kDialogWindowFlags);
    }
    if (c.window < 0) return false;
    WindowRecord* w = c.record();
    const int32_t W = c.width, H = c.height, R = c.rows, N = c.count;
    // A selection outside the list, or an empty list, falls back to item 0.
    if (selected < 0 || selected >= N) selected = 0;
    // A selection near the end shows the last page with the cursor further down, so no blank rows
    // appear below. With 20 items and 8 rows, item 15 gives first 12 and cursor 3, while item 5
    // gives first 5 and cursor 0. Lists shorter than the page start at 0.
    if (N - selected < R) {
        c.first = std::max(N - R, 0);
        c.cursor = selected - c.first;
    } else {
        c.first = selected;
        c.cursor = 0;
    }
    outlineBlack(w);
    dialogDrawBevel(w, 1, 1, W - 2, H - 2, true);
    windowFill(c.window, 5, 5, W - 11, h + 3, kColorGrey);
    dialogDrawText(w, W / 2 - titleWidth / 2, 8, title, W, kColorText | kTextShadow);
    dialogDrawBevel(w, 5, 5, W - 6, h + 8, false);

    c.listTop = h + 16;
    c.listBottom = c.listTop + R * h;
    const int32_t L = c.listTop, B = c.listBottom;
    windowFill(c.window, 5, L - 2, c.areaWidth + 6, R * h + 2, kColorGrey);
    c.drawItems();
    dialogDrawBevel(w, 5, L - 3, c.areaWidth + 10, B, false);

    const char up[2] = {static_cast<char>(kArrowUp), 0}, down[2] = {static_cast<char>(kArrowDown), 0};
    // The arrow buttons send the cursor keys' codes when pressed, so the loop in dialogListAt
    // handles mouse and keyboard in one place.
    buttonCreateText(c.window, W - 25, L - 3, kNoCode, kNoCode, kKeyUp, kNoCode, up, 0);
    buttonCreateText(c.window, W - 25, B - h - 5, kNoCode, kNoCode, kKeyDown, kNoCode, down, 0);
    // Done sends Escape and so closes the list without a choice; items are chosen by Enter or a
    // press on a row.
    releaseButton(c.window, W / 2 - 32, H - h - 14, "Done", kKeyEsc);
    const int32_t trackTop = L + h + 7, trackHeight = B - L - 2 * h - 15;
    windowFill(c.window, W - 21, trackTop, kThumbSize, trackHeight, kColorGrey);
    // The track gives one code for its whole height; dialogListAt compares the mouse with the
    // thumb to decide the direction.
    buttonCreate(c.window, W - 21, trackTop, kThumbSize, trackHeight, kNoCode, kNoCode, kDialogTrackPress, kNoCode,
                 nullptr, nullptr, nullptr, 0);
    dialogDrawBevel(w, W - 22, L + h + 6, W - 6, B - h - 9, false);
    c.thumbY = c.thumbFor(c.first);
    c.drawThumb();
    // Each visible row gets its own enter and press code, the base plus the row number. Rows below
    // a short list get buttons too, and dialogListAt ignores their codes.
    for (int32_t r = 0; r < R; ++r)
        buttonCreate(c.window, 8, L + r * h, c.areaWidth, h, kDialogRowEnter + r, kNoCode, kDialogRowPress + r, kNoCode,
                     nullptr, nullptr, nullptr, 0);
    buttonCreate(c.window, 0, 0, W, h + 8, kNoCode, kNoCode, kNoCode, kNoCode, nullptr, nullptr, nullptr,
                 kButtonDragsWindow);
    windowDraw(c.window);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Entries.

/** Redraws the line editor's field over a width (the text with its cursor). */
void drawField(int32_t window, const char* text, int32_t x, int32_t y, int32_t width, Pixel ink, Pixel background) {
    WindowRecord* w = windowGet(window);
    if (!w) return;
    const int32_t h = gTextHeight();
    // The width must cover the text drawn before as well as the new one, otherwise remains of a
    // longer text stay visible.
    windowFill(window, x, y, width, h, background);
    dialogDrawText(w, x, y, text, width, ink);
    windowRefreshScreenRect(onScreen(w, x, y, width, h));
}

/** The decimal value of a text of digits with an optional leading "-" (empty and a lone
 *  "-" read as 0); false when it does not fit in 32 bits. */
bool parseNumber(const char* text, int32_t* out) {
    bool negative = *text == '-';
    if (negative) ++text;
    int64_t value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + (*text - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // One more than INT32_MAX is let through because "-2147483648" needs it; the check after
        // the sign is applied rejects it as a positive number.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

/** Message box and question: the window with its text, or -1. */
int32_t openTextBox(const char* text, int32_t x, int32_t y, uint32_t colorWord, int32_t minimumWidth) {
    const int32_t h = gTextHeight();
    // The text has 16 pixels on either side, and the minimum width leaves room for the buttons. A
    // text 100 wide with a minimum of 80 gives 116 + 16 = 132. Three line heights and 16 pixels
    // hold the text and the button row.
    const int32_t W = std::max(textWidth(text) + 16, minimumWidth) + 16, H = 3 * h + 16;
    int32_t window = windowCreate(x, y, W, H, kWindowColorDefault, kDialogWindowFlags);
    if (window < 0) return -1;
    windowDrawFrame(window);
    dialogDrawText(windowGet(window), 16, 8, text, W, colorWord);
    return window;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Drawing helpers.

void dialogDrawBevel(WindowRecord* w, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised) {
    // The edges are inclusive: right and bottom are themselves drawn.
    if (!w || !w->buffer) return;
    const Pixel light = windowColorPixel(kColorLight), dark = windowColorPixel(kColorDark);
    const Pixel topLeft = raised ? light : dark, bottomRight = raised ? dark : light;
    // Top, bottom, left, right: the top-right corner takes the second colour, the
    // bottom-left the first.
    for (int32_t x = left; x <= right; ++x) putPixel(w, x, top, topLeft);
    for (int32_t x = left; x <= right; ++x) putPixel(w, x, bottom, bottomRight);
    for (int32_t y = top; y <= bottom; ++y) putPixel(w, left, y, topLeft);
    for (int32_t y = top; y <= bottom; ++y) putPixel(w, right, y, bottomRight);
}

void dialogDarken(WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!w || !w->buffer) return;
    // The block is cut to the window before the pointer is formed. A block at x = -3 with width 10
    // darkens columns 0 to 6, and one wholly outside does nothing.
    int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    int32_t x1 = std::min(x + width, w->width), y1 = std::min(y + height, w->height);
    if (x0 >= x1 || y0 >= y1) return;
    bufferDarken(w->buffer + y0 * w->width + x0, x1 - x0, y1 - y0, w->width);
}

void dialogDrawText(WindowRecord* w, int32_t x, int32_t y, const char* text, int32_t widthLimit, uint32_t colorWord) {
    if (!w || !w->buffer || !text || !fontsReady() || x < 0 || y < 0) return;
    const uint32_t word = windowTextColor(colorWord);
    // A shadow needs one more pixel to the right and below, so it counts in both the width limit
    // and the height check.
    const int32_t shadow = (word & kTextShadow) ? 1 : 0;
    const int32_t limit = std::min(widthLimit, w->width - x - shadow);
    // Text too wide is cut to the limit, but text that does not fit in height is left out
    // entirely.
    if (limit <= 0 || y + gTextHeight() + shadow > w->height) return;
    // Only the ink and the font's own flags are passed on; flags meant for the window print
    // functions are masked out.
    gTextToBuffer(w->buffer + y * w->width + x, text, limit, w->width, word & (kTextInkMask | kFontFlagBits));
}

// ---------------------------------------------------------------------------------------------
// Dialogs.

int32_t dialogListAt(const char* title, const char* const* items, int32_t count, DialogChoiceFn callback, int32_t x,
                     int32_t y, uint32_t itemColor, int32_t firstSelected) {
    // Gives the chosen index, or -1 when cancelled or not opened. With a callback the list stays
    // open after each choice, and the result is -1 even if items were chosen.
    if (!ready() || (count > 0 && !items)) return -1;
    ListChooser c;
    c.items = items;
    c.count = std::max(count, 0);
    c.itemColor = itemColor;
    c.h = gTextHeight();
    if (!openChooser(c, title ? title : "", x, y, firstSelected)) return -1;
    const int32_t N = c.count, R = c.rows;
    int32_t result = -1;
    bool open = true;
    while (open && windowIsStarted() && c.record()) {
        int32_t code = inputPoll();
        int32_t mx = 0, my = 0;
        mouseGetPosition(&mx, &my);
        if (code == kDialogTrackPress) {
            int32_t thumbTop = c.thumbY + c.record()->rect.top;
            // A press above the thumb pages up, one below pages down, and one on its 15 rows does
            // nothing. With the thumb's top at screen row 100, row 99 pages up, 100 to 114 are
            // ignored and 115 pages down.
            code = my < thumbTop ? kKeyPageUp : my > thumbTop + 14 ? kKeyPageDown : kNoCode;
        }
        const bool rowPress = code >= kDialogRowPress && code < kDialogRowPress + R;
        const bool rowEnter = code >= kDialogRowEnter && code < kDialogRowEnter + R;
        if (code == kKeyEnter || rowPress) {
            // A row press chooses the item under the cursor, not the row number in its code; it
            // relies on the row's enter code having moved the cursor there.
            int32_t chosen = c.first + c.cursor;
            // Nothing to choose when the list is empty.
            if (chosen >= N) continue;
            if (!callback) {
                result = chosen;
                open = false;
            } else {
                callback(items, chosen);
            }
        } else if (code == kKeyEsc) {
            open = false;
        } else if (rowEnter) {
            int32_t row = code - kDialogRowEnter;
            if (row != c.cursor && row < N) c.moveCursor(row);
        } else if (code == kKeyHome) {
            if (c.first > 0) c.scrollTo(0);
        } else if (code == kKeyUp) {
            // The cursor moves within the page first; only at the top row does the list scroll, by
            // one item.
            if (c.cursor > 0)
                c.moveCursor(c.cursor - 1);
            else if (c.first > 0)
                c.scrollTo(c.first - 1);
        } else if (code == kKeyPageUp) {
            if (c.first > 0) c.scrollTo(std::max(0, c.first - R));
        } else if (code == kKeyEnd) {
            // When the whole list fits, N - R is 0 or less and first is 0, so no scroll happens.
            if (N - R > c.first) c.scrollTo(N - R);
        } else if (code == kKeyDown) {
            // The cursor stops at the last row or, in a short list, at the last item; from the
            // last row the list scrolls while items remain below.
            if (c.cursor < R - 1 && c.cursor < N - 1)
                c.moveCursor(c.cursor + 1);
            else if (c.first + R < N)
                c.scrollTo(c.first + 1);
        } else if (code == kKeyPageDown) {
            // Held to the last full page: with 20 items, 8 rows and first 10, the next page starts
            // at 12, not 18.
            if (N - R > c.first) c.scrollTo(std::min(c.first + R, N - R));
        } else if (N > R && code >= 0 && code < 256 && std::isalpha(code)) {
            c.jumpToLetter(code);
        }
    }
    windowDelete(c.window);
    return result;
}

int32_t dialogList(const char* title, const char* const* items, int32_t count, DialogChoiceFn callback, int32_t x,
                   int32_t y, uint32_t itemColor) {
    return dialogListAt(title, items, count, callback, x, y, itemColor, 0);
}

// Edits the text in the caller's buffer, which needs maxLength + 2 bytes for the text, the "_"
// cursor and the terminator. Gives 0 on Enter and -1 on Escape or when the window goes away; the
// edits stay in the buffer in either case.
int dialogEditLine(int32_t window, char* buffer, int32_t maxLength, int32_t x, int32_t y, uint32_t textColor,
                   uint32_t backgroundColor) {
    if (!windowIsStarted() || !fontsReady() || !windowGet(window) || !buffer) return -1;
    const Pixel ink = windowColorPixel(textColor), background = windowColorPixel(backgroundColor);
    int32_t n = static_cast<int32_t>(std::strlen(buffer));
    // A text already longer than the field ends the editor at once, the buffer untouched.
    if (n > maxLength) return 0;
    buffer[n] = '_';
    buffer[n + 1] = '\0';
    int32_t width = gTextWidth(buffer);
    drawField(window, buffer, x, y, width, ink, background);
    bool edited = false;
    int result = -1;
    for (;;) {
        int32_t code = inputPoll();
        // The window may have gone during the poll, so this is tested before the code is used or
        // anything drawn.
        if (!windowIsStarted() || !windowGet(window)) {
            result = -1;
            break;
        }
        if (code == kKeyEsc || code == kKeyEnter) {
            result = code == kKeyEnter ? 0 : -1;
            break;
        }
        if (code == kKeyBackspace) {
            if (n == 0) continue;
            // The first Backspace on an untouched text clears it whole, so a preset can be
            // replaced quickly; after any edit it removes one character.
            n = edited ? n - 1 : 0;
            edited = true;
            buffer[n] = '_';
            buffer[n + 1] = '\0';
            drawField(window, buffer, x, y, width, ink, background);  // over the old, wider text
            width = gTextWidth(buffer);
            continue;
        }
        // Enter, Escape and Backspace were dealt with above; other codes from 1 to 255 go in as
        // characters while there is room, and larger key codes are ignored.
        if (code >= 1 && code <= 255 && n < maxLength) {
            buffer[n++] = static_cast<char>(code);
            buffer[n] = '_';
            buffer[n + 1] = '\0';
            edited = true;
            // The text has grown, so the new width is measured before drawing; Backspace does it
            // the other way round.
            width = gTextWidth(buffer);
            drawField(window, buffer, x, y, width, ink, background);
        }
    }
    buffer[n] = '\0';  // the cursor goes
    return result;
}

// Wraps dialogEditLine in a window with prompt and buttons and passes on its result. The buffer
// needs maxLength + 2 bytes here too.
int dialogTextEntry(char* buffer, int32_t maxLength, const char* prompt, int32_t x, int32_t y) {
    if (!ready() || !buffer) return -1;
    if (!prompt) prompt = "";
    const int32_t h = gTextHeight();
    // A field wider than any screen gives no window (and no overflow on the way).
    const int64_t field = int64_t{gTextMaxWidth()} * (int64_t{maxLength} + 1);
    const int32_t W = static_cast<int32_t>(
        std::clamp<int64_t>(std::max<int64_t>(textWidth(prompt) + 12, field) + 16, kMinDialogWidth, kVideoMaxWidth + 1));
    const int32_t H = 5 * h + 16;
    int32_t window = windowCreate(x, y, W, H, kWindowColorDefault, kDialogWindowFlags);
    if (window < 0) return -1;
    windowDrawFrame(window);
    WindowRecord* w = windowGet(window);
    windowFill(window, 14, h + 14, W - 28, h + 2, kColorGrey);
    dialogDrawText(w, 8, 8, prompt, W, kColorHighlight);
    dialogDrawBevel(w, 14, h + 14, W - 14, 2 * h + 16, false);
    // The buttons send the codes of Enter and Escape, which dialogEditLine reads from inputPoll
    // like the keys themselves.
    releaseButton(window, W / 2 - 72, H - h - 14, "Done", kKeyEnter);
    releaseButton(window, W / 2 + 8, H - h - 14, "Cancel", kKeyEsc);
    windowDraw(window);
    int result = dialogEditLine(window, buffer, maxLength, 16, h + 16, kColorText, kColorGrey);
    windowDelete(window);
    return result;
}

int dialogNumberEntry(int32_t* value, int32_t minimum, int32_t maximum, int startEmpty, const char* prompt,
                      int32_t x, int32_t y) {
    if (!ready() || !value || maximum < minimum) return -1;
    if (!prompt) prompt = "";
    *value = std::clamp(*value, minimum, maximum);
    // The starting value after clamping, put back whenever an entry is rejected, so the caller's
    // value ends up within the range.
    const int32_t fallback = *value;
    const bool negativeAllowed = minimum < 0;

    char scratch[kNumberScratchBytes];
    std::snprintf(scratch, sizeof scratch, "%d", minimum);
    int32_t digits = static_cast<int32_t>(std::strlen(scratch));
    std::snprintf(scratch, sizeof scratch, "%d", maximum);
    // The longer of the two limits plus one place for the cursor. For -5 to 100 the lengths are 2
    // and 3, so digits is 4 and at most 3 characters can be typed.
    digits = 1 + std::max(digits, static_cast<int32_t>(std::strlen(scratch)));
    const int32_t h = gTextHeight();
    const int32_t fieldWidth = gTextMaxWidth() * digits;
    const int32_t W = std::max(std::max(textWidth(prompt), fieldWidth) + 16, kMinDialogWidth);
    const int32_t H = 5 * h + 16;
    const int32_t fieldX = (W - fieldWidth) / 2, fieldY = h + 14, fieldHeight = h + 2;

    // The text of D - 1 characters at most, the cursor and the terminator.
    auto* text = static_cast<char*>(memAlloc(static_cast<size_t>(digits) + 2));
    auto* message = static_cast<char*>(memAlloc(kMessageBytes));
    // The window is created only when both blocks were allocated, so one failure path serves all
    // three steps.
    int32_t window = text && message ? windowCreate(x, y, W, H, kWindowColorDefault, kDialogWindowFlags) : -1;
    if (window < 0) {
        memFree(text);
        memFree(message);
        return -1;
    }
    windowDrawFrame(window);
    WindowRecord* w = windowGet(window);
    windowFill(window, fieldX, fieldY, fieldWidth, fieldHeight, kColorGrey);
    windowPrint(window, prompt, W - 16, 8, 8, kColorHighlight | kPrintClipWidth);
    dialogDrawBevel(w, fieldX - 2, fieldY - 2, fieldX + fieldWidth + 1, fieldY + fieldHeight - 1, false);
    releaseButton(window, W / 2 - 72, H - h - 14, "Done", kKeyEnter);
    releaseButton(window, W / 2 + 16, H - h - 14, "Cancel", kKeyEsc);
    std::snprintf(message, kMessageBytes, "Please enter a number between %d and %d.", minimum, maximum);
    windowDraw(window);

    // Puts the cursor after the n characters and redraws the whole field. It writes up to text[n +
    // 1], which fits the block because n stays at digits - 1 or less.
    auto show = [&](int32_t n) {
        text[n] = '_';
        text[n + 1] = '\0';
        windowFill(window, fieldX, fieldY, fieldWidth, fieldHeight, kColorGrey);
        windowPrint(window, text, fieldWidth, fieldX, fieldY, kColorText | kPrintNoClear);
        windowDrawRect(window, ScreenRect{fieldX, fieldY, fieldX + fieldWidth, fieldY + h});
    };
    int result = -1;
    bool asking = true;
    while (asking) {
        // Each pass of the outer loop is one attempt at an entry; Escape or a lost window restores
        // the value the attempt began with.
        const int32_t passStart = *value;
        int32_t n = 0;
        // With startEmpty the field begins blank on each attempt. Enter on a blank field reads as
        // 0, which is accepted if the range includes 0.
        if (!startEmpty) {
            std::snprintf(text, static_cast<size_t>(digits) + 1, "%d", *value);
            n = static_cast<int32_t>(std::strlen(text));
        }
        show(n);
        bool edited = false;
        for (;;) {
            int32_t code = inputPoll();
            if (!windowIsStarted() || !windowGet(window)) {
                *value = passStart;
                asking = false;
                break;
            }
            if (code == kKeyEsc) {
                *value = passStart;
                asking = false;
                break;
            }
            if (code == kKeyEnter) {
                // Replaces the cursor character, which parseNumber would reject as a non-digit.
                text[n] = '\0';
                int32_t typed = 0;
                bool fits = parseNumber(text, &typed);
                if (fits) *value = typed;
                // A rejected entry shows the range message, and since asking stays true the outer
                // loop starts another attempt from the fallback value.
                if (!fits || typed < minimum || typed > maximum) {
                    dialogMessage(message, x - 70, y + 100, kColorRed);
                    *value = fallback;
                } else {
                    result = 0;
                    asking = false;
                }
                break;
            }
            bool digit = code >= '0' && code <= '9';
            // A minus sign is taken only as the first character and only when the range reaches
            // below 0.
            bool minus = code == '-' && n == 0 && negativeAllowed;
            if ((digit || minus) && n < digits - 1) {
                text[n++] = static_cast<char>(code);
                edited = true;
                show(n);
            } else if (code == kKeyBackspace && n > 0) {
                n = edited ? n - 1 : 0;
                edited = true;
                show(n);
            } else if (code == kKeyLeft && n > 0) {
                // Left removes the last character even from an untouched text, where Backspace
                // would clear it whole.
                --n;
                edited = true;
                show(n);
            }
        }
    }
    windowDelete(window);
    memFree(message);
    memFree(text);
    return result;
}

// Waits until the message is closed. Gives 0 afterwards, or -1 at once when the window could not
// be made.
int dialogMessage(const char* text, int32_t x, int32_t y, uint32_t colorWord) {
    if (!ready()) return -1;
    int32_t window = openTextBox(text ? text : "", x, y, colorWord, 80);
    if (window < 0) return -1;
    const int32_t W = windowGetWidth(window), H = windowGetHeight(window), h = gTextHeight();
    releaseButton(window, W / 2 - 32, H - h - 14, "Done", kKeyEsc);
    windowDraw(window);
    waitFor({kKeyEsc});
    windowDelete(window);
    return 0;
}

// Gives 1 for yes, 0 for no or Escape, and -1 when the question could not be shown; callers must
// compare with 1, since -1 also counts as true.
int dialogYesNo(const char* text, int32_t x, int32_t y, uint32_t colorWord) {
    if (!ready()) return -1;
    int32_t window = openTextBox(text ? text : "", x, y, colorWord, 144);
    if (window < 0) return -1;
    const int32_t W = windowGetWidth(window), H = windowGetHeight(window), h = gTextHeight();
    releaseButton(window, W / 2 - 64, H - h - 14, "Yes", kAnswerYes);
    releaseButton(window, W / 2 + 16, H - h - 14, "No", kAnswerNo);
    windowDraw(window);
    int32_t code = waitFor({kKeyEnter, kKeySpace, kAnswerYes, kAnswerYesUpper, kKeyEsc, kAnswerNo, kAnswerNoUpper});
    windowDelete(window);
    return code == kKeyEnter || code == kKeySpace || code == kAnswerYes || code == kAnswerYesUpper ? 1 : 0;
}

int dialogTextList(const char* title, const char* const* lines, int32_t count, int32_t x, int32_t y,
                   uint32_t lineColor, const char* secondLabel) {
    if (!ready() || (count > 0 && !lines)) return -1;
    if (!title) title = "";
    count = std::max(count, 0);
    const int32_t h = gTextHeight();
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i) widest = std::max(widest, textWidth(lines[i]));
    // Tested before the height is computed, which keeps a huge count out of the multiplication.
    if (count > videoScreenHeight()) return -1;  // more lines than any window holds
    const int32_t H = h * (count + 3) + 28;
    int32_t W = std::max(widest + 16, textWidth(title) + 16) + 16;
    // A box reaching past the right edge is narrowed, not moved: at x = 500 on a screen 640 wide,
    // a width of 200 becomes 140.
    if (x + W > videoScreenWidth()) W = videoScreenWidth() - x;
    int32_t window = windowCreate(x, y, W, H, kWindowColorDefault, kDialogWindowFlags);
    if (window < 0) return -1;
    windowDrawFrame(window);
    WindowRecord* w = windowGet(window);
    dialogDrawText(w, 8, 8, title, W, kColorText | kTextShadow);
    windowFill(window, 12, h + 13, W - 24, h * count + 7, kColorGrey);
    // Lines longer than a box cut at the screen's edge are clipped to the window.
    windowPrintLines(window, lines, count, 0, 16, h + 16, lineColor | kPrintClipWidth);
    dialogDrawBevel(w, 12, h + 13, W - 12, h * (count + 1) + 20, false);
    const int32_t buttonY = H - h - 14;
    // The second button's position depends on its label's width, so that it ends left of the
    // middle; its code makes the result 1, and Done makes it 0.
    if (secondLabel) {
        releaseButton(window, W / 2 - textWidth(secondLabel) - 32, buttonY, secondLabel, kDialogSecondButton);
        releaseButton(window, W / 2 + 16, buttonY, "Done", kKeyEsc);
    } else {
        releaseButton(window, W / 2 - 32, buttonY, "Done", kKeyEsc);
    }
    windowDraw(window);
    int32_t code = waitFor({kKeyEsc, kDialogSecondButton});
    windowDelete(window);
    return code == kDialogSecondButton ? 1 : 0;
}

int32_t windowPopupList(const char* const* lines, int32_t count, int32_t x, int32_t y, uint32_t textColor,
                        uint32_t windowColor, ScreenRect* listRect) {
    return menuOpenList(lines, count, x, y, textColor, windowColor, listRect);
}

int32_t windowPopupSelect(int32_t listWindow, const ScreenRect& listRect, const char* const* lines, int32_t count,
                          uint32_t textColor, uint32_t backgroundColor, MenuBar* bar, int32_t menu) {
    return menuRun(listWindow, listRect, lines, count, textColor, backgroundColor, bar, menu, nullptr);
}

int32_t dialogPopupList(const char* const* lines, int32_t count, int32_t x, int32_t y, uint32_t textColor) {
    if (!ready()) return -1;
    // Filled in by windowPopupList and needed by windowPopupSelect to know where the list lies.
    ScreenRect rect{};
    int32_t window = windowPopupList(lines, count, x, y, textColor, kColorGrey, &rect);
    if (window < 0) return -1;
    return windowPopupSelect(window, rect, lines, count, textColor, kColorGrey, nullptr, 0);
}

#endif
