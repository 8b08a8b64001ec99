/** @file standins_sight.h Operations of other game-world modules that the coverage, finder
 *  and team-query code needs before those modules exist on this branch. Each has a minimal
 *  harmless body and is deleted when its owner lands. Main thread only. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class UNITINFO;

/** The unit's team sweeps the squares round it for enemy mines (owned by the deposits
 *  module). */
void SurveyMinerals(UNITINFO* unit, int mode);
