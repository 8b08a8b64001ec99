/** @file computerplayer_fake.h Test fake of the computer player's combat maps as the world and
 *  the path search call them: the squares a test lists are threatened (masked to 0 and
 *  dangerous), the footprint updates are recorded on the unit, and the threats a test lists
 *  are what the maps answer. */
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class UNITINFO;

/** Squares the fake treats as threatened whenever caution is above 0. */
extern std::vector<std::pair<int, int>> gFakeThreatenedSquares;
/** Calls of MaskThreatenedSquares since the last reset. */
extern int gFakeMaskCalls;

/** The combat-map resets and footprint updates the world asked for. */
extern int gFakeCombatMapResets;
extern int gFakeFootprintUpdates;
/** Combat footprints taken off a team's maps, in order. */
extern std::vector<std::pair<const UNITINFO*, int>> gFakeFootprintRemovals;

/** Threats that GetCombatThreat answers for a team's square; 0 everywhere else. */
struct FakeThreat {
    int team;
    int16_t x, y, threat;
};
extern std::vector<FakeThreat> gFakeThreats;
