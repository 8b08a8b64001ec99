// Repair by Repair Units, the call for one, the service of units in depots, regeneration of
// shields and hits, upgrades to the team's current values and the out-of-action time of an
// upgraded building.
#include "world/repair.h"

#include <new>

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "world/gamestate.h"
#include "world/autotargets.h"
#include "world/carriers.h"
#include "world/coverage.h"
#include "world/neighbours.h"
#include "world/pathsearch.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

// Added before a division by kTicksPerTurn, so that payForWork rounds to the nearest movement
// point or shot instead of cutting down.
constexpr int32_t kHalfTurn = kTicksPerTurn / 2;
/** Regeneration scale: ten turns' worth of ticks. */
constexpr int32_t kRegenerationScale = 12800;
// The three factors divide the regeneration scale, so a larger one means fewer ticks per point.
// With a maximum of 100 a shield point takes 12800 / 300 = 42 ticks, a hit of a regenerating unit
// 64 and a hit of a building 128.
constexpr int32_t kShieldFactor = 3;
constexpr int32_t kRegeneratingFactor = 2;
constexpr int32_t kBuildingFactor = 1;
/** The repair animation steps its image by this every so many steps. */
constexpr int16_t kRepairImageStride = 8;
constexpr uint8_t kRepairAnimationSteps = 6;
/** Reachability caution of repair moves, and the farthest Repair Unit called. */
constexpr int32_t kRepairCaution = 2;
constexpr int32_t kNoProxy = -1;
// Compared with a squared distance, and the comparison is strict: a Repair Unit 181 squares away
// in a straight line (32761) can still be called, one at 182 (33124) cannot.
constexpr int32_t kFarthestRepairer = 32767;
/** Voice and sound of a finished repair hand-over. */
constexpr int32_t kRepairVoice = 2084;
constexpr int32_t kRepairSoundEvent = 15;
constexpr uint8_t kMaxHitPoints = 255;

bool isRealTime() { return gPlayMode == kPlayRealTime; }


// Sends the orders and state the unit holds at this moment, so it has to follow the setOrders or
// restorePriorOrders call it reports.
void sendOrders(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
}

void refreshPanelOfSelected(const UNITINFO* unit) {
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
}

void sendDamage(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitDamage(unit);
}

/** Adds to a 16-bit timer without wrapping. */
void addTicks(int16_t& timer, int32_t ticks) {
    // The sum is formed in 32 bits and capped before it is narrowed: 32760 + 10 becomes 32767,
    // where a 16-bit sum would turn negative.
    int32_t value = int32_t(timer) + ticks;
    if (value > INT16_MAX) value = INT16_MAX;
    timer = int16_t(value);
}

// Hits are stored in one byte, so 255 is a second ceiling beside the unit's own maximum. A
// negative value becomes 0.
uint8_t clampHits(int32_t value, int32_t maximum) {
    if (value > maximum) value = maximum;
    if (value > kMaxHitPoints) value = kMaxHitPoints;
    return value < 0 ? uint8_t(0) : uint8_t(value);
}

/** Points gained from work at a step of ticks per point; a remainder buys one more point
 *  whose rest is paid by waiting (the delay). */
int32_t pointsFor(int32_t work, int32_t step, int16_t* delay) {
    // Work of 10 ticks at 4 per point gives 2 points with a rest of 2; the rest buys a third point
    // and sets the delay to the 2 ticks still owed. Work of 8 gives 2 points and leaves the delay
    // untouched, so callers that pass one set it to 0 first.
    int32_t points = work / step;
    const int32_t rest = work % step;
    if (rest != 0) {
        ++points;
        if (delay) *delay = int16_t(step - rest);
    }
    return points;
}

/** The activity a side of a turn-mode repair offers, in ticks. */
int32_t offeredTicks(const UNITINFO* unit) {
    // A mover offers the share of the turn its remaining speed stands for: 3 of 6 points is half a
    // turn.
    if (unit->max_speed > 0) return int32_t(unit->speed) * kTicksPerTurn / unit->max_speed;
    const auto* values = unit->base_values.as<UnitValues>();
    const int32_t rounds = values ? values->rounds : 0;
    // A unit that cannot move offers its remaining shots as a share of its rounds; one without
    // rounds offers a whole turn.
    return rounds > 0 ? int32_t(unit->shots) * kTicksPerTurn / rounds : kTicksPerTurn;
}

/** A side of a turn-mode repair pays for the work with movement or shots. */
void payForWork(UNITINFO* unit, int32_t work) {
    // The reverse of offeredTicks: half a turn of work costs a unit with a maximum speed of 6
    // three movement points.
    if (unit->max_speed > 0) {
        SpendMovePoints(unit, int((work * unit->max_speed + kHalfTurn) / kTicksPerTurn));
        return;
    }
    const auto* values = unit->base_values.as<UnitValues>();
    const int32_t rounds = values ? values->rounds : 0;
    // With no rounds this comes to 0, so such a unit works for nothing. The next line stops at 0
    // because shots is an unsigned byte and would wrap.
    const int32_t spent = (work * rounds + kHalfTurn) / kTicksPerTurn;
    unit->shots = spent >= unit->shots ? uint8_t(0) : uint8_t(unit->shots - spent);
}

/** The repairer gives up: prior orders, the selected panel refreshed. */
void endRepair(UNITINFO* repairer) {
    repairer->resumePriorOrders();
    refreshPanelOfSelected(repairer);
}

/** One of the eight values is below the other's. */
bool anyBelow(const UnitValues& a, const UnitValues& b) { return !a.isAtLeast(b); }

/** The better of two value sets in each of the eight upgradeable values. */
UnitValues* betterOf(const UnitValues& current, const UnitValues& own) {
    // Starts from a copy so that the team's shared set is not altered; values outside the
    // upgradeable ones stay as in current. The caller takes over the new object, and gets null
    // when memory runs out.
    auto* merged = new (std::nothrow) UnitValues(current);
    if (!merged) return nullptr;
    for (int attribute = 0; attribute < kUpgradeAttributeCount; ++attribute) {
        if (own.attribute(attribute) > merged->attribute(attribute)) merged->attribute(attribute) = own.attribute(attribute);
    }
    return merged;
}

// Rounds down by counting up: 99 gives 9 and 100 gives 10. Zero and negative input give 0.
int16_t integerSquareRoot(int32_t value) {
    if (value <= 0) return 0;
    int32_t root = 0;
    while ((root + 1) * (root + 1) <= value) ++root;
    return int16_t(root);
}

}  // namespace

int32_t RepairTicksPerHit(int32_t maxHits) {
    const int32_t ticks = kTicksPerTurn / (maxHits > 0 ? maxHits : 1);
    // A maximum above the ticks of a turn divides to 0. The floor of 1 matters because pointsFor
    // divides by this result.
    return ticks > 0 ? ticks : 1;
}

// Integer division cuts the result: a scale of 12800, a maximum of 24 and a factor of 3 give 12800
// / 72 = 177 ticks. The factor must not be 0, as only the maximum is guarded.
int32_t RegenerationTicksPerPoint(int32_t scale, int32_t maximum, int32_t factor) {
    const int32_t divisor = (maximum > 0 ? maximum : 1) * factor;
    const int32_t ticks = scale / divisor;
    return ticks > 0 ? ticks : 1;
}

// First stage of the repair order. The target is taken from parent_unit, which must be set before
// the order is given. The order ends here for an unusable target, turns into a move when the
// repairer is not beside it, and otherwise advances to the state in which the repair is worked
// off.
void UNITINFO::startRepair() {
    if (IsRemoteUnit(this)) return;
    SmartPointer held(parent_unit);
    auto* target = held.as<UNITINFO>();
    if (!target) {
        resumePriorOrders();
        return;
    }
    // The link is dropped together with the order, so the repairer does not keep pointing at a
    // unit it cannot repair.
    if (target->team != team || target->hits == 0 || (target->status & kStatusFrozen)) {
        parent_unit.release();
        resumePriorOrders();
        return;
    }
    if (!IsSquareAdjacentToUnit(grid_x, grid_y, target)) {
        if (goBesideTarget(target)) {
            // A repairer is on its way. Clearing the bit keeps regenerate from calling another one
            // for the same unit.
            target->setStatusBits(kStatusAwaitingRepair, false);
        } else {
            parent_unit.release();
            resumePriorOrders();
        }
        return;
    }
    if (gSelectedUnit.get() == this && team == gLocalTeam) {
        ShowMessage("Unit repaired.", 0, 0, 0, 0);
        PlayUnitVoice(kRepairVoice, kRepairVoice, 0);
    }
    if (gSelectedUnit.get() == this) {
        gDeferredUiUpdate.soundUnit = this;
        gDeferredUiUpdate.soundEvent = kRepairSoundEvent;
        gDeferredUiUpdate.soundFlag = 1;
        gDeferredUiUpdate.request(kDeferPlayUnitSound);
    }
    target->setStatusBits(kStatusAwaitingRepair, false);
    // The current order is taken off before the repair order is set in its working state, and
    // sending comes last so that the other machines receive the final order.
    resumePriorOrders();
    setOrders(ORDER_REPAIR, STATE_READY);
    sendOrders(this);
}

// Sends this unit to a reachable square next to the target. When there is none it returns false
// with orders and destination unchanged, and the caller has to end the repair.
bool UNITINFO::goBesideTarget(UNITINFO* target) {
    ReachabilityMap reach(this, kBlockOtherTeams, kRepairCaution, kNoProxy);
    int16_t x = 0;
    int16_t y = 0;
    if (!FindSquareBesideTarget(this, target, reach, x, y)) return false;
    MoveTo_grid_x = x;
    MoveTo_grid_y = y;
    // A move already under way is undone and reported before the new one is set, so other machines
    // go through the same two changes in the same order.
    if (IsMoveOrder(orders) && state != STATE_NEXT_WAYPOINT) {
        restorePriorOrders();
        sendOrders(this);
    }
    setOrders(ORDER_MOVE, STATE_START);
    sendOrders(this);
    return true;
}

// Does one step of the repair. In real time each call turns the ticks of the game step into hits
// and the order lasts until the target is whole; in turn mode a single call does all the work both
// sides can afford and ends the order.
void UNITINFO::repairStep() {
    if (IsRemoteUnit(this)) return;
    SmartPointer held(parent_unit);
    auto* target = held.as<UNITINFO>();
    // A target that has gone, or is on the move, ends the repair without a report to the tasks; a
    // dead or frozen one, below, is reported as well.
    if (!target || (IsMoveOrder(target->orders) && target->state != STATE_READY)) {
        endRepair(this);
        return;
    }
    if (target->hits == 0 || (target->status & kStatusFrozen)) {
        endRepair(this);
        reportToTasks(true);
        return;
    }
    const int32_t ticksPerHit = RepairTicksPerHit(target->max_hits);
    if (++delay_counter >= kRepairAnimationSteps) {
        delay_counter = 0;
        int16_t image = int16_t(image_index + kRepairImageStride);
        // Past the last turret image the animation starts over at the unit's angle. The stride is
        // added to that start, so the angle's offset is kept throughout.
        if (image >= firing_image_base) image = int16_t(turret_image_base + angle);
        setImage(image);
    }
    int32_t work = 0;
    if (isRealTime()) {
        addTicks(target->fire_delay, gGameSpeed);
        // repair_delay holds the ticks still owed for a point granted early. With a game speed of
        // 10 and a delay of 25, two steps only lower it to 15 and 5, and the third has 10 - 5 = 5
        // ticks left for work. A delay equal to the speed falls to 0 but still uses up the step.
        if (repair_delay >= gGameSpeed) {
            repair_delay = int16_t(repair_delay - gGameSpeed);
            return;
        }
        work = gGameSpeed - repair_delay;
        repair_delay = 0;
    }
    // Remembers that turn mode has already resumed the prior orders, so that a target made whole
    // in the same call does not resume them a second time below.
    bool restored = false;
    if (target->hits < target->max_hits) {
        if (!isRealTime()) {
            // The work is the least of what the repairer offers, what the target offers and what
            // the missing hits need. If they offer half a turn and a full turn and a quarter turn
            // is needed, both pay for a quarter. With nothing to offer on either side no hit is
            // gained, yet the order still ends.
            work = offeredTicks(this);
            const int32_t offered = offeredTicks(target);
            if (offered < work) work = offered;
            const int32_t needed = (int32_t(target->max_hits) - target->hits) * ticksPerHit;
            if (needed < work) work = needed;
            payForWork(this, work);
            payForWork(target, work);
        } else {
            addTicks(target->fire_delay, work);
        }
        if (work > 0) {
            // Only real time passes the delay. In turn mode a remainder still buys its extra
            // point, with no waiting afterwards.
            const int32_t gained = pointsFor(work, ticksPerHit, isRealTime() ? &repair_delay : nullptr);
            target->hits = clampHits(int32_t(target->hits) + gained, target->max_hits);
            sendDamage(target);
        }
        if (!isRealTime()) {
            resumePriorOrders();  // one repair per order
            restored = true;
        }
        target->updateDamageDisplay();
        target->invalidateScreenRects();
        refreshPanelOfSelected(target);
        refreshPanelOfSelected(this);
    }
    // Also reached at once when the target needed no hits, in which case nothing was paid.
    if (target->hits >= target->max_hits) {
        setImage(int16_t(image_base + angle));
        if (!restored) resumePriorOrders();
        reportToTasks(true);
        if (IsLocalHumanTeam(team) && auto_move == kAutoMoveRepair) lookForRepairJob();
    }
}

// Sends the nearest idle Repair Unit that can get beside this unit. A temporary Repair Unit is
// placed on this unit's square so that one reachability map, built from here, serves for every
// candidate instead of one map each.
void UNITINFO::callRepairUnit() {
    if (!IsLocalHumanTeam(team)) return;
    auto* probe = new (std::nothrow) UNITINFO(kRepairUnit, team, kNoUnitId, 0);
    if (!probe) return;
    SmartPointer held(probe);
    probe->x = x;
    probe->y = y;
    probe->grid_x = grid_x;
    probe->grid_y = grid_y;
    ReachabilityMap reach(probe, kBlockOtherTeams, kRepairCaution, kNoProxy);
    UNITINFO* best = nullptr;
    int32_t bestDistance = kFarthestRepairer;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
        auto* candidate = node->item.as<UNITINFO>();
        // Only a living, usable Repair Unit on the map that waits for orders with automatic repair
        // switched on qualifies, so a call does not pull one away from other work.
        if (candidate->team != team || candidate->unit_type != kRepairUnit || candidate->orders != ORDER_AWAIT ||
            candidate->auto_move != kAutoMoveRepair || candidate->damage_pending || candidate->hits == 0 ||
            (candidate->status & (kStatusOffMap | kStatusDisabled | kStatusFrozen)) || candidate->id == kNoUnitId) {
            continue;
        }
        const int32_t dx = candidate->grid_x - grid_x;
        const int32_t dy = candidate->grid_y - grid_y;
        const int32_t distance = dx * dx + dy * dy;
        // The cheap distance test comes before the search for a square. An equal distance is
        // rejected, so the first of two equally near units in the list is kept.
        if (distance >= bestDistance) continue;
        int16_t sx = 0;
        int16_t sy = 0;
        if (!FindSquareBesideTarget(candidate, this, reach, sx, sy)) continue;
        best = candidate;
        bestDistance = distance;
    }
    if (!best) return;
    // The target must be in place before the order, because startRepair reads it from parent_unit.
    best->parent_unit = this;
    best->setOrders(ORDER_REPAIR, STATE_START);
    sendOrders(best);
    setStatusBits(kStatusAwaitingRepair, false);
}

// Shields come first: hits are regained only in calls that find the shields exactly at their
// maximum. Ticks pay off the delay of the last early point before they count as work.
void UNITINFO::regenerate(int16_t ticks) {
    if (hits == 0 || (flags & kTreeCover)) return;
    if (shield_strength == max_shields && hits >= max_hits) return;
    if (ticks <= regeneration_delay) {
        regeneration_delay = int16_t(regeneration_delay - ticks);
        return;
    }
    if (IsLocalHumanTeam(team) && (status & kStatusAwaitingRepair)) {
        // Cleared before the call, so a unit asks once per request whether or not a Repair Unit is
        // found. Air units drop the request without calling.
        setStatusBits(kStatusAwaitingRepair, false);
        if (!(flags & kMobileAirUnit)) callRepairUnit();
    }
    const int32_t work = int32_t(ticks) - regeneration_delay;
    regeneration_delay = 0;
    // Tests for a difference, not a shortage: shields above the maximum are worn down at the same
    // rate. With a maximum of 10 a point takes 12800 / 30 = 426 ticks, so 1280 ticks of work move
    // the shields by 4 points and leave a delay of 424.
    if (shield_strength != max_shields) {
        const int32_t step = RegenerationTicksPerPoint(kRegenerationScale, max_shields, kShieldFactor);
        const int32_t points = pointsFor(work, step, &regeneration_delay);
        int32_t shields = shield_strength;
        if (shields < max_shields) {
            shields += points;
            if (shields > max_shields) shields = max_shields;
        } else {
            shields -= points;
            if (shields < max_shields) shields = max_shields;
        }
        shield_strength = int16_t(shields);
        return;
    }
    int32_t factor = 0;
    // The regenerating flag wins over the stationary one, so a building with both heals at the
    // faster rate. A unit with neither gets no hits back here.
    if (flags & kRegeneratingUnit) {
        factor = kRegeneratingFactor;
    } else if (flags & kStationary) {
        factor = kBuildingFactor;
    } else {
        return;
    }
    const int32_t step = RegenerationTicksPerPoint(kRegenerationScale, max_hits, factor);
    hits = clampHits(int32_t(hits) + pointsFor(work, step, &regeneration_delay), max_hits);
    refreshPanelOfSelected(this);
    updateDamageDisplay();
}

void UNITINFO::regenerateTurn() { regenerate(int16_t(kTicksPerTurn)); }

// Once the delay has run out the unit is upgraded, then restored to full hits and armour, then
// sent out if its team is the local human's. The upgrade has to come first, because it may raise
// the maximum hits and the armour that the restoring fills up to.
void UNITINFO::serviceInParent(int16_t ticks) {
    if (IsRemoteUnit(this)) return;
    SmartPointer held(parent_unit);
    auto* parent = held.as<UNITINFO>();
    // While the parent is busy with an activation nothing happens, and the delay does not run down
    // either.
    if (!parent || parent->orders == ORDER_ACTIVATE) return;
    // The delay stops at 0, so a unit left inside never wraps back into a long wait.
    const int32_t left = int32_t(repair_delay) - ticks;
    repair_delay = int16_t(left > 0 ? left : 0);
    if (repair_delay > 0) return;
    const UnitValues* current = GetUnitValues(gTeams[team], unit_type);
    const auto* own = base_values.as<UnitValues>();
    if (current && own && anyBelow(*own, *current)) {
        upgradeToTeamValues();
        if (gRemotePlay) RMT_SendUnitUpgraded(this);
    }
    // Read again because the upgrade may have replaced base_values, which leaves the earlier
    // pointer out of date.
    own = base_values.as<UnitValues>();
    const int16_t fullArmor = own ? own->armor : armor;
    if (hits < max_hits || armor < fullArmor) {
        hits = clampHits(max_hits, max_hits);
        armor = fullArmor;
        sendDamage(this);
        updateDamageDisplay();
        invalidateScreenRects();
    }
    const uint8_t kind = gTeams[team].kind;
    // A computer team's unit only reports to its tasks and stays inside; the tasks decide what
    // follows.
    if (kind == kTeamComputer) {
        reportToTasks(true);
        return;
    }
    if (kind != kTeamLocalHuman) return;
    // A ground or sea unit leaves through the parent's own square if its type may enter it. Air
    // units, and units for which that square is blocked, are placed around the parent instead.
    const bool canStandOnParent = !(flags & kMobileAirUnit) &&
                                  GetSquareMoveCost(unit_type, team, parent->grid_x, parent->grid_y, kBlockAllUnits) !=
                                      kMoveCostBlocked;
    if (canStandOnParent) {
        parent->MoveTo_grid_x = parent->grid_x;
        parent->MoveTo_grid_y = parent->grid_y;
        // The parent is linked to the leaving unit, and both get the parent's square as
        // destination, before the activation is issued. From then on the ORDER_ACTIVATE test at
        // the top keeps this service from running again.
        parent->parent_unit = this;
        MoveTo_grid_x = parent->grid_x;
        MoveTo_grid_y = parent->grid_y;
        headForRallyPoint();
        parent->issueOrders(ORDER_ACTIVATE, STATE_READY);
    } else {
        parent->placeAroundSelf(this);
    }
}

// Gives the unit the team's values without taking away a value in which the unit is already
// better. It does nothing when no value would rise.
void UNITINFO::upgradeToTeamValues() {
    UnitValues* current = GetUnitValues(gTeams[team], unit_type);
    const auto* own = base_values.as<UnitValues>();
    if (!current || (own && own->isAtLeast(*current))) return;
    // Copied before anything changes, because RefreshUnitMaps needs the old state beside the new
    // one.
    SmartPointer previous = CloneUnit(this);
    SmartPointer chosen(current);
    // Usually the unit shares the team's object. Only when it is ahead somewhere does it get a set
    // of its own: values of 5 and 9 against the team's 7 and 8 give 7 and 9.
    if (own && anyBelow(*current, *own)) {
        UnitValues* merged = betterOf(*current, *own);
        if (!merged) return;  // no memory: the unit keeps its values
        chosen = merged;
    }
    const int16_t oldMaxHits = max_hits;
    base_values = chosen;
    // The argument is a tenth of the root of the experience: 2500 gives 50 / 10 = 5.
    updateAttributes(int16_t(integerSquareRoot(experience) / 10));
    // Hits move by the same amount as the maximum, so existing damage stays: 10 of 20 becomes 16
    // of 26.
    hits = clampHits(int32_t(hits) + (int32_t(max_hits) - oldMaxHits), max_hits);
    if (auto* before = previous.as<UNITINFO>()) RefreshUnitMaps(before, this);
    refreshPanelOfSelected(this);
}

bool UNITINFO::canBeUpgraded() const {
    if (!(flags & kStationary) || (status & kStatusOffMap)) return false;
    if (orders != ORDER_AWAIT || state != STATE_READY) return false;
    const UnitValues* current = GetUnitValues(gTeams[team], unit_type);
    const auto* own = base_values.as<UnitValues>();
    // Sharing the team's object means there is nothing newer, so the value comparison can be
    // skipped.
    if (!current || own == current) return false;
    return !own || anyBelow(*own, *current);
}

void UNITINFO::startUpgrade() {
    restorePriorOrders();
    disabled_timer = kUpgradeOutOfActionTicks;
    // The bit names the reason for the absence; with this one ThreatClassOf also counts the
    // building as no threat.
    takeOutOfAction(kStatusUpgrading);
}

// Takes the unit's power, path, tasks, footprints and map coverage away and then marks it with the
// given status bit. The unit holds a pointer to itself meanwhile, so that dropping those links
// cannot end its life halfway.
void UNITINFO::takeOutOfAction(uint16_t bit) {
    SmartPointer keep(this);
    const auto* values = base_values.as<UnitValues>();
    if (values && values->power > 0) removeFromTeamPower();
    path.release();
    waypoints.clear();
    clearTasks();
    if (IsLocalHumanTeam(team)) clearBuildMarkers();
    if (type_flags2 & kSwitchablePower) setImage(int16_t(image_base + angle));
    // The copy is made while the status still describes a working unit, so the coverage taken off
    // the maps is that of the unit before the change. Without memory for a copy the unit itself
    // serves, which is why both status bits change only afterwards.
    SmartPointer previous = CloneUnit(this);
    removeFootprints();
    UpdateUnitMaps(previous.isNotNull() ? previous.as<UNITINFO>() : this, false);
    setStatusBits(kStatusCoverageOnMaps, false);
    setStatusBits(bit, true);
    if (IsLocalHumanTeam(team)) gMinimapDirty = 1;
    // A unit caught moving is halted first, and its move order is kept in the ready state.
    if (orders == ORDER_MOVE) {
        stopMoving(false);
        replaceOrders(ORDER_MOVE, STATE_READY);
    }
    while ((orders == ORDER_POWER_ON || orders == ORDER_POWER_OFF) && prior_orders.count() > 0) restorePriorOrders();
}

// Stores the given values as they are, without clamping, then brings bar, map and panel up to
// date. The map is redrawn only if the local team sees the unit.
void UNITINFO::setDamageState(uint8_t newHits, int16_t newArmor) {
    hits = newHits;
    armor = newArmor;
    updateDamageDisplay();
    if (IsUnitVisibleToTeam(this, gLocalTeam)) invalidateScreenRects();
    refreshPanelOfSelected(this);
}
