// The program's start-up order.
#include "session/startup.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/mouse.h"
#include "VRK/window.h"
#include "core/clans.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "platform/fatalexit.h"
#include "platform/sysexit.h"
#include "platform/sysfiles.h"
#include "platform/sysmsgbox.h"
#include "platform/systime.h"
#include "session/menus/mainmenu.h"
#include "session/screen/screenshot.h"
#include "session/shutdown.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/movie.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/worldmap.h"

std::string gDirPrefixes[kOtherDirPrefixes];

namespace {

constexpr int kExitScreenInit = 5;
constexpr int kExitNoMouse = 2;
constexpr int kLoadingFont = 1;
/** The version line at the foot of the loading screen, in the small font. */
constexpr int kVersionFont = 2;
constexpr int32_t kVersionLineHeight = 14;
constexpr int32_t kLoadingTextY = 440;
constexpr int32_t kLoadingTextHeight = 20;
constexpr uint32_t kIdlePollMs = 5;
/** Mouse button bits that end a picture: released since the last poll. */
constexpr int kPictureButtons = 0x30;
constexpr int32_t kScreenPitch = 640;

/** A 64-bit amount as the messages show it. */
long long clampForMessage(uint64_t amount, uint64_t limit) { return (long long)(amount > limit ? limit : amount); }

int checkMemory() {
    const uint64_t found = GetPhysicalMemorySize();
    if (found >= kMinPhysicalMemory) return 0;
    char text[200];
    std::snprintf(text, sizeof text,
                  "\nNot enough Extended Memory available to run Q.E.L. 2\nAmount Needed: %i, Amount found: %i\n\n",
                  int(kMinPhysicalMemory), int(clampForMessage(found, INT_MAX)));
    sysMessageBox("", text, true);
    return kInitStepEndProcess;
}

int checkDisk() {
    CheckDiskSpace();
    return 0;
}

int checkComponents() { return CheckDirectXVersions() ? kExitScreenInit : 0; }

int startScreen() { return StartScreen() == kStartScreenOk ? 0 : kExitScreenInit; }

int openResources() {
    // Registered first: the loading screen shown while the files bind can end the program
    // (the window closed), and what is open by then is released too.
    sysAtExit(CloseResources);  // released after the window, before the display mutex
    const int result = InitResources();
    if (result != kResourceOk) return result;
    // The working unit-type table is made from the templates once the resources are open, and
    // the unit base values are read from them, so that the game's units have their types.
    for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type] = gUnitTypeTemplates[type];
    LoadBaseUnitValues();
    InitCatalogueFlagWords();
    // The control panel's buttons and windows use the resources: released before them.
    sysAtExit([] { gControlPanel.release(); });
    return 0;
}

int loadClansAndCursors() {
    gClanAttributes.load();
    // The unit base values every team catalogue is built from (ends the program when the
    // resource is missing or damaged).
    LoadBaseUnitValues();
    LoadCursors();
    return 0;
}

int chooseGraphics() {
    gLowMemory = GetPhysicalMemorySize() < kLowMemoryBytes ? 1 : 0;
    gSettings.setInt(kSettingEnhancedGraphics, gLowMemory ? 0 : 1);
    return 0;
}

int startSound() {
    gSoundManager.init();
    sysAtExit(SoundShutdown);
    return 0;
}

int serviceNetwork() {
    inputAddBackgroundProcess(RMT_ServiceNetwork);
    inputResumeBackground();
    return 0;
}

int setKeys() {
    inputSetPauseKey(-1, nullptr);
    inputSetDumpKey(kScreenDumpKey, WriteScreenshot);
    return 0;
}

int registerHandler() {
    RegisterShutdownHandler();
    return 0;
}

int checkMouse() { return mouseIsInitialized() ? 0 : kExitNoMouse; }

}  // namespace

const InitStep kInitStepsDefault[kInitStepCount] = {
    {"memory", checkMemory},           {"disk", checkDisk},
    {"components", checkComponents},   {"screen", startScreen},
    {"resources", openResources},      {"clans and cursors", loadClansAndCursors},
    {"graphics", chooseGraphics},      {"sound", startSound},
    {"network service", serviceNetwork}, {"keys", setKeys},
    {"exit handler", registerHandler}, {"mouse", checkMouse},
};
InitStep gInitSteps[kInitStepCount] = {
    kInitStepsDefault[0], kInitStepsDefault[1], kInitStepsDefault[2],  kInitStepsDefault[3],
    kInitStepsDefault[4], kInitStepsDefault[5], kInitStepsDefault[6],  kInitStepsDefault[7],
    kInitStepsDefault[8], kInitStepsDefault[9], kInitStepsDefault[10], kInitStepsDefault[11],
};

uint64_t GetPhysicalMemorySize() { return sysPhysicalMemory(); }

void CheckDiskSpace() {
    // The working directory, ending in a backslash as the program directory always does (the
    // whole path: a long one is not cut short).
    if (gProgramDirectory.empty()) gProgramDirectory = sysCurrentDirectory() + "\\";
    const char first = gProgramDirectory[0];
    const char drive = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ? first : 'C';
    uint64_t freeBytes = 0;
    if (!sysQueryFreeDiskSpace(sysHostPath(gProgramDirectory.c_str()).c_str(), &freeBytes)) {
        char text[80];
        std::snprintf(text, sizeof text, "\nError Checking Drive %c!  Run SCANDISK.\n", drive);
        sysMessageBox("", text, true);
        sysExit(1);
    }
    if (freeBytes < kLowDiskSpace) {
        char text[160];
        std::snprintf(text, sizeof text, "Drive %c has only %lu bytes available.  You may have trouble saving games..\n",
                      drive, (unsigned long)clampForMessage(freeBytes, UINT32_MAX));
        sysMessageBox("", text, false);
    }
}

void InitGame() {
    for (const InitStep& step : gInitSteps) {
        const int result = step.run();
        if (result == 0) continue;
        if (result == kInitStepEndProcess) sysExit(1);
        FatalExit(result);
    }
}

void ShowPicture(int32_t resourceId, uint32_t timeoutMs) {
    const DrawTarget* screen = GetLayoutRegion(0);
    if (!screen || !DrawImageResource(resourceId, screen, kScreenPitch, false, -1, -1)) return;
    mouseHide();
    static const Pixel kEmptyPointer = 0;
    mouseSetShape(&kEmptyPointer, 1, 1, 1, 0, 0, 0);
    mouseShow();
    windowDraw(GetScreenWindow());
    const uint32_t start = GetTicks();
    for (;;) {
        const int32_t code = inputPoll();
        if (code >= 0) return;
        if (mouseGetButtons() & kPictureButtons) return;
        if (timeoutMs && TicksSince(start) >= timeoutMs) return;
        sysSleep(kIdlePollMs);  // no key yet: wait on the clock rather than spin
    }
}

void DrawVersionBanner(const DrawTarget* target) {
    if (!target || target->window < 0 || target->right < target->left || target->bottom < target->top) return;
    const int previous = fontGetCurrent();
    fontSet(kVersionFont);
    const int32_t width = target->right - target->left + 1;
    const int32_t textWidth = gTextWidth ? gTextWidth(kVersionLine) : 0;
    const int32_t y = target->bottom - kVersionLineHeight + 1;
    windowPrint(target->window, kVersionLine, width, target->left + (width - textWidth) / 2, y,
                windowStandardColor(kRgb555White) | kPrintNoClear | kPrintClipWidth);
    fontSet(previous);
    windowDrawRect(target->window, ScreenRect{target->left, y, target->right, target->bottom});
}

void ShowLoadingScreen(int16_t resourceId) {
    if (resourceId == INTROFLC) {
        // The start-up movie, or its picture for a few seconds when it cannot play.
        if (!PlayStartupMovie()) ShowPicture(GLOGO, kMovieSubstituteMs);
        return;
    }
    if (resourceId != kLoadingScreenPicture) return;
    ShowPicture(kLoadingScreenPicture, 1);
    const DrawTarget* screen = GetLayoutRegion(0);
    DrawVersionBanner(screen);
    const int32_t window = GetScreenWindow();
    if (window < 0) return;
    const int previous = fontGetCurrent();
    fontSet(kLoadingFont);
    const int32_t width = windowGetWidth(window);
    const int32_t textWidth = gTextWidth ? gTextWidth("Loading...") : 0;
    windowPrint(window, "Loading...", width, (width - textWidth) / 2, kLoadingTextY,
                windowStandardColor(kRgb555White) | kPrintNoClear | kPrintClipWidth);
    fontSet(previous);
    windowDrawRect(window, ScreenRect{0, kLoadingTextY, width - 1, kLoadingTextY + kLoadingTextHeight - 1});
    mouseHide();
}

int GameMain(int, char**) {
    gSettings.load();  // "qel2.ini" in the working directory, written from the defaults when missing
    gProgramDirectory.clear();
    for (std::string& prefix : gDirPrefixes) prefix.clear();
    gResourceHooks.onBound = ShowLoadingScreen;
    // A team-coloured unit type's sprites take their team's colour (type flag 0x01000000).
    gResourceHooks.unitTypeFlags = [](int type) -> uint32_t { return IsValidUnitType(type) ? gUnitTypes[type].flags : 0; };
    InitGame();
    RunMainMenu();
}
