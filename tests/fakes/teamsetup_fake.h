/** @file teamsetup_fake.h Test fake of the options menu before a game (RunTeamSetupMenu):
 *  each call is recorded in the session parts' record ("teamsetup 2") and answered by the
 *  function a test sets (by default: accepted). In a file of its own in the session
 *  parts' fake: a program whose session has the real menu takes that one. */
#pragma once
#include <functional>

extern std::function<bool(int mode)> gFakeTeamSetupMenu;
