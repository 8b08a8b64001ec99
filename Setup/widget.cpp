// The installer's small widgets that draw into library windows.
#include "Setup/widget.h"

#include <algorithm>
#include <cstring>

#include "Setup/image.h"
#include "Setup/keycodes.h"
#include "Setup/memdbg.h"
#include "Setup/window.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/keyboard.h"
#include "VRK/memory.h"
#include "VRK/window.h"
#include "platform/systime.h"

namespace {

// Draws text fields, a one-line text editor and a picture-based progress bar into library window
// buffers. Fields live in a table that grows by one and reuses released entries; the editor keeps
// a single state record that names one field and scrolls the caller's text through it. editStart
// must come first: it fills that record, editKey then changes the buffer and has editRedraw
// repaint the visible part, and editStop releases the field and empties the record. The bar has
// its own record, filled by statusBarCreate and painted at each update, with the instProgress
// functions on top.
constexpr int32_t kFirstPrintable = 32, kLastPrintable = 127;
constexpr const char* kProgressName = "Progress";

TextField* gFields = nullptr;  // growable table, id = index + 1
int32_t gFieldCount = 0;
EditState gEdit{};
StatusBar gBar{};
float gProgressShown = 0.0f;  // the fraction of the previous progress update

// Turns an id into its record; zero, negative, too large and released ids all give null. The
// pointer holds only until fieldCreate grows the table, because the reallocation can move it.
TextField* field(int32_t id) {
    if (id < 1 || id > gFieldCount || !gFields[id - 1].inUse) return nullptr;
    return &gFields[id - 1];
}

// Runs f with a font selected; the previous font comes back afterwards.
template <typename F>
void withFont(int32_t font, F f) {
    const int previous = fontGetCurrent();
    fontSet(font);
    f();
    fontSet(previous);
}

// The cast keeps characters above 127 from reaching the width function as negative numbers where
// char is signed.
int32_t advance(char c) { return gTextCharWidth(static_cast<unsigned char>(c)) + gTextSpacing(); }

// Pixel width of the characters from..to-1, spacing included; 0 when from is not below to. The
// result depends on the selected font, so callers run it inside withFont.
int32_t advanceOf(const char* text, int32_t from, int32_t to) {
    int32_t w = 0;
    for (int32_t i = from; i < to; ++i) w += advance(text[i]);
    return w;
}

void freeSaved() {
    if (gEdit.saved) INST_FREE(gEdit.saved);
    gEdit.saved = nullptr;
}

// A copy of the edited text (maximum + 1 bytes), or none for an empty text.
void saveText() {
    freeSaved();
    if (!gEdit.buffer || !gEdit.buffer[0]) return;
    gEdit.saved = static_cast<char*>(INST_CALLOC(static_cast<size_t>(gEdit.maximum) + 1, 1));
    std::memcpy(gEdit.saved, gEdit.buffer, static_cast<size_t>(gEdit.maximum) + 1);
}

void freeBarPictures() {
    if (gBar.empty) INST_FREE(gBar.empty);
    if (gBar.full) INST_FREE(gBar.full);
    gBar.empty = gBar.full = nullptr;
}

// Paints the whole empty picture first and then the left part of the full one over it, so a bar
// that shrinks shows empty again on its right.
void drawBar() {
    if (!gBar.active) return;
    winCopyIntoWindow(gBar.libWindow, gBar.empty, gBar.width, gBar.x, gBar.y, gBar.width, gBar.height);
    // statusBarSet stores its widths unchecked, so the limit is applied here, before the width is
    // used to read from the picture.
    const int32_t filled = std::clamp(gBar.filled, 0, gBar.width);
    if (filled > 0) winCopyIntoWindow(gBar.libWindow, gBar.full, gBar.width, gBar.x, gBar.y, filled, gBar.height);
    windowDrawRect(gBar.libWindow, ScreenRect{gBar.x, gBar.y, gBar.x + gBar.width, gBar.y + gBar.height});
}

// A fraction kept within 0..1; anything else (not a number) is 0.
float clampFraction(float f) { return f >= 0.0f ? std::min(f, 1.0f) : 0.0f; }

}  // namespace

// Takes the first released entry, or adds one at the end when all are in use. With entries 1 and 3
// in use and 2 released, the new field gets id 2, so an old id can come to mean another field.
int32_t fieldCreate(int32_t libraryWindow, int32_t x, int32_t y, int32_t width, int32_t font, int32_t alignment,
                    uint32_t colour, uint32_t background) {
    int32_t index = 0;
    while (index < gFieldCount && gFields[index].inUse) ++index;
    if (index == gFieldCount) {
        // Growing can move the table, so pointers from fieldGet must not be kept across a call of
        // fieldCreate.
        gFields = static_cast<TextField*>(INST_REALLOC(gFields, sizeof(TextField) * (gFieldCount + 1)));
        ++gFieldCount;
    }
    TextField& f = gFields[index];
    // The shadow needs one more column and row: a width of 200 becomes 201, and the background
    // fill then covers the shadow as well.
    const int32_t shadow = (colour & kWinTextShadow) ? 1 : 0;
    int32_t lineHeight = 0;
    withFont(font, [&] { lineHeight = gTextHeight(); });
    f = TextField{libraryWindow, 1, x, y, width + shadow, lineHeight + shadow, alignment, colour,
                  static_cast<uint8_t>(background & 0xFF), font};
    return index + 1;
}

int32_t winCreateField(int32_t x, int32_t y, int32_t width, int32_t font, int32_t alignment, uint32_t colour,
                       uint32_t background) {
    const int32_t window = winGetLibWindow();
    if (window < 0) return -1;
    return fieldCreate(window, x, y, width, font, alignment, colour, background);
}

int fieldDrawPart(int32_t id, const char* text, int32_t length) {
    const TextField* f = field(id);
    if (!f || !text) return 0;
    windowFill(f->libWindow, f->x, f->y, f->width, f->height, f->background);
    // The transparent flag is forced because the background was just filled; the print then sets
    // only the text's own pixels. The bottom limit is the window's height, so a field whose line
    // would run past the window prints nothing.
    withFont(f->font, [&] {
        winPrintLine(f->libWindow, text, length, f->width, windowGetHeight(f->libWindow), f->x, f->y,
                     f->colour | kWinTextTransparent, f->alignment);
    });
    return 1;
}

int fieldDrawText(int32_t id, const char* text) {
    return fieldDrawPart(id, text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

int fieldRefresh(int32_t id) {
    const TextField* f = field(id);
    if (!f) return 0;
    // The height is that of the font selected at the time of the call; editRedraw calls this
    // inside withFont, so there it is the field's own font.
    windowDrawRect(f->libWindow, ScreenRect{f->x, f->y, f->x + f->width, f->y + gTextHeight()});
    return 1;
}

int fieldRelease(int32_t id) {
    TextField* f = field(id);
    if (!f) return 0;
    f->inUse = 0;
    return 1;
}

const TextField* fieldGet(int32_t id) { return field(id); }

void widgetsReleaseWindow(int32_t libraryWindow) {
    for (int32_t i = 0; i < gFieldCount; ++i)
        if (gFields[i].inUse && gFields[i].libWindow == libraryWindow) gFields[i].inUse = 0;
}

// Marks the entries released but keeps the table's memory for new fields.
void widgetsInit() {
    for (int32_t i = 0; i < gFieldCount; ++i) gFields[i].inUse = 0;
    freeBarPictures();
    gBar = StatusBar{};
}

void widgetsExit() {
    // The edit ends before the table is freed, because editStop still redraws and releases its
    // field through that table.
    editStop();
    if (gFields) INST_FREE(gFields);
    gFields = nullptr;
    gFieldCount = 0;
    freeBarPictures();
    gBar = StatusBar{};
}

// The buffer must hold maximumLength + 1 bytes: saveText reads them all, and a full text puts its
// terminator in the last one.
void editStart(int32_t fieldId, char* buffer, int32_t maximumLength, EditKeyCallback callback, int ownPolling) {
    if (gEdit.active || !buffer || maximumLength < 0) return;
    gEdit.field = fieldId;
    gEdit.buffer = buffer;
    gEdit.maximum = maximumLength;
    gEdit.callback = callback;
    gEdit.ownPolling = ownPolling != 0;
    gEdit.length = gEdit.cursor = static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(maximumLength)));
    gEdit.first = 0;
    gEdit.shown = gEdit.length;
    gEdit.active = true;
    gEdit.cursorVisible = false;
    gEdit.lastToggle = sysTicks();
    saveText();
    // The scrolling in editRedraw measures from the field's left edge, so the field is switched to
    // left alignment whatever it was created with.
    if (TextField* f = field(fieldId)) f->alignment = kWinAlignLeft;
    fieldDrawText(fieldId, buffer);
    if (gEdit.ownPolling) inputAddBackgroundProcess(editPollKey);
    editRedraw();
}

// Applies one code to the buffer and then repaints. Even a call without a key gives the cursor a
// chance to blink and runs the callback; codes that change nothing return before the repaint.
void editKey(int32_t code) {
    if (!gEdit.active) return;
    editDrawCursor();
    if (gEdit.callback) gEdit.callback();
    if (code == kCodeNone) return;
    char* text = gEdit.buffer;
    if (code == kCodeEsc) {
        // Without a saved copy the text was empty at the last save, so undoing means clearing.
        // Both branches write maximum bytes and leave the byte at index maximum alone.
        if (gEdit.saved)
            std::memcpy(text, gEdit.saved, static_cast<size_t>(gEdit.maximum));
        else
            std::memset(text, 0, static_cast<size_t>(gEdit.maximum));
        gEdit.cursor = 0;
        gEdit.length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(gEdit.maximum)));
    } else if (code == kCodeEnter) {
        saveText();
    } else if (code == kCodeMouseOnly) {
        editDrawCursor();
        return;
    } else if (code >= kFirstPrintable && code <= kLastPrintable) {
        // A full text ignores further characters. Otherwise the tail moves right by one and the
        // terminator is written anew: inserting X at cursor 1 of "abc" moves "bc" and gives
        // "aXbc", with length 4 and cursor 2.
        if (gEdit.length < gEdit.maximum) {
            std::memmove(text + gEdit.cursor + 1, text + gEdit.cursor,
                         static_cast<size_t>(gEdit.length - gEdit.cursor));
            text[gEdit.cursor] = static_cast<char>(code);
            ++gEdit.cursor;
            text[++gEdit.length] = '\0';
        }
    } else if (code == kCodeHome) {
        gEdit.cursor = 0;
    } else if (code == kCodeEnd) {
        gEdit.cursor = gEdit.length;
    } else if (code == kCodeLeft) {
        gEdit.cursor = std::max(gEdit.cursor - 1, 0);
    } else if (code == kCodeRight) {
        gEdit.cursor = std::min(gEdit.cursor + 1, gEdit.length);
    } else if (code == kCodeDelete) {
        if (gEdit.cursor < gEdit.length) {
            // The count includes the terminator: for "abc" with the cursor at 1, two bytes move
            // ("c" and the zero), leaving "ac".
            std::memmove(text + gEdit.cursor, text + gEdit.cursor + 1,
                         static_cast<size_t>(gEdit.length - gEdit.cursor));
            --gEdit.length;
        }
    } else if (code == kCodeBackspace) {
        if (gEdit.length > 0 && gEdit.cursor > 0) {
            // The extra byte is the terminator, which moves left together with the tail.
            std::memmove(text + gEdit.cursor - 1, text + gEdit.cursor,
                         static_cast<size_t>(gEdit.length - gEdit.cursor) + 1);
            --gEdit.cursor;
            --gEdit.length;
        }
    } else {
        editDrawCursor();
        return;
    }
    editRedraw();
}

void editKeyFromCaller(int32_t code) { editKey(code); }

void editPollKey() {
    if (gEdit.active && keyboardPendingCount() > 0) editKey(keyboardGetKey());
}

// Chooses the first visible character so that the cursor stays in view, then draws from there and
// copies the field to the screen. first carries over between calls, so the view moves only when
// the cursor leaves it.
void editRedraw() {
    TextField* f = field(gEdit.field);
    if (!gEdit.active || !f) return;
    const char* text = gEdit.buffer;
    withFont(f->font, [&] {
        if (gEdit.cursor < gEdit.first) {
            gEdit.first = gEdit.cursor;
            f->alignment = kWinAlignLeft;
            gEdit.shown = gEdit.length - gEdit.first;
            fieldDrawText(gEdit.field, text + gEdit.first);
        } else {
            const int32_t w = advanceOf(text, gEdit.first, gEdit.cursor);
            if (w > f->width) {
                // Drops characters from the left until the text before the cursor fits. With a
                // field 100 wide, 112 pixels before the cursor and 8 per character, two characters
                // go (12, 4, -4). Only the text up to the cursor is drawn then.
                int32_t excess = w - f->width;
                while (excess > 0 && gEdit.first < gEdit.cursor) excess -= advance(text[gEdit.first++]);
                gEdit.shown = gEdit.cursor - gEdit.first;
                fieldDrawPart(gEdit.field, text + gEdit.first, gEdit.shown);
            } else if (w == 0 && gEdit.cursor != 0) {
                // The cursor stands on the first visible character with text hidden to its left,
                // so the view steps back: cursor and first at 20 give a new first of 4.
                gEdit.first = std::max(gEdit.cursor - kEditBackStep, 0);
                gEdit.shown = gEdit.length - gEdit.first;
                fieldDrawText(gEdit.field, text + gEdit.first);
            } else {
                gEdit.shown = gEdit.length - gEdit.first;
                fieldDrawText(gEdit.field, text + gEdit.first);
            }
        }
        fieldRefresh(gEdit.field);
    });
}

// Paints a one-pixel column in the text colour or, in the hidden half of the blink, in the
// background colour. It writes straight into the window buffer, hence the checks on x and y below.
void editDrawCursor() {
    const TextField* f = field(gEdit.field);
    if (!gEdit.active || !f) return;
    if (sysTicks() - gEdit.lastToggle >= kEditBlinkMs) {
        gEdit.cursorVisible = !gEdit.cursorVisible;
        gEdit.lastToggle = sysTicks();
    }
    withFont(f->font, [&] {
        const int32_t s = gTextSpacing();
        int32_t x = f->x;
        if (f->alignment == kWinAlignLeft)
            x = f->x - s + advanceOf(gEdit.buffer, gEdit.first, gEdit.cursor);
        else if (f->alignment == kWinAlignRight)
            x = f->x + f->width - 1 - advanceOf(gEdit.buffer, gEdit.cursor, gEdit.first + gEdit.shown);
        const int32_t lineHeight = gTextHeight();
        uint8_t* buffer = windowGetBuffer(f->libWindow);
        const int32_t width = windowGetWidth(f->libWindow), height = windowGetHeight(f->libWindow);
        if (!buffer || x < 0 || x >= width) return;
        const uint8_t colour = gEdit.cursorVisible ? static_cast<uint8_t>(f->colour & 0xFF) : f->background;
        for (int32_t y = f->y; y < f->y + lineHeight; ++y)
            if (y >= 0 && y < height) buffer[y * width + x] = colour;
        windowDrawRect(f->libWindow, ScreenRect{x, f->y, x, f->y + lineHeight - 1});
    });
}

// The steps before the reset need the state: the redraw paints over the cursor and works only
// while active is set, and the field id, the polling flag and the saved copy are lost once the
// record is cleared.
void editStop() {
    if (!gEdit.active) return;
    editRedraw();
    fieldRelease(gEdit.field);
    if (gEdit.ownPolling) inputRemoveBackgroundProcess(editPollKey);
    freeSaved();
    gEdit = EditState{};
}

const EditState* editGetState() { return &gEdit; }

// An existing bar is dropped before the new pictures load, so a failed call leaves no bar at all.
int statusBarCreate(int32_t libraryWindow, const char*, const char* fullPicture, const char* emptyPicture, int32_t x,
                    int32_t y) {
    freeBarPictures();
    gBar = StatusBar{};
    int32_t fullWidth = 0, fullHeight = 0, emptyWidth = 0, emptyHeight = 0;
    gBar.full = imageLoad(fullPicture, &fullWidth, &fullHeight);
    gBar.empty = imageLoad(emptyPicture, &emptyWidth, &emptyHeight);
    if (!gBar.full || !gBar.empty || fullWidth != emptyWidth || fullHeight != emptyHeight) {
        // One picture may have loaded without the other; this frees whichever is there.
        freeBarPictures();
        debugPrint("status bar dimensions not the same\n");
        return 0;
    }
    ScreenRect rect{0, 0, 0, 0};
    winGetRect(&rect);
    gBar.width = fullWidth;
    gBar.height = fullHeight;
    // In a window starting at 0 with rect.right 639 and rect.bottom 479, a 300 x 20 picture placed
    // by -1, -1 goes to x 169 and y 409.
    gBar.x = x == -1 ? (rect.right - fullWidth) / 2 : x;
    gBar.y = y == -1 ? rect.bottom - fullHeight - kStatusBarBottomGap : y;
    gBar.libWindow = libraryWindow;
    gBar.active = true;
    return 1;
}

// Fractions become whole pixels, rounded down: 0.25 of a bar 250 wide is 62. The target is stored
// but not drawn.
void statusBarUpdate(const char*, float shownFraction, float targetFraction) {
    if (!gBar.active) return;
    gBar.filled = static_cast<int32_t>(clampFraction(shownFraction) * static_cast<float>(gBar.width));
    gBar.target = static_cast<int32_t>(clampFraction(targetFraction) * static_cast<float>(gBar.width));
    drawBar();
}

void statusBarSet(const char*, int32_t filledWidth, int32_t targetWidth) {
    if (!gBar.active) return;
    gBar.filled = filledWidth;
    gBar.target = targetWidth;
    drawBar();
}

void statusBarDelete(const char*) {
    freeBarPictures();
    gBar = StatusBar{};
}

const StatusBar* statusBarGet() { return &gBar; }

int instProgressCreate(const char* emptyPicture, const char* fullPicture, int32_t x, int32_t y) {
    if (!emptyPicture || !*emptyPicture || !fullPicture || !*fullPicture) return 0;
    gProgressShown = 0.0f;
    if (!statusBarCreate(winGetLibWindow(), kProgressName, fullPicture, emptyPicture, x, y)) return 0;
    statusBarUpdate(kProgressName, 0.0f, 0.0f);
    return 1;
}

// With a total of 200, calls with 50 and then 100 draw the bar at 0 and then at 0.25, while the
// targets are 0.25 and 0.5.
void instProgressSet(uint32_t done, int32_t total) {
    // Nothing to copy counts as all done.
    const float fraction = total > 0 ? clampFraction(static_cast<float>(done) / static_cast<float>(total)) : 1.0f;
    statusBarUpdate(kProgressName, gProgressShown, fraction);
    gProgressShown = fraction;
}

void instProgressDelete() {
    statusBarDelete(kProgressName);
    winDraw();
}
