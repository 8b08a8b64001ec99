/** @file standins_economy.h Operations of the unit finders, coverage, unit removal, unit
 *  paths and carrier modules that the economy calls, each with a small stand-in body until
 *  its owning module provides it; the declarations then move to the owners' headers. Main
 *  thread only. */
#pragma once
#include <cstdint>

class UNITINFO;

/** Takes the unit out of the game: indexes, lists, deposits (owned by the explosions module). */
void RemoveUnit(UNITINFO* unit);
/** Removes the unit, with or without rubble (owned by the explosions module). */
void RemoveUnitAndLeaveRubble(UNITINFO* unit, bool leaveRubble);
/** Removes from a square its tapes and cones, and by the flags its slabs, its rubble and
 *  trees, and its roads (owned by the unit finders module). */
void ClearSiteUnits(int16_t x, int16_t y, bool slabs, bool rubbleAndTrees, bool roads);
/** The team's tape, cones or slab (types 7 to 12) on the square, or null (owned by the unit
 *  finders module). */
UNITINFO* FindConstructionSiteAt(int team, int16_t x, int16_t y);
/** Rubble (types 5, 6) on the square that the team may clear, or null (owned by the unit
 *  finders module). */
UNITINFO* FindClearableRubbleAt(int team, int16_t x, int16_t y);
/** A tree (type 136) on the square, or null (owned by the placement helpers module). */
UNITINFO* FindTreeAt(int16_t x, int16_t y);
/** Adds or removes the unit's coverage on its team's maps (owned by the coverage module). */
void UpdateUnitMaps(UNITINFO* unit, bool add);
/** Whether a unit hidden from the team stands on the square; it is then revealed (owned by
 *  the unit paths module). */
bool RevealHiddenUnitAt(int16_t x, int16_t y, int mode, int team);
/** Usable power of the team from its material production (owned by the unit finders module). */
void RecalculateTeamPower(int team);
/** Rebuilds the team's ledgers from its units (owned by the unit finders module). */
void RecalculateTeamIncome(int team);
/** Material per turn of building the type at the rate (owned by the unit finders module). */
int32_t GetBuildCostPerTurn(int32_t builderType, int32_t unitType, int16_t rate);
