/** @file shutdown.h The game's exit handler and the system checks of the start-up.
 *  RegisterShutdownHandler makes ShutdownHandler the newest exit handler: from then on
 *  FatalExit only stores its code, and the handler closes the network, stops sound, shows
 *  the closing pictures on a normal end, stops the service thread, releases sound, window,
 *  display and resources, and shows the stored code's message. Main thread. */
#pragma once
#include <cstdint>

/** The depth at which the exit handler closes an open network session. */
constexpr int kShutdownPortDepth = 702;

/** Registers ShutdownHandler with the exit list. */
void RegisterShutdownHandler();
/** The exit handler, in its fixed order. */
void ShutdownHandler();
/** 0: the display, sound and input components are the platform layer's own, always present
 *  and new enough. */
int CheckDirectXVersions();
/** Reads a file's version block: 1 for bad arguments (no or empty path, a missing required
 *  out argument), else 5 (no file here carries version data). */
int GetFileVersion(const char* path, uint32_t* productHigh, uint32_t* productLow, uint32_t* fileHigh,
                   uint32_t* fileLow);
