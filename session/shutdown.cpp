// The exit handler and the component check.
#include "session/shutdown.h"

#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "platform/fatalexit.h"
#include "platform/sysexit.h"
#include "platform/sysmsgbox.h"
#include "ui/gamescreen.h"

namespace {

constexpr const char* kGameTitle = "Q.E.L. 2";
constexpr int kExitNormal = 1;
constexpr int kVersionBadArguments = 1;
constexpr int kVersionNoData = 5;

}  // namespace

void RegisterShutdownHandler() {
    sysAtExit(ShutdownHandler);
    FatalExitSetRegistered(true);
}

void ShutdownHandler() {
    const int code = FatalExitStoredCode();
    if (gNetworkStarted) RMT_ClosePort(kShutdownPortDepth);
    gSoundManager.stopAll();
    if (code == kExitNormal) ShowExitPictures();
    // The service thread goes before the sound it services and the window it polls.
    StopServiceThread();
    SoundShutdown();
    // The rest in reverse order of acquisition: window and display, resources, mutexes.
    sysRunExitHandlers();
    const char* text = FatalExitTableMessage(code);
    if (code != 0 && code != kExitNormal && *text) sysMessageBox(kGameTitle, text, true);
    FatalExitSetRegistered(false);
}

int GetFileVersion(const char* path, uint32_t* productHigh, uint32_t* productLow, uint32_t*, uint32_t*) {
    if (!path || !*path || !productHigh || !productLow) return kVersionBadArguments;
    return kVersionNoData;
}

int CheckDirectXVersions() { return 0; }
