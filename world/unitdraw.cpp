// Unit names and marks, the training level, the drawing of a unit on the map view.
#include "world/unitdraw.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "VRK/blit.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "world/gamestate.h"
#include "world/explosions.h"
#include "world/neighbours.h"
#include "world/placement.h"
#include "world/building.h"
#include "world/actionmenu.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitvalues.h"

namespace {

constexpr int kUpgradeableAttributes = 8;
// Percentage points summed over the attributes, so small gains in several attributes add up to a
// mark together.
constexpr int kPercentPerMark = 20;
// The settings row of the effects switch.
constexpr int kEffectsSettingRow = 90;
// Steps between two frames of damage smoke, after the one that moved it.
constexpr uint8_t kDamageFrameDelay = 2;

// One place of a Roman numeral: the letters for one, five and ten of that place.
void appendRomanPlace(std::string& out, int digit, const char* one, const char* five, const char* ten) {
    // Nine has to leave early: taken through the steps below it would become five, then four, and
    // 9 would print as VIV instead of IX.
    if (digit == 9) {
        out += one;
        out += ten;
        return;
    }
    if (digit >= 5) {
        out += five;
        digit -= 5;
    }
    if (digit == 4) {
        out += one;
        out += five;
        digit -= 4;
    }
    for (int i = 0; i < digit; ++i) out += one;
}

// A change of the unit's image is redrawn where the local player can see it.
bool shownToLocalPlayer(const UNITINFO& unit) { return TeamSeesUnit(&unit, gLocalTeam); }

void redrawRects(UNITINFO& unit) {
    InvalidateMapArea(unit.shadow_rect, unit.z);
    InvalidateMapArea(unit.image_rect, unit.z);
}

// Runs the change between two invalidations: the rectangles the unit covered before, then the
// recomputed ones it covers after, so no stale pixels stay behind when the image shrinks or moves.
// Visibility is tested once, before the change; for an unseen unit the change still runs, but its
// rectangles are not recomputed here.
template <class Change>
void redrawChange(UNITINFO& unit, Change change) {
    const bool shown = shownToLocalPlayer(unit);
    if (shown) redrawRects(unit);
    change();
    if (shown) {
        unit.computeScreenRects();
        redrawRects(unit);
    }
}

}  // namespace

// Each decimal place is written on its own with its three letters: 49 gives tens digit 4 as XL,
// then units digit 9 as IX, so XLIX.
std::string RomanNumeral(int value) {
    std::string out;
    if (value <= 0) return out;
    appendRomanPlace(out, value / 100, "C", "D", "M");
    appendRomanPlace(out, (value % 100) / 10, "X", "L", "C");
    appendRomanPlace(out, value % 10, "I", "V", "X");
    return out;
}

int16_t UnitUpgradeMark(const UNITINFO& unit) {
    const UnitValues* own = unit.base_values.as<UnitValues>();
    const UnitValues* reference =
        IsValidUnitType(unit.unit_type) ? gUnitCatalogues[kAlienTeam].baseValues(unit.unit_type) : nullptr;
    // Stays 0 when the unit has no base values or its type no reference, which ends as mark 1.
    int32_t sum = 0;
    if (own && reference) {
        for (int a = 0; a < kUpgradeableAttributes; ++a) {
            const int32_t r = reference->attribute(a);
            const int32_t u = own->attribute(a);
            // The quotient is cut to whole percent per attribute, and an attribute below its
            // reference subtracts. Attack 24 against 20 and armor 12 against 10 give 20 + 20 = 40,
            // so mark 40 / 20 + 1 = 3.
            if (r > 0 && u > 0) sum += (u * 100) / r - 100;
        }
    }
    int16_t kept = int16_t(sum);
    // Without this floor a unit weaker than the reference would get a mark below 1: a sum of -40
    // would give -1.
    if (kept < 1) kept = 1;
    return int16_t(kept / kPercentPerMark + 1);
}

// A name set on the unit wins; otherwise the type's singular name and the unit id are joined, cut
// to fit the buffer.
std::string UNITINFO::getName() const {
    if (name) return name;
    char text[96];
    std::snprintf(text, sizeof text, "%s %i", IsValidUnitType(unit_type) ? type().singularName : "", unit_id);
    return text;
}

std::string UNITINFO::getDisplayName() const {
    std::string plain = getName();
    if (team == kAlienTeam) return plain;
    return "Mk " + RomanNumeral(UnitUpgradeMark(*this)) + " " + plain;
}

// The unit keeps its own copy in a new[] array, replacing the previous one. Null or empty text
// only clears the name, after which getName falls back to the type name and id.
void UNITINFO::setName(const char* text) {
    delete[] name;
    name = nullptr;
    if (!text || !*text) return;
    const size_t length = std::strlen(text);
    name = new char[length + 1];
    std::memcpy(name, text, length + 1);
}

int16_t UNITINFO::getTrainingLevel() const {
    // Integer square root of training x 10, rounded down.
    const int32_t square = training > 0 ? int32_t(training) * 10 : 0;
    int32_t root = 0;
    while ((root + 1) * (root + 1) <= square) ++root;
    // Two is taken off the root, so training 1 gives root 3 and level 1, and training 40 gives
    // root 20 and level 18. Training 0 would give -2 and is held at 0.
    const int level = root - 2;
    return int16_t(level < 0 ? 0 : level);
}

void UNITINFO::spinTurret() {
    redrawChange(*this, [this] {
        const UnitType& t = type();
        turret_offset_x = t.turretOffsetX(angle & 7);
        turret_offset_y = t.turretOffsetY(angle & 7);
        turret_image_index = int16_t(turret_image_index + 1);
        // The last index is inclusive: the frame at image_index_max is still shown before the spin
        // returns to firing_image_base.
        if (turret_image_index > image_index_max) turret_image_index = firing_image_base;
    });
}

void UNITINFO::animateDamage(int16_t ticks) {
    bool burntOut;
    // burn_time has two meanings: ticks left, counted down here, in real-time play, and otherwise
    // the turn number at which the burning ends.
    if (gPlayMode == kPlayRealTime) {
        burn_time = int16_t(burn_time - ticks);
        burntOut = burn_time <= 0;
    } else {
        burntOut = burn_time <= gTurnNumber;
    }
    // Burning tree cover is removed altogether; the return keeps the steps below from touching a
    // unit that has just been removed.
    if (burntOut && (flags & kTreeCover)) {
        RemoveUnitAndLeaveRubble(this, true);
        return;
    }
    // Burnt-out rubble stays on the map and only loses its smoke. The frame counting below still
    // goes on.
    if (burntOut && (unit_type == kLargeRubble || unit_type == kSmallRubble) && showing_damage) {
        redrawChange(*this, [this] { showing_damage = 0; });
    }
    // After a frame step the delay is 2, so two calls only count down and the third moves the
    // smoke again.
    if (damage_delay != 0) {
        --damage_delay;
        return;
    }
    if (gSettings.getInt(kEffectsSettingRow) != 0) {
        redrawChange(*this, [this] {
            // damage_max is exclusive, unlike the turret's image_index_max: the frames run from
            // damage_base to damage_max - 1.
            if (damage_index + 1 < damage_max) {
                ++damage_index;
            } else {
                damage_index = damage_base;
            }
        });
    }
    damage_delay = kDamageFrameDelay;
}

// ----- drawing -----

namespace {

constexpr uint32_t kOwnScaleFlag = 0x80;         // second flag word: the type's images are drawn at full size
constexpr uint32_t kOwnShadowScaleFlag = 0x100;  // the same for the unit's shadows
constexpr int32_t kSmallestBodyZoom = 4;
// Larger than the body's limit, so as the view zooms out shadows disappear before the bodies do.
constexpr int32_t kSmallestShadowZoom = 8;

// Built byte by byte, so image data may lie at odd addresses and reads the same on any host byte
// order.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The bytes of a loaded image set: the resource's size when the set is the cached resource.
size_t setSize(const uint8_t* set, int32_t resourceId) {
    // A size of 0 makes GetSpriteFrame refuse the set, so images whose length cannot be
    // established are not drawn.
    if (!set || resourceId < 0) return 0;
    return GetResourceData(resourceId) == set ? GetResourceDataSize(resourceId) : 0;
}

// The scale step's divisor; 0 when the view is too small for the frame.
int32_t divisorFor(const UNITINFO& u, bool ownScale, int32_t smallestZoom) {
    const int32_t step = int32_t(1) << (u.scaler_adjust + 1 > 20 ? 20 : u.scaler_adjust + 1);
    // With scaler_adjust 0 the step is 2 and the zoom itself is compared with the limit: at zoom 6
    // a body (4) is drawn and a shadow (8) is not. Each further adjust step doubles the zoom
    // needed.
    if (gMapView->zoom * 2 / step < smallestZoom) return 0;
    int32_t d = step;
    if (!ownScale) d >>= 1;
    if (gReducedGraphics) d >>= 1;
    // A divisor halved down to 0 must not be returned as 0, which tells the callers to skip the
    // frame, so it becomes -1.
    return d == 0 ? -1 : d;  // 0 or less draws at quarter scale
}

}  // namespace

bool GetSpriteFrame(const uint8_t* set, size_t size, bool shadowSet, int index, SpriteFrame* frame) {
    const size_t header = shadowSet ? 2 : 4;
    if (!set || size < header || index < 0 || index >= le16(set)) return false;
    // The 32-bit offsets in the table count from the start of the set, not from the end of the
    // table. Both the table entry and the 8-byte frame header are checked against the size before
    // they are read.
    const size_t entry = header + size_t(index) * 4;
    if (entry + 4 > size) return false;
    const uint32_t at = le32(set + entry);
    if (size_t(at) + 8 > size) return false;
    frame->width = int16_t(le16(set + at));
    frame->height = int16_t(le16(set + at + 2));
    frame->hotX = int16_t(le16(set + at + 4));
    frame->hotY = int16_t(le16(set + at + 6));
    frame->rows = set + at + 8;
    // Counts to the end of the whole set, not of this frame, so it bounds reads but does not tell
    // the frame's length.
    frame->rowsSize = size - at - 8;
    return frame->width > 0 && frame->height > 0;
}

bool GetSpriteScreenRect(int16_t x, int16_t y, int16_t height, const SpriteFrame& f, int32_t d,
                         const UnitRect& clip, uint32_t unitFlags) {
    UnitRect r;
    // Right and bottom are inclusive until the screen conversion. With divisor 2, x 100, hot spot
    // 5 and width 10, left is 100 - 10 / 2 = 95 and right 95 + 18 / 2 = 104, one map unit per
    // source pixel; a divisor of 0 or less makes it four.
    if (d <= 0) {
        r.left = x - 4 * f.hotX;
        r.top = y - 4 * f.hotY;
        r.right = r.left + 4 * f.width - 4;
        r.bottom = r.top + 4 * f.height - 4;
    } else {
        r.left = x - (2 * f.hotX) / d;
        r.top = y - (2 * f.hotY) / d;
        r.right = r.left + (2 * f.width - 2) / d;
        r.bottom = r.top + (2 * f.height - 2) / d;
    }
    ProjectRectToScreen(r, height);
    // Ground cover is scaled vertically about its own middle line by a 16.16 factor, so its centre
    // stays in place; the 64-bit product avoids overflow.
    if (unitFlags & kGroundCover) {
        const int32_t m = (r.top + r.bottom) / 2;
        r.top = m + int32_t((int64_t(r.top - m) * gMapView->verticalFactor) / 65536);
        r.bottom = m + int32_t((int64_t(r.bottom - m) * gMapView->verticalFactor) / 65536);
    }
    if (gMapView->scale <= 0) return false;
    const auto toScreenX = [](int32_t v) { return WorldToViewX(*gMapView, v); };
    const auto toScreenY = [](int32_t v) { return WorldToViewY(*gMapView, v); };
    const int32_t left = toScreenX(r.left);
    const int32_t top = toScreenY(r.top);
    // The added 1 turns the inclusive edge into the exclusive one that clipping and the width
    // below rely on.
    const int32_t right = toScreenX(r.right) + 1;
    const int32_t bottom = toScreenY(r.bottom) + 1;
    const int32_t clippedLeft = left > clip.left ? left : clip.left;
    const int32_t clippedTop = top > clip.top ? top : clip.top;
    const int32_t clippedRight = right < clip.right ? right : clip.right;
    const int32_t clippedBottom = bottom < clip.bottom ? bottom : clip.bottom;
    if (clippedLeft >= clippedRight || clippedTop >= clippedBottom) return false;
    int32_t dw = right - left;
    int32_t dh = bottom - top;
    // At least 2, because the source steps below divide by the size minus 1.
    if (dw < 2) dw = 2;
    if (dh < 2) dh = 2;
    SpriteBlitInput& in = gSpriteBlitInput;
    in.sourceWidth = f.width;
    in.sourceHeight = f.height;
    // The 16.16 source step per target pixel comes from the unclipped size, so clipping does not
    // change the scaling. Ten source pixels on ten target pixels give 589824 / 9 + 8 = 65544, just
    // over one.
    in.scale = int32_t((int64_t(f.width) * 65536 - 65536) / (dw - 1)) + 8;
    in.rowStep = int32_t((int64_t(f.height) * 65536 - 65536) / (dh - 1)) + 8;
    // Clipping at the left or top is passed on as target columns and rows to skip, so the visible
    // part begins at the right place in the frame.
    in.skipColumns = clippedLeft - left;
    in.skipRows = clippedTop - top;
    in.rows = clippedBottom - clippedTop;
    in.columns = clippedRight - clippedLeft;
    in.destOffset = clippedTop * int32_t(gBlitTarget.pitch) + clippedLeft;
    return true;
}

bool UNITINFO::intersectsScreenRect(const UnitRect& rect) const {
    // The loop works on copies, so projecting them leaves the unit's stored rectangles unchanged.
    // Their right and bottom count as inside, while those of rect do not, hence the mixed
    // comparisons.
    for (UnitRect r : {shadow_rect, image_rect}) {
        ProjectRectToScreen(r, z);
        if (r.left < rect.right && rect.left <= r.right && r.top < rect.bottom && rect.top <= r.bottom) return true;
    }
    return false;
}

void UNITINFO::drawShadow(int16_t px, int16_t py, int16_t frameIndex, const UnitRect& clip) {
    if ((status & kStatusFrozen) || !IsValidUnitType(unit_type)) return;
    const UnitType& t = type();
    const int32_t d = divisorFor(*this, (type_flags2 & kOwnShadowScaleFlag) != 0, kSmallestShadowZoom);
    SpriteFrame f;
    if (d == 0 || !GetSpriteFrame(t.shadowImages, setSize(t.shadowImages, t.shadowImagesId), true, frameIndex, &f)) {
        return;
    }
    // This call fills the placement in the shared gSpriteBlitInput; the row data is added after
    // it, and the blitter then takes everything from there. Nothing else may place a sprite in
    // between.
    if (!GetSpriteScreenRect(int16_t(px - shadow_offset_x), int16_t(py - shadow_offset_y), z, f, d, clip, flags)) {
        return;
    }
    gSpriteBlitInput.data = f.rows;
    gSpriteBlitInput.dataSize = f.rowsSize;
    gSpriteBlitInput.rowTableOffset = 0;
    blitRleScaledShadow();
}

void UNITINFO::drawOwnShadow(const UnitRect& clip) { drawShadow(x, y, image_index, clip); }

// imageType picks the images and may differ from the unit's own type, as for the stasis bubble and
// the smoke; scale adjustment, height, flags and team still come from this unit.
void UNITINFO::drawImage(int16_t px, int16_t py, int16_t frameIndex, const UnitRect& clip, int32_t imageType) {
    if (!IsValidUnitType(imageType)) return;
    const UnitType& t = gUnitTypes[imageType];
    const int32_t d = divisorFor(*this, (t.flags2 & kOwnScaleFlag) != 0, kSmallestBodyZoom);
    SpriteFrame f;
    if (d == 0 || !GetSpriteFrame(t.images, setSize(t.images, t.imagesId), false, frameIndex, &f)) return;
    if (!GetSpriteScreenRect(px, py, z, f, d, clip, flags)) return;
    gSpriteBlitInput.data = f.rows;
    gSpriteBlitInput.dataSize = f.rowsSize;
    gSpriteBlitInput.rowTableOffset = 0;
    gSpriteBlitInput.colorTable = GetImageColorTable(imageType, team, gShowTeamColors != 0);
    if (!gSpriteBlitInput.colorTable) return;
    if (t.effectImages) {
        blitRleScaledAlpha();
    } else {
        blitRleScaled();
    }
}

void UNITINFO::drawInRect(const UnitRect& clip) {
    // Painted back to front: shadow, body, turret, then bubble or smoke, so each later part covers
    // the earlier ones. A frozen unit shows the bubble in place of smoke.
    drawShadow(x, y, image_index, clip);
    drawImage(x, y, image_index, clip, unit_type);
    if (flags & (kTurretSprite | kSpinningTurret)) {
        drawImage(int16_t(x + turret_offset_x), int16_t(y + turret_offset_y), turret_image_index, clip, unit_type);
    }
    if (status & kStatusFrozen) {
        drawImage(x, y, 0, clip, kStasisBubble);
    } else if (showing_damage) {
        drawImage(int16_t(x + damage_offset_x), int16_t(y + damage_offset_y), damage_index, clip, kSmokeTrail);
    }
}

// Draws neither shadow nor smoke, and unlike drawInRect leaves out the turret of a frozen unit.
void UNITINFO::drawAt(const UnitRect& clip) {
    drawImage(x, y, image_index, clip, unit_type);
    if (status & kStatusFrozen) {
        drawImage(x, y, 0, clip, kStasisBubble);
    } else if (flags & (kTurretSprite | kSpinningTurret)) {
        drawImage(int16_t(x + turret_offset_x), int16_t(y + turret_offset_y), turret_image_index, clip, unit_type);
    }
}
