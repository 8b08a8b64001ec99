/** @file button.h Buttons and radio groups of the library's windows: each window keeps a
 *  chain of buttons that are repainted with the window and react to the mouse. Main
 *  thread; button changes run under the display mutex. */
#pragma once
#include <cstdint>

#include "VRK/rectlist.h"

struct WindowRecord;

/** A button of a window (the chain is newest first). */
struct ButtonRecord {
    ButtonRecord* next;
};

/** Lets the buttons of every window react to the mouse: a button code, or -1. */
int32_t buttonCheckWindows();
/** Repaints the window's buttons that meet the screen rectangle into its buffer. */
void buttonPaintWindow(WindowRecord* window, const ScreenRect& screenPiece);
/** Frees every button of the window. */
void buttonDeleteAll(WindowRecord* window);
