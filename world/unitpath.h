/** @file unitpath.h The paths that units walk. A unit holds its current path in `path` and
 *  further legs in `waypoints`; the order handlers ask the path to advance the unit one
 *  step, the map view asks the selected unit's path to draw itself, and the multiplayer
 *  code copies and appends a ground path's steps. GroundPath is a list of single-square
 *  steps built by the path search; paths are saved with their unit. Main thread only. */
#pragma once
#include <cstdint>

#include "core/arrays.h"
#include "world/floodfill.h"
#include "core/registry.h"
#include "VRK/pixel.h"

class UNITINFO;

/** Where the selected unit's path is drawn: the map view's pixels and geometry, filled by
 *  the map view when it draws. */
struct PathDrawView {
    Pixel* pixels = nullptr;   ///< the view's top-left pixel
    int pitch = 0;             ///< pixels per row
    int32_t clipLeft = 0;      ///< the drawable rectangle in view pixels, inclusive
    int32_t clipTop = 0;
    int32_t clipRight = -1;
    int32_t clipBottom = -1;
    int32_t mapLeft = 0;       ///< the part of the map shown, in map pixels
    int32_t mapTop = 0;
    int32_t mapRight = 0;
    int32_t mapBottom = 0;
    int32_t scale = 0x10000;   ///< 16.16: map pixels per view pixel
    Pixel pathColour = 0;      ///< steps reached this turn
    Pixel turnEndColour = 0;   ///< steps of later turns
};

/** Class ids registered for the path kinds. */
extern uint16_t gAirPathClassId;
extern uint16_t gBuilderPathClassId;
extern uint16_t gGroundPathClassId;

/** Flight length units: 1/400 pixel, 25,600 to a square. */
constexpr int32_t kFlightUnitsPerPixel = 400;
constexpr int32_t kFlightUnitsPerSquare = 25600;

/** The direction 0-7 of a step from the signs of its offsets. */
uint8_t GetStepDirection(int dx, int dy);

/** Base of the path kinds. Squares are packed: x in the low, y in the high 16 bits. */
class UnitPath : public TextFileObject {
public:
    UnitPath() = default;
    ~UnitPath() override = default;

    /** The square where the unit will stand when this turn's movement points are spent. */
    virtual uint32_t getTurnEndSquare(const UNITINFO* unit) const;
    /** The square a few steps ahead of the given square. */
    virtual uint32_t getPointAhead(uint32_t square) const { return square; }
    /** Whether the offset from the unit's square lies on the rest of the path. */
    virtual bool containsPoint(int dx, int dy) const;
    /** Stops the unit at the square it is entering. */
    virtual void cancelMove(UNITINFO* unit) { (void)unit; }
    /** Total cost of the rest of the path. */
    virtual uint16_t getMoveCost(const UNITINFO* unit) const;
    /** Starts (ground) or flies (air) the unit's next piece of movement; true when a ground
     *  step was started. */
    virtual bool moveUnit(UNITINFO* unit) { (void)unit; return false; }
    /** Turns the unit one notch toward the step after the current one. */
    virtual void faceNextStep(UNITINFO* unit) { (void)unit; }
    /** Draws the rest of the route with arrows into the view. */
    virtual void drawPath(const UNITINFO* unit, const PathDrawView& view) const { (void)unit; (void)view; }
    /** Whether the unit is at the last step. */
    virtual bool isFinished() const { return false; }
    /** Copies the steps, two bytes each, into the buffer; the number copied. */
    virtual int16_t copySteps(uint8_t* buffer) const;
    /** Appends count two-byte steps. */
    virtual void appendSteps(int16_t count, const uint8_t* steps);

    int16_t x_end = 0;
    int16_t y_end = 0;
};

/** One step of a ground path. */
struct PathStep {
    int8_t dx;
    int8_t dy;
};

/** A list of single-square steps for land and sea units. */
class GroundPath : public UnitPath {
public:
    /** Grow step of the step list. */
    static constexpr int16_t kStepGrow = 5;

    GroundPath();
    GroundPath(int16_t endX, int16_t endY);
    ~GroundPath() override = default;

    uint16_t getClassId() const override { return gGroundPathClassId; }
    void readBinary(BinaryObjectReader& reader) override;
    void writeBinary(BinaryObjectWriter& writer) override;
    void readText(TextStructure& structure) override;
    void writeText(TextObjectWriter& writer) override;

    uint32_t getTurnEndSquare(const UNITINFO* unit) const override;
    uint32_t getPointAhead(uint32_t square) const override;
    bool containsPoint(int dx, int dy) const override;
    void cancelMove(UNITINFO* unit) override;
    uint16_t getMoveCost(const UNITINFO* unit) const override;
    bool moveUnit(UNITINFO* unit) override;
    void faceNextStep(UNITINFO* unit) override;
    void drawPath(const UNITINFO* unit, const PathDrawView& view) const override;
    bool isFinished() const override { return index + 1 == stepCount(); }
    int16_t copySteps(uint8_t* buffer) const override;
    void appendSteps(int16_t count, const uint8_t* buffer) override;

    /** Appends one step. */
    void addStep(int dx, int dy);
    /** The number of steps. */
    int16_t stepCount() const { return steps.count(); }
    /** Step i (below stepCount()). */
    PathStep step(int i) const { return steps.at<PathStep>(i); }
    /** The shared step array. */
    SmartArray& getStepArray() { return steps; }
    /** Changes step i in this path only: a step array shared with another path is copied
     *  first, so that one unit's movement never changes another's path. */
    void setStep(int i, int dx, int dy);
    /** The end of the path: the next waypoint leg, or a halt; the group follows. */
    bool finishGroundPath(UNITINFO* unit);

    SmartArray steps;
    int16_t index = 0;
    int16_t last_x_step = 0;
    int16_t last_y_step = 0;
};

/** A straight line in pixel space flown by aircraft, missiles and gas clouds. */
class AirPath : public UnitPath {
public:
    AirPath() = default;
    /** A line of dx, dy squares and `length` squares of flight (at least 1) from the pixel
     *  (startX, startY), serving the order's end square. */
    AirPath(const UNITINFO* unit, int dx, int dy, int length, int16_t startX, int16_t startY, int16_t endX,
            int16_t endY);
    ~AirPath() override = default;

    uint16_t getClassId() const override { return gAirPathClassId; }
    void readBinary(BinaryObjectReader& reader) override;
    void writeBinary(BinaryObjectWriter& writer) override;
    void readText(TextStructure& structure) override;
    void writeText(TextObjectWriter& writer) override;

    uint32_t getTurnEndSquare(const UNITINFO* unit) const override;
    uint32_t getPointAhead(uint32_t square) const override;
    void cancelMove(UNITINFO* unit) override;
    uint16_t getMoveCost(const UNITINFO* unit) const override;
    bool moveUnit(UNITINFO* unit) override;
    void drawPath(const UNITINFO* unit, const PathDrawView& view) const override;
    bool isFinished() const override { return pixel_length < kFlightUnitsPerSquare; }

    int32_t pixel_length = 0;
    uint8_t angle = 0;
    int16_t pixel_x_start = 0;
    int16_t pixel_y_start = 0;
    int32_t x_step = 0;
    int32_t y_step = 0;
    int32_t delta_x = 0;
    int32_t delta_y = 0;
    int32_t saved_length = 0;
    int32_t saved_delta_x = 0;
    int32_t saved_delta_y = 0;
};

/** Turns a unit on the spot; never arrives. Only saved games create it. */
class BuilderPath : public UnitPath {
public:
    BuilderPath() = default;
    ~BuilderPath() override = default;

    uint16_t getClassId() const override { return gBuilderPathClassId; }
    void readBinary(BinaryObjectReader& reader) override;
    void writeBinary(BinaryObjectWriter& writer) override;
    void readText(TextStructure& structure) override;
    void writeText(TextObjectWriter& writer) override;
    uint16_t getMoveCost(const UNITINFO*) const override { return 0x7FFF; }
    bool moveUnit(UNITINFO* unit) override;

    int16_t x = 1;
    int16_t y = 1;
};

/** The cost of a step: the entered square's cost, times 3/2 for a diagonal step. */
inline int32_t StepCost(int32_t squareCost, int dx, int dy) {
    return (dx != 0 && dy != 0) ? squareCost * 3 / 2 : squareCost;
}

/** The cancel operation of the unit's path: the unit stops at the square it is entering. */
void CancelUnitPathMove(UNITINFO* unit);
/** The unit's path becomes a one-step ground path in the direction. */
void GiveUnitStepPath(UNITINFO* unit, int direction);
/** Spends movement points (none in real-time play); a unit that may not move and fire keeps
 *  shots only in proportion to the movement left. */
void SpendMovePoints(UNITINFO* unit, int points);
/** A hidden unit (submarine, APC or stealthy) on the square that the team does not see is
 *  asked to step aside for a mover coming in the direction; one that cannot is revealed to
 *  the team and the result is true. */
bool RevealHiddenUnitAt(int16_t x, int16_t y, uint8_t direction, uint8_t team);
/** Builds the flight of an aircraft's order (a partial one when its points do not reach);
 *  null when there is nothing to fly. */
AirPath* CreateAirPath(UNITINFO* unit);
/** The nearest of sixteen directions (0 north, clockwise) of a pixel difference; 0 for none. */
uint8_t Direction16(int dx, int dy);
/** Creates `count` units of the type for the unit's team along the way from its position
 *  to the pixel (x, y). */
void SpawnTrail(UNITINFO* unit, int16_t x, int16_t y, int count, int32_t type);
/** Draws an arrow pointing in the direction at the view point (x, y), scaled to the view
 *  and clamped into its clip rectangle. */
void DrawPathArrow(const PathDrawView& view, int direction, int x, int y, Pixel colour);
