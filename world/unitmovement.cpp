// A unit's position and its movement bookkeeping around the path: halting, stopping, square
// registrations, speeds and the turret.
#include "world/unitmovement.h"

#include "ai/aifrontend.h"
#include "core/settings.h"
#include "session/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitlists.h"

namespace {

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
constexpr int16_t kTurnDelayScale = 320;
constexpr int16_t kDefaultTurnDelay = 20;

constexpr int32_t kMinelayer = 43;
constexpr int32_t kSeaMinelayer = 58;
constexpr int32_t kBridge = 27;
constexpr int32_t kAlienBridge = 80;
constexpr int32_t kGasCloud = 126;
constexpr int32_t kAutoMoveRetreat = 1;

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

int16_t cornerHeight(int x, int y) {
    const size_t stride = size_t(gMapWidth) + 1;
    const size_t index = size_t(y) * stride + size_t(x);
    return index < gCornerHeights.size() ? gCornerHeights[index] : int16_t(0);
}

}  // namespace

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
    const int left = a + (((c - a) * fy) >> kSquareShift);
    const int right = b + (((d - b) * fy) >> kSquareShift);
    const int top = a + (((b - a) * fx) >> kSquareShift);
    const int bottom = c + (((d - c) * fx) >> kSquareShift);
    const int h1 = left + (((right - left) * fx) >> kSquareShift);
    const int h2 = top + (((bottom - top) * fy) >> kSquareShift);
    return int16_t((h1 + h2) >> 1);
}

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
    SmartPointer keep(unit->refCount() > 0 ? unit : nullptr);
    unit->clearDuplicateSquare();
    gUnitsBySquare.removeUnit(unit);
    unit->moveBy(int16_t(x - unit->x), int16_t(y - unit->y));
    gUnitsBySquare.addUnit(unit, false);
    constexpr uint32_t kDrawnKinds = kStationary | kMobileLandUnit | kMobileSeaUnit | kMobileAirUnit;
    if ((unit->flags & kDrawnKinds) && !(unit->flags & kGroundCover)) AddToDrawOrder(unit);
}

void MoveUnitToPixel(UNITINFO* unit, int16_t x, int16_t y) {
    if (unit->x == x && unit->y == y) return;
    redraw(unit);
    if ((x >> kSquareShift) == unit->grid_x && (y >> kSquareShift) == unit->grid_y) {
        unit->moveBy(int16_t(x - unit->x), int16_t(y - unit->y));
    } else {
        PlaceUnitAtPixel(unit, x, y);
    }
    redraw(unit);
}

void UNITINFO::leaveGroup() {
    SmartList* members = group;
    if (!members) return;
    group = nullptr;
    group_speed = 0;
    if (!members->remove(this)) return;
    if (members->count() == 0) {
        ClearUnitHotkey(members);
        delete members;
    }
}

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

void UNITINFO::reserveSquare(int16_t squareX, int16_t squareY) {
    clearDuplicateSquare();
    duplicate_square_x = squareX;
    duplicate_square_y = squareY;
    on_map_twice = 1;
    gUnitsBySquare.addUnitAt(this, squareX, squareY, false);
}

void UNITINFO::clearDuplicateSquare() {
    if (!on_map_twice) return;
    on_map_twice = 0;
    gUnitsBySquare.removeUnitAt(this, duplicate_square_x, duplicate_square_y);
}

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
    max_velocity = int16_t(base * kStepCostScale / cost);
    if ((flags & (kMissileUnit | kWalkingUnit)) || unit_type == kGasCloud) velocity = max_velocity;
}

void UNITINFO::haltMovement(bool react, int16_t minimumFireDelay) {
    path.release();
    waypoints.clear();
    const bool waitedForPath = state == STATE_WAIT_PATH;
    if (waitedForPath) CancelUnitPathRequests(this);
    if (orders == ORDER_PURSUE && !waitedForPath) {
        state = STATE_READY;
    } else if (IsMoveOrder(orders)) {
        restorePriorOrders();
    }
    if (gSettings.getInt(kSettingDisableFire) == 0) {
        if (isRealTime()) {
            if (fire_delay < minimumFireDelay) fire_delay = minimumFireDelay;
        } else {
            delayed_reaction = 1;
        }
    }
    stopMoving(react);
}

void UNITINFO::stopMoving(bool react) {
    constexpr int32_t kStopSoundEvent = 1;
    if (gSelectedUnit.get() == this) {
        gDeferredUiUpdate.unit = this;
        gDeferredUiUpdate.soundEvent = kStopSoundEvent;
        gDeferredUiUpdate.request(kDeferRefreshSelectedPanel | kDeferPlayUnitSound);
        if (gSettings.getInt(kSettingAutoSelect) != 0) gDeferredUiUpdate.request(kDeferAdvanceSelection);
    }
    velocity = 0;
    reportToTasks(false);
    if ((flags & kWalkingUnit) || (type_flags2 & kFlyingImages)) {
        image_base = 0;
        image_index = int16_t(angle + image_base);
    }
    if (seenLocally(this)) {
        if (gSelectedUnit.get() == this || gShowRangeCircles || gShowScanCircles) {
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
