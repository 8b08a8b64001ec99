// The program's entry point and its window procedure.
#include "VRK/winmain.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "VRK/input.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "platform/sysdisplay.h"
#include "platform/sysexit.h"
#include "platform/sysfiles.h"
#include "platform/sysinput.h"
#include "platform/sysmsgbox.h"
#include "platform/sysshell.h"
#include "platform/syssync.h"

SysNamedMutex* gDisplayMutex = nullptr;
SysNamedMutex* gInstanceMutex = nullptr;
intptr_t gInstance = 0;
const char* gCommandLine = nullptr;
int gShowCommand = 0;
intptr_t gMainWindow = 0;
volatile int gAppActive = 0;
int gSystemCursorVisible = 0;
ProgramMainFn gProgramMain = nullptr;
const char* gProgramName = "qel2";

namespace {

constexpr int kPlatformWin32s = 0;
constexpr int kPlatformNt = 2;
constexpr int kMinimumNtMajor = 4;
constexpr size_t kModuleNameMax = 256;

// The value of gSystemCursorVisible last acted on; windowProc compares the two so that the
// platform is called on a change and not for every event.
int gSystemCursorApplied = 0;

/** A second copy says why it stops: on standard error, and in a message box when a display
 *  is there, rather than ending without a word. */
void tellAnotherCopyRuns() {
    std::string text = std::string(gProgramName && *gProgramName ? gProgramName : "The program") + " is already running.";
    std::fprintf(stderr, "%s\n", text.c_str());
    if (sysDialogDisplayReachable()) sysMessageBox(gProgramName ? gProgramName : "", text.c_str(), true);
}

// For WinMain's early exits. Clearing the pointers leaves no reference to a closed mutex.
void closeBothMutexes() {
    sysNamedMutexClose(gInstanceMutex);
    gInstanceMutex = nullptr;
    sysNamedMutexClose(gDisplayMutex);
    gDisplayMutex = nullptr;
}

void applySystemCursor() { sysDisplayShowSystemCursor(gSystemCursorVisible != 0); }

// Returns a terminated malloc copy, or null when memory runs out. It must come from malloc because
// cmdLineFree releases it with free.
char* copyText(const char* text, size_t length) {
    auto* s = static_cast<char*>(std::malloc(length + 1));
    if (!s) return nullptr;
    std::memcpy(s, text, length);
    s[length] = '\0';
    return s;
}

// On success the record owns arg. On failure the caller still owns it, and the old vector stays
// valid, since a failed realloc leaves its block alone. No null entry follows the last argument,
// so argc is the sole bound.
bool appendArg(CmdLine* record, char* arg) {
    auto** grown = static_cast<char**>(std::realloc(record->argv, sizeof(char*) * (record->argc + 1)));
    if (!grown) return false;
    record->argv = grown;
    record->argv[record->argc++] = arg;
    return true;
}

}  // namespace

DisplayLock::DisplayLock() { sysNamedMutexLock(gDisplayMutex); }
DisplayLock::~DisplayLock() { sysNamedMutexUnlock(gDisplayMutex); }

void cmdLineInit(CmdLine* record) {
    record->argc = 0;
    record->argv = nullptr;
}

// Leaves the record empty, so freeing it a second time does no harm.
void cmdLineFree(CmdLine* record) {
    for (int i = record->argc - 1; i >= 0; --i) std::free(record->argv[i]);
    std::free(record->argv);
    record->argc = 0;
    record->argv = nullptr;
}

// Overwrites the record without freeing it, so a record already in use must go through cmdLineFree
// first. A null command line counts as empty and gives argc = 1.
int cmdLineParse(CmdLine* record, const char* commandLine) {
    cmdLineInit(record);
    std::string module = sysModuleFileName();
    // Cuts the name to 255 characters, 256 with its terminator.
    if (module.size() >= kModuleNameMax) module.resize(kModuleNameMax - 1);
    char* first = module.empty() ? nullptr : copyText(module.c_str(), module.size());
    if (!first || !appendArg(record, first)) {
        // The copy is not in the record yet, so cmdLineFree would miss it; free accepts null when
        // the copy itself failed.
        std::free(first);
        cmdLineFree(record);
        return 0;
    }
    const char* p = commandLine ? commandLine : "";
    while (*p) {
        // The cast matters for bytes above 127: isspace is undefined for negative char values.
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        size_t length = 0;
        while (p[length] && !std::isspace(static_cast<unsigned char>(p[length]))) ++length;
        // For "map1  -x" the first word has length 4 and becomes argv[1]; the two spaces are
        // skipped and "-x" becomes argv[2].
        char* arg = copyText(p, length);
        if (!arg || !appendArg(record, arg)) {
            std::free(arg);
            cmdLineFree(record);
            return 0;
        }
        p += length;
    }
    return 1;
}

// The checks run from cheapest to undo to the program itself, and each early return first closes
// the mutexes opened so far.
int WinMain(intptr_t instance, intptr_t, const char* commandLine, int showCommand) {
    gSystemCursorVisible = 0;
    gSystemCursorApplied = 0;

    bool existed = false;
    gDisplayMutex = sysNamedMutexCreate("VRK95_DISPLAY_MUTEX", false, &existed);
    // An existing mutex means another copy runs, and this copy's handle to it must still be
    // closed. The message is kept for that case; a failed creation ends silently.
    if (!gDisplayMutex || existed) {
        sysNamedMutexClose(gDisplayMutex);
        gDisplayMutex = nullptr;
        if (existed) tellAnotherCopyRuns();
        return 0;
    }
    gInstanceMutex = sysNamedMutexCreate("VRK95MUTEX", true, &existed);
    if (!gInstanceMutex || existed) {
        closeBothMutexes();
        if (existed) tellAnotherCopyRuns();
        return 0;
    }
    // Both cursor variables were set to 0 above, so this call brings the real cursor in step with
    // them before windowProc starts comparing.
    applySystemCursor();

    SysOsVersion system = sysShellOsVersion();
    // Windows NT 3.51 reports platform 2 and major 3, and is refused as 3 < 4. A version that
    // can't be determined is let through.
    if (system.known && (system.platformId == kPlatformWin32s ||
                         (system.platformId == kPlatformNt && system.major < kMinimumNtMajor))) {
        sysMessageBox("Wrong Windows Version",
                      "This program requires Windows 95 or Windows NT version 4.0 or greater.", true);
        closeBothMutexes();
        return 0;
    }

    // Stored before the main function runs so that it can read them. gCommandLine is the caller's
    // pointer, not a copy; vrkMain's string outlives this call.
    gInstance = instance;
    gCommandLine = commandLine;
    gShowCommand = showCommand;

    CmdLine args;
    if (!cmdLineParse(&args, commandLine)) {
        closeBothMutexes();
        return 0;
    }
    sysInstallFatalSignalHandlers();
    sysInstallQuitSignalHandlers();
    // Set directly, so the program counts as active before windowProc has seen an Activate event.
    gAppActive = 1;
    // The main function's result is dropped: WinMain returns 1 whatever it was.
    if (gProgramMain) gProgramMain(args.argc, args.argv);

    cmdLineFree(&args);
    // windowInit has normally closed the single-instance mutex; when the main function
    // never got that far, it is released here rather than held to the end.
    sysNamedMutexClose(gInstanceMutex);
    gInstanceMutex = nullptr;
    sysNamedMutexClose(gDisplayMutex);
    gDisplayMutex = nullptr;
    return 1;
}

void windowProc(const SysWindowEvent& event) {
    switch (event.kind) {
    case SysWindowEventKind::Activate:
        // Input comes on before gAppActive is set, and Deactivate clears the flag before turning
        // input off, so during either change a set flag implies active input.
        inputSetActive(1);
        // The rectangle is inclusive, hence the -1: 640x480 gives corners (0, 0) and (639, 479).
        windowRefreshScreenRect(ScreenRect{0, 0, videoScreenWidth() - 1, videoScreenHeight() - 1});
        gAppActive = 1;
        break;
    case SysWindowEventKind::Deactivate:
        gAppActive = 0;
        inputSetActive(0);
        break;
    case SysWindowEventKind::Paint:
        windowRefreshScreenRect(ScreenRect{0, 0, videoScreenWidth() - 1, videoScreenHeight() - 1});
        break;
    case SysWindowEventKind::Close:
        sysExit(0);
    }
    // Checked after the event is handled, so a change to gSystemCursorVisible shows when the next
    // window event arrives.
    if (gSystemCursorVisible != gSystemCursorApplied) {
        gSystemCursorApplied = gSystemCursorVisible;
        applySystemCursor();
    }
}

void windowDispatchMessages() {
    SysWindowEvent event;
    while (sysWindowEventNext(&event)) windowProc(event);
}

// gProgramName ends up pointing into argv[0], after the last slash: "/games/setup" gives "setup".
// An empty or absent argv[0] keeps the default name.
int vrkMain(int argc, char** argv, ProgramMainFn programMain) {
    gProgramMain = programMain;
    if (argc > 0 && argv[0] && *argv[0]) {
        const char* slash = std::strrchr(argv[0], '/');
        gProgramName = slash ? slash + 1 : argv[0];
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        // Arguments are joined by bare spaces and split again by cmdLineParse, so one argument
        // holding a space reaches the main function as two.
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // Turns WinMain's 1 for "ran" into exit status 0, and its 0 into 1.
    return WinMain(1, 0, commandLine.c_str(), 1) ? 0 : 1;
}
