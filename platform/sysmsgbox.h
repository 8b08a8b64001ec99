/** @file sysmsgbox.h A message box: the system's own when a real display is there,
 *  otherwise the title and text on standard error. Main thread. */
#pragma once

void sysMessageBox(const char* title, const char* text, bool isError);

/** Tests: called with every box's title and text in place of showing it; null shows again. */
using SysMessageBoxHook = void (*)(const char* title, const char* text);
void sysSetMessageBoxHook(SysMessageBoxHook hook);
