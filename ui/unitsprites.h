/** @file unitsprites.h Unit-type sprites for the interface: each type's three sprite sets
 *  loaded into its working row (halved when the graphics are reduced), and the unit-type
 *  icons, rows and numbers of the menus, drawn through the map's sprite blitter into any
 *  pixel buffer. Every routine writes only inside the surface its target lies in. Main
 *  thread. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"

struct UnitType;

/** Loads the unit type's three sprite sets into its working row from the resource cache,
 *  unless its unit set is loaded; with reduced graphics each set is halved and the half
 *  installed as the resource's cached data, so later loads find it. */
void LoadUnitSprites(UnitType& row, int32_t unitType);

/** One unit-type icon to draw: the set reduced by 2 to the power of level, the team's
 *  colours, the frame, the target pixels and pitch, the clip box (right and bottom
 *  exclusive, in target pixels) and the point where the frame's hot spot lands. */
struct SpriteFrameRequest {
    int32_t level = 0;
    int32_t team = 0;
    int32_t type = 0;
    int32_t frame = 0;
    Pixel* pixels = nullptr;
    int32_t pitch = 0;
    Rect box;
    int32_t centreX = 0;
    int32_t centreY = 0;
    uint32_t flags = 0;  ///< unit flags passed on to the blitter (the alien-clan bit)
};
/** Highest reduction level of the icon cache. */
constexpr int32_t kMaxSpriteReduction = 2;
/** Draws one frame of a unit type as an icon (the reduced set made and cached once). */
void DrawSpriteFrameToBuffer(const SpriteFrameRequest& request);
/** The type's base frame (and its turret) in the 32 x 32 box centred at the point. */
void DrawUnitTypeSprite(Pixel* pixels, int32_t pitch, int32_t type, int32_t team, int32_t centreX, int32_t centreY);
/** A menu row: the local team's icon of the type at (x, y) and its name beside it. */
void DrawUnitTypeRow(Pixel* pixels, int32_t pitch, int32_t type, int32_t x, int32_t y, int32_t width,
                     uint32_t colour);
/** The value ("%i") in the current font ending at the given pixel, starting at most width
 *  pixels before it. */
void DrawNumberRight(Pixel* pixels, int32_t value, int32_t width, int32_t pitch, uint32_t colour);

