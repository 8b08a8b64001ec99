/** @file attackrules.h Which unit may fire at which, distances in squares and weapon
 *  ranges: a table of target classes per attacking type with a few exceptions by target
 *  type, the water rule of ships that fire from below or on the water, the unit-level rule
 *  for aircraft on the ground and tapes, and the finders of targets on a square. Called by
 *  the order handlers, the fire step, the computer player, the game screen's map clicks
 *  and the lightning search. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** A distance every weapon range falls short of. */
constexpr int16_t kFarDistance = 0x7FFF;

/** (ax - bx)^2 + (ay - by)^2 of two packed squares. */
int16_t SquaredDistance(uint32_t a, uint32_t b);
/** The same to the unit's square; kFarDistance without a unit. */
int16_t SquaredDistanceToUnit(const UNITINFO* unit, uint32_t square);
/** The same between two units; kFarDistance when either is missing. */
int16_t SquaredDistanceBetweenUnits(const UNITINFO* a, const UNITINFO* b);

/** The target flags an attacking type may fire at. */
uint32_t GetTargetClassMask(int32_t attackerType);
/** The core rule of types and target flags. */
bool CanTypeAttackFlags(int32_t attackerType, int32_t targetType, uint32_t targetFlags);
/** The core rule after the water rule of corvettes and submarines at the square. */
bool CanTypeAttackFlagsAt(int32_t attackerType, int32_t targetType, uint32_t targetFlags, uint32_t square);
/** The core rule with the target type's own flags. */
bool CanTypeAttackType(int32_t attackerType, int32_t targetType);
bool CanTypeAttackTypeAt(int32_t attackerType, int32_t targetType, uint32_t square);
/** The unit-level rule at a square: aircraft on the ground neither attack nor count as
 *  aircraft, a tape stands for its building. */
bool CanUnitAttackUnitAt(const UNITINFO* attacker, const UNITINFO* target, uint32_t square);
/** The same at the target's own square. */
bool CanUnitAttackUnit(const UNITINFO* attacker, const UNITINFO* target);

/** Whether the square lies within the range (at least the eight neighbours) and, for units
 *  that need one, in the line of fire. */
bool IsSquareInWeaponRange(const UNITINFO* unit, int x, int y, int16_t range);
/** Whether one of the team's buildings lies within the unit's reach (teamFlags: one byte
 *  per team slot saying which teams are asked about). */
bool IsTeamUnitInWeaponRange(const UNITINFO* unit, int team, const uint8_t* teamFlags);
/** The largest range or scan of the unit and its movement group. */
int16_t GetGroupReach(const UNITINFO* unit);

/** The first unit on the square that the attacker may fire at (seen by its team unless
 *  includeUnseen); a tape gives its building; null off the map. */
UNITINFO* FindTargetAt(const UNITINFO* attacker, int x, int y, bool includeUnseen);
/** FindTargetAt for each member of the unit's group in turn. */
UNITINFO* FindGroupTargetAt(const UNITINFO* unit, int x, int y);
/** FindTargetAt and FindGroupTargetAt for the local player's map clicks: while the typed map
 *  reveal (gRevealAll) shows every unit, the local team's units treat every unit as seen. */
UNITINFO* FindClickTargetAt(const UNITINFO* attacker, int x, int y);
UNITINFO* FindClickGroupTargetAt(const UNITINFO* unit, int x, int y);
/** The first unit of another team on the square that the attacker's team does not see and
 *  the attacker could fire at. */
UNITINFO* FindHiddenTargetAt(const UNITINFO* attacker, int x, int y);
/** The group member best placed to fire at the target. */
UNITINFO* ChooseGroupAttacker(const UNITINFO* unit, const UNITINFO* target);
/** Whether the unit's square holds a land, sea or stationary unit that is not ground cover. */
bool HasGroundUnitOnSquare(const UNITINFO* unit);
