/** @file combatmaps.h Each computer or local human team's combat maps: how much enemy fire
 *  reaches a unit on a square and whether an enemy weapon able to hit it covers the square.
 *  The grids and the footprints that fill them are not part of this build yet: every record
 *  answers as an unused one does (no threat, not covered), so nothing retreats on a threat.
 *  Main thread only. */
#pragma once
#include <cstdint>

#include "world/combatfootprint.h"

class UNITINFO;

/** One team slot's combat maps. */
class CombatMaps {
public:
    /** The threat for the unit standing on the square; 0 while the record is unused. */
    int16_t getThreat(const UNITINFO* unit, int16_t x, int16_t y) const;
    /** Whether an enemy weapon able to hit the unit's kind covers the square; false while
     *  the record is unused. */
    bool isCovered(const UNITINFO* unit, int16_t x, int16_t y) const;

    /** The team slot the record serves, -1 while unused. */
    int16_t team = -1;
};

/** The records of team slots 0-5. */
extern CombatMaps gCombatMaps[kCombatTeamCount];
