/** @file input.h The input loop. inputPoll is the one call through which the program reads
 *  input and stays alive: it pumps the window events, waits while the program is in the
 *  background, runs the registered background processes, polls the mouse, lets the windows'
 *  buttons react, reads one key, handles the pause and screen-dump keys and returns one
 *  code from a ring of 40 pending codes. Main thread only. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "VRK/keycodes.h"

/** inputPoll results besides key and button codes. */
constexpr int32_t kInputNone = -1;
constexpr int32_t kInputMouseButton = -2;

constexpr int kInputRingSize = 40;
constexpr int32_t kDefaultPauseKey = kKeyAltP;
constexpr int32_t kDefaultDumpKey = kKeyAltC;

using BackgroundProcess = void (*)();
/** Opens the pause box and returns its window id (or -1). */
using PauseBoxFn = int32_t (*)();
/** Writes a screen dump: width, height, the 16-bit screen copy, a 768-byte 6-bit palette;
 *  0 or -1. */
using ScreenDumpWriter = int (*)(int32_t width, int32_t height, const uint16_t* screen, const uint8_t* palette);

int inputInit(uint32_t flags);
void inputExit();
int32_t inputPoll();
/** Queues a code as if read (-1 is ignored; the pause and dump keys act at once). */
void inputPushCode(int32_t code);
void inputGetEventPosition(int32_t* x, int32_t* y);
void inputFlush();
void inputAddBackgroundProcess(BackgroundProcess process);
/** Marks the process for removal; it is unlinked and freed at the next run of the list. */
void inputRemoveBackgroundProcess(BackgroundProcess process);
/** Runs the background processes once (under the display mutex). */
void inputRunBackground();
void inputResumeBackground();
void inputSetPauseKey(int32_t key, PauseBoxFn box);
void inputSetDumpKey(int32_t key, ScreenDumpWriter writer);
void inputPause();
/** Follows the program's activation: keyboard and mouse acquired or released. */
void inputSetActive(int active);
/** Milliseconds since a tick stamp; 2147483647 when the clock reads less than the stamp. */
uint32_t inputElapsedMs(uint32_t stamp);
/** True while the pause loop runs. */
bool inputIsPaused();

/** The library's own pause box and screen-dump writer (the defaults). */
int32_t inputLibraryPauseBox();
int inputLibraryDumpWriter(int32_t width, int32_t height, const uint16_t* screen, const uint8_t* palette);
/** Composes the whole screen, the cursor included, and hands it to the dump writer. */
void inputScreenDump();
