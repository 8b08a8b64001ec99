/** @file neighbours.h Operations of the user interface and the multiplayer subsystem that
 *  the team and catalogue code calls. Their owners implement them; this header declares
 *  them until the owning modules exist, and their declarations then move to the owners'
 *  headers. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;
struct TeamRecord;

/** Gold cost of raising an attribute of a type by one upgrade step for the team; 0 when
 *  the base value is 0 (user interface). */
int16_t ComputeUpgradeCost(const TeamRecord& team, int unitType, int attribute);
/** Empties the six team message logs (user interface). */
void ClearMessageLog();
/** Hands a new unit the network messages that arrived for its id before it existed
 *  (multiplayer). */
void RMT_ReplayDeferred(UNITINFO* unit);
/** Sends one unit type's current values of a team to the other players (multiplayer). */
void RMT_SendUnitTypeValues(int team, int unitType);
/** Sends the team's record values and name to the other players (multiplayer). */
void RMT_SendTeamInfo(int team);
