// Visibility of a unit to the teams: the UNITINFO operations declared in unit.h. The
// coverage maps say when a square comes into or goes out of a team's sight; the unit
// decides here what that means for it.

#include "world/computerplayer.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/squarevisitors.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitmovement.h"

#include "world/floodfill.h"
#include "world/unithelpers.h"

namespace {

// Keeps, for each team, whether it sees a unit (visible_to) and how long a sighting still holds
// (spotted_by). recheckVisibility weighs the sighting, the unit's concealment and the detector
// counts on its square, then calls revealToTeam or hideFromTeam, which also handle redraws, images
// and alerts. markSpotted and fadeSpotted change only the countdown, so their effect on visibility
// waits for a later recheck. A unit has one image for all viewers, so it goes back to its hidden
// look only when no other player team in the game sees it.
constexpr int32_t kFirstWildlife = 137;
constexpr int32_t kLastWildlife = 141;
/** The surfaced image set of a submarine or APC. */
constexpr int16_t kSurfacedImageBase = 8;

constexpr int32_t kInfiltratorSpottedVoice = 2115;
constexpr int32_t kPsiSpawnSpottedVoice = 2114;
constexpr int32_t kEnemySpottedEffect = 3229;
constexpr int16_t kSubmarineSpottedVoice = 2083;

/** Orders under which a spotted unit raises no alert: building, waiting for material, clearing. */
bool quietOrders(int32_t orders) { return orders == 4 || orders == 26 || orders == 10; }

bool isMineType(int32_t t) { return t == kLandMine || t == kSeaMine; }
bool isSubmarineType(int32_t t) { return t == kSubmarine || t == kAlienSubmarine; }
/** Types whose images change with who sees them. */
bool hasHiddenImages(int32_t t) {
    return t == kInfiltrator || t == kPsiSpawn || isSubmarineType(t) || t == kApc;
}
// Not the same set as hasHiddenImages: mines start hidden but have no second image set, and an APC
// is the reverse.
bool startsHidden(int32_t t) { return isMineType(t) || t == kInfiltrator || isSubmarineType(t) || t == kPsiSpawn; }

// Accepts the alien slot as well as the player teams; callers use it before indexing the per-team
// arrays.
bool validTeam(int16_t team) { return team >= 0 && team < kTeamSlotCount; }

bool shownLocally(const UNITINFO* unit) {
    if (gRevealAll) return true;
    // An alien local player sees everything but mines, whatever visible_to says.
    if (gLocalTeam == kAlienTeam) return !isMineType(unit->unit_type);
    return gLocalTeam < kTeamSlotCount && unit->visible_to[gLocalTeam] != 0;
}

void invalidateUnit(const UNITINFO* unit) {
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
}

/** Changes the unit's image, redrawn before and after when the local player sees it. */
void setImageIndex(UNITINFO* unit, int16_t index) {
    if (unit->image_index == index) return;
    // Depends on visible_to as it stands now. hideFromTeam has already cleared the viewer's flag
    // by then, so it redraws the unit itself afterwards.
    const bool shown = shownLocally(unit);
    if (shown) invalidateUnit(unit);
    unit->image_index = index;
    if (shown) invalidateUnit(unit);
}

// Leaves out the owner, absent teams and the alien slot.
bool seenByAnotherPresentTeam(const UNITINFO* unit) {
    for (int t = 0; t < kPlayerTeamCount; ++t) {
        if (t != unit->team && gTeams[t].kind != kTeamNone && unit->visible_to[t]) return true;
    }
    return false;
}

uint8_t countAt(const std::vector<uint8_t>& counts, const UNITINFO* unit) {
    // Squares are stored row by row: on a map 100 wide, x 5 and y 2 give index 205. An index past
    // the end, or an empty map, counts as 0.
    const size_t i = size_t(unit->grid_y) * size_t(gMapWidth) + size_t(unit->grid_x);
    return i < counts.size() ? counts[i] : 0;
}

}  // namespace

void UNITINFO::resetVisibility() {
    for (int t = 0; t < kTeamSlotCount; ++t) {
        visible_to[t] = startsHidden(unit_type) ? 0 : gAllSquaresVisible;
        spotted_by[t] = 0;
    }
    // Has to follow the loop, which clears the owner's flag too for types that start hidden.
    if (team < kTeamSlotCount) visible_to[team] = 1;
}

// Acts only on the change from unseen to seen, so alerts do not repeat while the unit stays in
// view. For a team that already sees the unit the countdown is not renewed here; markSpotted does
// that.
void UNITINFO::revealToTeam(int16_t viewer) {
    if (!validTeam(viewer) || viewer == team || (status & kStatusOffMap) || visible_to[viewer]) return;
    visible_to[viewer] = 1;
    spotted_by[viewer] = kTicksPerTurn;
    if (team < kTeamSlotCount && (gTeams[team].kind == kTeamLocalHuman || gTeams[team].kind == kTeamComputer)) {
        CheckRetreat(this);
    }
    invalidateUnit(this);
    if (isSubmarineType(unit_type) || unit_type == kApc) {
        image_base = kSurfacedImageBase;
        // The second image set starts 8 above the first: angle 3 shows image 11.
        setImageIndex(this, int16_t(angle + kSurfacedImageBase));
    }
    NotifyUnitSpotted(this, viewer);
    if (viewer == gLocalTeam) {
        const bool stationaryNonMine = (flags & kStationary) && !isMineType(unit_type);
        const bool wildlife = unit_type >= kFirstWildlife && unit_type <= kLastWildlife;
        // The local player gets a sound and an alert only for a selectable unit that is not under
        // a quiet order, wildlife or a stationary unit. Mines are stationary exceptions that still
        // raise one.
        if (!quietOrders(orders) && !stationaryNonMine && !wildlife && (flags & kSelectable)) {
            if (unit_type == kInfiltrator) PlayUnitVoice(kInfiltratorSpottedVoice, kInfiltratorSpottedVoice, 0);
            else if (unit_type == kPsiSpawn) PlayUnitVoice(kPsiSpawnSpottedVoice, kPsiSpawnSpottedVoice, 0);
            else PlayEffectSound(kEnemySpottedEffect);
            ShowUnitAlert(this, 0);
        }
    } else if (isSubmarineType(unit_type) && team == gLocalTeam) {
        gDeferredUiUpdate.firstVoice = kSubmarineSpottedVoice;
        gDeferredUiUpdate.lastVoice = kSubmarineSpottedVoice;
        gDeferredUiUpdate.request(kDeferPlayVoice);
    }
    NoteReactionMover(this);
    QueueThreatUpdate(this);
}

// Stationary units stay visible once seen, since this returns before changing anything for them.
void UNITINFO::hideFromTeam(int16_t viewer) {
    if (!validTeam(viewer) || viewer == team || (flags & kStationary)) return;
    // A unit the viewer already cannot see still goes on if it shows its second image set, so that
    // its image can be put back.
    if (!visible_to[viewer] && !(hasHiddenImages(unit_type) && image_base > kSurfacedImageBase - 1)) return;
    visible_to[viewer] = 0;
    // The viewer's flag is cleared first, so this asks only about the teams that remain.
    if (hasHiddenImages(unit_type) && !seenByAnotherPresentTeam(this)) {
        if (IsUnitSubmerged(this)) {
            image_base = 0;
            setImageIndex(this, angle);
        } else if ((unit_type == kInfiltrator || unit_type == kPsiSpawn) && orders == ORDER_AWAIT && image_base == 0) {
            setImageIndex(this, angle);
        }
    }
    invalidateUnit(this);
    if (viewer == gLocalTeam) {
        if (gSelectedUnit.get() == this) {
            gDeferredUiUpdate.soundUnit = this;
            gDeferredUiUpdate.soundEvent = 0;
            gDeferredUiUpdate.soundFlag = 0;
            gDeferredUiUpdate.request(kDeferPlayUnitSound);
        }
        gMinimapDirty = 1;
        // Stops following a unit the local player can no longer see.
        gFollowedEnemyUnits.remove(this);
    }
}

// A running countdown, or no concealment at all, reveals the unit. Otherwise a count of 0 on its
// square hides it, while a higher count leaves visibility as it is. An unspotted mine that is
// neither submerged nor stealthy is left unchanged.
void UNITINFO::recheckVisibility(int16_t viewer) {
    if (!validTeam(viewer)) return;
    const bool submerged = IsUnitSubmerged(this);
    const bool stealthy = (status & kStatusStealthy) != 0;
    if (spotted_by[viewer] != 0 || (!submerged && !stealthy && !isMineType(unit_type))) {
        revealToTeam(viewer);
        return;
    }
    if (viewer >= kPlayerTeamCount) return;  // the alien slot keeps no sonar or agent maps
    // For a unit both submerged and stealthy only sonar is consulted; agents are not.
    if (submerged) {
        if (countAt(gTeams[viewer].sonar_counts, this) == 0) hideFromTeam(viewer);
        return;
    }
    if (stealthy && countAt(gTeams[viewer].agent_counts, this) == 0) hideFromTeam(viewer);
}

void UNITINFO::markSpotted(int16_t viewer) {
    if (validTeam(viewer)) spotted_by[viewer] = kTicksPerTurn;
}

void UNITINFO::fadeSpotted(int16_t ticks) {
    if (hits == 0 || max_speed <= 0 || ticks <= 0) return;
    for (int16_t& spotted : spotted_by) {
        // Stops at 0: with 10 ticks, 25 becomes 15 and 6 becomes 0.
        if (spotted != 0) spotted = int16_t(spotted > ticks ? spotted - ticks : 0);
    }
}

void UNITINFO::updateCombatFootprints() {
    const int32_t opponent = gSettings.getInt(kSettingOpponent);
    const uint32_t square = PackSquare(grid_x, grid_y);
    for (int t = 0; t < kPlayerTeamCount; ++t) {
        const uint8_t kind = gTeams[t].kind;
        const bool own = t == team;
        const bool sees = visible_to[t] != 0;
        bool update = false;
        if (kind == kTeamComputer) {
            // At opponent setting 4 or more, computer teams track every unit; at 3, also unseen
            // ones they already know; below that, only their own and those in sight.
            update = own || opponent >= 4 || sees || (opponent == 3 && combat_footprints[t].known);
        } else if (kind == kTeamLocalHuman) {
            update = own || sees;
        }
        if (update) UpdateCombatFootprint(this, square, t);
    }
}

void UNITINFO::setStealthy(bool on) {
    if (on) {
        status |= kStatusStealthy;
        return;
    }
    if (!(status & kStatusStealthy)) return;
    // The bit is cleared before the update, so that the unit is judged as no longer stealthy.
    // Turning stealth on starts no update.
    status &= uint16_t(~kStatusStealthy);
    UpdateUnitVisibility(this);
}
