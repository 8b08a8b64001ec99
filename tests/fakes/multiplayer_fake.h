/** @file multiplayer_fake.h Test fake of the multiplayer operations that unit and team code
 *  calls: every call is recorded as a short line ("replay 16385", "values 1 38",
 *  "team 1"). */
#pragma once
#include <string>
#include <vector>

/** The calls made, in order. */
extern std::vector<std::string> gFakeMultiplayerCalls;
