/** @file cursors.h The game's 28 mouse cursors, drawn by the library's software cursor: the
 *  pictures loaded at start-up (a picture more than twice as tall as wide is a strip of
 *  frames animated at 200 ms), the current cursor switched by number, the target's hit bar
 *  painted into the attack cursor, and the scroll direction of each screen-edge strip.
 *  Main thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "VRK/pixel.h"
#include "core/resourceids.h"

class UNITINFO;

/** One cursor: its frames stacked in one block of 16-bit pixels. */
struct CursorImage {
    int32_t width = 0;
    int32_t frameHeight = 0;
    int32_t hotX = 0;  ///< the picture's own offsets
    int32_t hotY = 0;
    int16_t frames = 0;
    std::unique_ptr<Pixel[]> pixels;  ///< width x (frames x frameHeight); null when absent
};
extern CursorImage gCursors[kCursorCount];

/** Cursor numbers the code names. */
enum CursorNumber : int {
    kCursorCredits = 0,
    kCursorPointer = 1,
    kCursorScrollNorth = 2,  ///< 2 to 9: north, north-east, ... north-west
    kCursorScrollNorthWest = 9,
    kCursorRepair = 10,
    kCursorTakeIn = 11,
    kCursorOwnUnit = 12,
    kCursorFire = 13,
    kCursorAttack = 14,  ///< carries the target's hit bar
    kCursorMove = 15,
    kCursorNoOrder = 16,
    kCursorPlannedMove = 17,
    kCursorPlace = 19,
    kCursorRemoveSite = 24,
    kCursorClearRubble = 25,
    kCursorAttackImpossible = 26,
    kCursorNone = kCursorCount,  ///< the current number after loading
};
/** Milliseconds per frame of an animated cursor. */
constexpr uint32_t kCursorFrameMs = 200;
/** The attack cursor's hit bar: its place in every frame and its size. */
constexpr int32_t kCursorBarX = 2;
constexpr int32_t kCursorBarY = 32;
constexpr int32_t kCursorBarLength = 35;
constexpr int32_t kCursorBarHeight = 3;

/** Converts the 28 cursor pictures to 16-bit pixels (the previous ones freed): size from
 *  the picture, hot spot from its offsets; a picture more than twice as tall as wide is
 *  height / width frames. An absent picture leaves its cursor without pixels. The current
 *  number becomes kCursorNone. */
void LoadCursors();
/** Makes cursor n current: nothing when it already is; the library's cursor changes only
 *  when the cursor has pixels (static, or animated at 200 ms per frame). */
void SetCursorShape(int n);
/** The current cursor number. */
int GetCursorShape();
/** Paints the hit bar of the target into cursor n: its hits and shield, what one shot of
 *  the attacker would take off, out of its maximum; without a target the bar is blanked. */
void DrawProgressCursor(const UNITINFO* attacker, const UNITINFO* target, int n);
/** Paints the bar into every frame of cursor n (3 rows at (2, 32)): green for what stays,
 *  red for what the loss takes, the rest of the 35 pixels transparent; both lengths kept
 *  within the bar. Maximum 0 blanks it. Only a cursor at least 37 wide with frames at
 *  least 35 high carries a bar. Then the cursor is redrawn. */
void DrawCursorBar(int32_t value, int32_t loss, int32_t maximum, int n);
/** The scroll cursor of a screen-edge strip region (2 north ... 9 north-west); 1 for any
 *  other region. */
int EdgeScrollClass(int region);
