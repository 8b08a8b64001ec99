// The game's main function. For now it reads the settings, starts the game screen (its
// window, layouts and service thread), opens the resource files, shows the game's own
// pointer and the control panel of layout 0, starts the sound with the menu music and runs
// the input loop until Esc or the window is closed; the game session's menus and start-up
// sequence build on it.
#include "session/gamemain.h"

#include "VRK/font.h"
#include "VRK/input.h"
#include "media/soundmanager.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/resources.h"
#include "core/settings.h"
#include "platform/fatalexit.h"
#include "platform/sysexit.h"
#include "platform/systime.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"

namespace {

constexpr int kExitNormal = 1;
constexpr int kExitScreenInit = 5;
constexpr uint32_t kIdlePassMs = 5;  // keeps an idle input loop from spinning the processor
constexpr int kTextFont = 5;
constexpr int32_t kTextLeft = 240, kTextTop = 24, kLineGap = 24;
constexpr int kStartZoom = 4, kStartTilt = 0;

void ReleaseControlPanel() { gControlPanel.release(); }

}  // namespace

int GameMain(int, char**) {
    gSettings.load();  // "qel2.ini" in the working directory, written from the defaults when missing
    if (StartScreen() != kStartScreenOk) FatalExit(kExitScreenInit);
    const int resources = InitResources();
    if (resources != kResourceOk) FatalExit(resources);
    sysAtExit(CloseResources);  // released before the screen and the library
    LoadCursors();
    SetCursorShape(kCursorPointer);
    const int32_t screen = GetScreenWindow();
    // Sound: the screen start-up made its mutex; start-up step 8, the service pass (from the
    // input loop until the screen's service thread takes it), the exit handler's share and
    // the menu music. Without an audio device the game is silent.
    gSoundManager.init();
    inputResumeBackground();  // StartScreen registered the sound's background process
    sysAtExit(SoundShutdown);
    gSoundManager.playMusic(kMenuTrack, false);
    // The game screen's panel in layout 0 with its buttons, windows and sliders (zoom 4, no
    // tilt); its buttons and windows are released at exit, before the library.
    sysAtExit(ReleaseControlPanel);
    gControlPanel.switchLayout(0);
    gControlPanel.drawSecondSliderKnob(kStartZoom);
    gControlPanel.drawThirdSliderKnob(kStartTilt);
    fontSet(kTextFont);
    windowPrint(screen, "The game is not there yet. Esc leaves.", 0, kTextLeft, kTextTop + kLineGap,
                windowStandardColor(kRgb555ButtonText));
    windowDraw(screen);
    mouseShow();
    for (;;) {
        int32_t code = inputPoll();
        if (code == kKeyEsc) FatalExit(kExitNormal);
        if (code == kInputNone) sysSleep(kIdlePassMs);
    }
}
