// The one way every modal menu and dialog of the game runs: the turn timer paused on entry.
#include "ui/modalloop.h"

#include "VRK/input.h"
#include "ui/controlpanel.h"
#include "ui/gamescreen.h"
#include "ui/sessionlinks.h"
#include "world/gamestate.h"
#include "world/neighbours.h"

namespace {
constexpr int32_t kLastPlainKey = 0x6FFF;
constexpr int32_t kFirstPressCode = 0x7000;
}  // namespace

bool PressSoundGuard::shouldSound(int32_t code) {
    if (code >= kFirstPressCode) {
        if (fPlayed) return false;
        fPlayed = true;
        return true;
    }
    if (code >= 1 && code <= kLastPlainKey) fPlayed = false;
    return false;
}

namespace {
/** Modal loops open now: a network game's keep-alive can open one inside another. */
int gModalDepth = 0;
}  // namespace

ModalLoop::ModalLoop(const ModalStyle& style) : fStyle(style) {
    // Only the outermost loop pauses the timer and, on leaving, resumes it and empties the
    // mouse queue: an inner loop's end neither restarts the timer nor loses the outer
    // loop's clicks.
    if (gModalDepth++ == 0) gGameTimer.pause();
    // Panel codes (1000 + region) would read as menu codes: the panel's buttons are off
    // while any modal loop runs.
    fPanelDisabled = gControlPanel.disableButtons();
}

ModalLoop::~ModalLoop() {
    if (fPanelDisabled) gControlPanel.enableButtons();
    if (--gModalDepth == 0) {
        gGameTimer.resume();
        ClearMouseEvents();
    }
}

int ModalLoopDepth() { return gModalDepth; }

int32_t ModalLoop::poll() {
    if (fStyle.updatesTimer) gGameTimer.update();
    int32_t code = inputPoll();
    if (fStyle.timeoutKey != 0 && gGameTimer.isExpired()) code = fStyle.timeoutKey;
    return code;
}

void ModalLoop::keepAlive() {
    if (!gRemotePlay && !fStyle.everyGame) return;
    switch (fStyle.keepAlive) {
    case KeepAlive::kNone: break;
    case KeepAlive::kFullTick: RunBackgroundTick(1, 1); break;
    case KeepAlive::kTimersTick: RunBackgroundTick(0, 1); break;
    case KeepAlive::kNetworkPoll: RMT_Poll(); break;
    }
}
