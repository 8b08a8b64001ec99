/** @file sysmsgbox.h A message box: the system's own whenever a display can be reached
 *  (before the program's window opens too), otherwise the title and text on standard
 *  error. The OK/Cancel form answers, without a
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

/** True when the system's dialogs can be shown: a real window is open, or a display is
 *  named in the environment and the video driver asked for is not a headless one. */
bool sysDialogDisplayReachable();

/** A system dialog with buttons: the index of the one pressed, or -1 when no dialog could
 *  be shown (no display; the caller then takes its own default). */
int sysSystemDialog(const char* title, const char* text, int kind, int buttonCount, const char* const* buttons,
                    int returnIndex, int escapeIndex);
constexpr int kSysDialogInformation = 0, kSysDialogWarning = 1, kSysDialogError = 2;

/** Tests: called in place of the system's dialog whenever one would be shown, with its
 *  title, text and buttons; answers the index pressed. Null shows real dialogs again. */
using SysSystemDialogHook = int (*)(const char* title, const char* text, int buttonCount, const char* const* buttons,
                                    int returnIndex);
void sysSetSystemDialogHook(SysSystemDialogHook hook);
