// A unit's coverage on its team's maps.
#include "world/coverage.h"

#include <cstdlib>
#include <type_traits>

#include "world/floodfill.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/squarevisitors.h"
#include "world/deposits.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"

namespace {


/** Types whose arrival sweeps the squares round them for mines. */
bool surveysOnArrival(int32_t t) { return t == kMinelayer || t == kInfiltrator || t == kCorvette || t == kSeaMinelayer || t == kPsiSpawn || t == kAlienCorvette; }

/** States in which a unit contributes no coverage. */
bool isInactive(const UNITINFO* unit) {
    return (unit->status & (kStatusDisabled | kStatusFrozen | kStatusUpgrading)) != 0 || unit == gPlacementUnit.get();
}

/** Whether the unit's coverage belongs on its team's maps at all. */
bool contributes(const UNITINFO* unit) {
    // The team is checked against the alien slot before it is used as an index. A scan range of 0
    // or a team without radar counts also means no coverage.
    if (!(unit->flags & kSelectable) || unit->team >= kAlienTeam || gTeams[unit->team].kind == kTeamNone) return false;
    const auto* values = unit->base_values.as<UnitValues>();
    return values && values->scan != 0 && !gTeams[unit->team].radar_counts.empty();
}

// Aircraft scan without regard to the ground heights, whatever the line-of-sight setting says.
bool scansWithHeights(const UNITINFO* unit) {
    return !(unit->flags & kMobileAirUnit) && gSettings.getInt(kSettingLineOfSight) != 0;
}

void revealToAllPresentTeams(UNITINFO* unit) {
    for (int16_t t = 0; t < kPlayerTeamCount; ++t) {
        if (gTeams[t].kind != kTeamNone) unit->revealToTeam(t);
    }
}

uint32_t coverageSquare(const UNITINFO* unit) { return PackSquare(unit->coverage_square_x, unit->coverage_square_y); }

/** Adds (kAdd) or takes off the unit's coverage by its type: the same scans either way,
 *  with the increasing or the decreasing visitors. */
template <bool kAdd>
void applyByType(UNITINFO* unit) {
    using Radar = std::conditional_t<kAdd, IncreaseRadarClass, DecreaseRadarClass>;
    using Sonar = std::conditional_t<kAdd, IncreaseSonarClass, DecreaseSonarClass>;
    using Agent = std::conditional_t<kAdd, IncreaseAgentMap, DecreaseAgentMap>;
    using PsiSpawn = std::conditional_t<kAdd, IncreasePsiSpawnClass, DecreasePsiSpawnClass>;
    using Spawn = std::conditional_t<kAdd, IncreaseSpawnClass, DecreaseSpawnClass>;
    using Command = std::conditional_t<kAdd, IncreaseCommandClass, DecreaseCommandClass>;
    switch (unit->unit_type) {
        case kInfiltrator:
        case kInfantry: Agent(unit).run(); break;
        case kCorvette:
        case kAlienCorvette: Sonar(unit).run(); break;
        case kPsiSpawn: {
            Agent(unit).run();
            // The scan gathers the units it meets in a list, which is walked afterwards: adding
            // the coverage makes them stealthy, taking it off ends that.
            PsiSpawn psi(unit);
            psi.scan(coverageSquare(unit), kPsiSpawnRadius, false);
            for (ListNode* node = psi.collected.head(); node; node = node->nextNode()) {
                node->item.as<UNITINFO>()->setStealthy(kAdd);
            }
            break;
        }
        case kSpawn:
            Agent(unit).run();
            Spawn(unit).scan(coverageSquare(unit), kSpawnRadius, false);
            break;
        case kCommandUnit:
            Radar(unit).run();
            Command(unit).run();
            break;
        default: Radar(unit).run(); break;
    }
}

void redrawForLineOfSight(const UNITINFO* unit) {
    if (gShowLineOfSight && unit->team == gLocalTeam) RedrawMapView();
}

int16_t groundOf(int x, int y) {
    if (GetTerrain(x, y) == kTerrainWater) return 0;
    // The height is sampled in the middle of the square, while water counts as height 0.
    return GetGroundHeight(int16_t(x * kPixelsPerSquare + kPixelsPerSquare / 2),
                           int16_t(y * kPixelsPerSquare + kPixelsPerSquare / 2));
}

bool isWaterBound(int32_t t) { return t == kCorvette || t == kSubmarine || t == kAlienCorvette || t == kAlienSubmarine; }

// Halves the image in place, so a second call without copyMinimapColours in between would darken
// the same squares again.
void halveMinimapWhereUnseen(int team, bool shadeAll) {
    if (!gMinimapImage) return;
    const std::vector<uint8_t>& sight = gTeams[team].sight_counts;
    for (size_t i = 0; i < size_t(kMaxMapSquares); ++i) {
        // A square beyond the end of the sight counts is treated as unseen, so a team with no
        // counts gets a fully darkened image.
        const bool unseen = i >= sight.size() || sight[i] == 0;
        // Shifting the whole 16-bit pixel halves its colours at once; the mask then clears the
        // bits that slipped from one colour into the next.
        if (shadeAll || unseen) gMinimapImage[i] = uint16_t((gMinimapImage[i] >> 1) & gHalfBrightMask);
    }
}

void copyMinimapColours() {
    if (!gMinimapImage || !gMinimapColors) return;
    for (size_t i = 0; i < size_t(kMaxMapSquares); ++i) gMinimapImage[i] = gMinimapColors[i];
}

}  // namespace

// The counts are sums over many units, so each unit must be added and taken off in pairs. The
// coverage status bit ensures this: adding twice or removing twice changes the counts only once.
void UpdateUnitMaps(UNITINFO* unit, bool add) {
    if (!unit) return;
    if (!add) {
        // Hiding follows the unit's own state; the counts follow only what was added.
        if (!isInactive(unit) && !gAllSquaresVisible && !(unit->status & kStatusOffMap)) {
            for (int16_t t = kPlayerTeamCount - 1; t >= 0; --t) unit->hideFromTeam(t);
        }
        if (!(unit->status & kStatusCoverageOnMaps)) return;
        // From here on the unit counts as not on the maps, so a repeated removal stops at the test
        // above.
        unit->status &= uint16_t(~kStatusCoverageOnMaps);
        applyByType<false>(unit);
        redrawForLineOfSight(unit);
        return;
    }
    if (isInactive(unit)) return;
    // Comes before the visibility and off-map tests, so the survey also runs for a unit that then
    // adds no coverage.
    if (surveysOnArrival(unit->unit_type)) SurveyMinerals(unit, 1);
    // With all squares visible no counts are added and the coverage bit stays clear, so a later
    // removal leaves the counts alone.
    if (gAllSquaresVisible) {
        revealToAllPresentTeams(unit);
        return;
    }
    if (unit->status & kStatusOffMap) return;
    if (unit->type_flags2 & kUsesCommandCoverage) unit->status |= kStatusRefresh;
    if (unit->unit_type == kSpawn) {
        unit->status |= kStatusRefresh;
        const MapByteGrid* psi = unit->team < kPlayerTeamCount ? &gTeamLayers[unit->team].psiSpawn : nullptr;
        // A spawn arriving inside an area already covered gets its stealth from the team's layer
        // here. Off the layer, or for a team that has none, it is not stealthy.
        unit->setStealthy(psi && psi->contains(unit->grid_x, unit->grid_y) && (*psi)[unit->grid_x][unit->grid_y] != 0);
    }
    // Comes before the contribution test, so units that add no coverage of their own still have
    // their visibility updated.
    UpdateUnitVisibility(unit);
    if (!contributes(unit) || (unit->status & kStatusCoverageOnMaps)) return;
    unit->status |= kStatusCoverageOnMaps;
    // The values of the moment are stored with the unit. coverageSquare reads the stored square,
    // so a removal can scan round the place of the addition even when the unit has since moved.
    unit->coverage_square_x = unit->grid_x;
    unit->coverage_square_y = unit->grid_y;
    unit->coverage_radius = unit->base_values.as<UnitValues>()->scan;
    unit->coverage_team = unit->team;
    unit->coverage_heights = scansWithHeights(unit) ? 1 : 0;
    applyByType<true>(unit);
    redrawForLineOfSight(unit);
}

// Adds the new coverage before the old is taken off through the previous unit object, so squares
// covered by both do not fall to a count of 0 in between.
void RefreshUnitMaps(UNITINFO* previous, UNITINFO* unit) {
    if (!unit || isInactive(unit) || (unit->status & kStatusOffMap)) return;
    // Clears the bit without touching the counts, since otherwise the addition below would be
    // skipped. The old counts come off only through the previous object, which needs its own
    // coverage bit set.
    unit->status &= uint16_t(~kStatusCoverageOnMaps);
    UpdateUnitMaps(unit, true);
    unit->updateCombatFootprints();
    if (previous) UpdateUnitMaps(previous, false);
}

// No status bit guards this map, so the caller must pair each addition with a removal made at the
// same square and with the same range.
void UpdateUnitAttackMap(UNITINFO* unit, bool add) {
    if (!unit || gAttackGrid.empty()) return;
    const auto* values = unit->base_values.as<UnitValues>();
    if (!values) return;
    // Heights matter only for direct fire from units that are not aircraft, and only with the
    // line-of-sight setting on.
    const bool heights = (unit->flags & kDirectFire) && !(unit->flags & kMobileAirUnit) &&
                         gSettings.getInt(kSettingLineOfSight) != 0;
    const uint32_t centre = PackSquare(unit->grid_x, unit->grid_y);
    if (add) {
        IncreaseAttackMapClass(unit, gAttackGrid).scan(centre, values->range, heights);
    } else {
        DecreaseAttackMapClass(unit, gAttackGrid).scan(centre, values->range, heights);
    }
}

void UpdateUnitVisibility(UNITINFO* unit) {
    if (gAllSquaresVisible) {
        revealToAllPresentTeams(unit);
        return;
    }
    const size_t i = size_t(int16_t(unit->grid_y * gMapWidth + unit->grid_x));
    for (int16_t t = kPlayerTeamCount - 1; t >= 0; --t) {
        const TeamRecord& record = gTeams[t];
        if (record.kind == kTeamNone) continue;
        // A hovering unit is found by radar, any other by sight. A square that radar covers but
        // sight does not therefore shows the aircraft and hides the ground unit.
        const std::vector<uint8_t>& counts = (unit->flags & kHovering) ? record.radar_counts : record.sight_counts;
        if (i < counts.size() && counts[i] != 0) unit->recheckVisibility(t);
        else unit->hideFromTeam(t);
    }
}

// Empties the counts, layers and combat maps of the present teams and then builds them up again
// from the units in the lists. The emptying has to be finished for all teams before the first unit
// is added.
void RebuildTeamMaps(bool allVisible, bool resetVisibility) {
    gAllSquaresVisible = allVisible ? 1 : 0;
    SmartList* const resetOrder[] = {&gGroundCoverUnits, &gMobileUnits, &gAirEffectUnits, &gEffectUnits, &gBuildingUnits};
    if (resetVisibility) {
        for (SmartList* list : resetOrder) {
            for (ListNode* node = list->head(); node; node = node->nextNode()) node->item.as<UNITINFO>()->resetVisibility();
        }
    }
    const size_t used = size_t(gMapWidth) * size_t(gMapHeight);
    for (int t = kPlayerTeamCount - 1; t >= 0; --t) {
        TeamRecord& record = gTeams[t];
        if (record.kind == kTeamNone) continue;
        for (std::vector<uint8_t>* counts : {&record.radar_counts, &record.sight_counts, &record.sonar_counts, &record.agent_counts}) {
            // Only the squares of the current map are cleared, and no further than the vector
            // reaches.
            for (size_t i = 0; i < used && i < counts->size(); ++i) (*counts)[i] = 0;
        }
        gTeamLayers[t].reset();
        ResetCombatMaps(t);
    }
    // Every coverage bit is cleared, also when nothing is added again: the maps are empty
    // now, and a later removal must not take off what is no longer there.
    SmartList* const addOrder[] = {&gAirEffectUnits, &gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gEffectUnits};
    for (SmartList* list : addOrder) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            auto* unit = node->item.as<UNITINFO>();
            unit->status &= uint16_t(~kStatusCoverageOnMaps);
            // When everything is visible the counts stay at zero; the combat footprints below are
            // restored in both cases.
            if (!allVisible) UpdateUnitMaps(unit, true);
            // Back on the emptied combat maps: each known footprint at its last square.
            for (int t = 0; t < kPlayerTeamCount; ++t) {
                const CombatFootprint& footprint = unit->combat_footprints[t];
                if (footprint.known) UpdateCombatFootprint(unit, footprint.square, t);
            }
        }
    }
    // The full colours come back first because the shading works on the image itself; otherwise
    // each rebuild would darken it further.
    copyMinimapColours();
    if (!allVisible && gLocalTeam < kTeamSlotCount) halveMinimapWhereUnseen(gLocalTeam, false);
    InvalidateMapView();
}

void BuildMinimapImage(int team, int16_t noShading, bool shadeAll) {
    copyMinimapColours();
    // A nonzero noShading or a team out of range leaves the full colours; shadeAll darkens seen
    // squares as well.
    if (noShading == 0 && team >= 0 && team < kTeamSlotCount) halveMinimapWhereUnseen(team, shadeAll);
}

bool HasLineOfFire(uint32_t from, int16_t fromHeight, uint32_t to, int16_t toHeight, int32_t unitType) {
    const bool waterBound = isWaterBound(unitType);
    // Water-bound types are checked even with the setting off, since their line must stay on water
    // or shore. The height test then applies to them too.
    if (gSettings.getInt(kSettingLineOfSight) == 0 && !waterBound) return true;
    const int fx = SquareX(from);
    const int fy = SquareY(from);
    const int dx = SquareX(to) - fx;
    const int dy = SquareY(to) - fy;
    // One sample is taken for each square along the longer axis. From (2, 3) to (6, 5) there are 4
    // steps of 1 in x and 0.5 in y, which test (3, 4), (4, 4), (5, 5) and (6, 5).
    const int n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return true;
    // 16.16 fixed point; the height step is kept in 64 bits so that a large height
    // difference cannot wrap.
    const int32_t sx = int32_t(dx * 65536) / n;
    const int32_t sy = int32_t(dy * 65536) / n;
    const int64_t sz = (int64_t(toHeight - fromHeight) * 65536) / n;
    // Adding half a square starts the line in the middle of the firing square.
    int32_t px = fx * 65536 + 0x8000;
    int32_t py = fy * 65536 + 0x8000;
    // The line starts raised by the fire height and its slope uses only the difference of the two
    // heights, so it ends raised by the same amount above the target height.
    int64_t pz = int64_t(fromHeight + kLineOfFireHeight) * 65536;
    for (int k = 0; k < n; ++k) {
        // The position advances before the test, so the firing square is not checked but the
        // target square is.
        pz += sz;
        px += sx;
        py += sy;
        const int x = px >> 16;
        const int y = py >> 16;
        if (!IsOnMap(x, y)) return false;
        const uint8_t kind = GetTerrain(x, y);
        if (waterBound && kind != kTerrainWater && kind != kTerrainShore) return false;
        // A line exactly level with the ground still passes; only higher ground blocks it.
        if ((pz >> 16) < groundOf(x, y)) return false;
    }
    return true;
}

void CoverageUnitPlaced(UNITINFO* unit) { UpdateUnitMaps(unit, true); }

void CoverageUnitMoved(UNITINFO* unit) {
    // The removal must come first: while the coverage bit is set, the addition would return before
    // recording the new square.
    UpdateUnitMaps(unit, false);
    UpdateUnitMaps(unit, true);
}

void CoverageUnitRemoved(UNITINFO* unit) { UpdateUnitMaps(unit, false); }
void CoverageUnitLoaded(UNITINFO* unit) { UpdateUnitMaps(unit, false); }
// This also works once the disabled status is set: UpdateUnitMaps then skips only the hiding and
// still takes the counts off.
void CoverageUnitDisabled(UNITINFO* unit) { UpdateUnitMaps(unit, false); }
void CoverageUnitFrozen(UNITINFO* unit) { UpdateUnitMaps(unit, false); }
void CoverageUnitRestored(UNITINFO* unit) { UpdateUnitMaps(unit, true); }

void CoverageUnitCaptured(UNITINFO* unit) {
    UpdateUnitMaps(unit, false);
    UpdateUnitMaps(unit, true);
}
