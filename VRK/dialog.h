/** @file dialog.h Stock dialogs of the installer's build of the library (VRK_SETUP_BUILD):
 *  a scrolling list chooser, text and number entries, a message box, a yes/no question, a
 *  text list box and a popup list; beside them window menu bars and the scrolling debug
 *  window that the debug output writes into. Each dialog is a window of the window manager
 *  (stay-on-top and modal) drawn in the interface colours and the current font, whose
 *  buttons deliver their codes through inputPoll; it runs its own input loop, deletes its
 *  window and returns. While the window manager is not started every dialog,
 *  debugWindowPrint, menuBarCreate and menuBarAddMenu answer -1 at once. Main thread only.
 *
 *  Colour words (item, line, text and title colours): when bits 8 to 15 are zero the low
 *  byte is a palette index; otherwise the low 16 bits are a colour value (such as
 *  kColorText) and the upper 16 bits text flags (0x10000 drop shadow, 0x2000000
 *  transparent text). Item and line texts stay the caller's; nothing here copies or frees
 *  them. In the game's build this header declares nothing. */
#pragma once
#include <cstdint>

#if VRK_SETUP_BUILD

#include "VRK/menu.h"
#include "VRK/rectlist.h"

struct WindowRecord;

/** Window flags of the dialogs (stay-on-top and modal) and of the debug window. */
constexpr uint32_t kDialogWindowFlags = 20;
constexpr uint32_t kDebugWindowFlags = 4;

/** Codes of the list chooser's buttons. */
constexpr int32_t kDialogRowEnter = 512;    // + row: the mouse enters the row
constexpr int32_t kDialogRowPress = 1024;   // + row: the row is pressed
constexpr int32_t kDialogTrackPress = 2048; // the scroll track is pressed
/** The text list box's second button. */
constexpr int32_t kDialogSecondButton = 1024;
/** Row counts the list chooser tries, largest first. */
constexpr int32_t kDialogListMostRows = 10;
constexpr int32_t kDialogListFewestRows = 6;

/** Called by the list chooser with its items and the chosen index; the dialog stays open. */
using DialogChoiceFn = void (*)(const char* const* items, int32_t index);

/** A list chooser at screen position (x, y) with the item firstSelected under the cursor
 *  (item 0 when it is negative or past the end): the chosen index, or -1 for Esc, "Done"
 *  or no window. With a callback every choice goes to it and only Esc or "Done" end it. */
int32_t dialogListAt(const char* title, const char* const* items, int32_t count, DialogChoiceFn callback, int32_t x,
                     int32_t y, uint32_t itemColor, int32_t firstSelected);
/** dialogListAt with item 0 selected. */
int32_t dialogList(const char* title, const char* const* items, int32_t count, DialogChoiceFn callback, int32_t x,
                   int32_t y, uint32_t itemColor);
/** Edits buffer (maximum length + 2 bytes, holding the initial text) under a prompt: 0
 *  confirmed, -1 cancelled (the buffer holds the text as edited) or no window. */
int dialogTextEntry(char* buffer, int32_t maxLength, const char* prompt, int32_t x, int32_t y);
/** The line editor of dialogTextEntry on a window at (x, y) of its buffer, with text and
 *  background palette indexes: "_" marks the end while editing; the first Backspace before
 *  any other edit clears the whole text. 0 confirmed (also at once, the buffer untouched,
 *  when the text is already longer than maxLength), -1 cancelled or an unknown window. The
 *  buffer is never written past maxLength + 2 bytes. */
int dialogEditLine(int32_t window, char* buffer, int32_t maxLength, int32_t x, int32_t y, uint32_t textColor,
                   uint32_t backgroundColor);
/** Asks for a number in [minimum, maximum], starting from *value clamped into the range
 *  (written back at once); an answer outside the range shows "Please enter a number
 *  between %d and %d." and starts again from that clamped value. 0 with *value the
 *  answer, -1 cancelled (*value as it was at the pass's start) or failed. */
int dialogNumberEntry(int32_t* value, int32_t minimum, int32_t maximum, int startEmpty, const char* prompt,
                      int32_t x, int32_t y);
/** A message with "Done": 0 once closed, -1 when no window could be made. */
int dialogMessage(const char* text, int32_t x, int32_t y, uint32_t colorWord);
/** A question with "Yes" and "No": 1 yes (Enter, space, y, Y), 0 no (Esc, n, N), -1 no
 *  window. */
int dialogYesNo(const char* text, int32_t x, int32_t y, uint32_t colorWord);
/** Lines under a title with "Done" and, when secondLabel is given, a second button: 1 for
 *  the second button, 0 for "Done", -1 no window. A box that would pass the screen's right
 *  edge is cut there, its lines clipped to it. */
int dialogTextList(const char* title, const char* const* lines, int32_t count, int32_t x, int32_t y,
                   uint32_t lineColor, const char* secondLabel);
/** The library's popup list at (x, y) on grey: the chosen line, or -1. */
int32_t dialogPopupList(const char* const* lines, int32_t count, int32_t x, int32_t y, uint32_t textColor);

/** The library's list window and its selection (VRK/menu.h), by their installer names. */
int32_t windowPopupList(const char* const* lines, int32_t count, int32_t x, int32_t y, uint32_t textColor,
                        uint32_t windowColor, ScreenRect* listRect);
int32_t windowPopupSelect(int32_t listWindow, const ScreenRect& listRect, const char* const* lines, int32_t count,
                          uint32_t textColor, uint32_t backgroundColor, MenuBar* bar, int32_t menu);
/** Runs a menu of a bar (the title's press delivers its menu code, which opens it). */
int32_t windowMenuRun(MenuBar* bar, int32_t menu);

/** Menus of one installer menu bar at most. */
constexpr int32_t kMenuBarMaxMenus = 15;
/** Gives the window an empty menu bar at (x, y) of width x height, filled with the bar
 *  colour and outlined in the title colour: 0, or -1 for an unknown window, a window that
 *  has a bar, a bar that does not fit in the window, or no memory. */
int menuBarCreate(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t titleColor,
                  uint32_t barColor);
/** Adds a menu whose title sits xOffset from the bar's left, centred in its height, as an
 *  invisible button pressing menuCode; its items open below the bar at the title's left
 *  edge. 0, or -1 without a bar, with 15 menus already or when the button fails. */
int menuBarAddMenu(int32_t window, int32_t xOffset, const char* title, int32_t menuCode, int32_t itemCount,
                   const char* const* items, uint32_t itemColor, uint32_t popupColor);
/** Fills the bar with the window's colour and drops it (the title buttons stay until the
 *  window goes). */
void menuBarRemove(int32_t window);

/** Debug window layout. */
constexpr int32_t kDebugWindowX = 80, kDebugWindowY = 80;
constexpr int32_t kDebugWindowWidth = 300, kDebugWindowHeight = 192;
constexpr int32_t kDebugTextLeft = 9, kDebugTextTop = 26;
constexpr int32_t kDebugWrapX = 291;    // a character passing this moves to the next line
constexpr int32_t kDebugScrollY = 160;  // a line passing this scrolls the text up

/** Writes text into the debug window, opening it (empty) when it is closed; lines wrap at
 *  its right edge and scroll up at its bottom. 0, or -1 when the window cannot be made. */
int debugWindowPrint(const char* text);
/** The "Close" button's release: deletes the debug window. */
void debugWindowClose(int32_t buttonId, int32_t code);
/** Forgets the debug window (the window manager stops). */
void debugWindowForget();
/** The debug window's id, -1 while it is closed (tests). */
int32_t debugWindowId();
/** Where the next character goes (tests). */
void debugWindowCursor(int32_t* x, int32_t* y);

/** Drawing shared by the dialogs, clipped to the window's buffer: a bevel with the light
 *  colour top and left (raised) or bottom and right (sunken); a darkened block; text with a
 *  colour word at (x, y) cut at widthLimit and at the window's right edge. */
void dialogDrawBevel(WindowRecord* w, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised);
void dialogDarken(WindowRecord* w, int32_t x, int32_t y, int32_t width, int32_t height);
void dialogDrawText(WindowRecord* w, int32_t x, int32_t y, const char* text, int32_t widthLimit, uint32_t colorWord);

#endif
