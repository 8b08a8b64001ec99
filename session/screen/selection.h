/** @file selection.h The selected unit and what follows it: selecting a unit (its frame,
 *  panels, sounds and menus), moving the selection on to the next unit that can still act,
 *  the turn panel's buttons, clearing the unit panels' regions, and a new unit made for the
 *  game. The world declares the calls it makes in world/neighbours.h; the game input, the
 *  team turns and the frame's deferred updates call the rest. Main thread. */
#pragma once
#include <cstdint>
#include "world/unittype.h"

class UNITINFO;

/** The next unit of the local team (direction 1 forward), else its mining station, else its
 *  first unit; the view follows when it lies outside; none clears the panels. */
void SelectNextUnit(int direction);
/** Tests: when set, SelectNextUnit calls it in place of the next-unit selection. */
extern void (*gSelectNextUnitHook)(int direction);
/** The team's mining station, else its first active mobile, air-effect or building unit;
 *  null when it has none (the first turn's, a loaded game's and a team view's focus, and the
 *  next unit when none can act). */
UNITINFO* FindTeamFallbackUnit(int team);
/** Unit types that always belong to the alien slot. */
constexpr int32_t kFirstCreatureType = kTree, kLastCreatureType = kSnowDevil;
/** The control-panel regions of the unit panels (restored from their saved pictures). */
constexpr int kRegionUnitPicture = 7;
constexpr int kRegionUnitRows = 8;
