// Experience, damage and destruction of units. Every arithmetic step that the saved fields
// keep in 16 or 8 bits is computed wider and clamped to the field's range, so that large
// values saturate instead of wrapping into negative or wild numbers.
#include "world/damage.h"

#include <algorithm>
#include <cstdio>

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "world/gamestate.h"
#include "world/carriers.h"
#include "world/coverage.h"
#include "world/explosions.h"
#include "world/fireorder.h"
#include "world/firing.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teamlayers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/worldrandom.h"

namespace {

// Written by destroyUnit on each outcome it is handed, so another hit starts the wait again in
// full instead of adding to it.
constexpr int16_t kRegenerationDelay = 1280;
// Percentage of max_hits at or below which a unit starts to smoke; updateDamageDisplay also uses
// it as the scale for how heavy the smoke is.
constexpr int kDamageRatioLimit = 50;
// Used only in real time, where burn_time is a length in ticks. In the other play modes burn_time
// holds the number of the turn at which burning ends.
constexpr int16_t kBurnTicks = 2560;
constexpr int16_t kRubbleSmokeTurns = 3;
constexpr int32_t kMessageBufferSize = 80;

int16_t clamp16(int32_t value) { return int16_t(std::clamp<int32_t>(value, -32768, 32767)); }
int16_t clampNonNegative16(int32_t value) { return int16_t(std::clamp<int32_t>(value, 0, 32767)); }

bool isMine(int32_t type) { return type == kLandMine || type == kSeaMine; }

const UnitValues* baseOf(const UNITINFO* unit) { return unit->base_values.as<UnitValues>(); }

/** The attack strength used for experience: (rounds x range / 4 + rounds) x attack + 10. */
int32_t strengthOf(const UNITINFO* u) {
    // With 2 rounds, range 8 and attack 10 this gives (2 x 8 / 4 + 2) x 10 + 10 = 70. The division
    // truncates, so 1 round at range 3 gets nothing for its range.
    const UnitValues* b = baseOf(u);
    if (!b) return 10;
    const int32_t rounds = b->rounds;
    // The cap at 32767 matters to gainExperience, which multiplies a strength by a toughness:
    // 32767 x 32767 still fits in 32 bits.
    return clampNonNegative16((rounds * b->range / 4 + rounds) * u->attack + 10);
}

/** The toughness used for experience: (3 x armor + max_hits) x 2 + max_shields. */
int32_t toughnessOf(const UNITINFO* u) {
    // Armor comes from the base values, not from the unit's own armor field, which
    // armor-destroying hits wear down in takeHit. A worn unit therefore still counts at its full
    // armor here.
    const UnitValues* b = baseOf(u);
    const int32_t armor = b ? b->armor : 0;
    return clampNonNegative16((3 * armor + u->max_hits) * 2 + u->max_shields);
}

// Without base values the result is 0: such a killer gains nothing, and such a victim is worth
// nothing.
int32_t multiplierOf(const UNITINFO* u) {
    const UnitValues* b = baseOf(u);
    return b ? b->experience_multiplier : 0;
}

/** Both screen rectangles of the unit are redrawn. */
void invalidateUnit(const UNITINFO* unit) {
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
}

bool isSelected(const UNITINFO* unit) { return gSelectedUnit.get() == unit; }

void selectAgain(UNITINFO* unit) {
    gDeferredUiUpdate.unit = unit;
    gDeferredUiUpdate.request(kDeferSelectHeldUnit);
}

void requestInfectionVoice() {
    gDeferredUiUpdate.firstVoice = kInfectionVoice;
    gDeferredUiUpdate.lastVoice = kInfectionVoice;
    gDeferredUiUpdate.request(kDeferPlayVoice);
}

/** Moves the second member of a member list to the front; gives it, or null. */
UNITINFO* promoteSecond(SmartList* members) {
    if (!members || members->count() < 2) return nullptr;
    // The smart pointer holds the member while it is briefly out of the list. A list A, B, C
    // becomes B, A, C, so the old first member stays in the list behind its successor.
    SmartPointer second(members->itemAt(1));
    members->remove(second.get());
    members->prepend(second.get());
    return second.as<UNITINFO>();
}

}  // namespace

// Works out the root one binary digit at a time, using only shifts and subtractions. The bit
// starts at the largest power of four not above the value. For 10 it starts at 4: rest becomes 6
// and root 4; then bit 1 fits (6 >= 5), leaving rest 1 and root 3, which is returned.
int32_t IntegerSquareRoot(int32_t value) {
    if (value < 1) return 0;
    int64_t root = 0;
    int64_t bit = int64_t(1) << 30;
    int64_t rest = value;
    while (bit > rest) bit >>= 2;
    while (bit != 0) {
        if (rest >= root + bit) {
            rest -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return int32_t(root);
}

// The root is taken first and then divided by 10, so 100 experience is level 1 and 400 is level 2.
// With experience capped at 32767 the root is at most 181, which makes 18 the highest level.
int16_t GetExperienceLevel(const UNITINFO* unit) {
    if (unit->experience <= 0) return 0;
    return int16_t(IntegerSquareRoot(unit->experience) / 10);
}

int32_t UNITINFO::getWeaponKind() const { return IsValidUnitType(unit_type) ? type().weaponKind : kWeaponNone; }

// Rebuilds the maximum values from the base values, the bonuses in force and the level, never from
// the previous maximums, so repeated calls do not pile up. Current hits are left alone;
// gainExperience raises them itself.
void UNITINFO::updateAttributes(int16_t level) {
    const UnitValues* b = baseOf(this);
    if (!b) return;
    if (experience == 0) {
        attack = clamp16(b->attack + attack_bonus);
        max_shields = clamp16(b->shields + shields_bonus);
        max_hits = b->hits;
        max_speed = clamp16(b->speed + speed_bonus);
        return;
    }
    // Growth is measured on the team's catalogue entry and added to the unit's own base values,
    // which may differ. The unit's own values stand in when there is no entry.
    const UnitCatalogue* catalogue = gTeams[team].catalogue;
    const UnitValues* e = catalogue ? catalogue->baseValues(unit_type) : nullptr;
    if (!e) e = b;
    // Each level adds a tenth of the catalogue value, truncated after multiplying: a value of 14
    // at level 3 adds 42 / 10 = 4. With base attack 16 and bonus 5, attack becomes 25.
    auto step = [level](int16_t value) { return int32_t(value) * level / 10; };
    attack = getWeaponKind() == kWeaponDamage ? clamp16(step(e->attack) + attack_bonus + b->attack) : b->attack;
    max_shields = clamp16(step(e->shields) + shields_bonus + b->shields);
    max_hits = clamp16(step(e->hits) + b->hits);
    max_speed = clamp16(step(e->speed) + speed_bonus + b->speed);
    if (gPlayMode != kPlayRealTime) speed = uint8_t(std::clamp<int32_t>(max_speed, 0, 255));
}

// Works out the bonuses from nothing for the present square, then applies only the difference from
// those already included. A unit off the map, on a negative square or outside the player teams
// ends with no bonuses, so leaving coverage takes them away again.
void UNITINFO::updateBonuses() {
    int16_t a = 0, s = 0, v = 0;
    if (!(status & kStatusOffMap) && grid_x >= 0 && grid_y >= 0 && team < kPlayerTeamCount) {
        const TeamCoverageLayers& layers = gTeamLayers[team];
        if (unit_type == kSpawn && layers.spawn.contains(grid_x, grid_y)) {
            // The first count on the square earns nothing and the bonus stops growing at 5. A
            // counter of 4 gives n = 3: attack +3, shields +12, speed +1. A counter of 6 or more
            // gives +5, +20 and +2.
            const int16_t n = int16_t(std::clamp(int(layers.spawn[grid_x][grid_y]) - 1, 0, 5));
            a = n;
            s = int16_t(4 * n);
            v = int16_t(n / 2);
        }
        if ((type_flags2 & kUsesCommandCoverage) && layers.command.contains(grid_x, grid_y) &&
            layers.command[grid_x][grid_y] > 0) {
            // Command coverage adds to any spawn bonus. Attack and speed rise only where the unit
            // already has some, so an unarmed unit does not become armed nor an immobile one
            // mobile.
            if (attack > 0 && getWeaponKind() == kWeaponDamage) a = int16_t(a + 5);
            s = int16_t(s + 20);
            if (max_speed > 0) v = int16_t(v + 2);
        }
    }
    if (a != attack_bonus || s != shields_bonus || v != speed_bonus) {
        // The old bonus is taken out as the new one goes in: attack 21 with an old bonus of 5 and
        // a new one of 0 becomes 16. The bonus fields must be overwritten only after these three
        // lines, which still read the old ones.
        attack = clamp16(attack + a - attack_bonus);
        max_shields = clamp16(max_shields + s - shields_bonus);
        max_speed = clamp16(max_speed + v - speed_bonus);
        attack_bonus = a;
        shields_bonus = s;
        speed_bonus = v;
        updateCombatFootprints();
        if (isSelected(this)) selectAgain(this);
    }
    status &= uint16_t(~kStatusRefresh);
}

void UNITINFO::refreshBonuses() { updateBonuses(); }

// Compares the victim's worth with the killer's, so beating a stronger unit teaches more. With
// multipliers of 10, a killer of strength 70 and toughness 130 has x = 95 x 10 = 950; a victim of
// strength 40 and toughness 60 has y = 48 x 10 = 480. The gain is 48000 / 950 = 50.
void UNITINFO::gainExperience(UNITINFO* victim) {
    if (!(type_flags2 & kGainsExperience) || !victim) return;
    // A disabled victim counts only the minimum strength, the same 10 that strengthOf gives a unit
    // with no attack.
    const int32_t victimStrength = (victim->status & kStatusDisabled) ? 10 : strengthOf(victim);
    const int32_t x = clampNonNegative16(IntegerSquareRoot(strengthOf(this) * toughnessOf(this)) * multiplierOf(this));
    const int32_t y = clampNonNegative16(IntegerSquareRoot(toughnessOf(victim) * victimStrength) * multiplierOf(victim));
    if (x <= 0) return;  // a killer without strength or multiplier learns nothing
    const int32_t gain = y * 100 / x;
    const int16_t oldLevel = GetExperienceLevel(this);
    // Must be stored before updateAttributes runs, because that method chooses its formula by
    // whether experience is 0.
    experience = clampNonNegative16(experience + gain);
    const int16_t newLevel = GetExperienceLevel(this);
    if (newLevel <= oldLevel) return;
    const int16_t oldMaxHits = max_hits;
    updateAttributes(newLevel);
    // The unit gets the added maximum as current hits too, so it is missing as many hits as
    // before. A lower maximum takes nothing away, and 255 is the most the 8-bit field holds.
    hits = uint8_t(std::clamp<int32_t>(hits + std::max<int32_t>(max_hits - oldMaxHits, 0), 0, 255));
    updateCombatFootprints();
    if (team == gLocalTeam) {
        char text[kMessageBufferSize];
        // Grid squares count from 0 while messages to the player count from 1.
        std::snprintf(text, sizeof text, "%s at [%i,%i] has increased in experience.", type().singularName, grid_x + 1,
                      grid_y + 1);
        LogAndShowMessage(text, 0, this, PackSquare(grid_x, grid_y));
    }
    if (isSelected(this)) selectAgain(this);
}

// Resolves one hit up to the final hits and shields, then hands them to destroyUnit, whether the
// unit survives or not. Infection and stasis end here without damage. Units of a remote human's
// team are skipped: the random roll is made on one side only, and the RMT calls pass on its
// result.
void UNITINFO::takeHit(UNITINFO* attacker, int16_t attackValue, int16_t splash, int16_t direction) {
    if (!attacker || gTeams[team].kind == kTeamRemoteHuman || hits == 0 || attacker == this) return;
    // Splash does not hurt the attacker's own team, except for tree cover; a direct hit, with
    // splash 0, does.
    if (splash > 0 && attacker->team == team && !(flags & kTreeCover)) return;
    SmartPointer keepTarget(this);
    SmartPointer keepAttacker(attacker);
    const int32_t weapon = attacker->getWeaponKind();
    if (weapon == kWeaponInfection && (type_flags2 & kLiving)) {
        // A unit already infected keeps its running clock and its first infecting team. An
        // infection weapon used on something not living skips this branch and does ordinary damage
        // below.
        if (infection_timer != 0) return;
        infection_timer = kInfectionTicks;
        infecting_team = attacker->team;
        if (isSelected(this) || isSelected(attacker)) requestInfectionVoice();
        if (gRemotePlay) RMT_SendUnitInfected(this, attacker);
        return;
    }
    if (weapon == kWeaponStasis) {
        // For a stasis weapon the attack value is a number of turns, not damage.
        freeze(attackValue);
        if (gRemotePlay) RMT_SendUnitFrozen(this, attackValue);
        return;
    }
    // Frozen units take no damage. The test stands after the stasis branch so that another stasis
    // shot can still lengthen the freeze.
    if (status & kStatusFrozen) return;
    if (weapon == kWeaponArmorDestroying) {
        // Splash removes half the armor, rounded down: 7 becomes 3. The hit then goes on to do
        // ordinary damage as well, with the armor already lowered.
        const int16_t loss = splash > 0 ? int16_t(attackValue >> 1) : attackValue;
        armor = int16_t(std::max<int32_t>(armor - loss, 0));
        if (gRemotePlay) RMT_SendUnitArmor(this, armor);
    }
    // Moves the target two steps closer for the damage calculation, so splash 2 counts as 0 and 3
    // as 1, while 1 stays 1. The own-team test above has already used the original value.
    if (attacker->unit_type == kShockTank && splash >= 2) splash = int16_t(splash - 2);
    const bool fullSpread = gPlayMode != kPlayRealTime || isMine(attacker->unit_type) || weapon == kWeaponArmorDestroying;
    const int16_t spread = fullSpread ? 100 : 50;
    // A spread of 100 gives 50 to 150 percent; a spread of 50 gives 25 to 75 percent, so ordinary
    // weapons do about half as much per hit in real time.
    const int16_t percent = int16_t(spread / 2 + WorldRandomBelow(spread + 1));
    int32_t damage = std::max<int16_t>(ScaleDamageBySplash(attacker, this, splash, percent), 0);
    int32_t newHits = hits;
    int32_t newShields = std::max<int16_t>(shield_strength, 0);
    // This attacker bypasses shields: its damage comes straight off the hits and the shields stay
    // as they were.
    if (attacker->unit_type == kRoboticWalker) {
        damage = std::min(damage, newHits);
        newHits -= damage;
    } else {
        // The cap keeps the remaining hits from going below 0. With shields 5, hits 20 and damage
        // 12, the shields absorb 5 and the hits drop by 7 to 13.
        damage = std::min(damage, newShields + newHits);
        if (damage <= newShields) {
            newShields -= damage;
        } else {
            newHits -= damage - newShields;
            newShields = 0;
        }
    }
    if (newHits > 0) status |= kStatusAwaitingRepair;
    // Sent for survivors too, despite the name. It carries the resulting hits and shields rather
    // than the damage, so the receiver needs no roll of its own.
    if (gRemotePlay) RMT_SendUnitDestroyed(this, attacker, int16_t(newHits), int16_t(newShields), direction);
    destroyUnit(attacker, int16_t(newHits), int16_t(newShields), direction);
}

// Applies a finished outcome: hits above 0 mean the unit survives and only shows the blow, 0 means
// it is destroyed. The new values are stored before the smoke and the explosion are chosen, since
// both read them from the unit.
void UNITINFO::destroyUnit(UNITINFO* attacker, int16_t newHits, int16_t newShields, int16_t direction) {
    SmartPointer keepTarget(this);
    SmartPointer keepAttacker(attacker);
    const int16_t h = int16_t(std::clamp<int32_t>(newHits, 0, 255));
    const int16_t s = std::max<int16_t>(newShields, 0);
    damage_pending = 0;
    regeneration_delay = kRegenerationDelay;
    // Tree cover is not destroyed at 0: it catches fire, and keeps its stored hits because the
    // method returns before writing them. Trees already burning are not lit again.
    if ((flags & kTreeCover) && h == 0) {
        if (!showing_damage) updateDamageDisplay();
        return;
    }
    if (isSelected(this) && gSettings.getInt(kSettingFollowUnit) != 0 && gPlayMode == 0 && team != gLocalTeam &&
        !gTeams[gLocalTeam].turn_ended && IsUnitVisibleToTeam(this, gLocalTeam) && !IsUnitInView(this)) {
        CenterViewOnUnit(this);
    }
    if (attacker) {
        const uint8_t attackerKind = gTeams[attacker->team].kind;
        // Only a killing blow teaches, and not when the attacker's team is remote or eliminated.
        if (h <= 0 && attackerKind != kTeamRemoteHuman && attackerKind != kTeamEliminated) attacker->gainExperience(this);
        // A team struck by something it cannot see has the attacker reported to it; for the alien
        // team that happens only with mines.
        const bool unseen = team == kAlienTeam ? isMine(attacker->unit_type) : !IsUnitVisibleToTeam(attacker, team);
        if (unseen) NotifyUnitSpotted(attacker, team);
    }
    if (h > hits && s > shield_strength) return;  // a stale outcome would raise both
    hits = uint8_t(h);
    shield_strength = s;
    if (h > 0) {
        reportToTasks(true);
        if (gTeams[team].kind == kTeamComputer) CheckRetreat(this);
    } else {
        if (flags & kSelectable) {
            int16_t& lost = gTeams[team].units_lost[unit_type];
            if (lost < 32767) ++lost;
        }
        RecordUnitEvent(team, this, attacker, kUnitEventDestroyed);
        // From here the dead unit is taken out of whatever could still make it act or wait on it:
        // reaction moves, queued shots, its own tasks and the tasks of others that depend on it.
        if (team < kTeamSlotCount) gReactionMovers[team].remove(this);
        gFireQueue.remove(this);
        clearTasks();
        releaseDependentTasks();
        NotifyUnitRemoved(this);
        if (flags & kWalkingUnit) angle = uint8_t(Mod8(direction - 3));
        // When the first member of a group dies the second takes its place, and the local player's
        // selection passes to it. A pack gets a new first member the same way, without a change of
        // selection.
        if (group && group->count() > 0 && group->itemAt(0) == this && team == gLocalTeam) {
            if (UNITINFO* leader = promoteSecond(group)) selectAgain(leader);
        }
        if (pack && pack->count() > 0 && pack->itemAt(0) == this) promoteSecond(pack);
    }
    if (!(flags & kTreeCover)) updateDamageDisplay();
    if (team == gLocalTeam && attacker && attacker->team != team) ShowUnitAlert(this, 1);
    // A local player on the alien team is not told about destroyed mines, even on squares it sees.
    const bool seenByLocal = IsUnitVisibleToTeam(this, gLocalTeam) && !(gLocalTeam == kAlienTeam && isMine(unit_type));
    if (team != gLocalTeam && seenByLocal && h == 0) {
        char text[kMessageBufferSize];
        std::snprintf(text, sizeof text, "Enemy %s at [%i,%i] destroyed.", type().singularName, grid_x + 1, grid_y + 1);
        LogAndShowMessage(text, 0, this, PackSquare(grid_x, grid_y));
    }
    if (h == 0) {
        // The unit may still be showing the blast of an earlier hit it survived. The orders from
        // before that are brought back first, so that the final explosion does not stack on the
        // earlier one.
        if (orders == ORDER_EXPLODE && prior_orders.count() > 0) restorePriorOrders();
        setOrders(ORDER_EXPLODE, STATE_START);
    } else if (orders != ORDER_EXPLODE && state != STATE_EXPLODING && !(attacker && (attacker->flags & kTreeCover))) {
        setOrders(ORDER_EXPLODE, STATE_START);
    }
    // Turns the direction around to the opposite side: 1 becomes 5.
    chooseExplosion(attacker ? attacker->unit_type : unit_type, int16_t(Mod8(direction - 4)));
    if (isSelected(this) && hits > 0) gDeferredUiUpdate.request(kDeferRefreshPanelWithVoice);
}

void UNITINFO::chooseExplosion(int32_t attackerType, int16_t direction) {
    const bool alien = (flags & kAlienClanUnit) != 0;
    int32_t kind;
    // The first match wins: destruction, then an electric attacker, then remaining shields, then a
    // plain hit. It therefore has to run after hits and shield_strength hold the new outcome. The
    // numbers are indexes into gUnitTypes.
    if (hits == 0) {
        if (flags & kBuilding) {
            kind = alien ? 115 : 34;
        } else if (flags & kMobileLandUnit) {
            kind = alien ? 112 : 31;
        } else if (flags & kMobileAirUnit) {
            kind = alien ? 113 : 32;
        } else if (flags & kMobileSeaUnit) {
            kind = alien ? 114 : 33;
        } else {
            kind = alien ? 112 : 31;
        }
    } else if (IsValidUnitType(attackerType) && (gUnitTypes[attackerType].flags2 & kElectricKills) && !(flags & kTreeCover)) {
        kind = (flags & kBuilding) ? 118 : 117;
    } else if (shield_strength > 0) {
        kind = (flags & kBuilding) ? 120 : 119;
    } else {
        kind = alien ? 116 : 35;
    }
    explosion_id = kind;
    const UnitType& e = gUnitTypes[kind];
    const int perSequence = e.animationByte(0);
    const int variants = e.animationByte(1);
    // Explosions with eight directions store all variants of one direction together. With 6
    // frames, 2 variants and direction 3 the start is 36, plus 0 or 6 for the variant picked.
    int32_t start = e.animationByte(2) == 8 ? perSequence * variants * Mod8(direction) : 0;
    if (variants > 1) start += perSequence * WorldRandomBelow(variants);
    explosion_start_frame = clamp16(start);
}

// Picks the stretch of smoke or fire frames that fits the unit's state and starts it, or turns it
// off. Types without damage offsets have no place to draw it and are skipped.
void UNITINFO::updateDamageDisplay() {
    if (!IsValidUnitType(unit_type) || !type().damageOffsets) return;
    const UnitType& smoke = gUnitTypes[kSmokeTrail];
    const int perCycle = smoke.animationByte(0);
    const int cycles = smoke.animationByte(1);
    const int stationaryCycles = smoke.animationByte(2);
    const int fireCycles = smoke.animationByte(3);
    const UnitValues* b = baseOf(this);
    const bool realTime = gPlayMode == kPlayRealTime;
    int base;
    if (flags & kTreeCover) {
        // Fire frames lie behind both groups of smoke cycles. With 4 frames per cycle, 3 moving, 2
        // stationary and 2 fire cycles, the base is 20 or 24.
        base = uint8_t(perCycle * (WorldRandomBelow(fireCycles) + cycles + stationaryCycles));
        const int16_t rounds = b ? b->rounds : 0;
        if (realTime) {
            burn_time = kBurnTicks;
            // Shares half a turn's ticks among the rounds; counting at least one round avoids
            // dividing by 0.
            fire_delay = int16_t(kTicksPerTurn / (2 * std::max<int16_t>(rounds, 1)));
        } else {
            burn_time = clamp16(rounds * 4 + gTurnNumber);
        }
    } else if (unit_type == kLargeRubble || unit_type == kSmallRubble) {
        base = perCycle * std::max(cycles - 1, 0);
        burn_time = realTime ? kBurnTicks : clamp16(gTurnNumber + kRubbleSmokeTurns);
    } else {
        const int ratio = max_hits > 0 ? hits * 100 / max_hits : 0;
        // A unit above half its hits, or just destroyed, shows no smoke; this is also how the
        // overlay goes away after repairs.
        if (ratio > kDamageRatioLimit || hits == 0 || max_hits <= 0) {
            if (showing_damage) {
                invalidateUnit(this);
                showing_damage = 0;
            }
            return;
        }
        const int allCycles = cycles + ((flags & kStationary) ? stationaryCycles : 0);
        // Fewer hits select a later cycle: at 10 of 40 hits the ratio is 25, and with 4 cycles (50
        // - 25) x 4 / 50 = 2, the third one. At exactly 50 percent it is the first.
        base = perCycle * ((kDamageRatioLimit - ratio) * allCycles / kDamageRatioLimit);
    }
    // Same stretch and already showing: the running animation goes on instead of jumping to a new
    // random frame.
    if (base == damage_base && showing_damage) return;
    damage_base = uint8_t(base);
    damage_max = uint8_t(base + perCycle);
    damage_index = uint8_t(base + WorldRandomBelow(perCycle));
    damage_delay = 0;
    const int8_t* offsets = type().damageOffsets;
    const int pairs = std::max<int>(offsets[0], 1);
    // The first byte gives the pairs stored per direction, and the first pair of the unit's
    // direction is used. With 2 pairs and angle 3 these are entries 13 and 14.
    damage_offset_x = offsets[1 + 2 * pairs * (angle & 7)];
    damage_offset_y = offsets[2 + 2 * pairs * (angle & 7)];
    invalidateUnit(this);
    showing_damage = 1;
}

void UNITINFO::freeze(int16_t turns) {
    if (flags & kBuilding) return;
    // Freezes do not add up; the longer of the remaining and the new time counts. A unit already
    // frozen gets only this, as its coverage and footprints are already gone.
    frozen_timer = std::max<int32_t>(frozen_timer, int32_t(turns) * kTicksPerTurn);
    if (status & kStatusFrozen) return;
    invalidateUnit(this);
    if (status & kStatusDisabled) return;
    const UnitValues* b = baseOf(this);
    if (b && b->power > 0) this->removeFromTeamPower();
    if (gTeams[team].kind == kTeamLocalHuman) this->clearBuildMarkers();
    // The copy keeps the unit's values from before its footprints go, and the coverage is taken
    // off through it.
    SmartPointer copy = CloneUnit(this);
    removeFootprints();
    if (copy.isNotNull()) UpdateUnitMaps(copy.as<UNITINFO>(), false);
    // The removal above was done on the copy, so the unit's own coverage bit has to be cleared
    // here. Left set, the same coverage would be taken off a second time later.
    status = uint16_t((status & ~kStatusCoverageOnMaps) | kStatusFrozen);
    RecordUnitEvent(team, this, this, kUnitEventFrozen);
    if (gTeams[team].kind == kTeamLocalHuman) {
        ShowUnitAlert(this, 1);
        gMinimapDirty = 1;
    }
}

// Sets the infection without the checks in takeHit: it restarts a running clock, replaces the
// infecting team and sends no message.
void UNITINFO::infect(UNITINFO* attacker) {
    if (!attacker) return;
    infection_timer = kInfectionTicks;
    infecting_team = attacker->team;
    if (isSelected(this) || isSelected(attacker)) requestInfectionVoice();
}

void UNITINFO::releaseDependentTasks() {
    // Walks a separate list, because unitRemoved may make a task drop out of dependent_tasks
    // during the loop.
    SmartList waiting(dependent_tasks);
    for (ListNode* node = waiting.head(); node; node = node->nextNode()) node->item.as<UnitTask>()->unitRemoved(this);
    dependent_tasks.clear();
}

void UNITINFO::missileImpact() {
    // Holds the missile until the method ends, since RemoveUnit may release the last other
    // reference to it.
    SmartPointer keepMissile(this);
    SmartPointer launcherRef(parent_unit);
    auto* launcher = launcherRef.as<UNITINFO>();
    // With its launcher gone the missile disappears without effect, as the shot is resolved
    // through the launcher.
    if (!launcher) {
        RemoveUnit(this);
        return;
    }
    launcher->resolveShot(fire_target.as<UNITINFO>(), grid_x, grid_y, int16_t(bolt_jumps * 2));
    // Only the side that runs the team creates the cloud, then passes on its id so that both sides
    // name the same unit.
    if ((launcher->type_flags2 & kLeavesGasCloud) && gTeams[team].kind != kTeamRemoteHuman) {
        SmartPointer cloudRef = CreateUnit(kGasCloud, team, grid_x, grid_y, 0, 0, false);
        if (auto* cloud = cloudRef.as<UNITINFO>()) {
            if (gRemotePlay) RMT_SendUnitCreated(team, kGasCloud, PackSquare(grid_x, grid_y), cloud->id);
            cloud->parent_unit = launcher;
            DriftGasCloud(cloud);
        }
    }
    // A lightning shot is not removed here; lightningJump takes over the missile.
    if (launcher->unit_type == kLightningCannon) {
        lightningJump();
    } else {
        RemoveUnit(this);
    }
}

void UNITINFO::addChildFlags(UNITINFO* child) {
    // Counts the child's own flags and those of units inside it: 1 carried and 2 further down add
    // 3. removeChildFlags works out the same sum, so the child's counts must not change between
    // the two calls.
    const int32_t n = child->flags_carried + child->children_with_flags;
    if (n < 1) return;
    const bool wasNone = children_with_flags == 0;
    children_with_flags = clamp16(children_with_flags + n);
    if (wasNone) invalidateUnit(this);
}

void UNITINFO::removeChildFlags(UNITINFO* child) {
    const int32_t n = child->flags_carried + child->children_with_flags;
    if (n < 1) return;
    children_with_flags = int16_t(std::max<int32_t>(children_with_flags - n, 0));
    if (children_with_flags == 0) invalidateUnit(this);
}

void UNITINFO::dropCarriedFlags() {
    if (flags_carried < 1) return;
    // Searches a separate list, since placing the flags on the map may change gBuildingUnits
    // during the walk.
    SmartList carried(gBuildingUnits);
    for (ListNode* cursor = nullptr; FindNextUnitInside(this, carried, cursor);) {
        auto* flag = cursor->item.as<UNITINFO>();
        if (flag->unit_type != kMobileFlag) continue;
        const uint32_t square = FindPlacementSquare(kMobileFlag, team, PackSquare(grid_x, grid_y), gMapWidth);
        // A packed square holds x in the low 16 bits and y in the high 16 bits.
        const int16_t qx = int16_t(square & 0xFFFF);
        const int16_t qy = int16_t(square >> 16);
        PlaceUnitAtPixel(flag, int16_t(qx * kPixelsPerSquare + kPixelsPerSquare / 2), int16_t(qy * kPixelsPerSquare + kPixelsPerSquare / 2));
        // The flag is placed, detached from its carrier and marked as on the map before its
        // coverage is added, because coverage is recorded for the square where it stands.
        flag->parent_unit.release();
        flag->status &= uint16_t(~(kStatusOffMap | kStatusBeingBuilt));
        UpdateUnitMaps(flag, true);
        for (ListNode* node = gUnitsBySquare.firstUnitAt(qx, qy); node; node = node->nextNode()) {
            const auto* there = node->item.as<UNITINFO>();
            // A flag that lands on a base of its own team counts as delivered; the break makes it
            // count once.
            if (there->unit_type == kFlagBase && there->team == team) {
                AddFlagAtBase(team);
                break;
            }
        }
    }
    flags_carried = 0;
}
