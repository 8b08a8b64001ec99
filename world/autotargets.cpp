// Automatic targets and automatic repair: which enemy a unit picks on its own and what it
// does about it, and how a Repair Unit finds the nearest damaged friend.
#include "world/autotargets.h"

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "world/gamestate.h"
#include "world/attackrules.h"
#include "world/directions.h"
#include "world/groupfollow.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/pathsearch.h"
#include "world/reactions.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitvalues.h"

namespace {

/** Types a stasis weapon set to All leaves alone: stores, roads, platforms and bridges. */
constexpr int32_t kStasisIgnoredTypes[] = {kStorageUnit, kRoad, kWaterPlatform, kBridge, kMaterialStorage, kAlienBridge, kPlatform, kAlienRoad};
/** Reach of an advancing unit: its range (or this without one) plus the advance. */
constexpr int32_t kAdvanceRangeWithoutWeapon = 4;
// Added to the weapon range in scanForTarget when the unit may advance.
constexpr int32_t kAdvanceReach = 4;
// Squared distance of a diagonal neighbour, so that a unit with range 0 or 1 still considers all
// eight squares around it.
constexpr int32_t kMinSquaredReach = 2;
/** The reachability map of a look-out avoids threatened squares at this caution. */
constexpr int32_t kLookOutCaution = 2;
constexpr int32_t kNoProxy = -1;
/** The farthest squared distance a repair job is looked for. */
constexpr int32_t kFarthestRepairJob = 32767;


bool canMoveByItself(const UNITINFO* unit) {
    return (unit->flags & (kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit)) != 0;
}

bool isExploding(const UNITINFO* unit) { return unit->orders == ORDER_EXPLODE || unit->state == STATE_EXPLODING; }

/** The activity conditions shared by the look-out and the repair search. */
bool mayActOnItsOwn(const UNITINFO* unit) {
    // A unit already carrying out an attack is left alone, so a look-out cannot replace the order
    // that engageTarget gave it.
    if (unit->orders == ORDER_FIRE || unit->orders == ORDER_STEAL || unit->orders == ORDER_DISABLE) return false;
    const uint8_t kind = TeamKindOf(unit->team);
    // Units of every other team kind, a remote human's included, choose nothing for themselves
    // here.
    if (kind != kTeamLocalHuman && kind != kTeamComputer) return false;
    if (unit->hits == 0 || (unit->status & kStatusOffMap) || unit->id == kNoUnitId) return false;
    if (unit->fire_delay > 0) return false;
    if (unit->status & (kStatusDisabled | kStatusFrozen | kStatusUpgrading)) return false;
    // Stricter than movingAllowsLookOut: a unit under a move order must have reached STATE_READY,
    // even on patrol.
    if (IsMoveOrder(unit->orders) && unit->state != STATE_READY) return false;
    return unit->state != STATE_DETONATE;
}

/** Moving is allowed while a patrol steps along its waypoints, or when at rest. */
bool movingAllowsLookOut(const UNITINFO* unit) {
    if (!IsMoveOrder(unit->orders) || unit->state == STATE_READY) return true;
    return unit->orders == ORDER_MOVE && unit->on_patrol && unit->waypoints.count() > 0 &&
           (unit->state == STATE_GO || unit->state == STATE_MOVING);
}

bool isStasisIgnored(int32_t type) {
    for (int32_t ignored : kStasisIgnoredTypes) {
        if (ignored == type) return true;
    }
    return false;
}

// Walking distance in half steps, where a straight step costs 2 and a diagonal one 3. An offset of
// (3, 1) is one diagonal and two straight steps: 2 * 3 + 1 = 7.
int32_t stepDistance(int dx, int dy) {
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    return dx > dy ? 2 * dx + dy : 2 * dy + dx;
}

// Sends the orders and state the unit has at this moment, so it has to be called after setOrders.
void sendOrders(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
}

}  // namespace


int16_t WeaponRangeOf(const UNITINFO* unit) {
    const auto* values = unit->base_values.as<UnitValues>();
    // Missing values give range 0, which scanForTarget treats as having to stand beside the
    // target.
    return values ? values->range : int16_t(0);
}

// Judges condition, settings and play mode only. It tests neither weapon class nor distance, so
// callers pair it with CanUnitAttackUnit and a distance check.
bool UNITINFO::isWorthAttacking(UNITINFO* target) {
    if (!target || hits == 0 || target->hits == 0) return false;
    if ((status & kStatusOffMap) || id == kNoUnitId) return false;
    if (orders == ORDER_FIRE || orders == ORDER_DISABLE || orders == ORDER_STEAL || orders == ORDER_SCALE ||
        orders == ORDER_EXPLODE) {
        return false;
    }
    if (auto_fire == kAutoFireNone || (status & (kStatusDisabled | kStatusUpgrading))) return false;
    if (target->unit_type == kDefensiveBlock || target->unit_type == kCasting || (target->flags & kGroundCover)) {
        return false;
    }
    const int32_t weapon = type().weaponKind;
    // An infection weapon skips targets whose infection timer is running. Any other weapon skips
    // units of the alien team that have no attack; the infection weapon does not.
    if (weapon == kWeaponInfection) {
        if (target->infection_timer != 0) return false;
    } else if (target->team == kAlienTeam && target->attack == 0) {
        return false;
    }
    if (!(target->flags & kSelectable)) return false;
    if (!movingAllowsLookOut(this) || state == STATE_DETONATE) return false;
    if (!IsUnitVisibleToTeam(target, team)) return false;
    if (auto_fire == kAutoFireDisable || auto_fire == kAutoFireSteal) {
        if (!(target->flags & kElectronicUnit)) return false;
        const auto* controlled = controlled_unit.as<UNITINFO>();
        const bool holdsLivingUnit = controlled && controlled->hits > 0;
        // An already disabled target is useless to a unit set to Disable. A unit set to Steal may
        // still take it, unless it already controls a living unit.
        if ((auto_fire == kAutoFireDisable || holdsLivingUnit) && (target->status & kStatusDisabled)) return false;
    }
    // Hidden hunters engage only what already sees them, so that they stay hidden.
    if (unit_type == kInfiltrator || unit_type == kPsiSpawn || unit_type == kSubmarine ||
        unit_type == kAlienSubmarine) {
        if (!IsUnitVisibleToTeam(this, target->team)) return false;
    }
    if (target->status & kStatusFrozen) return false;
    if (TeamKindOf(team) == kTeamComputer && !ShouldComputerAttack(this, target)) return false;
    if (weapon == kWeaponStasis && auto_fire == kAutoFireAll && isStasisIgnored(target->unit_type)) return false;
    // From here on only the play mode and the setting decide. Turn-based play and the settings
    // All, Disable and Steal accept whatever passed the tests above.
    if (gPlayMode == kPlayTurnBased || auto_fire == kAutoFireAll || auto_fire == kAutoFireDisable ||
        auto_fire == kAutoFireSteal) {
        return true;
    }
    // Under the remaining setting a target has to have shots left and be a threat to the team,
    // except once the team has ended its turn in end-of-round play.
    if (gPlayMode == kPlayEndOfRound && gTeams[team].turn_ended) return true;
    return target->shots > 0 && CanThreatenTeam(target, team);
}

// Returns true when the choice is settled and no other list needs a look. On false, best may still
// hold a fallback, and best and threatFound carry over into the next list, so one look-out must
// pass the same two variables to each scan.
bool UNITINFO::scanForTarget(const SmartList& list, SmartPointer& best, bool& threatFound, ReachabilityMap& reach) {
    const int32_t range = WeaponRangeOf(this);
    const auto* chased = pursuit_target.as<UNITINFO>();
    // A unit chasing a living target does not advance on others; it considers only what its weapon
    // range covers.
    const bool pursuingLiving = orders == ORDER_PURSUE && chased && chased->hits > 0;
    const bool mayAdvance = auto_move == kAutoMoveAdvance && canMoveByItself(this) && !pursuingLiving;
    int32_t reachSquares = range;
    // An advancing unit with range 6 looks 6 + 4 = 10 squares out (squared 100). One without a
    // weapon range looks 4 + 4 = 8 squares out (squared 64).
    if (mayAdvance) reachSquares = (range > 0 ? range : kAdvanceRangeWithoutWeapon) + kAdvanceReach;
    const int32_t squaredReach =
        reachSquares * reachSquares > kMinSquaredReach ? reachSquares * reachSquares : kMinSquaredReach;
    const bool electronicOnly = auto_fire == kAutoFireDisable || auto_fire == kAutoFireSteal;

    return AnyUnitInList(list, [&](UNITINFO* candidate) {
        // Targets whose damage is still pending are passed over.
        if (candidate->team == team || candidate->damage_pending) return false;
        if (!CanUnitAttackUnit(this, candidate) || !isWorthAttacking(candidate)) return false;
        if (SquaredDistanceBetweenUnits(this, candidate) > squaredReach) return false;
        if (electronicOnly) {
            if (!(candidate->flags & kElectronicUnit) || candidate->orders == ORDER_FIRE || isExploding(candidate)) {
                return false;
            }
            const int32_t kind = candidate->type().storageKind;
            const bool carrier = kind == kStorageLandUnits || kind == kStorageSeaUnits || kind == kStorageAirUnits;
            // A carrier with something in storage is not stolen, though it may still be disabled.
            if (auto_fire == kAutoFireSteal && carrier && candidate->storage != 0) return false;
        }
        // A target in range is taken at once under every setting but All. Under All a harmless one
        // is only remembered, and the walk ends at the first threat in range.
        if (IsSquareInWeaponRange(this, candidate->grid_x, candidate->grid_y, range)) {
            best = candidate;
            if (auto_fire == kAutoFireAll && !CanThreatenTeam(candidate, team)) return false;  // look on for a threat
            threatFound = auto_fire == kAutoFireAll;
            return true;
        }
        // Beyond this point the target is out of range and the unit would have to advance. Once a
        // threat has been chosen, distant candidates no longer compete.
        if (!mayAdvance || threatFound) return false;
        int16_t besideX = 0;
        int16_t besideY = 0;
        // Without a weapon range the unit must be able to reach a square next to the target. The
        // square found is dropped; only whether one exists matters here.
        if (range == 0 && !FindSquareBesideTarget(this, candidate, reach, besideX, besideY)) return false;
        const bool threat = auto_fire == kAutoFireAll && CanThreatenTeam(candidate, team);
        // The first distant candidate serves as a fallback. A distant threat replaces it, and also
        // replaces a harmless target in range that was remembered earlier.
        if (best.isNull() || threat) {
            best = candidate;
            if (threat) threatFound = true;
        }
        return false;
    });
}

void UNITINFO::lookForTarget() {
    if (!mayActOnItsOwn(this)) return;
    SmartPointer keep(this);
    if (auto_fire != kAutoFireNone && shots > 0) {
        SmartPointer choice;
        auto* chased = pursuit_target.as<UNITINFO>();
        if (orders == ORDER_PURSUE && chased) {
            // While damage to a remote human's unit is pending, the pursuer decides nothing: it
            // picks no other target and does not follow its group either.
            if (chased->damage_pending && TeamKindOf(chased->team) == kTeamRemoteHuman) return;
            // The target being chased comes first, but only if it can be hit from here; otherwise
            // the lists are searched for something else.
            if (CanUnitAttackUnit(this, chased) && isWorthAttacking(chased) &&
                IsSquareInWeaponRange(this, chased->grid_x, chased->grid_y, WeaponRangeOf(this))) {
                choice = chased;
            }
        }
        if (choice.isNull()) {
            // One map serves all three scans. It is built only when the chased target did not
            // settle the matter.
            ReachabilityMap reach(this, kBlockOtherTeams, kLookOutCaution, kNoProxy);
            bool threatFound = false;
            // Mobile units are searched first, then air and effect units, then buildings. A scan
            // that settles the choice skips the rest, while a mere fallback can still give way to
            // a find in a later list.
            if (!scanForTarget(gMobileUnits, choice, threatFound, reach) &&
                !scanForTarget(gAirEffectUnits, choice, threatFound, reach)) {
                scanForTarget(gBuildingUnits, choice, threatFound, reach);
            }
        }
        if (choice.isNotNull()) {
            engageTarget(choice.as<UNITINFO>());
            return;
        }
    }
    // Reached only when no target was engaged, which includes units that hold fire or have no
    // shots left.
    if (group) FollowGroupLeader(this);
}

bool UNITINFO::isOnPatrol() const {
    if (!on_patrol || waypoints.count() == 0) return false;
    if (state == STATE_NEXT_WAYPOINT) return true;
    // The waypoint state may lie among the prior orders while another order, such as a pursuit, is
    // current; the patrol still counts as running.
    for (int i = 0; i < prior_orders.count(); ++i) {
        if (prior_orders[i].state == STATE_NEXT_WAYPOINT) return true;
    }
    return false;
}

void UNITINFO::engageTarget(UNITINFO* target) {
    if (!target) return;
    SmartPointer keepTarget(target);
    keep_formation = 0;
    const bool patrolling = orders == ORDER_MOVE && on_patrol && waypoints.count() > 0;
    bool wasStepping = false;
    if (patrolling) {
        // Has to be read before the next two calls change the state.
        wasStepping = state == STATE_MOVING;
        resumePriorOrders();
        // Leaves the patrol's next waypoint as the order to come back to; isOnPatrol recognises
        // the patrol by this state.
        issueOrders(ORDER_MOVE, STATE_NEXT_WAYPOINT);
    }
    // Disable and Steal go straight to their order whatever the distance.
    if (auto_fire == kAutoFireDisable || auto_fire == kAutoFireSteal) {
        fire_target = target;
        setOrders(auto_fire == kAutoFireDisable ? ORDER_DISABLE : ORDER_STEAL, STATE_START);
    } else {
        MoveTo_grid_x = target->grid_x;
        MoveTo_grid_y = target->grid_y;
        // A patrolling unit gets a pursuit even when the target is already in range. A unit at
        // rest fires directly if it can.
        if (!IsSquareInWeaponRange(this, target->grid_x, target->grid_y, WeaponRangeOf(this)) || patrolling) {
            pursuit_target = target;
            // An ordinary move is taken back before the pursuit starts. The waypoint order just
            // issued for a patrol is exempt, otherwise the route set up above would be dropped
            // again.
            if (IsMoveOrder(orders) && state != STATE_NEXT_WAYPOINT) restorePriorOrders();
            setOrders(ORDER_PURSUE, STATE_START);
        } else {
            fire_target = target;
            setOrders(ORDER_FIRE, STATE_START);
        }
    }
    sendOrders(this);
    // Comes after the send, so what goes out is the attack order and not this step. It concerns
    // only a patrol caught between squares.
    if (patrolling && wasStepping) issueOrders(ORDER_MOVE, STATE_FINISH_STEP);
}

bool FindSquareBesideTarget(UNITINFO* unit, const UNITINFO* target, ReachabilityMap& reach, int16_t& squareX,
                            int16_t& squareY) {
    // The ring starts at its south-west corner and walks north, east, south and west,
    // stepping before each square it tries.
    const int side = (target->flags & kBuilding) ? 3 : 2;
    // For a building at (10, 10) side is 3: the start is (9, 12), the first square tried is (9,
    // 11), and the twelve steps circle a block of two by two squares. Any other target has side 2
    // and eight squares around it.
    int x = target->grid_x - 1;
    int y = target->grid_y + side - 1;
    bool found = false;
    int32_t bestDistance = 0;
    constexpr int kRingDirections[] = {0, 2, 4, 6};
    for (int direction : kRingDirections) {
        for (int i = 0; i < side; ++i) {
            x += gDirectionOffsets[direction].dx;
            y += gDirectionOffsets[direction].dy;
            if (!IsOnMap(x, y)) continue;
            const bool ownSquare = x == unit->grid_x && y == unit->grid_y;
            // The unit's own square skips both tests: kBlockAllUnits would count the unit itself
            // as an obstacle, although standing there already is the best case.
            if (!ownSquare && GetSquareMoveCost(unit->unit_type, unit->team, x, y, kBlockAllUnits) == 0) continue;
            if (!ownSquare && !reach.canReach(x, y)) continue;
            const int32_t distance = stepDistance(x - unit->grid_x, y - unit->grid_y);
            // On equal distances the square met first on the ring stays. squareX and squareY are
            // written only when a square is found.
            if (!found || distance < bestDistance) {
                found = true;
                bestDistance = distance;
                squareX = int16_t(x);
                squareY = int16_t(y);
            }
        }
    }
    return found;
}

// Keeps the nearest job over several calls: bestDistance goes in as the limit and comes out
// lowered. The callback always returns false, so the whole list is walked.
void UNITINFO::findNearestDamagedFriend(const SmartList& list, SmartPointer& best, int32_t& bestDistance,
                                        int16_t& squareX, int16_t& squareY, ReachabilityMap& reach) {
    AnyUnitInList(list, [&](UNITINFO* friendly) {
        if (friendly == this || friendly->team != team || friendly->hits >= friendly->max_hits) return false;
        if (friendly->damage_pending || (friendly->status & (kStatusOffMap | kStatusFrozen))) return false;
        if ((friendly->flags & kMobileAirUnit) || friendly->hits == 0 || friendly->id == kNoUnitId) return false;
        if (IsMoveOrder(friendly->orders)) return false;
        const int32_t distance = SquaredDistanceBetweenUnits(this, friendly);
        // The cheap distance test comes before the ring search. Ties keep the earlier find, so a
        // mobile unit wins over a building equally far away. A capped distance of 32767 equals the
        // starting limit and is never accepted.
        if (distance >= bestDistance) return false;
        int16_t x = 0;
        int16_t y = 0;
        if (!FindSquareBesideTarget(this, friendly, reach, x, y)) return false;
        best = friendly;
        bestDistance = distance;
        squareX = x;
        squareY = y;
        return false;
    });
}

void UNITINFO::lookForRepairJob() {
    // Only the local human's units look for repairs, although mayActOnItsOwn would also admit the
    // computer's.
    if (auto_move != kAutoMoveRepair || TeamKindOf(team) != kTeamLocalHuman || !mayActOnItsOwn(this)) return;
    SmartPointer keep(this);
    ReachabilityMap reach(this, kBlockOtherTeams, kLookOutCaution, kNoProxy);
    SmartPointer best;
    int32_t bestDistance = kFarthestRepairJob;
    int16_t x = 0;
    int16_t y = 0;
    findNearestDamagedFriend(gMobileUnits, best, bestDistance, x, y, reach);
    findNearestDamagedFriend(gBuildingUnits, best, bestDistance, x, y, reach);
    auto* target = best.as<UNITINFO>();
    if (!target) return;
    // The repair order finds its patient in parent_unit, so this is set before the order starts.
    parent_unit = target;
    target->status = uint16_t(target->status & ~kStatusAwaitingRepair);
    setOrders(ORDER_REPAIR, STATE_START);
    sendOrders(this);
}

namespace {

/** The action popup closes; the value is set on the unit and, when it leads a movement
 *  group, on every other member. */
template <class Apply>
void applyToGroupLed(UNITINFO* unit, Apply apply) {
    CloseUnitActionMenu(0, 1);
    apply(unit);
    // A member that does not lead its group changes only its own setting.
    if (!unit->group || GroupLeader(unit) != unit) return;
    AnyUnitInList(*unit->group, [&](UNITINFO* member) {
        if (member != unit) apply(member);
        return false;
    });
}

}  // namespace

void ChooseAutoFire(UNITINFO* unit, int32_t setting) {
    applyToGroupLed(unit, [setting](UNITINFO* member) {
        member->auto_fire = setting;
        // The setting is stored first because lookForTarget reads it. A unit still in its fire
        // delay is not asked, as mayActOnItsOwn would refuse it anyway.
        if (setting != kAutoFireNone && member->fire_delay == 0) member->lookForTarget();
    });
}

void ChooseAutoMove(UNITINFO* unit, int32_t setting) {
    applyToGroupLed(unit, [setting](UNITINFO* member) {
        member->auto_move = setting;
        // lookForRepairJob returns at once unless auto_move already holds this setting, so the
        // assignment must come first.
        if (setting == kAutoMoveRepair) member->lookForRepairJob();
    });
}
