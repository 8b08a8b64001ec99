/** @file standins_sight.h Operations of other game-world modules that the coverage, finder
 *  and team-query code needs before those modules exist on this branch. Each has a minimal
 *  harmless body and is deleted when its owner lands. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class UNITINFO;

/** Whether the unit is under water: submarines always, the APC on water (owned by the
 *  unit placement helpers module). */
bool IsUnitSubmerged(const UNITINFO* unit);
/** The unit's team sweeps the squares round it for enemy mines (owned by the deposits
 *  module). */
void SurveyMinerals(UNITINFO* unit, int mode);
/** The can-act test of the unit's action rules (owned by the unit action menu module). */
bool StandInOrderRulesCanAct(const UNITINFO* unit);
