// The game's main function. For now it reads the settings, opens the library's screen with
// one full-screen window, binds the resource files, starts the sound with the menu music and
// runs the input loop until Esc or the window is closed; the game session's menus and
// start-up sequence build on it.
#include "session/gamemain.h"

#include "VRK/font.h"
#include "VRK/input.h"
#include "core/resources.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "VRK/mouse.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "platform/fatalexit.h"
#include "platform/sysexit.h"
#include "platform/systime.h"

namespace {

constexpr const char* kGameTitle = "Q.E.L. 2";
constexpr int kExitNormal = 1;
constexpr int kExitScreenInit = 5;
constexpr uint32_t kIdlePassMs = 5;
constexpr int kTitleFont = 1;
constexpr int kTextFont = 5;
constexpr int32_t kTextLeft = 24, kTextTop = 24, kLineGap = 24;  // keeps an idle input loop from spinning the processor

}  // namespace

int GameMain(int, char**) {
    gSettings.load();  // "qel2.ini" in the working directory, written from the defaults when missing
    windowSetTitle(kGameTitle);
    if (windowInit(videoInit, videoExit, 0) != kWindowInitOk) FatalExit(kExitScreenInit);
    int32_t screen = windowCreate(0, 0, kScreenWidth, kScreenHeight, 0, kWindowBackground);
    if (screen < 0) FatalExit(kExitScreenInit);
    if (int code = InitResources(); code != 0) FatalExit(code);
    sysAtExit(CloseResources);
    // Sound: the mutex and the service pass of the screen start-up, start-up step 8, the
    // exit handler's share, and the menu music. Without an audio device the game is silent.
    CreateSoundMutex();
    sysAtExit(CloseSoundMutex);
    gSoundManager.init();
    inputAddBackgroundProcess(SoundService);
    inputResumeBackground();
    sysAtExit(SoundShutdown);
    gSoundManager.playMusic(kMenuTrack, false);
    windowDrawFrame(screen);
    fontSet(kTitleFont);
    windowPrint(screen, kGameTitle, 0, kTextLeft, kTextTop, windowStandardColor(kRgb555White));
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
