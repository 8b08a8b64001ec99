// The movement step of ground units and the small operations around it.
#include "world/movestep.h"

#include <algorithm>

#include "world/computerplayer.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/attackrules.h"
#include "world/autotargets.h"
#include "world/coverage.h"
#include "world/directions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/placement.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitpath.h"
#include "world/unitvalues.h"

namespace {

// Speed gained per unit of game speed in one pass; the braking in movePass takes the same amount
// off again.
constexpr int16_t kGroundAcceleration = 2;
// Types 137 to 141 are exempt from the stop that a pursuer makes on arrival when its target is in
// weapon range.
constexpr int32_t kFirstWildlife = 137;
constexpr int32_t kLastWildlife = 141;
constexpr uint8_t kMovingSound = 3;
constexpr uint8_t kStoppingSound = 5;
constexpr int32_t kStoppedSoundEvent = 1;
constexpr int16_t kHaltFireDelay = 20;
/** Laying modes of a minelayer. */
constexpr int32_t kLayingLift = 1;
// A laying unit that runs out of supplies changes to kLayingShort and waits; startMoving sets it
// back to kLayingLay once the supplies suffice.
constexpr int32_t kLayingLay = 2;
constexpr int32_t kLayingShort = 3;
/** A minelayer needs one unit of material per mine. */
constexpr int32_t kMineMaterial = 1280;
constexpr int kSquareShift = 6;  // 64 pixels to a square
/** Walking images come in groups of eight facings. */
constexpr int16_t kImagesPerFacingGroup = 8;

bool isRealTime() { return gPlayMode == kPlayRealTime; }
// The team slot is checked before it indexes visible_to, so a local team outside the slots sees
// nothing here unless all squares are visible.
bool seenHere(const UNITINFO* unit) {
    return gAllSquaresVisible || (gLocalTeam < kTeamSlotCount && unit->visible_to[gLocalTeam] != 0);
}

// Sends the orders and state as they stand now, so it must be called after they have been changed.
void sendOrders(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
}

/** Whether the minelayer's team lacks the material or power for another mine. */
bool mineSuppliesShort(const UNITINFO* unit) {
    // A team without a complex counts as short, which keeps the minelayer waiting in startMoving.
    const Complex* complex = gUnitCatalogues[unit->team].complex();
    if (!complex) return true;
    const UnitValues* mine = GetUnitValues(gTeams[unit->team], kLandMine);
    const int32_t minePower = mine ? mine->power : 0;
    return complex->material.storage < kMineMaterial || complex->power_consumption - minePower > complex->usable_power;
}

/** The head type of the build list, or -1. */
int32_t buildHeadType(const UNITINFO* unit) {
    if (unit->build_list.count() == 0) return -1;
    return unit->build_list.at<int32_t>(0);
}

// Without base values the answer is false, so startMoving then holds the unit for as long as its
// fire delay runs.
bool hasMoveAndFire(const UNITINFO* unit) {
    const auto* values = unit->base_values.as<UnitValues>();
    return values && values->move_and_fire;
}

/** Frame change of a walker or a unit with flying images moving on the ground. */
bool frameChanges(const UNITINFO* unit, int32_t before, int32_t after) {
    // The number of image groups in the cycle. A byte of 24 gives 3; a byte below 8 gives 0, which
    // the next line turns away before it becomes a divisor.
    const int k = unit->type().animationByte(kAnimTurretCount) / kImagesPerFacingGroup;
    if (k <= 0) return false;
    if (unit->flags & kWalkingUnit) {
        // A walker runs through its cycle once per square. With 3 groups f is 8533, so a move from
        // 8500 to 8600 crosses a boundary and changes the frame.
        const int32_t f = kMoveUnitsPerSquare / k;
        return f > 0 && before / f != after / f;
    }
    if (unit->type_flags2 & kFlyingImages) {
        const auto* path = unit->path.as<GroundPath>();
        // The cycle here spans max_speed squares, so the whole squares of the path steps from the
        // current one on are added to the position within the square. With a max_speed of 6 and 2
        // groups, f is 76800: one change every three squares.
        const int32_t g = path ? int32_t(path->stepCount() - path->index) * kMoveUnitsPerSquare : 0;
        const int32_t f = int32_t(unit->max_speed) * kMoveUnitsPerSquare / k;
        return f > 0 && (g + before) / f != (g + after) / f;
    }
    return false;
}

/** What the unit finds on the square it arrived at; false when the step ends there. */
bool arriveOnSquare(UNITINFO* unit) {
    // Mobile air units skip everything on the ground: mines, flags and gas clouds.
    if (unit->flags & kMobileAirUnit) return true;
    UNITINFO* mine = FindEnemyMineAt(unit->team, unit->grid_x, unit->grid_y);
    unit->pickUpFlag();
    if (IsComputerTeam(unit->team)) NoteSquareSweptForMines(unit->team, unit->grid_x, unit->grid_y);
    if (mine) {
        SmartPointer keepMine(mine);
        mine->revealToTeam(unit->team);
        NotifyUnitSpotted(mine, unit->team);
        // A remote unit carries on; the halt, the new orders and their messages are produced only
        // where the unit is not remote.
        if (IsRemoteUnit(unit)) return true;
        // A pursuer goes back to its prior orders first, so that the await order below is set over
        // those and not over the pursuit.
        if (unit->orders == ORDER_PURSUE) {
            unit->restorePriorOrders();
            sendOrders(unit);
        }
        unit->haltMovement(true, kHaltFireDelay);
        if (gRemotePlay) RMT_SendUnitHalt(unit, 1);
        unit->setOrders(ORDER_AWAIT, STATE_MINE_HIT);
        sendOrders(unit);
        return false;
    }
    // The other teams' clouds are collected before any of them takes effect: the walk over the
    // square's list has ended when projectileImpact runs, and the pointers hold the clouds until
    // then.
    std::vector<SmartPointer> clouds;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(unit->grid_x, unit->grid_y); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->unit_type == kGasCloud && other->team != unit->team) clouds.emplace_back(other);
    }
    for (SmartPointer& cloud : clouds) cloud.as<UNITINFO>()->projectileImpact(unit, unit->grid_x, unit->grid_y);
    return true;
}

/** Moves the unit by the pixels along its step. A move into another square takes the unit's
 *  index entry, its maps and its drawing place along, and its path's current step is
 *  counted from the new square. (The part of an advance carried past a square's centre
 *  into the next step can reach beyond the square too, when the step began near its end.) */
void stepBy(UNITINFO* unit, int16_t mx, int16_t my) {
    // Squares crossed by this move, from the pixel position after it. From x 380 in square 5, a
    // move of 8 gives 388, which shifts to square 6, so qx is 1.
    const int qx = ((unit->x + mx) >> kSquareShift) - unit->grid_x;
    const int qy = ((unit->y + my) >> kSquareShift) - unit->grid_y;
    const bool squareChanged = qx != 0 || qy != 0;
    SmartPointer copy;
    if (squareChanged) {
        // The copy keeps the old position, which the map updates at the end need to take the
        // unit's former contribution away.
        copy = new UNITINFO(*unit);
        // The unit leaves the index while grid_x and grid_y still name the old square. For the
        // same reason deliverFlag comes before moveBy: the flag is set down on the square being
        // left.
        gUnitsBySquare.removeUnit(unit);
        unit->deliverFlag();
    }
    unit->moveBy(mx, my);
    if (!squareChanged) return;
    // The square the step reserved becomes the unit's own. A diagonal step halfway across
    // stands on the corner of four squares, whose pixel lies in one of the two squares beside
    // the reserved one: the unit is indexed there, and keeps its reservation until it
    // reaches the reserved square or the step ends.
    if (unit->on_map_twice && unit->duplicate_square_x == unit->grid_x && unit->duplicate_square_y == unit->grid_y)
        unit->on_map_twice = 0;
    else
        gUnitsBySquare.addUnit(unit, false);
    // Steps are offsets from the unit's square, so the squares already crossed are taken off the
    // current one. A diagonal step (1, 1) that has crossed only in x becomes (0, 1).
    if (auto* ground = unit->path.as<GroundPath>(); ground && ground->index < ground->stepCount()) {
        const PathStep current = ground->step(ground->index);
        ground->setStep(ground->index, current.dx - qx, current.dy - qy);
    }
    RefreshUnitMaps(copy.as<UNITINFO>(), unit);
    MoveAttackMapReach(copy.as<UNITINFO>(), unit);
    AddToDrawOrder(unit);
}

/** Whether an unseen unit may finish its move within one call: not in network games or
 *  real-time play, and only while it makes headway. */
bool fastFinishAllowed(const UNITINFO* unit) {
    // A game speed or velocity of 0 would give passes without any advance, and the loop in
    // moveStep would not end.
    return !gRemotePlay && !isRealTime() && gGameSpeed > 0 && unit->velocity > 0;
}

/** One pass of the move step; true when the next pass follows at once (fast finish). */
bool movePass(UNITINFO* unit) {
    auto* path = unit->path.as<UnitPath>();
    if (!path) return false;
    // The path is used again on arrival, so it is held for the whole pass even if the unit lets go
    // of it.
    SmartPointer keepPath(path);
    // Marks the place the unit is leaving; the new place is marked after the move.
    unit->invalidateScreenRects();
    if (unit->velocity < unit->max_velocity) unit->accelerate(kGroundAcceleration);
    // The maximum can have dropped below the current velocity, for instance through braking.
    if (unit->velocity > unit->max_velocity) unit->velocity = unit->max_velocity;

    const bool routeEnd = unit->isAtRouteEnd();
    if (gSelectedUnit.get() == unit) {
        if (unit->speed == 0 || routeEnd) {
            RequestUnitSound(unit, kStoppingSound);
        } else if (unit->sound != kMovingSound && unit->sound != kStoppingSound) {
            RequestUnitSound(unit, kMovingSound);
        }
    }
    const int32_t old = unit->pixel_fractions_moved;
    const int32_t rest = kMoveUnitsPerSquare - old;
    const int32_t speedStep = kGroundAcceleration * gGameSpeed;
    // Walkers don't brake; other units slow down only on the last square of their route.
    if (!(unit->flags & kWalkingUnit) && routeEnd) {
        // Brakes until the stopping distance fits the rest of the square; brakeForStop makes the
        // same test with n in place of 2. At game speed 1 with 5000 left, a velocity of 200 falls
        // in steps of 2 to 140, where 140 + 9800 no longer exceeds 10000. It doesn't go below one
        // speed step, so the unit still reaches the centre.
        while (unit->velocity > speedStep &&
               int64_t(gGameSpeed) * unit->velocity + int64_t(unit->velocity) * unit->velocity / 2 > 2 * int64_t(rest)) {
            unit->velocity = int16_t(std::max<int32_t>(unit->velocity - speedStep, speedStep));
            // The maximum goes down too, or the next pass would accelerate the unit again.
            unit->max_velocity = unit->velocity;
        }
    }
    // The advance is a 16-bit distance: a fast unit at a high game speed saturates rather
    // than wrapping into a step backwards.
    int32_t advance = std::clamp<int32_t>(int32_t(gGameSpeed) * unit->velocity, 0, INT16_MAX);
    // Distance beyond the centre, carried into the next step. With 25000 done and an advance of
    // 1000, 600 completes the square and 400 is carried. At the end of the route it is dropped.
    int32_t extra = 0;
    if (rest < advance) {
        if (!routeEnd && unit->speed != 0) extra = advance - rest;
        advance = rest;
    }
    unit->pixel_fractions_moved = int16_t(old + advance);
    const int32_t moved = unit->pixel_fractions_moved;
    // Whole pixels come from the difference of two totals, so fractions aren't lost. Going from
    // 350 to 450 moves one pixel although only 100 units were added, and a full square always
    // comes to 64.
    const int s = moved / kMoveUnitsPerPixel - old / kMoveUnitsPerPixel;
    const bool animate = frameChanges(unit, old, moved);

    const DirectionOffset facing = gDirectionOffsets[unit->angle & (kDirectionCount - 1)];
    stepBy(unit, int16_t(facing.dx * s), int16_t(facing.dy * s));
    if (seenHere(unit)) unit->invalidateScreenRects();
    if (animate) {
        // The next group shows the same facing one frame on; past the last image the cycle returns
        // to the first group at the current angle.
        int16_t next = int16_t(unit->image_index + kImagesPerFacingGroup);
        if (next > unit->image_index_max) next = int16_t(unit->turret_image_base + unit->angle);
        unit->setImage(next);
    }
    if (unit->pixel_fractions_moved < kMoveUnitsPerSquare) return !seenHere(unit) && fastFinishAllowed(unit);

    // Arrival at the square centre.
    if (seenHere(unit)) gMinimapDirty = 1;
    // The advance never exceeds the rest of the square, so this leaves exactly 0 for the next
    // step.
    unit->pixel_fractions_moved = int16_t(unit->pixel_fractions_moved - kMoveUnitsPerSquare);
    unit->turn_delay = 0;
    path->faceNextStep(unit);
    RestartTurnDelays(unit);
    const int32_t head = buildHeadType(unit);
    // A builder on its way to a site stops at the first square centre reached that the type at the
    // head of its build list could enter.
    if (unit->orders == ORDER_BUILD && head >= 0 &&
        GetSquareMoveCost(head, unit->team, unit->grid_x, unit->grid_y, kBlockOtherTeams) != 0) {
        unit->stopToBuildHere();
    } else if (unit->state == STATE_FINISH_STEP) {
        unit->restorePriorOrders();  // not from state 39: no request is cancelled
    } else {
        // STATE_GO lets the carried distance or the fast finish below start the next step in this
        // same call.
        unit->replaceOrders(unit->orders, STATE_GO);
    }
    if (IsMoveOrder(unit->orders)) unit->shouldFollow();
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferTrackUnitSound);
    // This comes after the new state is set, because a mine replaces it with STATE_MINE_HIT. The
    // step then ends without laying, pursuit check or carried distance.
    if (!arriveOnSquare(unit)) return false;
    if (unit->laying_state == kLayingLay) {
        unit->layMineHere();
    } else if (unit->laying_state == kLayingLift) {
        unit->liftMineHere();
    }
    if (isRealTime()) NoteReactionMover(unit);
    // A pursuer without waypoints stops as soon as its target is in weapon range. Both sides are
    // squared, which avoids a root: a range of 5 is compared as 25.
    if (unit->orders == ORDER_PURSUE && (unit->unit_type < kFirstWildlife || unit->unit_type > kLastWildlife) &&
        unit->waypoints.count() == 0 && !IsRemoteUnit(unit)) {
        const auto* target = unit->pursuit_target.as<UNITINFO>();
        const int32_t range = WeaponRangeOf(unit);
        if (target && SquaredDistanceBetweenUnits(unit, target) <= range * range) {
            unit->stopAfterPathChange();
            if (gRemotePlay) RMT_SendUnitEvent(unit, kEventPursuitStop);
            return false;
        }
    }
    // The carried distance counts only if the next step really starts; otherwise it is lost and
    // the unit stays on the centre.
    if (extra != 0 && unit->state == STATE_GO && unit->startMoving()) {
        const int32_t from = unit->pixel_fractions_moved;
        unit->pixel_fractions_moved = int16_t(from + extra);
        const int carried = unit->pixel_fractions_moved / kMoveUnitsPerPixel - from / kMoveUnitsPerPixel;
        // The facing is read again, since the unit may have turned for the new step.
        const DirectionOffset now = gDirectionOffsets[unit->angle & (kDirectionCount - 1)];
        stepBy(unit, int16_t(now.dx * carried), int16_t(now.dy * carried));
        if (seenHere(unit)) unit->invalidateScreenRects();
    }
    // A unit in view makes one pass per call, so its movement can be watched; an unseen one may
    // run on to its next square.
    if (seenHere(unit) || !fastFinishAllowed(unit)) return false;
    if (unit->state == STATE_GO) unit->startMoving();
    return unit->state == STATE_MOVING && unit->path.isNotNull();
}

}  // namespace

void RequestUnitSound(UNITINFO* unit, int32_t event) {
    // There is one slot for the sound, so a later request before the screen update replaces this
    // one.
    gDeferredUiUpdate.soundUnit = unit;
    gDeferredUiUpdate.soundEvent = event;
    gDeferredUiUpdate.soundFlag = 0;
    gDeferredUiUpdate.request(kDeferPlayUnitSound);
}

void MoveAttackMapReach(UNITINFO* before, UNITINFO* after) {
    if (!before || GetMapOverlayMode() == 0 || after->team != gLocalTeam) return;
    if (!ShowsInMapOverlay(after) || !IsInSelection(after)) return;
    // The new reach is added before the old one is taken off, so squares covered from both places
    // stay counted throughout.
    UpdateUnitAttackMap(after, true);
    UpdateUnitAttackMap(before, false);
}



// Starts the unit on its path's next step; true only when the path really moved it. On false the
// unit stays put, either waiting (fire delay, missing supplies) or switched to something else
// (impact, prior orders, take-off).
bool UNITINFO::startMoving() {
    invalidateScreenRects();
    if (!hasMoveAndFire(this) && fire_delay != 0) return false;
    auto* current = path.as<UnitPath>();
    if (!current) {
        // A missile without a path has reached its destination, so it goes off here.
        if (flags & kMissileUnit) {
            missileImpact();
        } else if (prior_orders.count() > 0) {
            restorePriorOrders();
        }
        return false;
    }
    // An air unit that isn't hovering must take off first. Its path is left in place for when it
    // is up.
    if ((flags & kMobileAirUnit) && !(flags & kHovering) && unit_type != kGasCloud) {
        if (!IsComputerTeam(team)) aiFlags &= ~kAiHoldPosition;
        setOrders(ORDER_TAKE_OFF, STATE_START);
        MarkComputerTeamBusy("plane takeoff", team);
        return false;
    }
    // Supplies are checked before each step of a laying run. The state changes and the message
    // goes out only on the first shortage, while later calls just return false until material and
    // power suffice.
    if (laying_state == kLayingLay || laying_state == kLayingShort) {
        const bool shortOfSupplies = mineSuppliesShort(this);
        if (shortOfSupplies) {
            if (laying_state == kLayingLay) {
                laying_state = kLayingShort;
                if (gRemotePlay) RMT_SendUnitHalt(this, 0);
            }
            return false;
        }
        if (laying_state == kLayingShort) {
            laying_state = kLayingLay;
            if (gRemotePlay) RMT_SendUnitPath(this, 0);
        }
    }
    if (speed > 0) MarkComputerTeamBusy("moving", team);
    // Holds the path during moveUnit, which may make the unit release it.
    SmartPointer keep(current);
    const bool started = current->moveUnit(this);
    if ((started || (flags & kMobileAirUnit)) && !IsComputerTeam(team)) aiFlags &= ~kAiHoldPosition;
    return started;
}

void UNITINFO::moveStep() {
    // Keeps the unit in existence between passes, as events on arrival may drop other references
    // to it.
    SmartPointer keep(this);
    while (movePass(this)) {
    }
}

void UNITINFO::accelerate(int16_t n) {
    // Added in 32 bits, so a high game speed can't wrap the sum before it is capped.
    const int32_t faster = velocity + int32_t(n) * gGameSpeed;
    velocity = int16_t(std::min<int32_t>(faster, max_velocity));
}

// Lowers velocity and maximum until the unit can stop within the remaining distance; true when it
// had to slow down. With n 4, game speed 1 and 1000 left, a velocity of 100 falls to 84, where
// 1764 + 84 is within 2000.
bool UNITINFO::brakeForStop(int32_t remaining, int16_t n) {
    const int32_t step = int32_t(n) * gGameSpeed;
    // Returns before n is used as a divisor in the loop.
    if (n <= 0) return false;
    bool braked = false;
    while (velocity > step &&
           int64_t(velocity) * velocity / n + int64_t(gGameSpeed) * velocity > 2 * int64_t(remaining)) {
        velocity = int16_t(std::max<int32_t>(velocity - step, step));
        max_velocity = velocity;
        braked = true;
    }
    return braked;
}

bool UNITINFO::isAtRouteEnd() const {
    const auto* current = path.as<UnitPath>();
    if (!current || !current->isFinished()) return false;
    const int16_t legs = waypoints.count();
    // With 3 waypoints the route ends on the leg where next_waypoint is 2. A patrol with waypoints
    // has no route end, so it doesn't brake between legs.
    return legs == 0 || (next_waypoint + 1 >= legs && !on_patrol);
}

void UNITINFO::stopAfterPathChange() {
    path.release();
    if (prior_orders.count() == 0) {
        setOrders(ORDER_PURSUE, STATE_READY);
    } else {
        // Written directly, which leaves the stack of prior orders as it is.
        orders = ORDER_PURSUE;
        state = STATE_READY;
    }
    stopMoving(true);
}

void UNITINFO::clearPathAndGroup() {
    path.release();
    waypoints.clear();
    if (prior_orders.count() > 0) restorePriorOrders();
    if (parent_unit.isNotNull()) {
        // Restoring once can bring back a build order, so a second one is taken off before the
        // unit is put into the built state.
        if (orders == ORDER_BUILD && prior_orders.count() > 0) restorePriorOrders();
        setOrders(ORDER_BUILD, STATE_BUILT);
    }
    if (build_list.data()) build_list.data()->clear();
    if (gSelectedUnit.get() == this) RequestUnitSound(this, kStoppedSoundEvent);
}

// For a stop decided on this machine: clears locally, then tells the other players to do likewise.
void UNITINFO::issueClearPathAndGroup() {
    clearPathAndGroup();
    if (gRemotePlay) RMT_SendUnitEvent(this, kEventClearPath);
}

// A builder has arrived where it may be able to build. Without a path it gives up; if the type can
// stand here, this square becomes the site and the build starts; otherwise the site, route and
// build list are all dropped.
void UNITINFO::stopToBuildHere() {
    if (IsRemoteUnit(this)) {
        restorePriorOrders();
        return;
    }
    if (path.isNull()) {
        clearPathAndGroup();
        if (gRemotePlay) RMT_SendUnitEvent(this, kEventClearPath);
    } else if (CanUnitStandAt(this, grid_x, grid_y, buildHeadType(this))) {
        // The destination is set to this square before the orders are sent and the build starts,
        // since the site may lie short of the original goal.
        MoveTo_grid_x = grid_x;
        MoveTo_grid_y = grid_y;
        sendOrders(this);
        startNextBuild();
    } else {
        parent_unit.release();
        path.release();
        waypoints.clear();
        restorePriorOrders();
        if (build_list.data()) build_list.data()->clear();
        if (gSelectedUnit.get() == this) RequestUnitSound(this, kStoppedSoundEvent);
        if (gRemotePlay) RMT_SendUnitEvent(this, kEventClearPath);
    }
    if (gSelectedUnit.get() == this) {
        gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
        InvalidateMapView();
    }
    if (team == gLocalTeam) gDeferredUiUpdate.request(kDeferRefreshEconomy);
}

// Takes one flag of the unit's own team from its square. The flag stays a unit, linked by
// parent_unit and marked off the map, and deliverFlag later finds it by that link.
void UNITINFO::pickUpFlag() {
    if (!(flags & kMobileLandUnit)) return;
    UNITINFO* flag = nullptr;
    bool flagBase = false;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(grid_x, grid_y); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->team != team) continue;
        if (other->unit_type == kMobileFlag) flag = other;
        if (other->unit_type == kFlagBase) flagBase = true;
    }
    if (!flag) return;
    // The flag is held because removing it from the square's index gives up a reference.
    SmartPointer keep(flag);
    flag->parent_unit = this;
    UpdateUnitMaps(flag, false);
    flag->status |= kStatusOffMap;
    gUnitsBySquare.removeUnit(flag);
    if (flagBase) RemoveFlagAtBase(team);
    ++flags_carried;
}

// Sets one carried flag down when the square has a flag base of the team and no flag of the team
// yet. stepBy calls this as the unit leaves a square, not when it arrives.
void UNITINFO::deliverFlag() {
    if (flags_carried == 0) return;
    bool flagBase = false;
    for (ListNode* node = gUnitsBySquare.firstUnitAt(grid_x, grid_y); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->team != team) continue;
        if (other->unit_type == kMobileFlag) return;
        if (other->unit_type == kFlagBase) flagBase = true;
    }
    if (!flagBase) return;
    UNITINFO* carried = nullptr;
    for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
        auto* other = node->item.as<UNITINFO>();
        if (other->unit_type == kMobileFlag && other->parent_unit.get() == this) {
            carried = other;
            break;
        }
    }
    // The count had no flag behind it, so it is reset and later calls return at once.
    if (!carried) {
        flags_carried = 0;
        return;
    }
    SmartPointer keep(carried);
    const int16_t centre = kPixelsPerSquare / 2;
    // The flag goes to the centre of the square: in square 5 that is 5 * 64 + 32, or pixel 352.
    PlaceUnitAtPixel(carried, int16_t(grid_x * kPixelsPerSquare + centre), int16_t(grid_y * kPixelsPerSquare + centre));
    carried->parent_unit.release();
    // The flag counts as on the map again before its maps are updated, the reverse of the order in
    // pickUpFlag.
    carried->status &= uint16_t(~(kStatusOffMap | kStatusBeingBuilt));
    UpdateUnitMaps(carried, true);
    AddFlagAtBase(team);
    --flags_carried;
}

void UNITINFO::setParentUnit(UNITINFO* parent) { parent_unit = parent; }

void UNITINFO::releaseUnitRefs() {
    parent_unit.release();
    pursuit_target.release();
    fire_target.release();
    controlled_unit.release();
}
