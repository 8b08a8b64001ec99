/** @file fireorder.h The fire order's queue and turning step, and two combat formulas: the
 *  damage scaling by splash distance, shields and armor, and the infiltration chance.
 *  Shooters join gFireQueue (unitlists.h) in fire state 0; the game step (orderstate.cpp)
 *  serves the queue after the unit walk. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Damage percent by splash distance 0 to 5 and beyond. */
extern const int16_t kSplashPercent[6];

/** The damage of an attack at a percent of the attacker's attack value after splash scaling,
 *  shields and armor; at least one point gets past the shields. Never negative. */
int16_t ScaleDamageBySplash(const UNITINFO* attacker, const UNITINFO* target, int16_t distance, int16_t percent);
/** The percent chance (0 to 90) that an infiltrator takes over or steals the target. */
int16_t GetInfiltrationChance(const UNITINFO* infiltrator, const UNITINFO* target, int32_t orders);
