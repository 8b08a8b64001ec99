/** @file firing.h What happens between a unit firing and something taking a hit: the firing
 *  step of fire states 5 and 6 with its recoil and firing images, the launch of projectiles
 *  that fly as units of their own, the resolution of a shot at a square (target choice,
 *  trees in the way, explosions, area damage), and the damage sources that are units
 *  themselves: burning trees, Gas Clouds and the lightning bolt. The members are declared
 *  on UNITINFO (unit.h); the order machine calls them during the game steps. Main thread. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Projectile types. */
constexpr int32_t kArtilleryPlasma = 125;
/** Explosion effect types of a shot that hit nothing. */

/** The number of firing frames of the unit: (death image base - firing image base) / 8, at
 *  least 1. */
int16_t GetFiringFrames(const UNITINFO* unit);
/** The projectile type a shooter fires. */
int32_t GetProjectileType(int32_t shooterType);
/** An explosion effect unit at the square with its sound. */
void CreateExplosionAt(UNITINFO* shooter, int16_t x, int16_t y);
/** Range plus the distance the unit can still move and keep its shots. */
int16_t GetAttackReach(const UNITINFO* unit);
