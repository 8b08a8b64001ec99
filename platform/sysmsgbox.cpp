#include "platform/sysmsgbox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "platform/sysdisplay.h"

namespace {
std::atomic<int> gScriptedAnswer{-1};
std::atomic<int> gBoxesShown{0};
constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 0;
SysMessageBoxHook gMessageBoxHook = nullptr;
}  // namespace

void sysSetMessageBoxHook(SysMessageBoxHook hook) { gMessageBoxHook = hook; }

void sysMessageBox(const char* title, const char* text, bool isError) {
    ++gBoxesShown;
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

bool sysMessageBoxOkCancel(const char* title, const char* text) {
    ++gBoxesShown;
    if (gMessageBoxHook) {
        gMessageBoxHook(title ? title : "", text ? text : "");
        return gScriptedAnswer.load() == kButtonOk;
    }
    if (sysDisplayIsReal()) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kButtonCancel, "Cancel"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kButtonOk, "OK"},
        };
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, title ? title : "", text ? text : "", 2,
                                     buttons, nullptr};
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) == 0) return pressed != kButtonCancel;
    }
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    return gScriptedAnswer.load() == kButtonOk;
}

void sysScriptMessageBoxAnswer(int answer) { gScriptedAnswer = answer; }

int sysMessageBoxCount() { return gBoxesShown.load(); }
