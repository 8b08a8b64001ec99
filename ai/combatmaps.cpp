#include "ai/combatmaps.h"

CombatMaps gCombatMaps[kCombatTeamCount];

// No record holds grids yet: each answers as an unused record does.
int16_t CombatMaps::getThreat(const UNITINFO*, int16_t, int16_t) const { return 0; }

bool CombatMaps::isCovered(const UNITINFO*, int16_t, int16_t) const { return false; }
