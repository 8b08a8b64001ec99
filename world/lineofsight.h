/** @file lineofsight.h The line-of-sight scan: every square of a disc around a centre is
 *  walked along straight rays from the centre, and a visitor gets each square with the
 *  steepest ground slope seen so far on its ray and the slope to a point standing on it.
 *  The rays are precomputed once in a tree that grows ring by ring. Coverage maps, the
 *  path generator's attack goals and the computer player's maps are visitors. Main thread
 *  only; a visitor must not start a scan from inside visitSquare. */
#pragma once
#include <cstdint>

/** The smallest slope a ray starts with (the smallest 32-bit value plus one). */
constexpr int32_t kLowestSlope = -2147483647;
/** Height of the eye and of the point seen above a square's ground. */
constexpr int32_t kEyeHeight = 20;
/** Largest radius the ring test supports. */
constexpr int kMaxScanRadius = 128;

/** Base of every square visitor. */
class LineOfSightClass {
public:
    virtual ~LineOfSightClass() = default;
    /** One visited square (packed x low, y high) with the slopes in 16.16 fixed point; the
     *  square is in sight when slope is at least highestSlope. */
    virtual void visitSquare(uint32_t square, int32_t highestSlope, int32_t slope) = 0;
    /** Visits the centre and every on-map square within the radius exactly once. */
    void scan(uint32_t centre, int radius, bool useHeights);
};
