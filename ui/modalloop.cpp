#include "ui/modalloop.h"

#include "VRK/input.h"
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

ModalLoop::ModalLoop(const ModalStyle& style) : fStyle(style) { gGameTimer.pause(); }

ModalLoop::~ModalLoop() {
    gGameTimer.resume();
    ClearMouseEvents();
}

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
