/** @file sysmsgbox.h A message box: the system's own when a real display is there,
 *  otherwise the title and text on standard error. The OK/Cancel form answers, without a
 *  real display, what was scripted (tests), Cancel when nothing was. Main thread. */
#pragma once

void sysMessageBox(const char* title, const char* text, bool isError);
/** A warning box with OK and Cancel; true unless Cancel was chosen. */
bool sysMessageBoxOkCancel(const char* title, const char* text);
/** What the next OK/Cancel boxes answer without a real display: 1 OK, 0 Cancel, -1 back to
 *  the default (Cancel). */
void sysScriptMessageBoxAnswer(int answer);
/** Boxes of either form shown since the program started (headless checks). */
int sysMessageBoxCount();

/** Tests: called with every box's title and text in place of showing it; null shows again. */
using SysMessageBoxHook = void (*)(const char* title, const char* text);
void sysSetMessageBoxHook(SysMessageBoxHook hook);
