/** @file computerplayer_fake.h Test fake of the computer player's threat services that the
 *  path search calls: the squares a test lists are threatened (masked to 0 and dangerous). */
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

/** Squares the fake treats as threatened whenever caution is above 0. */
extern std::vector<std::pair<int, int>> gFakeThreatenedSquares;
/** Calls of MaskThreatenedSquares since the last reset. */
extern int gFakeMaskCalls;

/** Calls of BalanceTeamPower, by team. */
extern std::vector<int> gFakeBalancedTeams;
/** What ShouldComputerAttack answers (true by default), and the survey tasks started. */
extern bool gFakeComputerAttacks;
extern int gFakeSurveysStarted;
class UNITINFO;
/** The spotting notices (unit, team), explored squares, forgotten sweeps, combat-map
 *  resets and footprint updates the world gave the computer player. */
extern std::vector<std::pair<const UNITINFO*, int>> gFakeSpottedNotices;
extern int gFakeExploredSquares;
extern int gFakeSweepForgets;
extern int gFakeCombatMapResets;
extern int gFakeFootprintUpdates;
/** What CanUnitStandAt answers (default true), and the swept squares noted. */
extern bool gFakeCanStand;
extern std::vector<std::pair<int, int>> gFakeSweptSquares;

class UNITINFO;
/** Units the computer players were told left, units spotted by a team, and combat
 *  footprints taken off a team's maps, in order. */
extern std::vector<const UNITINFO*> gFakeRemovedUnits;
extern std::vector<std::pair<const UNITINFO*, int>> gFakeSpottedUnits;
extern std::vector<std::pair<const UNITINFO*, int>> gFakeFootprintRemovals;
/** Squares where CanPlaceUnitAt answers false; everywhere else it answers true. */
extern std::vector<std::pair<int, int>> gFakeBlockedPlacements;

/** Threats that GetCombatThreat answers for a team's square; 0 everywhere else. */
struct FakeThreat {
    int team;
    int16_t x, y, threat;
};
extern std::vector<FakeThreat> gFakeThreats;
