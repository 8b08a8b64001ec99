/** @file menu.h Pull-down menu bars of the library's windows, and message windows that
 *  close themselves after three seconds. inputPoll passes every code through
 *  menuCheckKey: a menu's hot key opens its list, which the arrow keys, Enter, Esc and the
 *  mouse drive until an item is chosen. windowInit and windowExit start and stop the
 *  module (menuInit, menuExit); the message windows expire in a background process. The
 *  game gives no window a menu bar and opens no message window, so there every code passes
 *  unchanged. Main thread only.
 *
 *  A chosen item arrives as two codes: inputPoll returns the menu's hot key, and the next
 *  code it returns is the item's index (the input ring is emptied first). An index can
 *  look like a key (8, 13, 27...), so a loop that reads a window with a menu bar asks
 *  menuCodeIsItem after the hot key; an index is never taken for a hot key itself. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "VRK/rectlist.h"

/** Menus per bar; items per menu. */
constexpr int32_t kMenuMaxMenus = 16;
constexpr int32_t kMenuMaxItems = 64;
/** Message windows open at once, and how long each stays. */
constexpr int kMessageSlots = 5;
constexpr uint32_t kMessageLifetimeMs = 3000;

/** Key codes the open menu reacts to. */
constexpr int32_t kMenuKeyEnter = 13;
constexpr int32_t kMenuKeyEsc = 27;
constexpr int32_t kMenuKeyUp = 328;
constexpr int32_t kMenuKeyDown = 336;
constexpr int32_t kMenuKeyLeft = 331;
constexpr int32_t kMenuKeyRight = 333;

/** One menu as its creator describes it. */
struct MenuDef {
    ScreenRect title;           // the title in the bar, window coordinates
    int32_t hotKey;             // the code that opens it
    int32_t listX;              // left edge of its list, window coordinates
    const char* const* items;   // an empty text is a separator and cannot be chosen
    int32_t itemCount;
    uint32_t textColorAndFlags; // windowPrint colour and flags of the items
    uint32_t listColor;         // pixel value of the list's window
};

/** One menu of a bar (the texts are the bar's own copies). */
struct Menu {
    ScreenRect title;
    int32_t hotKey;
    int32_t listX;
    char** items;
    int32_t itemCount;
    uint32_t textColorAndFlags;
    uint32_t listColor;
};

/** A window's menu bar, owned by the window (freed with it). */
struct MenuBar {
    int32_t window;
    ScreenRect rect;   // the bar, window coordinates
    int32_t menuCount;
    Menu* menus;
    Pixel highlightA, highlightB;  // exchanged inside an open menu's title
    bool borrowedItems;            // the item texts are the caller's (the installer's bars)
    uint32_t titleColor;           // the installer's bars: title text colour word
    uint32_t barColor;             // the installer's bars: colour value of the bar
};

/** menuRun's answer besides an item index: cancelled, or go to another menu. */
constexpr int32_t kMenuCancelled = -1;
constexpr int32_t kMenuSwitch = -3;

void menuInit();
void menuExit();
/** Gives the window a menu bar (a copy of the definitions; an older bar is freed): 0, or
 *  -1 for an unknown window, bad counts or no memory. */
int menuBarCreate(int32_t window, const ScreenRect& barRect, const MenuDef* menus, int32_t count, Pixel highlightA,
                  Pixel highlightB);
/** Frees a window's menu bar (null does nothing). */
void menuBarFree(MenuBar* bar);
/** Lets the menu bars see a code from the input loop: from the top window down (stopping
 *  below a modal window) the first menu whose hot key is the code opens, and its result
 *  replaces the code. */
int32_t menuCheckKey(int32_t code);
/** True when the code menuCheckKey passed last is a menu item's index (see above). */
bool menuCodeIsItem();
/** Runs a menu of the bar, switching menus as asked: its hot key when an item was chosen
 *  (the item's index is queued next), or -1; -1 at once while a menu is open. */
int32_t menuOpen(MenuBar* bar, int32_t menu);
/** Opens a list window (stay-on-top and modal) at the screen position: its id or -1, and
 *  its screen rectangle. */
int32_t menuOpenList(const char* const* items, int32_t count, int32_t x, int32_t y, uint32_t textColorAndFlags,
                     uint32_t listColor, ScreenRect* listRect);
/** Runs an open list until an item is chosen (its index), the menu is cancelled (-1) or
 *  another menu is asked for (kMenuSwitch and its index in *switchTo); deletes the list
 *  window. bar may be null (a list of its own, no neighbouring menus). */
int32_t menuRun(int32_t listWindow, const ScreenRect& listRect, const char* const* items, int32_t count,
                uint32_t textColorAndFlags, uint32_t listColor, MenuBar* bar, int32_t menu, int32_t* switchTo);

/** Prepares the message slots (menuInit calls it). */
void messageInit();
/** Closes every message window (menuExit calls it). */
void messageCloseAll();
/** Shows a message window in the first free slot, closed after kMessageLifetimeMs: its
 *  window id, or -1 when every slot is taken or the window cannot be made. */
int32_t messageShow(const char* text);
/** The background process that closes expired message windows. */
void messageExpire();
/** Message windows open now. */
int messageCount();
