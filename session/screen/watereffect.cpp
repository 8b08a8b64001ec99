// The moving water waves of the main map view.
#include "session/screen/watereffect.h"

#include <algorithm>

#include "core/localrandom.h"
#include "core/ticks.h"
#include "session/mapview/mapterrain.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/mapview.h"
#include "world/neighbours.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unittype.h"

// Indexed by direction, then x offset, then y offset, in the order step() reads it. The entries
// are scaled by the intensity before they become corner heights.
const int8_t kWavePatterns[kWaveDirections][kWaveSize][kWaveSize] = {
    {{0, -5, -5, -5, -5, 0}, {-5, -5, -5, -5, -5, -5}, {0, 0, 0, 0, 0, 0}, {5, 5, 5, 5, 5, 5}, {5, 10, 10, 10, 10, 5},
     {0, 5, 5, 5, 5, 0}},
    {{0, 0, -5, -5, 0, 0}, {5, 0, 0, -5, -5, 0}, {10, 5, 0, 0, -5, -5}, {10, 10, 5, 0, 0, -5}, {5, 10, 10, 5, 0, 0},
     {0, 5, 10, 10, 5, 0}},
    {{5, 5, 5, 0, -5, 0}, {5, 10, 5, 0, -5, 0}, {5, 10, 5, 0, -5, 0}, {5, 10, 5, 0, -5, 0}, {5, 10, 5, 0, -5, 0},
     {5, 5, 5, 0, -5, 0}},
    {{0, 5, 10, 10, 5, 0}, {5, 10, 10, 5, 0, 0}, {10, 10, 5, 0, 0, -5}, {10, 5, 0, 0, -5, -5}, {5, 0, 0, -5, -5, 0},
     {0, 0, -5, -5, 0, 0}},
    {{0, 5, 5, 5, 5, 0}, {5, 10, 10, 10, 10, 5}, {5, 5, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 0}, {-5, -5, -5, -5, -5, -5},
     {0, -5, -5, -5, -5, 0}},
    {{0, 5, 10, 10, 5, 0}, {-5, 0, 5, 10, 10, 5}, {-5, -5, 0, 5, 10, 10}, {-5, -10, -5, 0, 5, 10},
     {0, -5, -10, -5, 0, 5}, {0, 0, -5, -5, -5, 0}},
};
// The x and y movement per step, in vertices; the order must match the directions of
// kWavePatterns.
const int8_t kWaveVelocity[kWaveDirections][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

WaterEffect gWaterEffect;

namespace {

constexpr int32_t kSquare = 64;
constexpr int32_t kFirstStepDelayMs = 3000;
// Steps per second: 1000 / 4 gives 250 ms between steps.
constexpr int32_t kWaveRate = 4;
// The window runs from 2 before the position to 3 after it, six vertices a side like the patterns.
constexpr int32_t kWaveExtent = 2;
constexpr int32_t kReflectMargin = 3;

WaveWindow visibleSquares() {
    return WaveWindow{gMainView.squareLeft, gMainView.squareTop, gMainView.squareRight, gMainView.squareBottom};
}

// Edges are inclusive, so windows sharing a single column still meet. The result is written even
// when false is returned.
bool intersect(const WaveWindow& a, const WaveWindow& b, WaveWindow* out) {
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    return out->left <= out->right && out->top <= out->bottom;
}

// A row has one more vertex than the map has squares: on a map 112 wide, y 2 and x 5 is entry 2 *
// 113 + 5 = 231. Callers check vertexOnMap first.
int16_t& cornerHeight(int32_t x, int32_t y) { return gCornerHeights[size_t(y) * size_t(gMapWidth + 1) + size_t(x)]; }
bool vertexOnMap(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x <= gMapWidth && y <= gMapHeight &&
           gCornerHeights.size() >= size_t(gMapWidth + 1) * size_t(gMapHeight + 1);
}

/** The wave's window round its position, inside the map's inner vertices. */
WaveWindow windowAt(int32_t x, int32_t y) {
    // Near the map's edge the window shrinks instead of shifting: position 1 gives 1 to 4.
    return WaveWindow{std::max(x - kWaveExtent, 1), std::max(y - kWaveExtent, 1),
                      std::min(x + kWaveExtent + 1, gMapWidth - 1), std::min(y + kWaveExtent + 1, gMapHeight - 1)};
}

/** Sea units on the window's squares take the water's new height. */
void reseatSeaUnits(const WaveWindow& w) {
    for (int32_t y = w.top; y <= w.bottom; ++y)
        for (int32_t x = w.left; x <= w.right; ++x)
            for (ListNode* n = gUnitsBySquare.firstUnitAt(int16_t(x), int16_t(y)); n; n = n->nextNode()) {
                auto* u = n->item.as<UNITINFO>();
                if (u && (u->flags & kMobileSeaUnit)) {
                    // A move by nothing makes the unit take its place again at the new height. The
                    // break leaves the square after its first sea unit.
                    u->moveBy(0, 0);
                    break;
                }
            }
}

/** The window's squares and their neighbours redrawn. */
void redraw(const WaveWindow& w) {
    // A vertex is a corner of the squares on both sides of it, so the area starts one square
    // early: left 10 gives pixel 9 * 64 = 576.
    const Rect pixels{(w.left - 1) * kSquare, (w.top - 1) * kSquare, (w.right + 1) * kSquare, (w.bottom + 1) * kSquare};
    DrawMapTiles(pixels, false);
    InvalidateMapArea(UnitRect{pixels.left, pixels.top, pixels.right, pixels.bottom}, 0);
}

}  // namespace

int32_t TurnWaveDirection(int32_t direction, int32_t r) {
    // Draws 0, 1 and 2 turn by one back, none or one on. Adding kWaveDirections before the second
    // remainder keeps the result in range: direction 0 with draw 0 gives -1, then 5.
    return ((direction + r - 1) % kWaveDirections + kWaveDirections) % kWaveDirections;
}

void WaveStartVertex(int32_t direction, const WaveWindow& v, int32_t drawX, int32_t drawY, int32_t* x, int32_t* y) {
    // Each direction starts on the side its velocity leads away from, so the wave crosses the
    // view: direction 0 moves down and starts at the top.
    const int32_t mx = (v.left + v.right) / 2, my = (v.top + v.bottom) / 2;
    // Both ends can be picked, and draw must not be negative: 10 to 14 with draw 7 gives 10 + 7 %
    // 5 = 12. An empty range gives lo.
    const auto pick = [](int32_t lo, int32_t hi, int32_t draw) { return hi > lo ? lo + draw % (hi - lo + 1) : lo; };
    switch (direction) {
        case 0: *x = pick(v.left, v.right, drawX), *y = v.top; break;
        case 1: *x = pick(mx, v.right, drawX), *y = pick(v.top, my, drawY); break;
        case 2: *x = v.right, *y = pick(v.top, v.bottom, drawY); break;
        case 3: *x = pick(mx, v.right, drawX), *y = pick(my, v.bottom, drawY); break;
        case 4: *x = pick(v.left, v.right, drawX), *y = v.bottom; break;
        default: *x = pick(v.left, mx, drawX), *y = pick(my, v.bottom, drawY); break;
    }
}

// Called after the move. A wave arriving at 3 with velocity -1 turns to 1 and is put at 5. Only
// the velocity turns; the pattern stays as start() copied it.
void ReflectWave(int32_t size, int32_t* position, int32_t* velocity) {
    if (*position <= kReflectMargin) {
        *velocity = -*velocity;
        *position += 2 * *velocity;
    }
    if (*position >= size - kReflectMargin) {
        *velocity = -*velocity;
        *position += 2 * *velocity;
    }
}

bool IsWaterVertex(int32_t x, int32_t y) {
    // A vertex is shared by four squares, and all must be water, so the wave does not bend the
    // shore.
    for (int32_t dy = -1; dy <= 0; ++dy)
        for (int32_t dx = -1; dx <= 0; ++dx)
            if (GetEffectiveTerrain(x + dx, y + dy) != kTerrainWater) return false;
    return true;
}

// Forgets the saved heights without putting them back, so clear() has to run first if a wave is on
// the map.
void WaterEffect::reset() {
    *this = WaterEffect{};
    enabled = 1;
    size = kWaveExtent;
    rate = kWaveRate;
}

void WaterEffect::start() {
    // Must come first, while the old window and saved heights still describe what is on the map.
    clear();
    stamp = 0;
    active = 0;
    direction = TurnWaveDirection(direction, LocalRandom() % 3);
    const int32_t drawX = LocalRandom(), drawY = LocalRandom();
    WaveStartVertex(direction, visibleSquares(), drawX, drawY, &positionX, &positionY);
    for (int i = 0; i < kWaveSize; ++i)
        for (int j = 0; j < kWaveSize; ++j) pattern[i][j] = kWavePatterns[direction][i][j];
    velocityX = kWaveVelocity[direction][0];
    velocityY = kWaveVelocity[direction][1];
    window = windowAt(positionX, positionY);
    active = 1;
    // The new wave raises nothing yet; the first step() to act comes after this longer wait.
    delay = kFirstStepDelayMs;
    stamp = GetTicks();
}

void WaterEffect::step() {
    if (TicksSince(stamp) < uint32_t(delay)) return;
    stamp = GetTicks();
    // The max keeps a rate of 0 from dividing by zero.
    delay = 1000 / std::max(rate, 1);
    // The old heights go back before the window moves; otherwise the wave's own heights would be
    // saved as the water's.
    clear();
    positionX += velocityX;
    positionY += velocityY;
    ReflectWave(gMapWidth, &positionX, &velocityX);
    ReflectWave(gMapHeight, &positionY, &velocityY);
    window = windowAt(positionX, positionY);
    // The saved heights are indexed from this corner, which clear() needs to find their vertices
    // again.
    drawn = window;
    WaveWindow part;
    // The wave has left the view, so a new one is set up and nothing is raised in this step.
    if (!intersect(window, visibleSquares(), &part)) {
        start();
        return;
    }
    for (int32_t vy = part.top; vy <= part.bottom; ++vy)
        for (int32_t vx = part.left; vx <= part.right; ++vx) {
            const int32_t i = vx - part.left, j = vy - part.top;
            const int32_t wi = vx - drawn.left, wj = vy - drawn.top;
            if (i >= kWaveSize || j >= kWaveSize || wi >= kWaveSize || wj >= kWaveSize) continue;
            if (!vertexOnMap(vx, vy) || !IsWaterVertex(vx, vy)) continue;
            int16_t& h = cornerHeight(vx, vy);
            // Saved before the overwrite below, which replaces the height instead of adding to it.
            // An entry of 10 at intensity 2 gives 20 / 3 = 6.
            savedHeights[wi][wj] = h;
            saved[wi][wj] = 1;
            h = int16_t(pattern[i][j] * intensity / 3);
            heightsAltered = 1;
        }
    // With no water vertex in the visible part, nothing changed and no redraw is needed.
    if (!heightsAltered) return;
    reseatSeaUnits(window);
    redraw(window);
}

void WaterEffect::clear() {
    // Makes a repeated call harmless, such as start() from step(), which has already cleared.
    if (!heightsAltered) return;
    for (int32_t wi = 0; wi < kWaveSize; ++wi)
        for (int32_t wj = 0; wj < kWaveSize; ++wj) {
            if (!saved[wi][wj]) continue;
            saved[wi][wj] = 0;
            const int32_t x = drawn.left + wi, y = drawn.top + wj;
            // Checked again, so a saved vertex that is no longer on the map is dropped, not
            // written.
            if (vertexOnMap(x, y)) cornerHeight(x, y) = savedHeights[wi][wj];
        }
    heightsAltered = 0;
    // Follows the restored heights, so the units settle on them. The whole window is reseated, but
    // only its visible part is redrawn.
    reseatSeaUnits(drawn);
    WaveWindow part;
    if (intersect(drawn, visibleSquares(), &part)) redraw(part);
}

void ClearWaterEffect() {
    // Puts the water heights back before the wave is marked inactive; its direction stays for the
    // next start() to turn from.
    gWaterEffect.clear();
    gWaterEffect.active = 0;
}
