// Placing units, their facing and images, and their screen rectangles.
#include "world/placement.h"

#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/deposits.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"

namespace {

// Keeps a unit's position, facing, image frames and two screen rectangles in step with each other.
// Placing, turning and changing the image all end in computeScreenRects, which reads the position,
// frame numbers and turret and damage offsets, so these must be set before it runs. Changes of
// facing or image invalidate the rectangles before and after, so that both the old and the new
// picture are redrawn. turnToward paces setFacing through turn_delay.
constexpr int kSquareShift = 6;
constexpr int16_t kSquareCentre = kPixelsPerSquare / 2;
/** A large building stands on the centre of its 2 x 2 block: this much past its first square's centre. */
constexpr int16_t kBlockCentreOffset = kPixelsPerSquare / 2 - 1;
/** Half sizes of the rectangle of a unit's own squares. */
constexpr int32_t kBuildingHalf = kPixelsPerSquare;
constexpr int32_t kUnitHalf = kPixelsPerSquare / 2;
/** An empty rectangle that any union replaces. */
constexpr int32_t kEmptyLow = 32000;
/** The shadow keeps a rectangle of its own when it starts this far right of and below the body. */
constexpr int32_t kShadowApart = 16;
/** Second-flag bits: high-resolution body and shadow frames. */
constexpr uint32_t kHighResolutionBody = 0x80;
constexpr uint32_t kHighResolutionShadow = 0x100;
/** The smoke trail type whose frames are the damage overlay. */
/** Real-time turning pace. */
constexpr int16_t kTurretTurnDelay = 20;
constexpr int16_t kTurnDelayScale = 320;
constexpr int16_t kDefaultTurnDelay = 20;
constexpr uint8_t kFacingMask = 7;
constexpr int16_t kFacingImageMask = 0xF8;

// Builds the value low byte first from single bytes, so the image data needs no alignment and the
// host's byte order does not matter.
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void unite(UnitRect& rect, const UnitRect& other) {
    if (other.left < rect.left) rect.left = other.left;
    if (other.top < rect.top) rect.top = other.top;
    if (other.right > rect.right) rect.right = other.right;
    if (other.bottom > rect.bottom) rect.bottom = other.bottom;
}

void invalidateIfShown(UNITINFO* unit) {
    if (IsUnitShownLocally(unit)) unit->invalidateScreenRects();
}

/** The damage overlay offsets of a facing from the type's table. */
void setDamageOffsets(UNITINFO* unit) {
    // The first entry is the number of offset pairs per facing, and the pairs follow it. The first
    // pair of the facing is used: with 3 pairs per facing and angle 2, x is entry 13 and y entry
    // 14.
    const int8_t* table = unit->type().damageOffsets;
    if (!table || table[0] <= 0) return;
    const int perFacing = table[0];
    unit->damage_offset_x = table[1 + 2 * unit->angle * perFacing];
    unit->damage_offset_y = table[2 + 2 * unit->angle * perFacing];
}

}  // namespace

bool IsUnitShownLocally(const UNITINFO* unit) {
    return gAllSquaresVisible || IsUnitVisibleToTeam(unit, gLocalTeam);
}

void AddImageBounds(UnitRect& rect, int16_t x, int16_t y, const uint8_t* set, int frame, bool body,
                    bool highResolution) {
    if (!set || frame < 0 || frame >= read16(set)) return;
    // The table of 32-bit frame offsets starts at byte 4 in a body set and byte 2 in a shadow set.
    // Frame 3 of a body set has its offset at byte 16, counted from the start of the set.
    const int tableStart = body ? 4 : 2;
    const uint8_t* header = set + read32(set + tableStart + 4 * frame);
    const int16_t w = int16_t(read16(header));
    const int16_t h = int16_t(read16(header + 2));
    const int16_t hx = int16_t(read16(header + 4));
    const int16_t hy = int16_t(read16(header + 6));
    if (w <= 0 || h <= 0) return;
    // The scale is 1, 2 or 4. A low-resolution frame 30 wide with hx 15, drawn at x 100 without
    // reduced graphics, has scale 2 and spans 70 to 129, both edges included.
    int scale = gReducedGraphics ? 2 : 1;
    if (!highResolution) scale *= 2;
    UnitRect box;
    box.left = x - hx * scale;
    box.top = y - hy * scale;
    box.right = box.left + w * scale - 1;
    box.bottom = box.top + h * scale - 1;
    unite(rect, box);
}

void ProjectPointToScreen(int16_t& x, int16_t& y, int16_t height) {
    if (GetMapDrawDepth() > 0) return;
    const MapViewProjection& view = GetMapViewProjection();
    // tilt and heightFactor are fractions of 65536: with tilt 32768 a ground point 200 below the
    // centre lands 100 below it. py stays relative to centreY until the last line adds it back.
    int32_t py = ((int32_t(y - view.centreY) * view.tilt) >> 16) - ((view.heightFactor * height) >> 16);
    int32_t px = x;
    const int32_t depth = view.distance - height;
    // At height 0 the perspective factor is exactly 1, so the scaling can be skipped; a depth of 0
    // would divide by zero.
    if (height != 0 && depth != 0) {
        px = view.centreX + view.distance * (x - view.centreX) / depth;
        py = view.distance * py / depth;
    }
    x = int16_t(px);
    y = int16_t(py + view.centreY);
}

void ProjectRectToScreen(UnitRect& rect, int16_t height) {
    if (GetMapDrawDepth() > 0) return;
    const MapViewProjection& view = GetMapViewProjection();
    const int32_t mid = (rect.top + rect.bottom) / 2 - view.centreY;
    // Both edges move by the distance the midpoint travels, so this step keeps the rectangle's
    // height. At ground level, a midpoint 200 below the centre with tilt 32768 gives a shift of
    // 100.
    const int32_t shift = mid + ((view.heightFactor * height) >> 16) - ((view.tilt * mid) >> 16);
    rect.top -= shift;
    rect.bottom -= shift;
    const int32_t depth = view.distance - height;
    if (height == 0 || depth == 0) return;
    // Unlike the shift, this changes the size: with distance 1000 and height 200, an edge 100 from
    // the centre moves to 125.
    auto scale = [&](int32_t v, int32_t c) { return c + view.distance * (v - c) / depth; };
    rect.left = scale(rect.left, view.centreX);
    rect.right = scale(rect.right, view.centreX);
    rect.top = scale(rect.top, view.centreY);
    rect.bottom = scale(rect.bottom, view.centreY);
}


void RestartTurnDelays(UNITINFO* unit) {
    // In real time a speed of 16 gives a turn delay of 320 / 16 = 20, and speeds above 320 give 0.
    // In other modes, or without base values, both delays are 0.
    if (gPlayMode == kPlayRealTime && unit->base_values.isNotNull()) {
        unit->turret_turn_delay = kTurretTurnDelay;
        // A speed of 0 or below would divide by nothing or turn backwards in time.
        unit->turn_delay = unit->max_speed > 0 ? int16_t(kTurnDelayScale / unit->max_speed) : kDefaultTurnDelay;
    } else {
        unit->turret_turn_delay = 0;
        unit->turn_delay = 0;
    }
}

void UNITINFO::placeAt(int16_t squareX, int16_t squareY, bool noMapUpdate) {
    x = int16_t(squareX * kPixelsPerSquare + kSquareCentre);
    y = int16_t(squareY * kPixelsPerSquare + kSquareCentre);
    z = GetGroundHeight(x, y);
    // The shift divides by 64 and must agree with kPixelsPerSquare. The grid square and z are
    // taken before a building is moved to its block centre, so they belong to the block's first
    // square.
    grid_x = int16_t(x >> kSquareShift);
    grid_y = int16_t(y >> kSquareShift);
    if (flags & kBuilding) {
        x = int16_t(x + kBlockCentreOffset);
        y = int16_t(y + kBlockCentreOffset);
    }
    computeScreenRects();
    invalidateScreenRects();
    gUnitsBySquare.addUnit(this, false);
    // A unit without an id enters the maps only if it is a missile or exploding. The square index
    // above and the unit lists below are updated in either case.
    if (!noMapUpdate && (id != kNoUnitId || (flags & (kMissileUnit | kExploding)))) {
        UpdateUnitMaps(this, true);
        updateCombatFootprints();
    }
    AddUnitToLists(this, 0);
}

void UNITINFO::computeScreenRects() {
    const UnitType& t = type();
    if (!t.images) return;
    const int32_t e = (flags & kBuilding) ? kBuildingHalf : kUnitHalf;
    // The unit's own squares are the minimum; the frames added below can only enlarge the
    // rectangle. The -1 makes the right and bottom edges inclusive.
    image_rect = UnitRect{x - e, y - e, x + e - 1, y + e - 1};
    const bool highRes = (type_flags2 & kHighResolutionBody) != 0;
    AddImageBounds(image_rect, x, y, t.images, image_index, true, highRes);
    const bool turret = (flags & (kTurretSprite | kSpinningTurret)) != 0;
    if (turret) {
        AddImageBounds(image_rect, int16_t(x + turret_offset_x), int16_t(y + turret_offset_y), t.images,
                       turret_image_index, true, highRes);
    }
    if (showing_damage) {
        const UnitType& smoke = gUnitTypes[kSmokeTrail];
        AddImageBounds(image_rect, int16_t(x + damage_offset_x), int16_t(y + damage_offset_y), smoke.images,
                       damage_index, true, (smoke.flags2 & kHighResolutionBody) != 0);
    }
    // Starts inside out, so the first frame added replaces it. If no shadow frame is added, left
    // stays greater than right, which is the test for empty below.
    shadow_rect = UnitRect{kEmptyLow, kEmptyLow, -kEmptyLow, -kEmptyLow};
    const int16_t sx = int16_t(x - shadow_offset_x);
    const int16_t sy = int16_t(y - shadow_offset_y);
    const bool shadowHighRes = (type_flags2 & kHighResolutionShadow) != 0;
    AddImageBounds(shadow_rect, sx, sy, t.shadowImages, image_index, false, shadowHighRes);
    if (turret) {
        AddImageBounds(shadow_rect, int16_t(sx + turret_offset_x), int16_t(sy + turret_offset_y), t.shadowImages,
                       turret_image_index, false, shadowHighRes);
    }
    const bool empty = shadow_rect.left > shadow_rect.right;
    // A shadow rectangle stays separate only when it starts at least 16 pixels in on both axes:
    // with the image at left 100, 116 qualifies and 115 does not. Otherwise it is widened to cover
    // the image too.
    if (!empty && shadow_rect.left - kShadowApart >= image_rect.left && shadow_rect.top - kShadowApart >= image_rect.top) {
        return;
    }
    if (empty) {
        shadow_rect = image_rect;
    } else {
        unite(shadow_rect, image_rect);
    }
}

void UNITINFO::invalidateScreenRects() {
    InvalidateMapArea(shadow_rect, z);
    InvalidateMapArea(image_rect, z);
}

void UNITINFO::setFacing(uint8_t direction) {
    if (direction == angle) return;
    // Must be taken before angle is overwritten. It turns the turret along with the body: going
    // from 1 to 3 with the turret at 6 gives (6 + 2) & 7 = 0.
    const int delta = direction - angle;
    invalidateIfShown(this);
    if (flags & kMissileUnit) {
        angle = direction;
        image_index = int16_t(image_base + direction);
    } else {
        angle = uint8_t(direction & kFacingMask);
        // Replaces only the low three bits, so the unit stays in its current group of eight
        // frames: index 18 with angle 5 becomes 16 + 5 = 21.
        image_index = int16_t(((image_index & kFacingImageMask) + angle) & 0xFF);
    }
    if (flags & kTurretSprite) {
        turret_angle = uint8_t((turret_angle + delta) & kFacingMask);
        // The turret's mounting point follows the body's angle, while its frame follows
        // turret_angle.
        turret_offset_x = type().turretOffsetX(angle);
        turret_offset_y = type().turretOffsetY(angle);
        turret_image_index = int16_t(turret_image_base + turret_angle);
    }
    if (showing_damage) setDamageOffsets(this);
    computeScreenRects();
    invalidateIfShown(this);
}

bool UNITINFO::turnToward(uint8_t direction) {
    // False means the unit already faces that way. The call that makes the last notch still
    // returns true, so a caller sees false only on the next call.
    if (angle == direction) return false;
    turn_delay = int16_t(turn_delay - gGameSpeed);
    if (turn_delay > 0) return true;
    RestartTurnDelays(this);
    if (flags & kMissileUnit) {
        setFacing(direction);
        return true;
    }
    // Counts the notches each way round and takes the shorter: from 1 to 6 is 5 up or 3 down, so
    // it steps to 0. A tie of 4 goes down, and the mask turns -1 into 7.
    const int up = (direction - angle) & kFacingMask;
    const int down = (angle - direction) & kFacingMask;
    setFacing(uint8_t((up < down ? angle + 1 : angle - 1) & kFacingMask));
    return true;
}

void UNITINFO::setImage(int16_t imageIndex) {
    if (imageIndex == image_index) return;
    invalidateIfShown(this);
    image_index = imageIndex;
    computeScreenRects();
    invalidateIfShown(this);
}

void UNITINFO::setImageBase(int16_t base, int16_t last) {
    image_base = base;
    image_index_max = last;
    // Skipping an unchanged frame avoids a needless redraw; the new base is stored either way.
    if (base + angle != image_index) setImage(int16_t(base + angle));
}

void UNITINFO::updateMiningRates() { SumMineralsAround(grid_x, grid_y, &raw_mining, &gold_mining, true, team); }
