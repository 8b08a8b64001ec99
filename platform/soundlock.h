/** @file soundlock.h The game's sound mutex "Qel2_Sound_mutex": the screen start-up creates
 *  it (not initially owned) and closes it at exit; the sound manager takes it around every
 *  operation, from the main thread, the screen's service thread and the sound timers. Null
 *  before it is created and when it could not be. Any thread. */
#pragma once

struct SysNamedMutex;

constexpr const char* kSoundMutexName = "Qel2_Sound_mutex";
extern SysNamedMutex* gSoundMutex;
