// A unit's position and its movement bookkeeping around the path: halting, stopping, square
// registrations, speeds and the turret.
#include "world/unitmovement.h"

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/directions.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/orderstate.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

// Must agree with kPixelsPerSquare: the shift finds the square and kFractionMask the pixel within
// it. Pixel 130 is square 2 (130 >> 6), offset 2 (130 & 63).
constexpr int kSquareShift = 6;             // 64 pixels to a square
constexpr int kFractionMask = kPixelsPerSquare - 1;
constexpr int16_t kSquareCentre = kPixelsPerSquare / 2;
/** A flying aircraft's shadow falls this far off. */
constexpr int16_t kFlyingShadowOffset = -64;
/** Minimum fire delay after a stop with reaction in real-time play. */
constexpr int16_t kStopFireDelay = 20;
/** Turn-mode speeds per step-cost unit. */
constexpr int32_t kMissileSpeed = 960;
constexpr int32_t kWalkingSpeed = 160;
constexpr int32_t kVehicleSpeed = 320;
constexpr int32_t kRealTimeSpeedScale = 20;
constexpr int32_t kStepCostScale = 4;
/** Real-time turret pacing. */
constexpr int16_t kTurretTurnDelay = 20;
// Divided by max_speed to give turn_delay: speed 16 gives 20, speed 32 gives 10.
constexpr int16_t kTurnDelayScale = 320;
constexpr int16_t kDefaultTurnDelay = 20;

// The auto_move value for which stopMoving runs the retreat check.
constexpr int32_t kAutoMoveRetreat = 1;

/** A blocked unit waits this many ticks for the unit ahead to move on. */
constexpr int16_t kBlockedWaitTicks = 256;
/** The halt after a blocked step or a give-way reacts with this fire delay. */
constexpr int16_t kHaltFireDelay = 20;
/** The path request mode of a re-plan, and the unit event sent with it. */
constexpr int kReplanRequestMode = 2;
constexpr int kEventWaitPath = 78;
/** Terrain flag of GetSquareMoveCost: every mobile unit blocks. */
constexpr uint32_t kCostAllUnitsBlock = 0x02;
/** Move cost scale: a move point is four cost units. */
constexpr int kCostPerMovePoint = 4;
/** Idle turret swivel: every this many calls one step of the sway table. */
constexpr uint32_t kTurretSwivelPeriod = 32;
// The steps add up to zero, so a turret left alone swings back to where it began: from 2 it goes
// to 3, 4, 5, then back to 4, 3, 2.
constexpr int8_t kTurretSway[kDirectionCount] = {0, 1, 1, 1, 0, -1, -1, -1};
/** Phases of one floating cycle; the raised image shows in its second half. */
constexpr uint8_t kBobCycle = 16;
constexpr uint8_t kHoverCycle = 32;

bool isRealTime() { return gPlayMode == kPlayRealTime; }

bool seenLocally(const UNITINFO* unit) { return IsUnitVisibleToTeam(unit, gLocalTeam); }

/** Marks the unit's shadow and image for redraw. */
void redraw(const UNITINFO* unit) {
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
}

void redrawWhenSeen(const UNITINFO* unit) {
    if (seenLocally(unit)) redraw(unit);
}

void shiftRect(UnitRect& rect, int16_t dx, int16_t dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// Corners are one more per row than squares, as each square needs a corner on both sides: on a map
// 10 wide, corner (3, 2) is entry 2 * 11 + 3 = 25. An index past the end reads as height 0.
int16_t cornerHeight(int x, int y) {
    const size_t stride = size_t(gMapWidth) + 1;
    const size_t index = size_t(y) * stride + size_t(x);
    return index < gCornerHeights.size() ? gCornerHeights[index] : int16_t(0);
}

// Sends the orders and state the unit holds at this moment, so call it after setting them.
void sendOrders(UNITINFO* unit) {
    if (gRemotePlay) RMT_SendUnitOrder(unit, unit->orders, unit->state);
}

/** Whether an idle animation may still run in this step. */
bool idleAllowed() { return gIdleAnimationAllowance > 0 && gIdleAnimationsLeft > 0; }

/** Advances a floating phase; true when the raised image comes or goes. */
bool advanceBob(UNITINFO* unit, uint8_t cycle) {
    // With a cycle of 16, phases 0-7 show the low image and 8-15 the raised one; only the two
    // changes per cycle cause a redraw and return true.
    unit->bobbing_state = uint8_t((unit->bobbing_state + 1) % cycle);
    const uint8_t raised = unit->bobbing_state >= cycle / 2 ? 1 : 0;
    if (raised == unit->bobbed) return false;
    unit->bobbed = raised;
    redrawWhenSeen(unit);
    return true;
}

}  // namespace

// Strength 0 stops the drift of gas clouds; any other value becomes a drifting cloud's max_speed.
// The direction indexes gDirectionOffsets, modulo kDirectionCount.
uint8_t gWindStrength = 0;
uint8_t gWindDirection = 0;

// Blends the heights of the square's four corners by the pixel's place between them. Points off
// the map, and all points while no heights are loaded, give 0.
int16_t GetGroundHeight(int16_t x, int16_t y) {
    if (gCornerHeights.empty() || x < 0 || y < 0) return 0;
    const int sx = x >> kSquareShift;
    const int sy = y >> kSquareShift;
    if (sx >= gMapWidth || sy >= gMapHeight) return 0;
    const int a = cornerHeight(sx, sy);
    const int b = cornerHeight(sx + 1, sy);
    const int c = cornerHeight(sx, sy + 1);
    const int d = cornerHeight(sx + 1, sy + 1);
    if (a == b && a == c && a == d) return int16_t(a);
    const int fx = x & kFractionMask;
    const int fy = y & kFractionMask;
    // The blend is done in both orders, rows first (h1) and columns first (h2). They differ only
    // by the rounding down of the shifts, and the average evens that out. With a = c = 0, b = d =
    // 64 and fx = 32, both give 32.
    const int left = a + (((c - a) * fy) >> kSquareShift);
    const int right = b + (((d - b) * fy) >> kSquareShift);
    const int top = a + (((b - a) * fx) >> kSquareShift);
    const int bottom = c + (((d - c) * fx) >> kSquareShift);
    const int h1 = left + (((right - left) * fx) >> kSquareShift);
    const int h2 = top + (((bottom - top) * fy) >> kSquareShift);
    return int16_t((h1 + h2) >> 1);
}

// Shifts both rectangles by the same amount as the position, so they keep their place around the
// unit, then derives height and square from the new pixel. The square index and drawing order are
// not touched: a caller that crosses into another square must update them, as PlaceUnitAtPixel
// does.
void UNITINFO::moveBy(int16_t dx, int16_t dy) {
    x = int16_t(x + dx);
    y = int16_t(y + dy);
    shiftRect(image_rect, dx, dy);
    shiftRect(shadow_rect, dx, dy);
    z = GetGroundHeight(x, y);
    grid_x = int16_t(x >> kSquareShift);
    grid_y = int16_t(y >> kSquareShift);
}

void PlaceUnitAtPixel(UNITINFO* unit, int16_t x, int16_t y) {
    // Keeps the unit alive while the index and the drawing order drop their references. A unit
    // with a count of zero is not taken, since releasing this reference would then delete it.
    SmartPointer keep(unit->refCount() > 0 ? unit : nullptr);
    unit->clearDuplicateSquare();
    // Removal comes before moveBy changes grid_x and grid_y, and the adding after it, so that the
    // unit is entered under its new square.
    gUnitsBySquare.removeUnit(unit);
    unit->moveBy(int16_t(x - unit->x), int16_t(y - unit->y));
    gUnitsBySquare.addUnit(unit, false);
    constexpr uint32_t kDrawnKinds = kStationary | kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;
    // The drawing order is sorted by grid_y and grid_x, so a unit that changed square has to be
    // placed in it anew.
    if ((unit->flags & kDrawnKinds) && !(unit->flags & kGroundCover)) AddToDrawOrder(unit);
}

void MoveUnitToPixel(UNITINFO* unit, int16_t x, int16_t y) {
    if (unit->x == x && unit->y == y) return;
    redraw(unit);
    // Within one square neither the index nor the drawing order changes, so shifting the unit is
    // enough.
    if ((x >> kSquareShift) == unit->grid_x && (y >> kSquareShift) == unit->grid_y) {
        unit->moveBy(int16_t(x - unit->x), int16_t(y - unit->y));
    } else {
        PlaceUnitAtPixel(unit, x, y);
    }
    redraw(unit);
}

// Puts the unit back on the centre of its current square, square 3 giving pixel 3 * 64 + 32 = 224.
// The floating phase and the moved fraction are reset even when it already stands there; the
// shadow offsets are reset only when it has to be shifted.
void UNITINFO::releaseFromSquare() {
    bobbing_state = 0;
    pixel_fractions_moved = 0;
    const int16_t centreX = int16_t(grid_x * kPixelsPerSquare + kSquareCentre);
    const int16_t centreY = int16_t(grid_y * kPixelsPerSquare + kSquareCentre);
    if (x == centreX && y == centreY) return;
    redrawWhenSeen(this);
    moveBy(int16_t(centreX - x), int16_t(centreY - y));
    const bool flying = (flags & kMobileAirUnit) && (flags & kHovering);
    shadow_offset_x = flying ? kFlyingShadowOffset : int16_t(0);
    shadow_offset_y = shadow_offset_x;
    redrawWhenSeen(this);
}

// Registers the unit on a second square besides its own. Only one such square can be held, so an
// earlier one is given up first.
void UNITINFO::reserveSquare(int16_t squareX, int16_t squareY) {
    clearDuplicateSquare();
    duplicate_square_x = squareX;
    duplicate_square_y = squareY;
    on_map_twice = 1;
    gUnitsBySquare.addUnitAt(this, squareX, squareY, false);
}

// Does nothing without a second registration, so callers need not test on_map_twice themselves.
void UNITINFO::clearDuplicateSquare() {
    if (!on_map_twice) return;
    on_map_twice = 0;
    gUnitsBySquare.removeUnitAt(this, duplicate_square_x, duplicate_square_y);
}

// Right and bottom are exclusive: a one-square unit at pixel (130, 70) gives left 2, top 1, right
// 3, bottom 2.
void UNITINFO::getSquareRect(UnitRect* out) const {
    const int span = (flags & kBuilding) ? 2 : 1;
    out->left = x >> kSquareShift;
    out->top = y >> kSquareShift;
    out->right = out->left + span;
    out->bottom = out->top + span;
}

void UNITINFO::getMoveSpeed(int16_t stepCost) {
    int32_t base;
    if (isRealTime()) {
        // group_speed is stored one higher than the limit, so that 0 can mean no limit. With
        // max_speed 10 and group_speed 7 the limit is 6 and base is 20 * 6 = 120.
        const int32_t groupLimit = group_speed > 0 ? group_speed - 1 : -1;
        base = kRealTimeSpeedScale * (groupLimit >= 0 && groupLimit < max_speed ? groupLimit : max_speed);
    } else if (flags & kMissileUnit) {
        base = kMissileSpeed;
    } else if (flags & kWalkingUnit) {
        base = kWalkingSpeed;
    } else {
        base = kVehicleSpeed;
    }
    const int32_t cost = stepCost > 0 ? stepCost : 1;
    // A step cost of 4 leaves the base speed as it is: a vehicle gets 320, and 160 at cost 8. Zero
    // and negative costs count as 1, which avoids a division by zero.
    max_velocity = int16_t(base * kStepCostScale / cost);
    // These units go at full speed at once; for the others only the upper limit changes here and
    // velocity stays as it was.
    if ((flags & (kMissileUnit | kWalkingUnit)) || unit_type == kGasCloud) velocity = max_velocity;
}

void UNITINFO::haltMovement(bool react, int16_t minimumFireDelay) {
    path.release();
    waypoints.clear();
    // Noted before the cancel call and the order changes below, because the choice between them
    // depends on the state at entry.
    const bool waitedForPath = state == STATE_WAIT_PATH;
    if (waitedForPath) CancelUnitPathRequests(this);
    // A pursuer that already had its path keeps its order and becomes ready again; other units in
    // a move order go back to the order they had before.
    if (orders == ORDER_PURSUE && !waitedForPath) {
        state = STATE_READY;
    } else if (IsMoveOrder(orders)) {
        restorePriorOrders();
    }
    if (gSettings.getInt(kSettingDisableFire) == 0) {
        if (isRealTime()) {
            // The delay is only ever raised: with a minimum of 20, a delay of 5 becomes 20 and one
            // of 30 stays.
            if (fire_delay < minimumFireDelay) fire_delay = minimumFireDelay;
        } else {
            delayed_reaction = 1;
        }
    }
    stopMoving(react);
}

// Brings the unit to rest on its square and, with react set, enters it for the reaction pass. It
// leaves orders and state alone; haltMovement settles those before calling it. Panel, sound and
// selection changes are only requested here, for the deferred update.
void UNITINFO::stopMoving(bool react) {
    constexpr int32_t kStopSoundEvent = 1;
    if (gSelectedUnit.get() == this) {
        gDeferredUiUpdate.soundUnit = this;
        gDeferredUiUpdate.soundEvent = kStopSoundEvent;
        gDeferredUiUpdate.request(kDeferRefreshSelectedPanel | kDeferPlayUnitSound);
        if (gSettings.getInt(kSettingAutoSelect) != 0) gDeferredUiUpdate.request(kDeferAdvanceSelection);
    }
    velocity = 0;
    reportToTasks(false);
    if ((flags & kWalkingUnit) || (type_flags2 & kFlyingImages)) {
        // Back to the first image set, where the image index equals the facing.
        image_base = 0;
        image_index = int16_t(angle + image_base);
    }
    if (seenLocally(this)) {
        if (gSelectedUnit.get() == this || gShowRangeCircles || gShowScanCircles) {
            // Range and scan circles can reach beyond the unit's own rectangles, so the whole view
            // is redrawn.
            InvalidateMapView();
        } else {
            redraw(this);
        }
        gMinimapDirty = 1;
    }
    clearDuplicateSquare();
    releaseFromSquare();
    if (unit_type == kMinelayer || unit_type == kSeaMinelayer) NoteMinelayerSeen(this);
    if (react && gSettings.getInt(kSettingDisableFire) == 0 && (flags & kSelectable)) {
        if (isRealTime()) {
            if (fire_delay < kStopFireDelay) fire_delay = kStopFireDelay;
        } else {
            delayed_reaction = 1;
        }
        NoteReactionMover(this);
    }
    if (auto_move == kAutoMoveRetreat && gTeams[team].kind != kTeamRemoteHuman) CheckRetreat(this);
}

// The offsets depend on the body's facing, not the turret's, so angle must be up to date before
// the call. Without redrawTurret the image index keeps its old value.
void UNITINFO::setTurretAngle(uint8_t newAngle, bool redrawTurret) {
    turret_angle = newAngle;
    turret_offset_x = type().turretOffsetX(angle);
    turret_offset_y = type().turretOffsetY(angle);
    if (redrawTurret) {
        turret_image_index = int16_t(turret_image_base + newAngle);
        redrawWhenSeen(this);
    }
}

void UNITINFO::turnTurret(uint8_t newAngle, bool redrawTurret) {
    if (newAngle == turret_angle) return;
    if (isRealTime()) {
        // Each call uses up part of the delay, and the turret then takes the new angle in one go.
        // At game speed 5 a delay of 20 lets the fourth call turn it. Calls with an unchanged
        // angle return above and do not count.
        turret_turn_delay = int16_t(turret_turn_delay - gGameSpeed);
        if (turret_turn_delay > 0) return;
        turret_turn_delay = kTurretTurnDelay;
        turn_delay = max_speed > 0 ? int16_t(kTurnDelayScale / max_speed) : kDefaultTurnDelay;
    } else {
        turret_turn_delay = 0;
        turn_delay = 0;
    }
    setTurretAngle(newAngle, redrawTurret);
}

bool UNITINFO::isBridgeRaised() const {
    return (unit_type == kBridge || unit_type == kAlienBridge) && image_index != image_base;
}

// Acts only on a unit under way on a path with a plain move order; in other cases the call has no
// effect.
void UNITINFO::emergencyStop() {
    if (orders != ORDER_MOVE || (state != STATE_GO && state != STATE_MOVING) || path.isNull()) return;
    CancelUnitPathMove(this);
}

// Waits while the unit ahead is about to leave the square, then either halts or asks for a new
// path. If the square is not clearing, the wait is skipped. Meant to be called again on each
// blocked step, as the timer runs down per call: at game speed 20, 256 ticks are used up by the
// thirteenth call.
void UNITINFO::handleBlockedStep(int16_t nextX, int16_t nextY) {
    const bool lowerBridge = (flags & kMobileSeaUnit) == 0;
    if (IsNextSquareClearing(grid_x, grid_y, nextX, nextY, lowerBridge)) {
        if (blocked_timer <= 0) blocked_timer = kBlockedWaitTicks;
        // A game speed of 0 still lets the wait run out.
        blocked_timer = int16_t(blocked_timer - (gGameSpeed > 0 ? gGameSpeed : 1));
        if (blocked_timer > 0) return;
    }
    blocked_timer = 0;
    const bool turnOver = gGameState == kGameStateTurnEnded && IsTurnTimerExpired();
    // Builders, units of eliminated teams and units whose turn time has run out get no new path.
    if (orders == ORDER_BUILD || gTeams[team].kind == kTeamEliminated || turnOver) {
        haltMovement(true, kHaltFireDelay);
        if (gRemotePlay) RMT_SendUnitHalt(this, 1);
        return;
    }
    path.release();
    if (!RequestUnitPath(this, kReplanRequestMode, false)) return;  // the request halted it
    replaceOrders(orders, STATE_WAIT_PATH);
    if (gRemotePlay) RMT_SendUnitEvent(this, kEventWaitPath);
}

// Asks the unit to make room on the given square for one moving in the given direction. True means
// it gives way, is already leaving or does not stand there, not that the square is empty yet.
// False means it cannot: wrong order, stationary, no movement left or no open neighbour.
bool UNITINFO::stepAside(int16_t squareX, int16_t squareY, uint8_t direction) {
    if (orders != ORDER_AWAIT && orders != ORDER_MOVE) return false;
    if (flags & kStationary) return false;
    const bool computer = IsComputerTeam(team);
    if (speed == 0 && move_fraction == 0 && !computer) return false;
    const bool followingPath = orders == ORDER_MOVE && (state == STATE_GO || state == STATE_MOVING);
    if (grid_x == squareX && grid_y == squareY && !followingPath) {
        int best = -1;
        int bestPriority = -1;
        int bestCost = 0;
        // In cost units, four to a move point: speed 2 with a fraction of 3 allows a step costing
        // up to 11.
        const int budget = move_fraction + speed * kCostPerMovePoint;
        for (int i = 0; i < kDirectionCount; ++i) {
            const int nx = grid_x + gDirectionOffsets[i].dx;
            const int ny = grid_y + gDirectionOffsets[i].dy;
            if (!IsOnMap(nx, ny)) continue;
            int cost = GetSquareMoveCost(unit_type, team, nx, ny, kCostAllUnitsBlock);
            if (cost == 0) continue;
            // Odd directions are the diagonals, which cost half as much again: 4 becomes 6.
            if (i & 1) cost = cost * 3 / 2;
            if (!computer && cost > budget) continue;
            // Ranks the squares by their angle to the mover's direction: sideways 2, diagonal 1,
            // straight ahead or back 0. For direction 0, east (2) and west (6) rank highest. On
            // equal rank the lower index stays, as only a higher one replaces it.
            int priority = (i - direction) & 3;
            if (priority == 3) priority = 1;
            if (best < 0 || priority > bestPriority) {
                best = i;
                bestPriority = priority;
                bestCost = cost;
            }
        }
        if (best < 0) return false;
        // A computer team's unit may step without enough movement, so it is given the points for
        // the step, rounded up: cost 6 adds (6 + 3) / 4 = 2.
        if (computer) speed = uint8_t(speed + (bestCost + kCostPerMovePoint - 1) / kCostPerMovePoint);
        if (gTeams[team].kind == kTeamRemoteHuman) return true;  // its owner moves it
        releaseFromSquare();
        clearDuplicateSquare();
        redrawWhenSeen(this);
        MoveTo_grid_x = int16_t(grid_x + gDirectionOffsets[best].dx);
        MoveTo_grid_y = int16_t(grid_y + gDirectionOffsets[best].dy);
        GiveUnitStepPath(this, best);
        waypoints.clear();
        setOrders(ORDER_MOVE, STATE_GO);
        if (gRemotePlay) RMT_SendUnitPath(this, 0);
        return true;
    }
    // The unit is not standing on the square but has it reserved as its next one, so it gives up
    // the reservation and halts.
    if (on_map_twice && duplicate_square_x == squareX && duplicate_square_y == squareY) {
        clearDuplicateSquare();
        haltMovement(true, kHaltFireDelay);
    }
    return true;
}

// Gives the cloud a move order to the neighbouring square downwind. A cloud still moving is left
// to finish first, and one at the map's edge gets no order.
void DriftGasCloud(UNITINFO* cloud) {
    if (cloud->orders == ORDER_MOVE || gWindStrength == 0) return;
    if (gTeams[cloud->team].kind == kTeamRemoteHuman) return;
    const DirectionOffset& step = gDirectionOffsets[gWindDirection % kDirectionCount];
    cloud->MoveTo_grid_x = int16_t(cloud->grid_x + step.dx);
    cloud->MoveTo_grid_y = int16_t(cloud->grid_y + step.dy);
    if (!IsOnMap(cloud->MoveTo_grid_x, cloud->MoveTo_grid_y)) return;
    cloud->max_speed = gWindStrength;
    // The interrupted order is ended before the drift order is set on top.
    if ((cloud->orders == ORDER_MOVE_TO_ENTER || cloud->orders == ORDER_PURSUE) && cloud->state != STATE_NEXT_WAYPOINT) {
        cloud->resumePriorOrders();
    }
    cloud->setOrders(ORDER_MOVE, STATE_START);
    sendOrders(cloud);
}

void UNITINFO::shouldFollow() {
    if (gSelectedUnit.get() != this || gSettings.getInt(kSettingFollowUnit) == 0) return;
    // Must precede the lookups below, which use the local team as an index.
    if (gLocalTeam >= kTeamSlotCount) return;
    // Outside turn-based play, another team's unit is followed only once the local team has ended
    // its turn.
    if (gPlayMode != kPlayTurnBased && team != gLocalTeam && !gTeams[gLocalTeam].turn_ended) return;
    if (!visible_to[gLocalTeam]) return;
    if (!IsUnitInView(this)) CenterViewOnUnit(this);
}

bool UNITINFO::idleTurretStep() {
    // The sway's phase is the unit's own saved call count (its spare byte; 256 calls are
    // the period of 32 times the table's eight steps), offset by its id so that units do
    // not sway in step. The facing is game state, so the sway runs whatever is drawn: no
    // allowance, the same on every machine and after a load as before it.
    ++spare_flag;
    const uint32_t phase = uint32_t(spare_flag + unit_id) & 0xFF;
    if (phase % kTurretSwivelPeriod != 0) return false;
    const int8_t sway = kTurretSway[(phase / kTurretSwivelPeriod) % kDirectionCount];
    if (sway == 0) return false;
    // The mask wraps the facing both ways: 7 + 1 gives 0, and 0 - 1 gives 7.
    setTurretAngle(uint8_t((turret_angle + sway) & (kDirectionCount - 1)), true);
    return true;
}

// Without an idle allowance the phase stands still, as advanceBob is then not called.
bool UNITINFO::bobbingStep() { return idleAllowed() && advanceBob(this, kBobCycle); }

bool UNITINFO::hoverStep() { return idleAllowed() && advanceBob(this, kHoverCycle); }

void UNITINFO::animateFrames() {
    if (animation_delay > 0) {
        --animation_delay;
        return;
    }
    const int perFacing = type().animationByte(kAnimBodyCount);
    if (perFacing > 0) {
        // Each facing has its own run of perFacing images. With 4 images and angle 2 the run is
        // 8-11, and 11 is followed by 12 % 4 + 8 = 8. After a turn the next call moves into the
        // new facing's run.
        const int16_t next = int16_t((image_index + 1) % perFacing + angle * perFacing);
        if (next != image_index) {
            redrawWhenSeen(this);
            image_index = next;
            redrawWhenSeen(this);
        }
    }
    animation_delay = uint8_t(type().animationByte(kAnimDelay));
}
