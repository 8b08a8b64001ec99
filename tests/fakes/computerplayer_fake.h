/** @file computerplayer_fake.h Test fake of the computer player's threat services that the
 *  path search calls: the squares a test lists are threatened (masked to 0 and dangerous). */
#pragma once
#include <utility>
#include <vector>

/** Squares the fake treats as threatened whenever caution is above 0. */
extern std::vector<std::pair<int, int>> gFakeThreatenedSquares;
/** Calls of MaskThreatenedSquares since the last reset. */
extern int gFakeMaskCalls;

/** Squares where CanPlaceUnitAt answers false; everywhere else it answers true. */
extern std::vector<std::pair<int, int>> gFakeBlockedPlacements;
