/** @file widget.h The installer's small widgets that draw into library windows: text fields
 *  (one line of text with its own font, colours and alignment, addressed by a 1-based id that
 *  a released field gives to the next one made), the single-line editor that works on one
 *  field at a time (cursor blinking every 500 ms on the platform clock, the shown part
 *  scrolled to keep the cursor inside the field, Esc back to the text saved at the start or
 *  at the last Enter), and the one progress bar made of an empty and a full picture. The
 *  options panel edits its folder with a field and the editor; the copy step shows its
 *  progress through instProgressCreate, instProgressSet and instProgressDelete. Main
 *  thread. */
#pragma once
#include <cstdint>

struct TextField {
    int32_t libWindow;
    int32_t inUse;
    int32_t x, y;
    int32_t width, height;  // one more each with the shadow flag
    int32_t alignment;      // kWinAlignLeft, kWinAlignRight, kWinAlignCentre
    uint32_t colour;        // palette index plus text flags
    uint8_t background;
    int32_t font;
};

using EditKeyCallback = void (*)();

struct EditState {
    int32_t field;
    char* buffer;  // the caller's, maximum + 1 bytes, zero beyond the text
    int32_t maximum;
    int32_t cursor, length;
    int32_t first, shown;  // first shown character and the number shown
    EditKeyCallback callback;
    char* saved;  // owned; null when the text was empty
    bool ownPolling;
    bool active;
    bool cursorVisible;
    uint32_t lastToggle;
};

struct StatusBar {
    bool active;
    uint8_t* empty;  // owned, width x height
    uint8_t* full;   // owned
    int32_t libWindow;
    int32_t x, y, width, height;
    int32_t filled, target;
};

constexpr uint32_t kEditBlinkMs = 500;
/** Characters shown again before the cursor when it reaches the left edge of a scrolled view. */
constexpr int32_t kEditBackStep = 16;
/** The progress bar's distance above the window's bottom when its y is -1. */
constexpr int32_t kStatusBarBottomGap = 50;

/** A field on a library window; its id (1-based). */
int32_t fieldCreate(int32_t libraryWindow, int32_t x, int32_t y, int32_t width, int32_t font, int32_t alignment,
                    uint32_t colour, uint32_t background);
/** The same on the current installer window; -1 without one. */
int32_t winCreateField(int32_t x, int32_t y, int32_t width, int32_t font, int32_t alignment, uint32_t colour,
                       uint32_t background);
/** Fills the field with its background and draws the text (or its first length
 *  characters); 1, or 0 for a bad id or a released field. */
int fieldDrawText(int32_t id, const char* text);
int fieldDrawPart(int32_t id, const char* text, int32_t length);
/** Copies the field's rectangle to the screen; 1 or 0. */
int fieldRefresh(int32_t id);
int fieldRelease(int32_t id);
/** The record of a field in use, or null. */
const TextField* fieldGet(int32_t id);
/** Releases every field of a library window (its installer window is deleted). */
void widgetsReleaseWindow(int32_t libraryWindow);
/** Forgets every field and the progress bar; widgetsExit frees them (program end). */
void widgetsInit();
void widgetsExit();

/** Starts editing a field's text in buffer (ignored while an edit runs); with ownPolling
 *  the editor reads keys itself as an input background process. */
void editStart(int32_t fieldId, char* buffer, int32_t maximumLength, EditKeyCallback callback, int ownPolling);
/** One input code (-1 none, -2 mouse activity only). */
void editKey(int32_t code);
void editKeyFromCaller(int32_t code);
/** The background process of own polling: the next code of the library's key queue. */
void editPollKey();
void editRedraw();
void editDrawCursor();
/** Ends the edit: the field is released, the text stays in the caller's buffer. */
void editStop();
/** The editor's state (tests and the panels' checks). */
const EditState* editGetState();

/** The bar from two pictures of the same size at (x, y) of a library window (-1: centred,
 *  and 50 pixels above the window's bottom); 1, or 0 (nothing shown) when a picture does not
 *  load or the sizes differ. The name is not used. */
int statusBarCreate(int32_t libraryWindow, const char* name, const char* fullPicture, const char* emptyPicture,
                    int32_t x, int32_t y);
/** Fractions of the width: shown filled, and the target (stored). */
void statusBarUpdate(const char* name, float shownFraction, float targetFraction);
void statusBarSet(const char* name, int32_t filledWidth, int32_t targetWidth);
void statusBarDelete(const char* name);
const StatusBar* statusBarGet();

/** The copy step's progress bar "Progress" on the current window, drawn empty; 1, or 0
 *  when a picture name is missing or the bar cannot be made. */
int instProgressCreate(const char* emptyPicture, const char* fullPicture, int32_t x, int32_t y);
/** Shows the fraction of the previous call and keeps done / total for the next one (the
 *  bar runs one update behind). */
void instProgressSet(uint32_t done, int32_t total);
/** Removes the bar and copies the current window to the screen. */
void instProgressDelete();
