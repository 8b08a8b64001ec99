// The unit's turn start and the clocks of stasis, disabling, infection and Gas Clouds.
#include "world/turnstart.h"

#include <algorithm>

#include "world/floodfill.h"
#include "world/computerplayer.h"
#include "world/gamestate.h"
#include "world/autotargets.h"
#include "world/coverage.h"
#include "world/explosions.h"
#include "world/neighbours.h"
#include "world/reactions.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"
#include "world/worldrandom.h"

namespace {

/** One creature in this many is a Psi-Spawn: a draw scaled to the count hits this value. */
constexpr int32_t kPsiSpawnOdds = 6;
constexpr int32_t kPsiSpawnDraw = 2;
/** Base hits per hatched creature. */
constexpr int16_t kHitsPerSpawn = 8;
/** How far from the hatching square further spawns may stand. */
constexpr int kSpawnPlacementRadius = 4;
/** Carriers nest at most this deep (a unit inside a transport inside a ship). */
constexpr int kMaxCarrierDepth = 16;
/** Turns left are shown rounded: a quarter turn less counts as a whole one. */
constexpr int32_t kTurnsLeftRounding = 319;
constexpr int16_t kHatchVoice = 2113;

bool isRealTime() { return gPlayMode == kPlayRealTime; }

int32_t packSquare(int16_t x, int16_t y) { return int32_t(PackSquare(x, y)); }

void refreshPanelOfSelected(const UNITINFO* unit) {
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

void requestVoice(int16_t voice) {
    // Both ends of the range get the same number, and a later request overwrites an earlier one.
    // When hatchSpawn and infectionStep both ask for the voice, one request remains.
    gDeferredUiUpdate.firstVoice = voice;
    gDeferredUiUpdate.lastVoice = voice;
    gDeferredUiUpdate.request(kDeferPlayVoice);
}

void redraw(const UNITINFO* unit) {
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
}

bool producesPower(const UNITINFO* unit) {
    const auto* values = unit->base_values.as<UnitValues>();
    return values && values->power > 0;
}

/** A unit back in action: ready to fire in real time, in its team's power and coverage. */
void returnToAction(UNITINFO* unit) {
    // In real time a delay of 0 is raised to 1 for armed units; a delay already running is left as
    // it is.
    if (isRealTime() && unit->attack > 0 && unit->fire_delay == 0) unit->fire_delay = 1;
    if (producesPower(unit)) unit->addToTeamPower();
    UpdateUnitMaps(unit, true);
    unit->updateCombatFootprints();
}

void repairerLooksForJob(UNITINFO* unit) {
    if (TeamKindOf(unit->team) == kTeamLocalHuman && unit->auto_move == kAutoMoveRepair) unit->lookForRepairJob();
}

/** A clock of 32-bit ticks after ticks more have passed. */
int32_t countDown(int32_t timer, int16_t ticks) {
    // The subtraction is done in 64 bits and held at INT32_MIN, so a timer already far below zero
    // cannot wrap round to a large positive one.
    const int64_t left = int64_t(timer) - ticks;
    return left < INT32_MIN ? INT32_MIN : int32_t(left);
}

/** The unit carrying this one, outermost first; the unit itself when it is on the map. */
UNITINFO* outermostCarrier(UNITINFO* unit) {
    // Climbs the parent links while the unit is off the map. It stops at a missing parent, at a
    // link back to the starting unit, or after kMaxCarrierDepth steps, so a ring of links cannot
    // hang it.
    UNITINFO* at = unit;
    for (int depth = 0; depth < kMaxCarrierDepth; ++depth) {
        auto* parent = at->parent_unit.as<UNITINFO>();
        if (!(at->status & kStatusOffMap) || !parent || parent == unit) break;
        at = parent;
    }
    return at;
}

bool mayHatchAt(const UNITINFO* carrier) {
    if (carrier->flags & kHovering) return false;
    // The carrier's square is judged by what a Spawn may enter, and by effective terrain, so a
    // platform or bridge over water counts as land.
    const uint8_t mask = gUnitTypes[kSpawn].terrainMask;
    return (GetEffectiveTerrain(carrier->grid_x, carrier->grid_y) & mask) != 0;
}

void orderToExplode(UNITINFO* unit) {
    unit->setOrders(ORDER_EXPLODE, STATE_DETONATE);
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
    // The counter stops at 255 instead of wrapping to 0, which would read as no damage pending.
    if (unit->damage_pending < UINT8_MAX) ++unit->damage_pending;
}

/** Creates one hatched creature for the team at the square; null when it cannot be made. */
UNITINFO* createCreature(UNITINFO* infected, int32_t type, int team, int16_t x, int16_t y) {
    SmartPointer created = CreateUnit(type, uint8_t(team), x, y, 0, 0, false);
    auto* creature = created.as<UNITINFO>();
    if (!creature) return nullptr;
    if (gRemotePlay) RMT_SendUnitCreated(team, type, packSquare(x, y), creature->id);
    RecordUnitEvent(infected->team, creature, infected, kUnitEventCreated);
    creature->addToTeamPower();
    if (UnitTask* task = infected->getCurrentTask()) task->addUnit(creature);
    return creature;
}

}  // namespace

void UNITINFO::beginTurn() {
    // The steps below can end in orders and events that drop other references to the unit, so one
    // is held until the turn start is finished.
    SmartPointer keep(this);
    const auto* values = base_values.as<UnitValues>();
    if (values && values->rounds > 0) {
        const uint8_t rounds = uint8_t(std::min<int16_t>(values->rounds, UINT8_MAX));
        if (shots != rounds) {
            shots = rounds;
            updateCombatFootprints();
        }
    }
    if ((flags & kTreeCover) && burn_time > 0) this->burnStep();
    speed = uint8_t(std::clamp<int16_t>(max_speed, 0, UINT8_MAX));
    // Sightings of mobile units last for one turn and are wiped here, whereas those of structures
    // stay and keep them known to GetSquareMoveCost.
    if (flags & (kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit)) {
        for (int16_t& spotted : spotted_by) spotted = 0;
    }
    if (group && group->head() && group->headItem() == this) {
        int16_t slowest = max_speed;
        for (ListNode* node = group->head(); node; node = node->nextNode()) {
            slowest = std::min(slowest, node->item.as<UNITINFO>()->max_speed);
        }
        // The leader stores the slowest member's speed plus one, which leaves 0 free to mean that
        // the unit leads no group. Members with speeds 6, 8 and 5 give 6.
        group_speed = uint8_t(std::clamp<int32_t>(slowest + 1, 0, UINT8_MAX));
    } else {
        group_speed = 0;
    }
    // A frozen unit's disabled clock stands still. freezeStep returns true in the step that thaws
    // the unit as well, so the disabled clock resumes on the following turn.
    if (!freezeStep(kTicksPerTurn)) disableStep(kTicksPerTurn);
    infectionStep(kTicksPerTurn);
    status = uint16_t(status & ~kStatusSkipped);
    if (unit_type == kGasCloud) dissipateStep(kTicksPerTurn);
}

bool UNITINFO::freezeStep(int16_t ticks) {
    if (!(status & kStatusFrozen)) return false;
    const int32_t turnsBefore = (frozen_timer + kTurnsLeftRounding) / kTicksPerTurn;
    frozen_timer = countDown(frozen_timer, ticks);
    if (frozen_timer > 0) {
        // The panel is redrawn when the rounded number of turns changes, not at each small step of
        // the clock.
        if ((frozen_timer + kTurnsLeftRounding) / kTicksPerTurn != turnsBefore) refreshPanelOfSelected(this);
        return true;
    }
    SmartPointer keep(this);
    frozen_timer = 0;
    status = uint16_t(status & ~kStatusFrozen);
    damage_pending = 0;
    RecordUnitEvent(team, this, this, kUnitEventThawed);
    redraw(this);
    // A unit that is also disabled stays out of action after thawing. disableStep brings it back
    // later, so its power and coverage are not entered twice.
    if (!(status & kStatusDisabled)) {
        returnToAction(this);
        NoteReactionMover(this);
        repairerLooksForJob(this);
    }
    return true;
}

void UNITINFO::disableStep(int16_t ticks) {
    if (team == kAlienTeam) return;
    if (!(status & (kStatusDisabled | kStatusUpgrading))) return;
    if (missionFlags & kMissionNeverRecover) return;
    if (missionFlags & kMissionRecoverBesideFriend) {
        // The mission's condition is tested again on each step until a friend is near. Then the
        // timer is set to 0, the countdown takes it to zero or below, and the unit recovers in
        // this same step.
        if (!FindAdjacentTeamMobileUnit(this)) return;
        disabled_timer = 0;
        missionFlags = 0;
    }
    disabled_timer = countDown(disabled_timer, ticks);
    if (disabled_timer > 0) {
        refreshPanelOfSelected(this);
        return;
    }
    SmartPointer keep(this);
    disabled_timer = 0;
    if (isRealTime() && attack > 0 && fire_delay == 0) fire_delay = 1;
    // Disabling and upgrading share one timer and are cleared together, so which of them applied
    // has to be noted before the status bits go.
    const bool wasDisabled = (status & kStatusDisabled) != 0;
    const bool wasUpgrading = (status & kStatusUpgrading) != 0;
    status = uint16_t(status & ~(kStatusDisabled | kStatusUpgrading));
    if (wasDisabled) {
        RecordUnitEvent(team, this, this, kUnitEventRecovered);
        NoteReactionMover(this);
    }
    returnToAction(this);
    if (wasUpgrading) {
        // Armor is filled after the upgrade so that it comes from the values in force then; the
        // other order would leave the unit with the old maximum.
        upgradeToTeamValues();
        if (const auto* values = base_values.as<UnitValues>()) armor = values->armor;
    }
    repairerLooksForJob(this);
}

void UNITINFO::infectionStep(int16_t ticks) {
    if (infection_timer == 0 || (status & (kStatusDisabled | kStatusFrozen))) return;
    // Units of a remote human are not counted down here. Their owner's machine runs the clock and
    // sends the outcome, which keeps the hatching from happening twice.
    if (TeamKindOf(team) == kTeamRemoteHuman) return;
    const int32_t left = int32_t(infection_timer) - ticks;
    if (left > 0) {
        infection_timer = int16_t(left);
        return;
    }
    // Cleared before the hatching and the explosion orders, so a further step finds no infection
    // and cannot hatch the unit again.
    infection_timer = 0;
    SmartPointer keep(this);
    // An infected unit inside a transport hatches on the square of the outermost carrier, and that
    // carrier explodes with it. Where mayHatchAt refuses, no creature appears but the explosions
    // still follow.
    UNITINFO* carrier = outermostCarrier(this);
    SmartPointer keepCarrier(carrier);
    if (mayHatchAt(carrier)) {
        hatchSpawn(infecting_team, carrier->grid_x, carrier->grid_y);
        if (gRemotePlay && infecting_team != team) {
            RMT_SendSpawnHatched(this, infecting_team, packSquare(carrier->grid_x, carrier->grid_y));
        }
    }
    orderToExplode(this);
    if (carrier != this) orderToExplode(carrier);
    if (team == gLocalTeam) requestVoice(kHatchVoice);
}

void UNITINFO::hatchSpawn(int spawnTeam, int16_t squareX, int16_t squareY) {
    if (spawnTeam < 0 || spawnTeam >= kTeamSlotCount || TeamKindOf(spawnTeam) == kTeamRemoteHuman) return;
    const UnitCatalogue* catalogue = gTeams[spawnTeam].catalogue;
    const UnitValues* values = catalogue ? catalogue->baseValues(unit_type) : nullptr;
    // The infecting team's base hits for the victim's type decide the number: 26 hits give 26 / 8
    // = 3 creatures, while 4 hits, or missing values, still give 1.
    const int16_t count = std::max<int16_t>(values ? int16_t(values->hits / kHitsPerSpawn) : int16_t(0), 1);
    // A single draw is made per hatching and affects the first creature alone; the further ones
    // are Spawn.
    const int32_t firstType = WorldRandomBelow(kPsiSpawnOdds) == kPsiSpawnDraw ? kPsiSpawn : kSpawn;
    createCreature(this, firstType, spawnTeam, squareX, squareY);
    for (int16_t i = 1; i < count; ++i) {
        // The square is looked for anew each time because the creatures made before now occupy
        // theirs. The search covers rings 1 to 3 and falls back to the hatching square when they
        // are full.
        const int32_t square = FindPlacementSquare(kSpawn, spawnTeam, packSquare(squareX, squareY), kSpawnPlacementRadius);
        createCreature(this, kSpawn, spawnTeam, int16_t(square & 0xFFFF), int16_t(square >> 16));
    }
    if (spawnTeam == gLocalTeam) requestVoice(kHatchVoice);
}

