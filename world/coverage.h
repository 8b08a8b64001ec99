/** @file coverage.h A unit's coverage on its team's maps (radar, sight, sonar, agents and
 *  the alien spawn, psi-spawn and command grids), which teams see each unit, the full
 *  rebuild of every team's maps, the minimap shading and the line of fire between two
 *  squares. Main thread only; scans do not nest.
 *
 *  Every add has its remove: adding records in the unit the square, scan radius, heights
 *  rule and team of what it added (and sets the coverage-added status bit); removing takes
 *  exactly that off again, whatever happened to the unit since (moved, disabled, frozen,
 *  captured, loaded, upgraded or destroyed). So the byte counters never run below 0.
 *
 *  Entry points for the other modules, each safe to call whatever the unit's state:
 *  - CoverageUnitPlaced (unit): the unit entered the map (created, unloaded, activated,
 *    finished building); call after it stands on its square.
 *  - CoverageUnitMoved (unit): the unit's square changed; call after grid_x, grid_y hold
 *    the new square (the old coverage is taken off where it was added).
 *  - CoverageUnitRemoved (unit): the unit leaves the map for good (destroyed, removed);
 *    call before it leaves the indexes.
 *  - CoverageUnitLoaded (unit): the unit went inside a carrier; call after off_map is set.
 *  - CoverageUnitDisabled / CoverageUnitFrozen (unit): call after the status bit is set;
 *    CoverageUnitRestored (unit) after disabled or frozen is cleared again.
 *  - CoverageUnitCaptured (unit): call after its team changed; the old team's coverage
 *    goes, the new team's comes.
 *  - RefreshUnitMaps (previous, unit): the unit's values changed (previous: a copy made
 *    before the change). */
#pragma once
#include <cstdint>

class UNITINFO;

/** The height of the eye and target above the ground for a line of fire. */
constexpr int16_t kLineOfFireHeight = 20;

/** Adds (add) or removes the unit's coverage. */
void UpdateUnitMaps(UNITINFO* unit, bool add);
/** Re-adds the coverage of a unit whose values changed; previous is a copy made before. */
void RefreshUnitMaps(UNITINFO* previous, UNITINFO* unit);
/** Adds or removes the unit's weapon reach on the attack overlay (kept only while the
 *  overlay is). */
void UpdateUnitAttackMap(UNITINFO* unit, bool add);
/** Decides for every present team whether it sees the unit. */
void UpdateUnitVisibility(UNITINFO* unit);
/** Clears and rebuilds every team's coverage from the units. */
void RebuildTeamMaps(bool allVisible, bool resetVisibility);
/** Fills the shown minimap for a team: squares out of its sight at half brightness. */
void BuildMinimapImage(int team, int16_t noShading, bool shadeAll);
/** Whether a shot from 20 above the ground at one square clears the ground on the way to
 *  20 above the other; corvettes and submarines also need water or shore all the way. */
bool HasLineOfFire(uint32_t from, int16_t fromHeight, uint32_t to, int16_t toHeight, int32_t unitType);

/** The entry points above. */
void CoverageUnitPlaced(UNITINFO* unit);
void CoverageUnitMoved(UNITINFO* unit);
void CoverageUnitRemoved(UNITINFO* unit);
void CoverageUnitLoaded(UNITINFO* unit);
void CoverageUnitDisabled(UNITINFO* unit);
void CoverageUnitFrozen(UNITINFO* unit);
void CoverageUnitRestored(UNITINFO* unit);
void CoverageUnitCaptured(UNITINFO* unit);
