/** @file aifrontend.h The computer player's front end. The notices that the game world sends
 *  it are declared in world/computerplayer.h and implemented here. Main thread only. */
#pragma once

#include "world/computerplayer.h"
