/** @file watereffect.h The moving water waves of the main map view: a 6 x 6 pattern of
 *  corner heights that travels across the visible water, four steps a second, turning back
 *  at the map's edges and starting again at the view's edge in a nearby direction when it
 *  leaves the view. Only corners whose four squares are all water move, and what it raises
 *  it puts back. SetMapView starts and stops it with the zoom, the game input steps it,
 *  the game's end clears it. Main thread. */
#pragma once
#include <cstdint>

constexpr int kWaveDirections = 6;
constexpr int kWaveSize = 6;
/** The pattern of each direction, [direction][x offset][y offset]. */
extern const int8_t kWavePatterns[kWaveDirections][kWaveSize][kWaveSize];
/** The squares a step of each direction moves (x, y). */
extern const int8_t kWaveVelocity[kWaveDirections][2];

/** A rectangle of vertex coordinates, all four included. */
struct WaveWindow {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WaterEffect {
    uint8_t active = 0;
    int32_t enabled = 1;
    int32_t direction = 0;
    int32_t velocityX = 0, velocityY = 0;
    int32_t positionX = 0, positionY = 0;
    int32_t subSquare[4] = {};
    int32_t intensity = 0;
    int32_t size = 2;
    int32_t rate = 4;
    int32_t delay = 0;
    uint8_t heightsAltered = 0;
    uint32_t stamp = 0;
    WaveWindow window;
    WaveWindow drawn;
    int8_t pattern[kWaveSize][kWaveSize] = {};
    /** The heights the last step replaced, by place in the drawn window, and which. */
    int16_t savedHeights[kWaveSize][kWaveSize] = {};
    uint8_t saved[kWaveSize][kWaveSize] = {};

    /** Program start: enabled, inactive, direction 0, the size and rate of a wave. */
    void reset();
    /** A new wave at the visible view's edge (or the quarter it crosses first). */
    void start();
    /** At most every delay milliseconds: the wave moves one step and raises the water
     *  corners under it. */
    void step();
    /** Puts back the heights the last step raised and redraws them. */
    void clear();
};
extern WaterEffect gWaterEffect;

/** The direction turned by r - 1 steps (r 0 to 2), within 0 to 5. */
int32_t TurnWaveDirection(int32_t direction, int32_t r);
/** Where a wave of the direction starts in the visible squares (left, top, right, bottom),
 *  from two draws of the cosmetic generator: on the edge or in the quarter it crosses first. */
void WaveStartVertex(int32_t direction, const WaveWindow& visible, int32_t drawX, int32_t drawY, int32_t* x,
                     int32_t* y);
/** One coordinate's turn at the map's edges (at or within 3 of 0 or of size). */
void ReflectWave(int32_t size, int32_t* position, int32_t* velocity);
/** The game's end: the raised heights put back and the wave stopped. */
void ClearWaterEffect();
/** Whether the four squares round the vertex are all water. */
bool IsWaterVertex(int32_t x, int32_t y);
