// Unit-type sprites for the interface.
#include "ui/unitsprites.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "VRK/blit.h"
#include "VRK/font.h"
#include "VRK/memory.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/unit.h"
#include "world/unitdraw.h"
#include "world/unithelpers.h"
#include "world/unittype.h"

namespace {

constexpr int kSpriteFactorReduced = 2;  // reduced graphics halve every set

/** The reduced sets installed as cached resource data, by resource id: the block and its
 *  size, so a later load knows the cached set is already halved (a reloaded full set is a
 *  new block of another size). */
struct ReducedSet {
    const void* data = nullptr;
    uint32_t size = 0;
};
std::array<ReducedSet, kResourceIdCount> gReducedSets;

/** The cached set of a resource id, halved first when the graphics are reduced. */
uint8_t* loadSet(int32_t id, bool shadow) {
    if (id < 0 || id >= kResourceIdCount) return nullptr;
    auto* data = static_cast<uint8_t*>(GetResourceData(id));
    if (!data || !gReducedGraphics) return data;
    const uint32_t size = GetResourceDataSize(id);
    if (gReducedSets[id].data == data && gReducedSets[id].size == size) return data;
    size_t halfSize = 0;
    std::unique_ptr<uint8_t[]> half(ScaleSpriteSet(data, size, &halfSize, shadow, kSpriteFactorReduced));
    if (!half) return data;  // a malformed set stays as it is; the drawing checks it again
    void* block = memAlloc(halfSize);
    if (!block) return data;
    std::memcpy(block, half.get(), halfSize);
    ReplaceResourceData(id, block, uint32_t(halfSize));
    gReducedSets[id] = ReducedSet{block, uint32_t(halfSize)};
    return static_cast<uint8_t*>(GetResourceData(id));
}

}  // namespace

void LoadUnitSprites(UnitType& row, int32_t unitType) {
    if (row.images) return;
    const UnitType& ids = IsValidUnitType(unitType) ? gUnitTypeTemplates[unitType] : row;
    row.images = loadSet(ids.imagesId, false);
    row.shadowImages = loadSet(ids.shadowImagesId, true);
    row.effectImages = loadSet(ids.effectImagesId, false);
}

namespace {

constexpr int32_t kIconBox = 32;           // the menus' icon box, in pixels
constexpr int32_t kIconHalf = kIconBox / 2;
constexpr int32_t kIconDivisor = 2;        // the sprite blitter's one-to-one divisor
constexpr int32_t kIconScale = 65536;      // 16.16: one map pixel per target pixel
constexpr uint32_t kOwnIconScaleFlag = 0x80;  // second flag word: the icon is not halved
constexpr int32_t kRowNameGap = 35;        // a menu row's name starts this far right of its icon

/** A reduced copy of a type's body set per reduction level, made once. */
struct ReducedIconSet {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};
std::array<std::array<ReducedIconSet, kMaxSpriteReduction + 1>, kUnitTypeCount> gIconSets;

/** The type's body set reduced by 2 to the power of level (level 0: the cached set). */
bool iconSet(int32_t type, int32_t level, const uint8_t** set, size_t* size) {
    const int32_t id = gUnitTypes[type].imagesId;
    if (id < 0 || id >= kResourceIdCount) return false;
    if (level == 0) {
        *set = static_cast<const uint8_t*>(GetResourceData(id));
        *size = GetResourceDataSize(id);
        return *set != nullptr;
    }
    ReducedIconSet& slot = gIconSets[type][level];
    if (!slot.data) {
        const auto* full = static_cast<const uint8_t*>(GetResourceData(id));
        if (!full) return false;
        slot.data.reset(ScaleSpriteSet(full, GetResourceDataSize(id), &slot.size, false, 1 << level));
        if (!slot.data) return false;
    }
    *set = slot.data.get();
    *size = slot.size;
    return true;
}

}  // namespace

void DrawSpriteFrameToBuffer(const SpriteFrameRequest& request) {
    if (!IsValidUnitType(request.type) || !request.pixels || request.pitch <= 0) return;
    const int32_t level = std::clamp<int32_t>(request.level, 0, kMaxSpriteReduction);
    const uint8_t* set = nullptr;
    size_t size = 0;
    SpriteFrame frame;
    if (!iconSet(request.type, level, &set, &size) || !GetSpriteFrame(set, size, false, request.frame, &frame)) return;
    Rect clip;
    if (!IntersectRects(clip, request.box, SurfaceBounds(request.pixels, request.box))) return;
    const uint16_t* colours = GetImageColorTable(request.type, request.team, true);
    if (!colours) return;
    // The icon view: map pixels are target pixels.
    MapViewState* const savedView = gMapView;
    MapViewState iconView;
    const BlitTarget savedTarget = gBlitTarget;
    iconView.scale = kIconScale;
    gMapView = &iconView;
    gBlitTarget.pixels = request.pixels;
    gBlitTarget.pitch = uint16_t(request.pitch);
    const UnitRect unitClip{clip.left, clip.top, clip.right, clip.bottom};
    if (GetSpriteScreenRect(int16_t(request.centreX), int16_t(request.centreY), 0, frame, kIconDivisor, unitClip,
                            request.flags)) {
        gSpriteBlitInput.data = frame.rows;
        gSpriteBlitInput.dataSize = frame.rowsSize;
        gSpriteBlitInput.rowTableOffset = 0;
        gSpriteBlitInput.colorTable = colours;
        blitRleScaled();
    }
    gMapView = savedView;
    gBlitTarget = savedTarget;
}

void DrawUnitTypeSprite(Pixel* pixels, int32_t pitch, int32_t type, int32_t team, int32_t centreX, int32_t centreY) {
    if (!IsValidUnitType(type)) return;
    const UnitType& row = gUnitTypes[type];
    int32_t level = (row.flags & kBuilding) ? 2 : 1;
    if (!(row.flags2 & kOwnIconScaleFlag)) level >>= 1;
    SpriteFrameRequest request;
    request.level = level;
    request.team = team;
    request.type = type;
    request.frame = 0;
    request.pixels = pixels;
    request.pitch = pitch;
    request.box = Rect{centreX - kIconHalf, centreY - kIconHalf, centreX + kIconHalf, centreY + kIconHalf};
    request.centreX = centreX;
    request.centreY = centreY;
    request.flags = row.flags & kAlienClanUnit;
    DrawSpriteFrameToBuffer(request);
    if (row.flags & (kTurretSprite | kSpinningTurret)) {
        request.frame = row.animationByte(kAnimBodyCount);
        request.centreX = centreX + (row.turretOffsetX(0) >> (level + 1));
        request.centreY = centreY + (row.turretOffsetY(0) >> (level + 1));
        DrawSpriteFrameToBuffer(request);
    }
}

void DrawUnitTypeRow(Pixel* pixels, int32_t pitch, int32_t type, int32_t x, int32_t y, int32_t width,
                     uint32_t colour) {
    if (!IsValidUnitType(type)) return;
    DrawUnitTypeSprite(pixels, pitch, type, gLocalTeam, x + kIconHalf, y + kIconHalf);
    DrawTextInBox(pixels, pitch, gUnitTypes[type].singularName, x + kRowNameGap, y, width - kRowNameGap, kIconBox,
                  colour, false, true);
}

void DrawNumberRight(Pixel* pixels, int32_t value, int32_t width, int32_t pitch, uint32_t colour) {
    if (!pixels || !gTextToBuffer || width <= 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%i", int(value));
    const int32_t start = std::min<int32_t>(width, gTextWidth(text));
    const int32_t height = gTextHeight() + ((colour & kTextColorShadowFlag) ? 1 : 0);
    // One line in a box of its own, which cuts it to the surface.
    DrawTextInBox(pixels - start, pitch, text, 0, 0, start, height, colour, false, false);
}

