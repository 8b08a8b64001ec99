/** @file standins_combat.h Operations of other world modules that damage, firing and unit
 *  removal call and whose owners are not in this build yet: coverage and visibility, attack
 *  rules and target finders, placement and facing, the economy and carriers. Each has a
 *  harmless body here (standins_combat.cpp) until its owner's module replaces it; member
 *  operations of UNITINFO appear as free functions taking the unit first. Main thread. */
#pragma once
#include <cstdint>

#include "core/smartobject.h"

class UNITINFO;
class ListNode;

/** Adds or removes the unit's coverage on its team's maps (owned by the coverage module). */
void UpdateUnitMaps(UNITINFO* unit, bool add);
/** UNITINFO::updateCombatFootprints: refreshes the unit's marks on the combat maps (owned by
 *  the visibility module). */
void updateCombatFootprints(UNITINFO* unit);
/** UNITINFO::removeFootprints: takes the unit's marks off every combat map (owned by the
 *  visibility module). */
void removeFootprints(UNITINFO* unit);
/** UNITINFO::revealToTeam: the team sees the unit (owned by the visibility module). */
void revealToTeam(UNITINFO* unit, int team);

/** The type-level attack rule for target flags (owned by the attack rules module). */
bool CanTypeAttackFlags(int32_t attackerType, uint32_t targetFlags);
/** The unit-level attack rule at a square (owned by the attack rules module). */
bool CanUnitAttackUnitAt(const UNITINFO* attacker, const UNITINFO* target, int x, int y);
/** An enemy on the square the attacker can attack (owned by the attack rules module). */
UNITINFO* FindTargetAt(UNITINFO* attacker, int x, int y, bool includeUnseen);
/** An enemy on the square unseen by the attacker's team (owned by the attack rules module). */
UNITINFO* FindHiddenTargetAt(UNITINFO* attacker, int x, int y);
/** Whether the unit's square holds a placed land, sea or stationary unit (owned by the
 *  attack rules module). */
bool HasGroundUnitOnSquare(const UNITINFO* unit);

/** Eight-way facing of a vector (owned by the placement helpers). */
uint8_t GetDirection(int dx, int dy);
/** Sixteen-way facing of a vector for missile images (owned by the placement helpers). */
uint8_t GetDirection16(int dx, int dy, int32_t unitType);
/** The first placed tree on the square (owned by the placement helpers). */
UNITINFO* FindTreeAt(int x, int y);
/** UNITINFO::turnToward: turns the body to a facing and shows its image (owned by the
 *  placement module). */
void turnToward(UNITINFO* unit, uint8_t direction);
/** Moves a unit to a pixel position, re-indexed and in the draw order (owned by the
 *  placement helpers). */
void PlaceUnitAtPixel(UNITINFO* unit, int x, int y);
/** A square near (x, y) where the type may stand, packed x low and y high (owned by the
 *  terrain module). */
uint32_t FindPlacementSquare(int32_t unitType, int team, int x, int y, int radius);

/** Moves the cursor to the next off-map unit of its list carried by the container; false at
 *  the end (owned by the unit finders). */
bool FindNextUnitInside(const UNITINFO* container, ListNode*& cursor);
/** Recomputes the team's income (owned by the unit finders). */
void RecalculateTeamIncome(int team);
/** Removes site markers, slabs, rubble, trees and roads from a square (owned by the unit
 *  finders). */
void ClearSiteUnits(int x, int y, bool removeSlabs, bool removeRubbleAndTrees, bool removeRoads);
/** The team's tape, slab or cone unit on the square (owned by the unit finders). */
UNITINFO* FindConstructionSiteAt(int team, int x, int y);
/** The next victim of a lightning bolt from the unit it struck (owned by the square visitors). */
UNITINFO* FindLightningTarget(UNITINFO* bolt, UNITINFO* from);

/** UNITINFO::getTrainingLevel: the unit's level of training (owned by the repair and upgrade
 *  module). */
int16_t getTrainingLevel(const UNITINFO* unit);
/** UNITINFO::lookForTarget: an idle armed unit picks a target and engages it (owned by the
 *  automatic targets module). */
void lookForTarget(UNITINFO* unit);
/** UNITINFO::removeFromTeamPower (owned by the power module). */
void removeFromTeamPower(UNITINFO* unit);
/** UNITINFO::getTotalCost: material the unit cost (owned by the building module). */
int16_t getTotalCost(const UNITINFO* unit);
/** UNITINFO::clearBuildMarkers (owned by the building module). */
void clearBuildMarkers(UNITINFO* unit);
/** Takes the unit off as miner of the deposits under it (owned by the deposits module). */
void ClearDepositMiner(UNITINFO* unit);
/** UNITINFO::clearActivationList (owned by the carriers module). */
void clearActivationList(UNITINFO* unit);
/** UNITINFO::changeTeam (owned by the carriers module). */
void changeTeam(UNITINFO* unit, int team);
/** A copy of the unit without its path and waypoints (owned by the carriers module). */
SmartPointer CloneUnit(UNITINFO* unit);
