/** @file multiplayer_fake.h Test fake of the multiplayer operations that unit and team code
 *  calls: every call is recorded as a short line ("replay 16385", "values 1 38",
 *  "team 1", "order 1 2 0", "poll", "apply 1", "token 2 0 1", "hit 1 2 0 4", "chat 0 3 text",
 *  "draw", "leave 0 1", "pollmenu", "saverequest save3.mlt text", "multiplayermenu"). Applying a unit message
 *  runs the function a test installs (by default: applied, 1). */
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UNITINFO;

/** The calls made, in order. */
extern std::vector<std::string> gFakeMultiplayerCalls;
/** What applying a received unit message does (null: nothing, reported applied). */
extern std::function<int(UNITINFO*, const uint8_t*, size_t)> gFakeApplyUnitMessage;
/** What the set-up room's poll does besides being recorded (null: nothing); a test changes
 *  gLobbyState here. */
extern std::function<void()> gFakePollInMenu;
