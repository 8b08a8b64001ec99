// The game world's square visitors.
#include "world/squarevisitors.h"

#include "world/floodfill.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/attackrules.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {


ListNode* unitsOn(uint32_t square) { return gUnitsBySquare.firstUnitAt(int16_t(SquareX(square)), int16_t(SquareY(square))); }

// Row by row, matching the layout of the per-team count arrays and the minimap.
size_t indexOf(uint32_t square) { return size_t(SquareY(square)) * size_t(gMapWidth) + size_t(SquareX(square)); }

// Both minimap tables must exist and the index must lie within them before a pixel is written.
bool onMinimap(size_t i) { return gMinimapImage && gMinimapColors && i < size_t(kMaxMapSquares); }

void markLineOfSight(size_t i, uint8_t value) {
    if (gShowLineOfSight && i < gLineOfSightMarks.size()) gLineOfSightMarks[i] = value;
}

bool isAntiAircraft(int32_t t) { return t == kAntiAircraftTurret || t == kMobileAntiAircraft || t == kFighter || t == kAntiAirPod || t == kAlienMobileAntiAircraft || t == kAlienFighter; }

/** Whether a present team other than the unit's own sees it. */
bool seenByAnotherPresentTeam(const UNITINFO* unit) {
    for (int t = 0; t < kPlayerTeamCount; ++t) {
        if (t != unit->team && gTeams[t].kind != kTeamNone && unit->visible_to[t]) return true;
    }
    return false;
}

bool isCommandDependent(const UNITINFO* unit) { return (unit->type_flags2 & kUsesCommandCoverage) != 0; }
bool isSpawn(const UNITINFO* unit) { return unit->unit_type == kSpawn; }

}  // namespace

// Returns a set of bits to be matched with VulnerabilityClassOf: a common bit means the unit
// endangers the other. There 16 is air, 8 sea, 4 other units, 2 unseen submerged and 1 unseen
// stealthy. So 10 (8 + 2) reaches ships and hidden submarines but no land unit, and 13 (8 + 4 + 1)
// includes unseen stealthy ones.
uint16_t ThreatClassOf(const UNITINFO* unit) {
    const auto* values = unit->base_values.as<UnitValues>();
    if (!values || values->attack == 0) return 0;
    // A unit that is disabled, frozen or being upgraded counts as no threat, whatever its attack
    // value.
    if (unit->status & (kStatusDisabled | kStatusFrozen | kStatusUpgrading)) return 0;
    const int32_t t = unit->unit_type;
    if (isAntiAircraft(t)) return 16;
    if (t == kLandMine || t == kSeaMine) return 0;
    if (t == kInfiltrator || t == kInfantry || t == kPsiSpawn || t == kSpawn) return 13;
    if (t == kCorvette || t == kAlienCorvette) return 10;
    if (t == kSubmarine || t == kAlienSubmarine) return 8;
    if (t == kAlienGroundAttackPlane) return 28;
    return 12;
}

// Gives exactly one bit. Stealth and submersion are looked at first, so the plain air, sea and
// land bits go only to units that are neither.
uint16_t VulnerabilityClassOf(const UNITINFO* unit) {
    const bool stealthy = (unit->status & kStatusStealthy) != 0;
    const bool submerged = IsUnitSubmerged(unit);
    if (!stealthy && !submerged) {
        if (unit->flags & kMobileAirUnit) return 16;
        if (unit->flags & kMobileSeaUnit) return 8;
        return 4;
    }
    // Once another present team sees it, a stealthy unit is as exposed as a land unit and a
    // submerged one as a ship. The stealth test wins when both apply.
    if (seenByAnotherPresentTeam(unit)) return stealthy ? 4 : 8;
    return stealthy ? 1 : 2;
}

// Radar and sight coverage.

DecreaseRadarClass::DecreaseRadarClass(UNITINFO* owner) : unit(owner), team(owner->coverage_team) {
    // The counts belong to coverage_team, the team the coverage is recorded under, which need not
    // be the unit's present team. The pointers may be null when a team has no count arrays, and
    // removeRadar and addRadar test for that.
    TeamRecord& record = gTeams[team];
    radar = record.radar_counts.data();
    sight = record.sight_counts.data();
}

// Each square has one count of units whose range covers it and one of those that also have it in
// sight. Only the step from 1 to 0 has an effect: 2 to 1 returns early because another unit still
// covers the square. Every removal must match an earlier addition, or the counts drift.
void DecreaseRadarClass::removeRadar(uint32_t square, bool inSight) {
    if (!radar || !sight) return;
    const size_t i = indexOf(square);
    const bool lostRange = --radar[i] == 0;
    const bool lostSight = inSight && --sight[i] == 0;
    if (!lostRange && !lostSight) return;
    if (ListNode* node = unitsOn(square)) {
        if ((gShowScanCircles || gShowRangeCircles) && gFollowedEnemyUnits.count() != 0) InvalidateMapView();
        for (; node; node = node->nextNode()) {
            auto* other = node->item.as<UNITINFO>();
            // Hovering units are seen by range alone; all others need a line of sight.
            const bool hovering = (other->flags & kHovering) != 0;
            if (hovering ? lostRange : lostSight) other->hideFromTeam(team);
        }
    }
    if (!lostSight) return;
    ForgetSweptSquare(square, team);
    if (gShowOverlay) InvalidateMapSquare(square);
    if (team == gLocalTeam) {
        // Halves the brightness of the packed pixel. The mask clears the bits that the shift
        // carries from one colour channel into the next.
        if (onMinimap(i)) gMinimapImage[i] = uint16_t((gMinimapColors[i] >> 1) & gHalfBrightMask);
        markLineOfSight(i, 1);
    }
}

void DecreaseRadarClass::removeExtra(uint32_t square, bool inSight) {
    // Which array extra names is settled by the constructors of the derived classes; for plain
    // radar this step is not used.
    if (inSight && extra) --extra[indexOf(square)];
}

void DecreaseRadarClass::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    // A slope equal to the highest one still counts as in sight.
    removeRadar(square, slope >= highestSlope);
}

void DecreaseRadarClass::run() {
    UNITINFO* owner = unit.as<UNITINFO>();
    // Uses the square, radius and height setting stored with the coverage rather than the unit's
    // present position, so that a removal visits the squares the addition visited.
    scan(PackSquare(owner->coverage_square_x, owner->coverage_square_y), owner->coverage_radius,
         owner->coverage_heights != 0);
}

DecreaseSonarClass::DecreaseSonarClass(UNITINFO* owner) : DecreaseRadarClass(owner) {
    extra = gTeams[team].sonar_counts.data();
}

void DecreaseSonarClass::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    // The extra count goes down first, so it is already current when removeRadar hides units from
    // the team.
    removeExtra(square, slope >= highestSlope);
    removeRadar(square, slope >= highestSlope);
}

DecreaseAgentMap::DecreaseAgentMap(UNITINFO* owner) : DecreaseSonarClass(owner) {
    // Replaces the sonar array set by the base constructor; the inherited visitSquare then works
    // on the agent counts unchanged.
    extra = gTeams[team].agent_counts.data();
}

IncreaseRadarClass::IncreaseRadarClass(UNITINFO* owner) : DecreaseRadarClass(owner) {}

// The counterpart of removeRadar: only the step from 0 to 1 has an effect. Units on the square are
// merely collected here, and run decides on their visibility after the scan, when all counts are
// complete.
void IncreaseRadarClass::addRadar(uint32_t square, bool inSight) {
    if (!radar || !sight) return;
    const size_t i = indexOf(square);
    const bool gainedRange = ++radar[i] == 1;
    const bool gainedSight = inSight && ++sight[i] == 1;
    if (!gainedRange && !gainedSight) return;
    for (ListNode* node = unitsOn(square); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (TeamSeesUnit(other, team)) continue;
        const bool hovering = (other->flags & kHovering) != 0;
        if (hovering ? gainedRange : gainedSight) newlySeen.append(other);
    }
    if (!gainedSight) return;
    NoteSquareSeenByComputer(square, team);
    const int x = SquareX(square);
    const int y = SquareY(square);
    if (gSquareTeamBits.contains(x, y)) gSquareTeamBits[x][y] = uint8_t(gSquareTeamBits[x][y] | (1 << team));
    if (gShowOverlay) InvalidateMapSquare(square);
    if (team == gLocalTeam) {
        if (onMinimap(i)) gMinimapImage[i] = gMinimapColors[i];
        markLineOfSight(i, 0);
    }
}

void IncreaseRadarClass::addExtra(uint32_t square, bool inSight) {
    if (!inSight || !extra) return;
    // Only the first unit to cover the square spots anything; further ones just raise the count.
    if (++extra[indexOf(square)] != 1) return;
    for (ListNode* node = unitsOn(square); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        // Agents look for stealthy units, sonar for submerged ones.
        const bool hidden = fMarksStealthy ? (other->status & kStatusStealthy) != 0 : IsUnitSubmerged(other);
        if (hidden) other->markSpotted(team);
    }
}

void IncreaseRadarClass::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    addRadar(square, slope >= highestSlope);
}

// After the scan the collected units have their visibility rechecked. If an enemy among them can
// harm the unit or its group, an emergency stop is queued.
void IncreaseRadarClass::run() {
    DecreaseRadarClass::run();
    UNITINFO* owner = unit.as<UNITINFO>();
    for (ListNode* node = newlySeen.head(); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        other->recheckVisibility(team);
        // Being collected is not enough: a unit adds to the threat only if the team really sees it
        // after the recheck, and only if it is a selectable unit of another team.
        if (TeamSeesUnit(other, team) && (other->flags & kSelectable) && other->team != team) {
            threatMask = uint16_t(threatMask | ThreatClassOf(other));
        }
    }
    const uint8_t kind = gTeams[owner->team].kind;
    // No stop for a unit that is merely waiting, for teams of other kinds, or with the enemy halt
    // setting at 0.
    if (threatMask == 0 || (kind != kTeamLocalHuman && kind != kTeamComputer) || owner->orders == ORDER_AWAIT ||
        gSettings.getInt(kSettingEnemyHalt) == 0) {
        return;
    }
    // A group is judged as a whole: the bits of all members are joined, so a threat to one stops
    // them all. Newly seen anti-aircraft (16) does not stop a lone land vehicle (4), but it does
    // once an aircraft (16) belongs to the group.
    uint16_t vulnerable = VulnerabilityClassOf(owner);
    if (owner->group) {
        for (ListNode* node = owner->group->head(); node; node = node->nextNode()) {
            vulnerable = uint16_t(vulnerable | VulnerabilityClassOf(node->item.as<UNITINFO>()));
        }
    }
    if ((threatMask & vulnerable) == 0) return;
    auto stop = [](UNITINFO* who) {
        // The stop is queued as an event instead of being carried out in the middle of the map
        // update.
        gUnitEvents.append(new UnitEventEmergencyStop(who));
        if (gRemotePlay) RMT_SendEmergencyStop(who);
    };
    if (owner->group) {
        for (ListNode* node = owner->group->head(); node; node = node->nextNode()) stop(node->item.as<UNITINFO>());
    } else {
        stop(owner);
    }
}

IncreaseSonarClass::IncreaseSonarClass(UNITINFO* owner) : IncreaseRadarClass(owner) {
    extra = gTeams[team].sonar_counts.data();
}

void IncreaseSonarClass::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    // Submerged units are marked as spotted before addRadar asks which units the team already
    // sees.
    addExtra(square, slope >= highestSlope);
    addRadar(square, slope >= highestSlope);
}

IncreaseAgentMap::IncreaseAgentMap(UNITINFO* owner) : IncreaseSonarClass(owner) {
    // Both settings belong together: the agent counts, and the test for stealthy instead of
    // submerged units.
    extra = gTeams[team].agent_counts.data();
    fMarksStealthy = true;
}

// The alien grids.

AlienLayerVisitor::AlienLayerVisitor(UNITINFO* owner, MapByteGrid& layer)
    : unit(owner), team(owner->coverage_team), grid(&layer) {}

// Null for a square outside the grid, so every visitor tests the result before counting.
uint8_t* AlienLayerVisitor::cell(uint32_t square) {
    const int x = SquareX(square);
    const int y = SquareY(square);
    return grid->contains(x, y) ? &(*grid)[x][y] : nullptr;
}

// Only sets a status bit on the team's own units that pass the test; the refresh itself happens
// elsewhere.
void AlienLayerVisitor::refreshUnitsAt(uint32_t square, bool (*test)(const UNITINFO*)) {
    for (ListNode* node = unitsOn(square); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->team == team && test(other)) other->status |= kStatusRefresh;
    }
}

DecreaseSpawnClass::DecreaseSpawnClass(UNITINFO* owner) : AlienLayerVisitor(owner, gTeamLayers[owner->coverage_team].spawn) {}

void DecreaseSpawnClass::visitSquare(uint32_t square, int32_t, int32_t) {
    uint8_t* count = cell(square);
    if (!count) return;
    --*count;
    // The limits mirror those of IncreaseSpawnClass: a change between 1 and 2, up to one between 5
    // and 6, refreshes in both directions. Going from 1 to 0 or from 7 to 6 changes nothing for
    // the units.
    if (*count >= 1 && *count <= 5) refreshUnitsAt(square, isSpawn);
}

void IncreaseSpawnClass::visitSquare(uint32_t square, int32_t, int32_t) {
    uint8_t* count = cell(square);
    if (!count) return;
    ++*count;
    if (*count >= 2 && *count <= 6) refreshUnitsAt(square, isSpawn);
}

DecreasePsiSpawnClass::DecreasePsiSpawnClass(UNITINFO* owner)
    : AlienLayerVisitor(owner, gTeamLayers[owner->coverage_team].psiSpawn) {}

// Gathers the team's own spawn on squares that have just gained their first cover or lost their
// last, for whoever ran the visitor.
void DecreasePsiSpawnClass::collectSpawnAt(uint32_t square) {
    for (ListNode* node = unitsOn(square); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->team == team && isSpawn(other)) collected.append(other);
    }
}

void DecreasePsiSpawnClass::visitSquare(uint32_t square, int32_t, int32_t) {
    uint8_t* count = cell(square);
    if (count && --*count == 0) collectSpawnAt(square);
}

void IncreasePsiSpawnClass::visitSquare(uint32_t square, int32_t, int32_t) {
    uint8_t* count = cell(square);
    if (count && ++*count == 1) collectSpawnAt(square);
}

DecreaseCommandClass::DecreaseCommandClass(UNITINFO* owner)
    : AlienLayerVisitor(owner, gTeamLayers[owner->coverage_team].command) {}

void DecreaseCommandClass::visitSquare(uint32_t square, int32_t, int32_t) {
    uint8_t* count = cell(square);
    // Units that depend on command coverage are refreshed only when the last source is gone; a
    // square still covered by another stays as it was.
    if (count && --*count == 0) refreshUnitsAt(square, isCommandDependent);
}

void DecreaseCommandClass::run() {
    UNITINFO* owner = unit.as<UNITINFO>();
    // Command cover has a fixed radius and ignores heights, so the unit's own coverage_radius
    // plays no part.
    scan(PackSquare(owner->coverage_square_x, owner->coverage_square_y), kCommandRadius, false);
}

void IncreaseCommandClass::visitSquare(uint32_t square, int32_t, int32_t) {
    uint8_t* count = cell(square);
    if (count && ++*count == 1) refreshUnitsAt(square, isCommandDependent);
}

// The attack overlay.

void IncreaseAttackMapClass::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    const int x = SquareX(square);
    const int y = SquareY(square);
    if (slope < highestSlope || !grid->contains(x, y)) return;
    uint8_t& count = (*grid)[x][y];
    if (count < 0xFF) ++count;  // a byte count never wraps to 0
    // Only the change from 0 to 1 shows on the overlay, so further attackers cause no redraw.
    if (count == 1 && gShowOverlay) InvalidateMapSquare(square);
}

void DecreaseAttackMapClass::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    const int x = SquareX(square);
    const int y = SquareY(square);
    if (slope < highestSlope || !grid->contains(x, y)) return;
    uint8_t& count = (*grid)[x][y];
    // A count of 0 stays 0; decrementing it would wrap the byte to 255.
    if (count == 0) return;
    if (--count == 0 && gShowOverlay) InvalidateMapSquare(square);
}

// The lightning bolt's jump.

LightningTargetFinder::LightningTargetFinder(UNITINFO* bolt)
    : originX(bolt->grid_x),
      originY(bolt->grid_y),
      attacker(bolt->parent_unit),
      excludedA(bolt->pursuit_target),
      excludedB(bolt->fire_target) {}

// Keeps the nearest valid target found so far. Distance is checked once per square, before the
// units on it, and an equal distance loses, so the first square visited wins a tie.
void LightningTargetFinder::visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) {
    if (slope < highestSlope) return;
    ListNode* node = unitsOn(square);
    if (!node) return;
    const int16_t d = SquaredDistance(PackSquare(originX, originY), square);
    if (d >= bestDistance) return;
    const auto* shooter = attacker.as<UNITINFO>();
    for (; node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (shooter && other->team == shooter->team) continue;
        if (!(other->flags & kSelectable) || (other->flags & (kGroundCover | kTreeCover))) continue;
        if (other->damage_pending || other == excludedA.get() || other == excludedB.get()) continue;
        if (other->hits == 0 || (other->status & (kStatusOffMap | kStatusFrozen)) || other->id == kNoUnitId) continue;
        // A stealthy unit can be hit only if the shooter's team sees it.
        if ((other->status & kStatusStealthy) && (!shooter || !TeamSeesUnit(other, shooter->team))) continue;
        // Without a shooter no unit gets past this line, so the search then ends with no target.
        if (!shooter || !CanUnitAttackUnit(shooter, other)) continue;
        // The first valid unit on the square is taken; the others there are equally far away.
        best = other;
        bestDistance = d;
        return;
    }
}

UNITINFO* LightningTargetFinder::findTarget() {
    // Both results are reset, so one finder can search again. The limit is a squared distance: 961
    // passes and 1024 does not.
    bestDistance = 1000;
    best.release();
    const auto* shooter = attacker.as<UNITINFO>();
    // Heights are taken into account only for a direct-fire shooter; for others, or without a
    // shooter, the scan ignores them.
    scan(PackSquare(originX, originY), kSpawnRadius, shooter && (shooter->flags & kDirectFire));
    return best.as<UNITINFO>();
}
