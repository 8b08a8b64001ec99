#include "platform/sysmsgbox.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sysdisplay.h"

void sysMessageBox(const char* title, const char* text, bool isError) {
    if (sysDisplayIsReal() &&
        SDL_ShowSimpleMessageBox(isError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title ? title : "",
                                 text ? text : "", nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
}
