/** @file winmain.h The program's entry point and its window procedure. WinMain makes sure
 *  one copy runs (the display mutex and the single-instance mutex), checks the system,
 *  splits the command line into an argument vector and calls the program's main function
 *  (which the program hands in: the library names neither program).
 *  windowProc handles the window's activation, painting, system cursor and closing.
 *  Main thread only, except the display mutex, which every thread that touches the screen
 *  takes (DisplayLock). */
#pragma once
#include <cstdint>

struct SysNamedMutex;
struct SysWindowEvent;

/** The display mutex "VRK95_DISPLAY_MUTEX": every window, button, rectangle-list, cursor and
 *  screen-blit change runs while holding it. */
extern SysNamedMutex* gDisplayMutex;
/** The single-instance mutex "VRK95MUTEX"; closed (null) by windowInit. */
extern SysNamedMutex* gInstanceMutex;
extern intptr_t gInstance;
extern const char* gCommandLine;
extern int gShowCommand;
/** Non-zero once the video start-up has made the one window. */
extern intptr_t gMainWindow;
/** Non-zero while the program is the active application. */
extern volatile int gAppActive;
/** 1 while game code shows a system message box: the window then shows the arrow cursor. */
extern int gSystemCursorVisible;

/** Holds the display mutex (recursively) for its lifetime; does nothing before WinMain. */
class DisplayLock {
public:
    DisplayLock();
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;
};

/** A program's main function: the game's GameMain or the installer's setupMain. */
using ProgramMainFn = int (*)(int argc, char** argv);
/** The main function WinMain calls (set by vrkMain; tests set it themselves). */
extern ProgramMainFn gProgramMain;
/** The program's own name ("qel2", "setup"), as a second copy names it when it refuses to
 *  run; vrkMain takes it from argv[0]. */
extern const char* gProgramName;

/** The argument vector that WinMain builds. */
struct CmdLine {
    int32_t argc;
    char** argv;
};

/** 0 when the program did not run (another copy, wrong system, the command line could not
 *  be split), 1 when the program's main returned. */
int WinMain(intptr_t instance, intptr_t previousInstance, const char* commandLine, int showCommand);
/** The library's window procedure: one window event. */
void windowProc(const SysWindowEvent& event);
/** Drains the window events that the platform layer has queued into windowProc. */
void windowDispatchMessages();

void cmdLineInit(CmdLine* record);
/** Splits at white space (no quoting); argv[0] is the program's own file name. 1, or 0 on
 *  failure with the record emptied. */
int cmdLineParse(CmdLine* record, const char* commandLine);
void cmdLineFree(CmdLine* record);

/** The C++ main of a program: joins argv[1..] into the original command line and calls
 *  WinMain with it, which calls the program's main function. */
int vrkMain(int argc, char** argv, ProgramMainFn programMain);
