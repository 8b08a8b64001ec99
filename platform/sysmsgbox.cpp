// A message box: the system's own when a display can be reached, else the text on stderr.
#include "platform/sysmsgbox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/sysdisplay.h"

namespace {
// Tries up to three routes for a message: the box hook, a system dialog, then a line on stderr.
// Both box forms count themselves first and, with no box hook set, call sysSystemDialog, whose -1
// sends them on to stderr. The scripted answer decides the OK/Cancel form after the hook or the
// stderr route, but not after a dialog that was answered.
std::atomic<int> gScriptedAnswer{-1};
std::atomic<int> gBoxesShown{0};
// These values are both button indices and scripted answers, so the button array below and
// sysScriptMessageBoxAnswer have to agree with them.
constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 0;
SysMessageBoxHook gMessageBoxHook = nullptr;
SysSystemDialogHook gSystemDialogHook = nullptr;

bool isHeadlessName(const char* driver) {
    return driver && (strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0);
}
}  // namespace

bool sysDialogDisplayReachable() {
    if (sysDisplayIsReal()) return true;
    // SDL has a current driver only once video is initialised; before that, the driver asked for
    // in the environment decides.
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && isHeadlessName(SDL_GetCurrentVideoDriver())) return false;
    if (isHeadlessName(std::getenv("SDL_VIDEODRIVER"))) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void sysSetSystemDialogHook(SysSystemDialogHook hook) { gSystemDialogHook = hook; }

int sysSystemDialog(const char* title, const char* text, int kind, int buttonCount, const char* const* buttons,
                    int returnIndex, int escapeIndex) {
    // The display test comes before the hook, so the dialog hook is not called while no display
    // can be reached.
    if (buttonCount <= 0 || !buttons || !sysDialogDisplayReachable()) return -1;
    if (gSystemDialogHook) return gSystemDialogHook(title ? title : "", text ? text : "", buttonCount, buttons, returnIndex);
    std::vector<SDL_MessageBoxButtonData> data;
    for (int i = 0; i < buttonCount; ++i) {
        Uint32 flags = 0;
        if (i == returnIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == escapeIndex) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The id is the button's index, so the id SDL reports can be returned unchanged.
        data.push_back(SDL_MessageBoxButtonData{flags, i, buttons[i] ? buttons[i] : ""});
    }
    Uint32 flags = kind == kSysDialogError     ? SDL_MESSAGEBOX_ERROR
                   : kind == kSysDialogWarning ? SDL_MESSAGEBOX_WARNING
                                               : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box{flags, nullptr, title ? title : "", text ? text : "", buttonCount, data.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    // Closing the dialog by its frame presses no button: that is the escape answer.
    return pressed >= 0 && pressed < buttonCount ? pressed : escapeIndex;
}

void sysSetMessageBoxHook(SysMessageBoxHook hook) { gMessageBoxHook = hook; }

void sysMessageBox(const char* title, const char* text, bool isError) {
    ++gBoxesShown;
    if (gMessageBoxHook) {
        gMessageBoxHook(title ? title : "", text ? text : "");
        return;
    }
    const char* ok[] = {"OK"};
    // Button 0 is also the escape answer, so closing the box by its frame gives 0 and counts as
    // shown.
    if (sysSystemDialog(title, text, isError ? kSysDialogError : kSysDialogInformation, 1, ok, 0, 0) >= 0) return;
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
}

bool sysMessageBoxOkCancel(const char* title, const char* text) {
    ++gBoxesShown;
    if (gMessageBoxHook) {
        gMessageBoxHook(title ? title : "", text ? text : "");
        return gScriptedAnswer.load() == kButtonOk;
    }
    const char* buttons[] = {"Cancel", "OK"};  // indexed by kButtonCancel and kButtonOk
    int pressed = sysSystemDialog(title, text, kSysDialogWarning, 2, buttons, kButtonOk, kButtonCancel);
    if (pressed >= 0) return pressed != kButtonCancel;
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    return gScriptedAnswer.load() == kButtonOk;
}

// The answer holds for later boxes until it is set again; -1 is not kButtonOk, so it reads as
// Cancel.
void sysScriptMessageBoxAnswer(int answer) { gScriptedAnswer = answer; }

int sysMessageBoxCount() { return gBoxesShown.load(); }
