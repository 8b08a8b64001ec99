/** @file standins_carriers.h Operations of neighbouring world modules that carriers, loading
 *  and repair call before their owners' code is in this tree. Each has a minimal body that
 *  changes nothing the callers rely on beyond what its comment says; the owning module
 *  replaces it. Operations already stood in for by standins_reactions.h are used from
 *  there. Main thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** UNITINFO::setImage (owned by the placement module). Here: image_index := the image. */
void setImage(UNITINFO* unit, int16_t image);
/** UNITINFO::setImageBase (owned by the placement module). Here: image_base := base,
 *  image_index_max := last. */
void setImageBase(UNITINFO* unit, int16_t base, int16_t last);
/** UNITINFO::invalidateScreenRects (owned by the placement module). Here: both rectangles
 *  are marked for redraw. */
void invalidateScreenRects(UNITINFO* unit);
/** UNITINFO::setParentUnit (owned by the movement step module). Here: parent_unit := it. */
void setParentUnit(UNITINFO* unit, UNITINFO* parent);
/** Whether a hidden unit on the square (packed x low, y high) was revealed to the team
 *  (owned by the unit paths module). Here: false. */
bool RevealHiddenUnitAt(int32_t square, int angle, int team);
/** Destroys the unit with everything inside it (owned by the explosions module). Here: the
 *  unit is taken out of the game. */
void RemoveUnitAndLeaveRubble(UNITINFO* unit, bool rubble);
/** UNITINFO::updateAttributes (owned by the damage module). Here: attack and the maxima
 *  come from the base values, the level is not applied. */
void updateAttributes(UNITINFO* unit, int16_t level);
/** UNITINFO::updateDamageDisplay (owned by the damage module). Here: nothing. */
void updateDamageDisplay(UNITINFO* unit);
/** UNITINFO::removeFromTeamPower (owned by the power module). Here: nothing. */
void removeFromTeamPower(UNITINFO* unit);
/** Recomputes the team's income (owned by the unit finders module). Here: nothing. */
void RecalculateTeamIncome(int team);
/** Removes the build marker standing at the square from the marker list and the game
 *  (owned by the building module). Here: nothing. */
void RemoveMarkerAt(int16_t x, int16_t y);
/** Re-adds the coverage of a unit whose values changed, from a copy taken before (owned by
 *  the coverage module). Here: nothing. */
void RefreshUnitMaps(UNITINFO* previous, UNITINFO* unit);
