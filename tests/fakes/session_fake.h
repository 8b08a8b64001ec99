/** @file session_fake.h Test fake of the game session's operations that the user interface
 *  calls: the turn timer's calls and the keep-alive ticks are recorded as short lines
 *  ("pause", "resume", "update", "tick 1 1"), and the timer runs out when a test says so. */
#pragma once
#include <string>
#include <vector>

/** The calls made, in order. */
extern std::vector<std::string> gFakeSessionCalls;
/** What GameTimer::isExpired answers. */
extern bool gFakeTimerExpired;
