/** @file session_fake.h Test fake of the game session's operations that the lower layers'
 *  tests reach: the turn timer's calls and the keep-alive ticks are recorded as short lines
 *  ("pause", "resume", "update", "tick 1 1", "pausegame 0"), the timer runs out when a test says so, and
 *  the game tick is recorded in the game screen fake's calls ("tick"). */
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/** The calls made, in order. */
extern std::vector<std::string> gFakeSessionCalls;
/** What GameTimer::isExpired answers. */
extern bool gFakeTimerExpired;
/** Run by every keep-alive tick after it is recorded (null: nothing); a test opens a box
 *  inside a box through it. */
extern std::function<void()> gFakeBackgroundTick;
/** What ConfirmQuitGame answers (recorded as "quit <mode>"; PauseGame as "pausegame
 *  <team>"), and the physical memory that GetPhysicalMemorySize reports. */
extern bool gFakeQuitConfirmed;
extern uint64_t gFakePhysicalMemory;
