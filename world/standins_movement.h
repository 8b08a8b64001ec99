/** @file standins_movement.h Operations of the coverage, visibility, attack-rule, finder,
 *  damage, firing, building, mines, deposit and carrier modules that placement and movement
 *  call. Each has a minimal harmless body here until its owning module provides it; the
 *  declarations then move to the owners' headers. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Adds (or removes) the unit's coverage to (from) its team's maps. Owned by the coverage module. */
void UpdateUnitMaps(UNITINFO* unit, bool add);
/** Moves the unit's coverage from where the copy stood to where the unit stands. Owned by the coverage module. */
void RefreshUnitMaps(UNITINFO* before, UNITINFO* after);
/** UNITINFO::updateCombatFootprints of the unit. Owned by the visibility module. */
void UpdateCombatFootprints(UNITINFO* unit);
/** UNITINFO::revealToTeam: the team sees the unit from now on. Owned by the visibility module. */
void RevealUnitToTeam(UNITINFO* unit, int team);
/** Adds (or removes) the unit's weapon reach to (from) the map overlay's attack map. Owned by the coverage module. */
void UpdateUnitAttackMap(UNITINFO* unit, bool add);
/** Whether the square lies within the range of the unit's weapon. Owned by the attack-rules module. */
bool IsSquareInWeaponRange(const UNITINFO* unit, int x, int y, int range);
/** Squared distance in squares between two units. Owned by the attack-rules module. */
int32_t SquaredDistanceBetweenUnits(const UNITINFO* a, const UNITINFO* b);
/** Whether the unit may attack the target at all. Owned by the attack-rules module. */
bool CanUnitAttackUnit(const UNITINFO* unit, const UNITINFO* target);
/** The first Land or Sea Mine of another team on the square, or null. Owned by the finders module. */
UNITINFO* FindEnemyMineAt(const UNITINFO* unit, int x, int y);
/** The first unit on the square whose type flags share a bit with the flags, or null. Owned by the finders module. */
UNITINFO* FindUnitWithFlagsAt(int x, int y, uint32_t flags);
/** The first unit of the team on the square whose type flags share a bit with the kind flags, or null. Owned by the finders module. */
UNITINFO* FindTeamUnitOfKindAt(int x, int y, int team, uint32_t kindFlags);
/** The team's construction site unit on the square, or null. Owned by the finders module. */
UNITINFO* FindConstructionSiteAt(int team, int x, int y);
/** UNITINFO::missileImpact: the missile strikes where it is. Owned by the damage module. */
void MissileImpact(UNITINFO* missile);
/** UNITINFO::projectileImpact of the source on the target at the square. Owned by the firing module. */
void ProjectileImpact(UNITINFO* source, UNITINFO* target, int x, int y);
/** UNITINFO::abandonBuildSite: the builder gives up its site. Owned by the building module. */
void AbandonBuildSite(UNITINFO* builder);
/** UNITINFO::startNextBuild: the builder starts the head of its build list here. Owned by the building module. */
void StartNextBuild(UNITINFO* builder);
/** UNITINFO::layMineHere and UNITINFO::liftMineHere of a minelayer. Owned by the power and mines module. */
void LayMineHere(UNITINFO* minelayer);
void LiftMineHere(UNITINFO* minelayer);
/** Sums the deposits under the unit into its mining rates. Owned by the deposits module. */
void SumMineralsAround(UNITINFO* unit);
/** UNITINFO::beginEntering: the unit starts moving into the carrier. Owned by the carriers module. */
void BeginEntering(UNITINFO* unit, UNITINFO* carrier);
