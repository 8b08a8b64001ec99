/** @file menu.h Pull-down menu bars of the library's windows and timed message windows.
 *  Main thread. */
#pragma once
#include <cstdint>

struct MenuBar;

void menuInit();
void menuExit();
/** Frees a window's menu bar (null does nothing). */
void menuBarFree(MenuBar* bar);
/** Lets the menu bars see a code from the input loop; returns the code to report. */
int32_t menuCheckKey(int32_t code);
