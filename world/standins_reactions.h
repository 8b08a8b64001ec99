/** @file standins_reactions.h Operations of neighbouring world modules that reaction fire,
 *  automatic targets, idle units and the unit turn start call before their owners' code is
 *  in this tree. Each has a minimal body that changes nothing the callers rely on beyond
 *  what its comment says; the owning module replaces it. Main thread only. */
#pragma once
#include <cstdint>

#include "world/standins_economy.h"

class UNITINFO;

/** UNITINFO::changeTeam, the capture of a unit (owned by the carriers module). Here: the
 *  team number changes. */
void changeTeam(UNITINFO* unit, int team);
/** UNITINFO::upgradeToTeamValues (owned by the repair and upgrade module). Here: nothing. */
void upgradeToTeamValues(UNITINFO* unit);
