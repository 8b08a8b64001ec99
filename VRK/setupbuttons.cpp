// Installer-only members of the button layer (see setuplib.h); nothing in the game's build.
#include "VRK/setuplib.h"

#if VRK_SETUP_BUILD

#include "VRK/button.h"
#include "VRK/input.h"
#include "VRK/window.h"

namespace {

/** Shows the button in a look; false when it is gone (a callback may delete it). */
bool show(int32_t id, int32_t look) {
    int32_t window = -1;
    ButtonRecord* b = buttonFind(id, &window);
    if (!b) return false;
    b->look = look;
    windowDrawRect(window, b->rect);
    return true;
}

/** Delivers a press or a release: to the callback, or as a code. */
void deliver(int32_t id, bool press) {
    ButtonRecord* b = buttonFind(id, nullptr);
    if (!b) return;
    const int32_t code = press ? b->pressCode : b->releaseCode;
    ButtonCallback callback = press ? b->onPress : b->onRelease;
    const bool alsoCode = (b->flags & kButtonCodeWithCallback) != 0;
    if (callback) {
        callback(id, code);
        if (alsoCode) inputPushCode(code);
    } else if (code != kInputNone) {
        inputPushCode(code);
    }
}

}  // namespace

int32_t buttonGetWindow(int32_t buttonId) {
    int32_t window = -1;
    return buttonFind(buttonId, &window) ? window : -1;
}

int buttonPress(int32_t buttonId) {
    if (!show(buttonId, kButtonLookDown)) return -1;
    deliver(buttonId, true);
    if (show(buttonId, kButtonLookUp)) deliver(buttonId, false);
    return 0;
}

#endif
