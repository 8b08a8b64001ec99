/** @file standins_reactions.h Operations of neighbouring world modules that reaction fire,
 *  automatic targets, idle units and the unit turn start call before their owners' code is
 *  in this tree. Each has a minimal body that changes nothing the callers rely on beyond
 *  what its comment says; the owning module replaces it. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Whether the attacker may attack the target on its own square (owned by the attack rules
 *  module). Here: the attacker has an attack, the target has hits and another team. */
bool CanUnitAttackUnit(const UNITINFO* attacker, const UNITINFO* target);
/** Squared square distance between two units; 0x7FFF when either is missing (owned by the
 *  attack rules module). */
int32_t SquaredDistanceBetweenUnits(const UNITINFO* a, const UNITINFO* b);
/** Whether the square lies within the range of the unit: squared distance at most
 *  max(range x range, 2) (owned by the attack rules module; line of fire not tested here). */
bool IsSquareInWeaponRange(const UNITINFO* unit, int x, int y, int range);
/** A friendly mobile unit on one of the eight squares around the unit, or null (owned by the
 *  terrain module). Here: always null. */
UNITINFO* FindAdjacentTeamMobileUnit(UNITINFO* unit);
/** A free square for a unit of the type near the square (packed x low, y high) (owned by the
 *  terrain module). Here: the given square. */
int32_t FindPlacementSquare(int32_t unitType, int team, int32_t square, int radius);
/** The first Land or Sea Mine of another team on the square, or null (owned by the unit
 *  finders module). */
UNITINFO* FindEnemyMineAt(int team, int x, int y);
/** Adds or removes the unit's coverage on its team's maps (owned by the coverage module).
 *  Here: nothing. */
void UpdateUnitMaps(UNITINFO* unit, bool add);
/** UNITINFO::updateCombatFootprints (owned by the visibility module). Here: nothing. */
void updateCombatFootprints(UNITINFO* unit);
/** UNITINFO::revealToTeam (owned by the visibility module). Here: sets visible_to. */
void revealToTeam(UNITINFO* unit, int team);
/** UNITINFO::takeHit (owned by the damage module). Here: nothing. */
void takeHit(UNITINFO* target, UNITINFO* attacker, int16_t attack, int16_t splash, int16_t direction);
/** UNITINFO::burnStep (owned by the firing module). Here: nothing. */
void burnStep(UNITINFO* tree);
/** Takes the unit out of the game (owned by the explosions module). Here: off the map. */
void RemoveUnit(UNITINFO* unit);
/** A pursuing unit whose target came into range engages it (owned by the move orders
 *  module). Here: nothing. */
void EngagePursuitTarget(UNITINFO* unit);
/** UNITINFO::clearBuildMarkers (owned by the building module). Here: nothing. */
void clearBuildMarkers(UNITINFO* unit);
/** UNITINFO::addToTeamPower (owned by the power module). Here: nothing. */
void addToTeamPower(UNITINFO* unit);
