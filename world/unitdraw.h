/** @file unitdraw.h Unit names and marks, the training level, the drawing of a unit on the
 *  map view (shadow, body, turret, stasis bubble, damage smoke: each frame scaled, lifted to
 *  the unit's height, clipped and handed to the sprite blitters), and the frame-by-frame
 *  changes that only the drawing sees (damage smoke and burning out, the turret spin).
 *  These are UNITINFO methods (unit.h); the map drawing, the interface panels, the computer
 *  player and the per-unit step call them, on the thread that draws the map. */
#pragma once
#include <cstdint>
#include <string>

struct UnitRect;

class UNITINFO;

/** The Roman numeral of a mark (1 to 3999); empty for 0 or less. */
std::string RomanNumeral(int value);
/** The unit's upgrade mark: 1 plus one per 20 percentage points its base values stand above
 *  the alien catalogue's base values of its type, summed over the upgradeable attributes
 *  that are above 0 in both. */
int16_t UnitUpgradeMark(const UNITINFO& unit);

/** One sprite frame as the drawing reads it: size, hot spot and its encoded rows. */
struct SpriteFrame {
    int16_t width = 0;
    int16_t height = 0;
    int16_t hotX = 0;
    int16_t hotY = 0;
    const uint8_t* rows = nullptr;  ///< the row table, then the rows
    size_t rowsSize = 0;            ///< bytes readable from rows
};

/** Frame `index` of an image set (body sets have a palette word after the count, shadow
 *  sets none); false when the set of `size` bytes does not hold it. */
bool GetSpriteFrame(const uint8_t* set, size_t size, bool shadowSet, int index, SpriteFrame* frame);
/** Where a frame drawn at a map position, height and scale divisor lands on the target,
 *  clipped (right and bottom exclusive); true and the sprite-blit input's placement filled
 *  when anything is left to draw. */
bool GetSpriteScreenRect(int16_t x, int16_t y, int16_t height, const SpriteFrame& frame, int32_t divisor,
                         const UnitRect& clip, uint32_t unitFlags);
