/** @file floodfill.h The one flood fill of the program: a span fill over any grid kept as
 *  columns. Subclasses say which squares may be filled and how a filled run is marked; the
 *  building-site search, the continent numbering and the path search's reachability marking
 *  derive from it. Squares are packed: x in the low 16 bits, y in the high 16 bits; a run
 *  is a vertical span of rows within one column. Main thread only. */
#pragma once
#include <cstdint>

/** Packs a square into one value: x low, y high. */
constexpr uint32_t PackSquare(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }
constexpr int SquareX(uint32_t square) { return int16_t(square & 0xFFFF); }
constexpr int SquareY(uint32_t square) { return int16_t(square >> 16); }

class QELFloodFill {
public:
    /** A fill clipped to the rectangle (right and bottom exclusive); connectivity non-zero
     *  also joins diagonal neighbours. */
    QELFloodFill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t connectivity);
    virtual ~QELFloodFill() = default;

    /** Fills from the seed (expected fillable) and gives the number of squares filled; the
     *  bounding box of the fill is left in minX..maxX, minY..maxY (max exclusive). */
    int16_t fill(uint32_t seed);

    /** Going up from the square while above the limit and the square above is fillable:
     *  the run's first row. */
    virtual int findRunStart(uint32_t square, int limit) = 0;
    /** Going down while below the limit and the square is fillable: the row after the run. */
    virtual int findRunEnd(uint32_t square, int limit) = 0;
    /** Going down while below the limit and the square is not fillable: the first fillable
     *  row, or the limit. */
    virtual int skipBlocked(uint32_t square, int limit) = 0;
    /** Marks rows from..to - 1 of the square's column filled; they are no longer fillable. */
    virtual void markRun(uint32_t square, int from, int to) = 0;

    uint8_t connectivity;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t left, top, right, bottom;
    int16_t count = 0;
};
