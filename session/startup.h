/** @file startup.h The game program's start-up: GameMain (settings, the directory prefixes,
 *  InitGame, the main menu), InitGame's twelve steps in their fixed order (each failure ends
 *  the program with its code or message), the memory and disk checks, the loading screen and
 *  ShowPicture. Main thread; single-threaded until the screen's service thread starts. */
#pragma once
#include <cstdint>
#include <string>

#include "session/gamemain.h"

/** The program directory is gProgramDirectory (core/settings.h): the working directory
 *  ending in a backslash, filled by CheckDiskSpace. The nine other directory prefixes are
 *  cleared at start: their files are relative to the working directory. */
constexpr int kOtherDirPrefixes = 9;
extern std::string gDirPrefixes[kOtherDirPrefixes];
// gLowMemory (world/worldmap.h) is set when the machine has less than kLowMemoryBytes of
// physical memory.

/** Physical memory needed to start, and below which the game draws its images reduced. */
constexpr uint64_t kMinPhysicalMemory = 6000000;
/** Free disk space below which saving games may fail (a warning). */
constexpr uint64_t kLowDiskSpace = 250000;
/** The loading screen's picture (the logo) and the two closing pictures. */
constexpr int32_t kLoadingScreenPicture = 3380;
/** How long the start-up movie's substitute picture stays when the movie cannot play. */
constexpr uint32_t kMovieSubstituteMs = 3000;
constexpr int32_t kClosingPictures[2] = {3514, 3515};
constexpr uint32_t kClosingPictureMs = 60000;
/** The screen-dump key (Alt+C). */
constexpr int32_t kScreenDumpKey = 302;

/** The game's version as the loading screen shows it (the same version the network lobby
 *  announces). */
constexpr const char* kVersionLine = "Version 1.1c";
/** Draws the version line centred at the foot of the target (the loading screen's region 0,
 *  under the loading picture). */
struct DrawTarget;
void DrawVersionBanner(const DrawTarget* target);

/** Result of a start-up step that showed its own message: the process ends with status 1. */
constexpr int kInitStepEndProcess = -1;
/** One start-up step: 0 to go on, a FatalExit code, or kInitStepEndProcess. */
struct InitStep {
    const char* name;
    int (*run)();
};
constexpr int kInitStepCount = 12;
/** The steps in order; tests replace entries to inject failures. */
extern InitStep gInitSteps[kInitStepCount];
/** The steps as built (tests restore them). */
extern const InitStep kInitStepsDefault[kInitStepCount];

/** Runs the start-up steps in order; the first failure ends the program. */
void InitGame();
/** Total physical memory in bytes (64-bit). */
uint64_t GetPhysicalMemorySize();
/** Fills the program directory and checks the free space of its file system. */
void CheckDiskSpace();
/** Shows a full-screen picture until a key, a mouse button or the time-out (0: none). */
void ShowPicture(int32_t resourceId, uint32_t timeoutMs);
/** The resource binder's notice: binding the loading picture shows the loading screen. */
void ShowLoadingScreen(int16_t resourceId);
