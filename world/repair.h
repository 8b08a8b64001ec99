/** @file repair.h Hits and values coming back: a Repair Unit's repair order, the call for a
 *  Repair Unit, the service of units inside depots, the regeneration of shields and hits,
 *  upgrades to a team's newer values and the out-of-action time of an upgraded building
 *  (the UNITINFO operations of unit.h). The order machine, the turn start and the unit
 *  clocks call them. Main thread only. */
#pragma once
#include <cstdint>

/** Type of the Repair Unit. */
/** An upgraded building stays out of action this many ticks. */
constexpr int32_t kUpgradeOutOfActionTicks = 2560;

/** Ticks of repair work per hit point for a unit of the maximum: a turn over the maximum,
 *  at least 1 (a maximum of 0 counts as 1). */
int32_t RepairTicksPerHit(int32_t maxHits);
/** Ticks of regeneration per point: the scale over the maximum times the factor, at least 1
 *  (a maximum of 0 counts as 1). */
int32_t RegenerationTicksPerPoint(int32_t scale, int32_t maximum, int32_t factor);
