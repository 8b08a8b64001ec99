// Installer-only library members (see setuplib.h); nothing in the game's build.
#include "VRK/setuplib.h"

#if VRK_SETUP_BUILD

#include "VRK/video.h"
#include "platform/sysdisplay.h"
#include "platform/sysmsgbox.h"

// Gives the installer thin entry points that check or fix arguments and pass the work to the font,
// display, message box and command line code. A video mode goes from the table to a sized
// start-up, and from there through videoModeInitSize to videoStartDisplay.
int fontAddManager(const FontManager* manager) {
    if (!manager || manager->highId <= manager->lowId) return -1;
    return fontRegisterManager(*manager);
}

int windowErrorBox(const char* text) {
    // The flag and the real pointer are changed together and put back together, so they agree
    // again after the box.
    int previous = gSystemCursorVisible;
    gSystemCursorVisible = 1;
    sysDisplayShowSystemCursor(true);
    sysMessageBox("", text ? text : "", true);
    gSystemCursorVisible = previous;
    sysDisplayShowSystemCursor(previous != 0);
    return 1;
}

int videoModeInitSize(int32_t width, int32_t height) {
    // The 8-bit start-ups copy the cursor composed over the windows: no keyed cursor blit.
    return videoStartDisplay(width, height, false);
}

int videoModeInit320x200() { return videoModeInitSize(320, 200); }
int videoModeInit320x240() { return videoModeInitSize(320, 240); }
int videoModeInit320x400() { return videoModeInitSize(320, 400); }
int videoModeInit640x400() { return videoModeInitSize(640, 400); }
int videoModeInit640x480() { return videoModeInitSize(640, 480); }
int videoModeInit800x600() { return videoModeInitSize(800, 600); }
int videoModeInit1024x768() { return videoModeInitSize(1024, 768); }
int videoModeInit1280x1024() { return videoModeInitSize(1280, 1024); }
int videoModeRefuse() { return -1; }

// The mode is the table index: 1 starts 640 x 480, while 2 yields a callable function that returns
// -1. Null is kept for modes outside the table.
VideoStartFn videoModeStartFunction(int mode) {
    static constexpr VideoStartFn kTable[kVideoModeCount] = {
        videoModeInit320x200, videoModeInit640x480,  videoModeRefuse, videoModeInit320x400,
        videoModeRefuse,      videoModeInit640x400,  videoModeRefuse, videoModeInit800x600,
        videoModeRefuse,      videoModeInit1024x768, videoModeRefuse, videoModeInit1280x1024};
    return mode >= 0 && mode < kVideoModeCount ? kTable[mode] : nullptr;
}

int argvBuild(CmdLine* record, const char* commandLine) { return cmdLineParse(record, commandLine); }

#endif
