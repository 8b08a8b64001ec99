/** @file computerplayer_fake.h Test fake of the computer player's threat services that the
 *  path search calls: the squares a test lists are threatened (masked to 0 and dangerous). */
#pragma once
#include <utility>
#include <vector>

/** Squares the fake treats as threatened whenever caution is above 0. */
extern std::vector<std::pair<int, int>> gFakeThreatenedSquares;
/** Calls of MaskThreatenedSquares since the last reset. */
extern int gFakeMaskCalls;

/** What ShouldComputerAttack answers (true by default), and the survey tasks started. */
extern bool gFakeComputerAttacks;
extern int gFakeSurveysStarted;

class UNITINFO;
/** Units the computer players were told left, units spotted by a team, and combat
 *  footprints taken off a team's maps, in order. */
extern std::vector<const UNITINFO*> gFakeRemovedUnits;
extern std::vector<std::pair<const UNITINFO*, int>> gFakeSpottedUnits;
extern std::vector<std::pair<const UNITINFO*, int>> gFakeFootprintRemovals;
