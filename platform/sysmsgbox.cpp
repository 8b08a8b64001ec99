#include "platform/sysmsgbox.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sysdisplay.h"

namespace {
SysMessageBoxHook gMessageBoxHook = nullptr;
}

void sysSetMessageBoxHook(SysMessageBoxHook hook) { gMessageBoxHook = hook; }

void sysMessageBox(const char* title, const char* text, bool isError) {
    if (gMessageBoxHook) {
        gMessageBoxHook(title ? title : "", text ? text : "");
        return;
    }
    if (sysDisplayIsReal() &&
        SDL_ShowSimpleMessageBox(isError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title ? title : "",
                                 text ? text : "", nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
}
