// The self-destruct arming dialog.
#include "ui/selfdestruct.h"

#include <memory>

#include "VRK/font.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/ticks.h"
#include "platform/systime.h"
#include "ui/button.h"
#include "ui/cursors.h"
#include "ui/imagedraw.h"
#include "ui/layouttable.h"
#include "ui/modalloop.h"
#include "ui/sessionlinks.h"
#include "ui/window.h"

namespace {

constexpr int32_t kDialogPicture = 3381;
constexpr int32_t kArmUp = 1546, kArmDown = 1547;
constexpr int32_t kCancelUp = 1548, kCancelDown = 1549;
constexpr int32_t kConfirmUp = 1550, kConfirmDown = 1551;
constexpr int32_t kFirstArmingFrame = 1552, kLastArmingFrame = 1557;
constexpr int16_t kArmX = 180, kArmY = 61;
constexpr int16_t kCancelX = 180, kCancelY = 116;
constexpr int16_t kArmingX = 65, kArmingY = 64;
constexpr int kCaptionFont = 5;
constexpr int32_t kCodeEnter = 13, kCodeEsc = 27;
// A button sends its press code when it goes down and the plain code on release, so 13 is Enter or
// a finished click, and kPressCodeBase + 13 is only the start of one.
constexpr int32_t kPressEnter = kPressCodeBase + kCodeEnter;
constexpr int32_t kSoundArm = 3231, kSoundCancel = 3238, kSoundConfirm = 3240;
/** Each frame of the arming animation stays at least this long. */
constexpr uint32_t kArmingFrameMs = 20;

// The caption is drawn in the current font, so fontSet has to come before drawCaption. The
// picture, codes and sound are complete before create puts the button into the window. The caller
// owns the result.
std::unique_ptr<Button> makeButton(int32_t up, int32_t down, int16_t x, int16_t y, const char* caption,
                                   int32_t releaseCode, int32_t sound, int32_t window) {
    auto button = std::make_unique<Button>(up, down, x, y);
    fontSet(kCaptionFont);
    button->drawCaption(caption, 0, 0, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
    button->setCodes(kPressCodeBase + releaseCode, releaseCode);
    button->setSound(sound);
    button->create(window);
    return button;
}

/** The arming animation drawn into the dialog; false when the turn time ran out meanwhile. */
bool playArmingAnimation(const Window& window) {
    DrawTarget own;
    window.getDrawTarget(&own);
    for (int32_t frame = kFirstArmingFrame; frame <= kLastArmingFrame; ++frame) {
        const uint32_t shown = GetTicks();
        DrawImageResourceAt(frame, kArmingX, kArmingY, true, &own);
        windowDrawRect(window.libraryWindow(), ScreenRect{0, 0, window.width() - 1, window.height() - 1});
        // The wait polls the turn timer between short sleeps, so a run-out ends the animation
        // within a frame instead of after all six.
        while (TicksSince(shown) < kArmingFrameMs) {
            if (gGameTimer.isExpired()) return false;
            sysSleep(kModalIdleWaitMs);
        }
        // Tested again here because a frame that took 20 ms or more to draw skips the wait loop
        // and its test.
        if (gGameTimer.isExpired()) return false;
    }
    return true;
}

}  // namespace

bool ConfirmSelfDestruct() {
    auto window = std::make_unique<Window>(kDialogPicture, kRegionMapView);
    window->open(true);
    // Nothing but the window exists yet, so a failed open can leave at once with the answer no.
    if (window->libraryWindow() <= 0) return false;
    SetCursorShape(1);
    const int32_t id = window->libraryWindow();
    std::unique_ptr<Button> arm = makeButton(kArmUp, kArmDown, kArmX, kArmY, "Arm", kCodeEnter, kSoundArm, id);
    std::unique_ptr<Button> cancel =
        makeButton(kCancelUp, kCancelDown, kCancelX, kCancelY, "Cancel", kCodeEsc, kSoundCancel, id);
    std::unique_ptr<Button> confirm;
    bool armed = false, answer = false;
    // The turn timer pauses for the loop's life, and the game goes on behind the dialog in a
    // network game; a run-out timer answers as Esc does.
    RunModalLoop(kModalMessageBox, [&](int32_t code, ModalLoop& loop) {
        const bool press = code >= kPressCodeBase;
        if (!armed) {
            if (press && loop.pressShouldSound(code)) cancel->playSound();
            else if (!press) loop.pressShouldSound(code);
            if (code == kCodeEsc) return false;
            // Before arming, only Enter and Esc have an effect; other codes just keep the loop
            // going.
            if (code != kCodeEnter) return true;
            arm->playSound();
            arm->disable(true);
            // A run-out during the animation closes the dialog while answer is still false.
            if (!playArmingAnimation(*window)) return false;
            confirm = std::make_unique<Button>(kConfirmUp, kConfirmDown, kArmingX, kArmingY);
            confirm->setCodes(kPressEnter, kCodeEnter);
            confirm->setSound(kSoundConfirm);
            // The confirm button takes the place of the animation, at 65,64, so it is blended only
            // after the last frame has been drawn there, and before create shows it.
            confirm->blendOverBackground(id);
            confirm->create(id);
            armed = true;
            return true;
        }
        if (code == kPressEnter && loop.pressShouldSound(code)) confirm->playSound();
        else if (press && loop.pressShouldSound(code)) cancel->playSound();
        else if (!press) loop.pressShouldSound(code);
        // Reached only once armed, so it takes two separate Enter codes to answer yes: the first
        // arms, the second confirms. Esc ends the loop with answer untouched.
        if (code == kCodeEnter) answer = true;
        return code != kCodeEnter && code != kCodeEsc;
    });
    // The buttons were created inside the window by its id, so they are destroyed before it.
    confirm.reset();
    cancel.reset();
    arm.reset();
    window.reset();
    return answer;
}
