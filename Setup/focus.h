/** @file focus.h Keyboard focus over the controls of an installer panel: each control (list,
 *  edit box, button) is entered under a name with its rectangle in the current window and a
 *  key handler; one entry is selected and framed in the focus colour, Tab and the arrows move
 *  the selection (through the handlers' callers), a left click selects the control under the
 *  mouse, and every input code goes to the selected control's handler. A panel calls
 *  focusInit when it starts and focusClear when it ends. Main thread. */
#pragma once
#include <cstdint>

constexpr int kFocusEntries = 32;
constexpr int kFocusNameBytes = 32;  // longer names are cut to 31 characters

using FocusHandler = int (*)(int32_t code);

struct FocusEntry {
    int32_t slot;  // -1: free
    char name[kFocusNameBytes];
    int32_t x, y, width, height;  // current window pixels
    FocusHandler handler;         // may be null
};

/** Frees all entries; takes the current window's row length and the frame colours. 1. */
int focusInit();
/** Removes every entry; no selection. 1. */
int focusClear();
/** The frame colour from 5-bit components (default 31, 31, 11). 1. */
int focusSetColor(int red, int green, int blue);
/** Enters a control (a name already entered is replaced in its slot); slot 0 becomes the
 *  selection. The slot, or -1 when all 32 are used. */
int focusAdd(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, FocusHandler handler);
/** Clears an entry (its frame stays, the selection is not changed): the new count, or -1
 *  for an unknown name. */
int focusRemove(const char* name);
/** A left press selects the entry under the mouse; then the selected handler's result for
 *  code, or 0 without one. */
int focusTrackMouse(int32_t code);
/** Selection moves; a slot below 0 means the last, one past the last means 0. The selected
 *  slot. */
int focusPrev();
int focusNext();
int focusSelect(int slot);
/** Selects the first entry of that name; its slot, or -1. */
int focusSelectByName(const char* name);
/** Draws the entry's frame in the focus colour (on) or black (off) and shows it. */
void focusDrawFrame(const FocusEntry* entry, bool on);
const FocusEntry* focusGetSelected();
int focusGetCount();
