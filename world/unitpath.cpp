// The paths that units walk.
#include "world/unitpath.h"

#include <algorithm>
#include <cmath>

#include "VRK/buffer.h"
#include "world/computerplayer.h"
#include "world/unithelpers.h"
#include "core/objectstream.h"
#include "core/settings.h"
#include "core/textobject.h"
#include "world/gamestate.h"
#include "world/coverage.h"
#include "world/directions.h"
#include "world/groupfollow.h"
#include "world/mapstate.h"
#include "world/movestep.h"
#include "world/neighbours.h"
#include "world/orderhandlers.h"
#include "world/orders.h"
#include "world/placement.h"
#include "world/teams.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitfinders.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"

// These ids are set to 0 before the registration objects below are constructed, so an id stored
// through the pointers they receive is not wiped by a later initialisation.
uint16_t gAirPathClassId = 0;
uint16_t gBuilderPathClassId = 0;
uint16_t gGroundPathClassId = 0;

namespace {
const QELRegisterClass gAirPathClass("AirPath", &gAirPathClassId, NewObjectOf<AirPath>);
const QELRegisterClass gBuilderPathClass("BuilderPath", &gBuilderPathClassId, NewObjectOf<BuilderPath>);
const QELRegisterClass gGroundPathClass("GroundPath", &gGroundPathClassId, NewObjectOf<GroundPath>);
/** 16.16 fixed point. */
constexpr int kFixedShift = 16;
constexpr int32_t kFixedOne = 1 << kFixedShift;
constexpr int kSquareShift = 6;  // 64 pixels to a square
/** Flight looked ahead by getPointAhead: five squares. */
constexpr int32_t kPointAheadFlight = 5 * kFlightUnitsPerSquare;

/** Movement points count in quarters. */
constexpr int32_t kQuartersPerPoint = 4;
/** How many steps getPointAhead looks ahead. */
constexpr int kPointAheadSteps = 5;
/** Fire delay of a unit whose move is cancelled as it starts. */
constexpr int16_t kCancelFireDelay = 20;
}  // namespace

// Only the signs of dx and dy count: the result runs clockwise from 0 for up the map (y grows
// downward) to 7. For example (3, -1) gives 1, and (-2, 0) gives 6. A zero step gives 4, so
// callers that can meet one test for it first.
uint8_t GetStepDirection(int dx, int dy) {
    if (dx == 0) return dy < 0 ? 0 : 4;
    if (dx > 0) return dy < 0 ? 1 : (dy == 0 ? 2 : 3);
    return dy < 0 ? 7 : (dy == 0 ? 6 : 5);
}

// The defaults for a path kind without a route of its own: the turn ends where the unit stands,
// the move costs nothing and there are no steps to copy.
uint32_t UnitPath::getTurnEndSquare(const UNITINFO* unit) const {
    return PackSquare(unit->grid_x, unit->grid_y);
}
bool UnitPath::containsPoint(int, int) const { return false; }
uint16_t UnitPath::getMoveCost(const UNITINFO*) const { return 0; }
int16_t UnitPath::copySteps(uint8_t*) const { return 0; }
void UnitPath::appendSteps(int16_t, const uint8_t*) {}

GroundPath::GroundPath() : steps(kStepGrow, sizeof(PathStep)) {}

GroundPath::GroundPath(int16_t endX, int16_t endY) : GroundPath() {
    x_end = endX;
    y_end = endY;
}

// A step is stored as two signed bytes, so dx and dy must lie within -128 to 127; a step between
// neighbouring squares uses -1 to 1.
void GroundPath::addStep(int dx, int dy) {
    const PathStep s{int8_t(dx), int8_t(dy)};
    steps.append(&s);
}

// Copies the whole path, including steps already walked before index. The buffer must hold two
// bytes for each step. A dx of -1 is stored as 255, and appendSteps turns it back through int8_t.
int16_t GroundPath::copySteps(uint8_t* buffer) const {
    const int16_t n = stepCount();
    for (int i = 0; i < n; ++i) {
        const PathStep s = step(i);
        buffer[2 * i] = uint8_t(s.dx);
        buffer[2 * i + 1] = uint8_t(s.dy);
    }
    return n;
}

void GroundPath::appendSteps(int16_t count, const uint8_t* buffer) {
    for (int i = 0; i < count; ++i) addStep(int8_t(buffer[2 * i]), int8_t(buffer[2 * i + 1]));
}

// Walks the remaining steps on paper with the points the unit has now. With speed 2 there are 8
// quarters; with 1 quarter banked and steps costing 4, the first takes 3 and the second 4, and the
// third no longer fits in the 1 left, so the answer is two squares on.
uint32_t GroundPath::getTurnEndSquare(const UNITINFO* unit) const {
    int x = unit->grid_x;
    int y = unit->grid_y;
    // A unit that is building, waiting in STATE_READY or out of points goes no further this turn.
    if (unit->orders == ORDER_BUILD || unit->state == STATE_READY || unit->speed == 0) return PackSquare(x, y);
    int32_t pointsLeft = int32_t(unit->speed) * kQuartersPerPoint;
    int32_t banked = unit->move_fraction;
    for (int i = index; i < stepCount(); ++i) {
        const PathStep s = step(i);
        if (s.dx == 0 && s.dy == 0) continue;
        if (!IsOnMap(x + s.dx, y + s.dy)) continue;
        // Flags 0 leave out the blocking rules that moveUnit applies to a local unit, so this
        // forecast does not stop at units in the way.
        int32_t cost = StepCost(GetSquareMoveCost(unit->unit_type, unit->team, x + s.dx, y + s.dy, 0), s.dx, s.dy);
        // The banked quarters lower the cost of the first step only, as they do when the step is
        // really taken.
        if (banked > 0) {
            cost = cost > banked ? cost - banked : 0;
            banked = 0;
        }
        if (cost > pointsLeft) break;
        pointsLeft -= cost;
        x += s.dx;
        y += s.dy;
    }
    return PackSquare(x, y);
}

// Counts from the given square, not from the unit's own. A path with fewer than five steps left
// yields the square where those steps end.
uint32_t GroundPath::getPointAhead(uint32_t square) const {
    int x = SquareX(square);
    int y = SquareY(square);
    for (int i = index; i < stepCount() && i < index + kPointAheadSteps; ++i) {
        x += step(i).dx;
        y += step(i).dy;
    }
    return PackSquare(x, y);
}

// The point is an offset from the square where step index begins, so the offset (0, 0) is on the
// path even when no steps are left.
bool GroundPath::containsPoint(int dx, int dy) const {
    int x = 0;
    int y = 0;
    if (dx == 0 && dy == 0) return true;
    for (int i = index; i < stepCount(); ++i) {
        x += step(i).dx;
        y += step(i).dy;
        if (x == dx && y == dy) return true;
    }
    return false;
}

// Adds up the full cost of the steps left, in quarters of a point and without the banked part that
// getTurnEndSquare takes off.
uint16_t GroundPath::getMoveCost(const UNITINFO* unit) const {
    int x = unit->grid_x;
    int y = unit->grid_y;
    int32_t total = 0;
    for (int i = index; i < stepCount(); ++i) {
        const PathStep s = step(i);
        if (s.dx == 0 && s.dy == 0) continue;
        x += s.dx;
        y += s.dy;
        total += StepCost(GetSquareMoveCost(unit->unit_type, unit->team, x, y, 0), s.dx, s.dy);
        // Stops at the ceiling rather than wrapping: a very long path reports 65535 instead of a
        // small number that would look cheap.
        if (total > UINT16_MAX) return UINT16_MAX;
    }
    return uint16_t(total);
}

// The fields must be read in the order and widths that writeBinary uses, since nothing in the
// stream names them.
void GroundPath::readBinary(BinaryObjectReader& reader) {
    reader.readShort(&x_end);
    reader.readShort(&y_end);
    reader.readShort(&index);
    reader.readShort(&last_x_step);
    reader.readShort(&last_y_step);
    int16_t count = 0;
    reader.readShort(&count);
    steps = SmartArray(kStepGrow, sizeof(PathStep));
    // The count comes from the stream, so it is checked before the loop relies on it. When it is
    // refused the path keeps its end square but has no steps, and moveUnit then finishes it on the
    // next call.
    if (count < 0 || !reader.checkCount(uint32_t(count), sizeof(PathStep))) return;
    for (int i = 0; i < count; ++i) {
        int8_t dx = 0;
        int8_t dy = 0;
        reader.readByte(&dx);
        reader.readByte(&dy);
        addStep(dx, dy);
    }
}

void GroundPath::writeBinary(BinaryObjectWriter& writer) {
    writer.writeShort(x_end);
    writer.writeShort(y_end);
    writer.writeShort(index);
    writer.writeShort(last_x_step);
    writer.writeShort(last_y_step);
    writer.writeShort(stepCount());
    for (int i = 0; i < stepCount(); ++i) {
        writer.writeByte(step(i).dx);
        writer.writeByte(step(i).dy);
    }
}

void GroundPath::readText(TextStructure& s) {
    s.getShort("x_end", &x_end);
    s.getShort("y_end", &y_end);
    s.getShort("index", &index);
    s.getShort("last_x_step", &last_x_step);
    s.getShort("last_y_step", &last_y_step);
    steps = SmartArray(kStepGrow, sizeof(PathStep));
    // The text form stores no count: step structures are taken one after another until none is
    // left. The old steps are replaced first, so reading into a used path does not append to them.
    for (SmartPointer item = s.getStructure("step"); item; item = s.getStructure("step")) {
        auto* stepStructure = item.as<TextStructure>();
        addStep(stepStructure->getIntOrZero("x"), stepStructure->getIntOrZero("y"));
    }
}

void GroundPath::writeText(TextObjectWriter& writer) {
    writer.writeInt("x_end", x_end);
    writer.writeInt("y_end", y_end);
    writer.writeInt("index", index);
    writer.writeInt("last_x_step", last_x_step);
    writer.writeInt("last_y_step", last_y_step);
    for (int i = 0; i < stepCount(); ++i) {
        writer.beginStructure("step");
        writer.writeInt("x", step(i).dx);
        writer.writeInt("y", step(i).dy);
        writer.endStructure();
    }
}

// Three cases: a unit on a route stops for this turn and keeps its waypoints, one about to start
// is halted at once, and otherwise the rest of the path is replaced by a placeholder, so a step
// already under way can still end on its square.
void GroundPath::cancelMove(UNITINFO* unit) {
    if (unit->waypoints.count() > 0) {
        unit->replaceOrders(unit->orders, STATE_READY);
        unit->stopMoving(false);
    } else if (unit->state == STATE_GO) {
        unit->haltMovement(true, kCancelFireDelay);
    } else {
        steps = SmartArray(kStepGrow, sizeof(PathStep));
        // moveUnit takes this zero step as a placeholder, moves past it, finds no further step and
        // finishes the path. An empty list would end the same way, but would leave no step at
        // index to read.
        addStep(0, 0);
        index = 0;
    }
}

void CancelUnitPathMove(UNITINFO* unit) {
    // Holds a reference of its own, because cancelMove can make the unit drop its path while the
    // method is still running.
    SmartPointer path = unit->path;
    if (auto* p = path.as<UnitPath>()) p->cancelMove(unit);
}

// Replaces the unit's path with one of a single step to the neighbouring square. The mask wraps
// the direction into range: 9 becomes 1, and -1 becomes 7.
void GiveUnitStepPath(UNITINFO* unit, int direction) {
    const DirectionOffset step = gDirectionOffsets[direction & (kDirectionCount - 1)];
    auto* path = new GroundPath(int16_t(unit->grid_x + step.dx), int16_t(unit->grid_y + step.dy));
    path->addStep(step.dx, step.dy);
    unit->path = path;
}

// AirPath --------------------------------------------------------------------------------

AirPath::AirPath(const UNITINFO* unit, int dx, int dy, int length, int16_t startX, int16_t startY, int16_t endX,
                 int16_t endY) {
    // The length is a divisor below, so a flight of no length counts as one square.
    if (length < 1) length = 1;
    pixel_length = length * kFlightUnitsPerSquare;
    // dx, dy and length are all in squares, so delta is the 16.16 movement along each axis for one
    // pixel of flight. For (3, 4) with length 5 it is 39321 and 52428, that is about 0.6 and 0.8.
    delta_x = dx * kFixedOne / length;
    delta_y = dy * kFixedOne / length;
    pixel_x_start = startX;
    pixel_y_start = startY;
    x_end = endX;
    y_end = endY;
    // Aircraft face one of eight directions along the flight; other units keep the angle they
    // already have, which may be on the 16-direction scale that homeIn uses.
    angle = (unit->flags & kMobileAirUnit) ? GetStepDirection(dx, dy) : unit->angle;
}

uint32_t AirPath::getTurnEndSquare(const UNITINFO* unit) const {
    if (!(unit->flags & kMobileAirUnit)) return PackSquare(unit->grid_x, unit->grid_y);
    // CreateAirPath cuts a flight to the points of the turn, so the end of the remaining flight is
    // the end of the turn. x_step and y_step hold what was flown since the start pixel and are
    // added before the shift, to keep the fractions.
    const int32_t pixelsLeft = pixel_length / kFlightUnitsPerPixel;
    const int x = (pixel_x_start + ((pixelsLeft * delta_x + x_step) >> kFixedShift)) >> kSquareShift;
    const int y = (pixel_y_start + ((pixelsLeft * delta_y + y_step) >> kFixedShift)) >> kSquareShift;
    return PackSquare(x, y);
}

uint32_t AirPath::getPointAhead(uint32_t square) const {
    // Looks ahead from the centre of the given square, but not beyond the flight that is left. Due
    // east, delta_x is 65536, so 320 pixels ahead give the square five to the right.
    const int32_t ahead = std::min(pixel_length, kPointAheadFlight) / kFlightUnitsPerPixel;
    const int x = (((ahead * delta_x) >> kFixedShift) + SquareX(square) * kPixelsPerSquare + kPixelsPerSquare / 2) >>
                  kSquareShift;
    const int y = (((ahead * delta_y) >> kFixedShift) + SquareY(square) * kPixelsPerSquare + kPixelsPerSquare / 2) >>
                  kSquareShift;
    return PackSquare(x, y);
}

uint16_t AirPath::getMoveCost(const UNITINFO*) const {
    // Counts whole squares of the flight left, rounded down, at the normal cost: terrain does not
    // matter in the air. Capped at 65535 so that the narrowing cannot wrap.
    return uint16_t(std::min<int32_t>(pixel_length / kFlightUnitsPerSquare * kMoveCostNormal, UINT16_MAX));
}

// Cuts a flight short at the centre of a nearby square instead of stopping between squares, where
// the unit would not stand on a proper position.
void AirPath::cancelMove(UNITINFO* unit) {
    if (pixel_length == 0) return;
    // A unit that has not yet turned to its heading has not begun this flight, so it can halt
    // where it is. The extra reference keeps this path alive after the unit lets go of it.
    if (unit->angle != angle) {
        SmartPointer self(this);
        unit->releaseFromSquare();
        unit->path = nullptr;
        unit->haltMovement(true, kCancelFireDelay);
        return;
    }
    // Half a square is added when moving toward higher coordinates, so that a centre already
    // passed is not chosen. Flying right at x = 90 gives square 1 with its centre at 96 still
    // ahead; at x = 100 that centre is behind, and 132 >> 6 gives square 2 with centre 160.
    const int endX = (delta_x > 0 ? unit->x + kPixelsPerSquare / 2 : unit->x) >> kSquareShift;
    const int endY = (delta_y > 0 ? unit->y + kPixelsPerSquare / 2 : unit->y) >> kSquareShift;
    x_end = int16_t(endX);
    y_end = int16_t(endY);
    // moveUnit computes the position as start pixel plus accumulated step, so a new start is valid
    // only with both accumulators back at 0.
    pixel_x_start = unit->x;
    pixel_y_start = unit->y;
    x_step = 0;
    y_step = 0;
    const int dx = endX * kPixelsPerSquare - unit->x + kPixelsPerSquare / 2;
    const int dy = endY * kPixelsPerSquare - unit->y + kPixelsPerSquare / 2;
    // Here the distances and the length are in pixels, not squares as in the constructor. The
    // ratio in delta means the same, but pixel_length must be scaled per pixel.
    const int32_t length = int32_t(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (length == 0) {
        // Already at the centre of the square it flies into: nothing is left to fly.
        delta_x = 0;
        delta_y = 0;
        pixel_length = 0;
        return;
    }
    delta_x = dx * kFixedOne / length;
    delta_y = dy * kFixedOne / length;
    pixel_length = length * kFlightUnitsPerPixel;
}

// The order and widths must match writeBinary exactly; a field added to one must be added at the
// same place in the other.
void AirPath::readBinary(BinaryObjectReader& reader) {
    reader.readLong(&pixel_length);
    reader.readByte(&angle);
    reader.readShort(&pixel_x_start);
    reader.readShort(&pixel_y_start);
    reader.readShort(&x_end);
    reader.readShort(&y_end);
    reader.readLong(&x_step);
    reader.readLong(&y_step);
    reader.readLong(&delta_x);
    reader.readLong(&delta_y);
    reader.readLong(&saved_length);
    reader.readLong(&saved_delta_x);
    reader.readLong(&saved_delta_y);
}

void AirPath::writeBinary(BinaryObjectWriter& writer) {
    writer.writeLong(pixel_length);
    writer.writeByte(angle);
    writer.writeShort(pixel_x_start);
    writer.writeShort(pixel_y_start);
    writer.writeShort(x_end);
    writer.writeShort(y_end);
    writer.writeLong(x_step);
    writer.writeLong(y_step);
    writer.writeLong(delta_x);
    writer.writeLong(delta_y);
    writer.writeLong(0);  // the reserved fields are written as 0
    writer.writeLong(0);
    writer.writeLong(0);
}

void AirPath::readText(TextStructure& s) {
    s.getInt("pixel_length", &pixel_length);
    angle = uint8_t(s.getIntOrZero("angle"));
    s.getShort("pixel_x_start", &pixel_x_start);
    s.getShort("pixel_y_start", &pixel_y_start);
    s.getShort("x_end", &x_end);
    s.getShort("y_end", &y_end);
    s.getInt("x_step", &x_step);
    s.getInt("y_step", &y_step);
    s.getInt("delta_x", &delta_x);
    s.getInt("delta_y", &delta_y);
    s.getInt("saved_length", &saved_length);
    s.getInt("saved_delta_x", &saved_delta_x);
    s.getInt("saved_delta_y", &saved_delta_y);
}

void AirPath::writeText(TextObjectWriter& writer) {
    writer.writeInt("pixel_length", pixel_length);
    writer.writeInt("angle", angle);
    writer.writeInt("pixel_x_start", pixel_x_start);
    writer.writeInt("pixel_y_start", pixel_y_start);
    writer.writeInt("x_end", x_end);
    writer.writeInt("y_end", y_end);
    writer.writeInt("x_step", x_step);
    writer.writeInt("y_step", y_step);
    writer.writeInt("delta_x", delta_x);
    writer.writeInt("delta_y", delta_y);
    writer.writeInt("saved_length", saved_length);
    writer.writeInt("saved_delta_x", saved_delta_x);
    writer.writeInt("saved_delta_y", saved_delta_y);
}

// BuilderPath ----------------------------------------------------------------------------

void BuilderPath::readBinary(BinaryObjectReader& reader) {
    // x and y hold the map offset of the direction the builder last turned to, as set by moveUnit,
    // and not a place on the map.
    reader.readShort(&x);
    reader.readShort(&y);
}

void BuilderPath::writeBinary(BinaryObjectWriter& writer) {
    writer.writeShort(x);
    writer.writeShort(y);
}

void BuilderPath::readText(TextStructure& s) {
    s.getShort("x", &x);
    s.getShort("y", &y);
}

void BuilderPath::writeText(TextObjectWriter& writer) {
    writer.writeInt("x", x);
    writer.writeInt("y", y);
}

// Takes points off both speed counters, then lowers the shots to what the remaining movement
// allows.
void SpendMovePoints(UNITINFO* unit, int points) {
    // Real time has no movement points to spend, but the shots are still limited below.
    if (gPlayMode == kPlayRealTime) points = 0;
    unit->speed = uint8_t(std::max(0, unit->speed - points));
    // group_speed holds the points plus one, and 0 means that the unit has no group speed. It
    // therefore stops at 1: falling to 0 would switch the unit back to its own speed.
    if (unit->group_speed != 0) unit->group_speed = uint8_t(std::max(unit->group_speed - points, 1));
    auto* values = unit->base_values.as<UnitValues>();
    if (!values || values->move_and_fire) return;
    // A unit without a speed value has no movement to spend shots against.
    if (values->speed <= 0) return;
    // A unit that cannot both move and fire loses shots in step with its movement. With a speed
    // value of 6 and 2 rounds, 3 points left allow one shot and 2 points none. The minimum ensures
    // that this never gives shots back.
    unit->shots = uint8_t(std::min<int>(unit->shots, unit->speed * values->rounds / values->speed));
}

// Stepping along a ground path ------------------------------------------------------------

namespace {

/** The image base of an amphibious unit shown on land; others add 16 to their firing images. */
constexpr int16_t kAmphibiousLandBase = 8;
constexpr int16_t kAmphibiousFiringOffset = 16;
/** The halt of a finished or refused step reacts with this fire delay. */
constexpr int16_t kHaltFireDelay = 20;
/** GetSquareMoveCost flags of a local step: all units block, unseen ones count, bridges too. */
constexpr uint32_t kLocalStepFlags = kBlockAllUnits | kBridgeState | kCountUnseenUnits;
constexpr uint8_t kWater = 2;


/** Stops the unit for this turn with its orders and path kept. */
void waitForNextTurn(UNITINFO* unit) {
    unit->replaceOrders(unit->orders, STATE_READY);
    // stopMoving follows the change to STATE_READY; the path itself stays on the unit, so the walk
    // can go on from index.
    unit->stopMoving(false);
}

/** Whether another present team would notice the APC on the water square. */
bool apcNoticedAt(const UNITINFO* apc, int x, int y) {
    // Squares are numbered row by row. The size tests below also cover a team whose maps have not
    // been allocated.
    const size_t at = size_t(y) * size_t(gMapWidth) + size_t(x);
    for (int t = 0; t < kPlayerTeamCount; ++t) {
        if (t == apc->team || gTeams[t].kind == kTeamNone) continue;
        const TeamRecord& record = gTeams[t];
        if (at < record.sonar_counts.size() && record.sonar_counts[at] != 0) return true;
        // Sonar alone is enough to notice the APC, but plain sight counts only for a team that
        // already sees or has spotted it.
        const bool knows = apc->visible_to[t] != 0 || apc->spotted_by[t] != 0;
        if (knows && at < record.sight_counts.size() && record.sight_counts[at] != 0) return true;
    }
    return false;
}

/** An amphibious unit shows its land or water images for the square it enters. */
void chooseAmphibiousImages(UNITINFO* unit, int x, int y) {
    constexpr uint32_t kAmphibious = kMobileLandUnit | kMobileSeaUnit;
    // Both flags are needed: a pure land or pure sea unit has only one set of images.
    if ((unit->flags & kAmphibious) != kAmphibious) return;
    int16_t base = 0;
    if (unit->unit_type == kApc) {
        const bool water = GetEffectiveTerrain(x, y) == kWater;
        // The APC uses the water images only on water where nobody would notice it; on land, or
        // when noticed, it uses the land base. Other amphibious units get base 0 here.
        base = (!water || apcNoticedAt(unit, x, y)) ? kAmphibiousLandBase : int16_t(0);
    }
    if (base == unit->image_base) return;
    unit->firing_image_base = unit->unit_type == kApc ? base : int16_t(base + kAmphibiousFiringOffset);
    unit->setImageBase(base, unit->image_index_max);
}

/** A unit moving under ORDER_MOVE_TO_ENTER reached its carrier; true when it did. */
bool enterCarrierAt(UNITINFO* unit, int x, int y) {
    UNITINFO* carrier = FindEnterableUnitAt(unit, x, y);
    if (!carrier) return false;
    const auto* values = carrier->base_values.as<UnitValues>();
    // A full carrier refuses the unit, which then halts beside it. The result is still true,
    // because in both cases the caller must not go on with the step.
    if (values && carrier->storage >= values->storage) {
        unit->haltMovement(true, kHaltFireDelay);
        if (gRemotePlay) RMT_SendUnitHalt(unit, 1);
    } else {
        unit->beginEntering(carrier);
        if (gRemotePlay) RMT_SendUnitEntering(unit, carrier);
    }
    return true;
}

bool isHiddenKind(const UNITINFO* unit) {
    return unit->unit_type == kSubmarine || unit->unit_type == kAlienSubmarine || unit->unit_type == kApc ||
           (unit->status & kStatusStealthy);
}

bool teamSees(const UNITINFO* unit, int team) {
    // The alien team sees hidden units without any visibility entry, except for the two kinds of
    // mine. For other teams the range test comes before the array access, and a number out of
    // range sees nothing.
    if (team == kAlienTeam) return unit->unit_type != kLandMine && unit->unit_type != kSeaMine;
    return team >= 0 && team < kTeamSlotCount && unit->visible_to[team] != 0;
}

}  // namespace

void GroundPath::setStep(int i, int dx, int dy) {
    if (i < 0 || i >= stepCount()) return;
    // The step array can be shared with a copy of the path. It is duplicated before the write, so
    // the other holder keeps its steps.
    if (steps.data()->refCount() > 1) steps = SmartArray(steps, true);
    steps.at<PathStep>(i) = PathStep{int8_t(dx), int8_t(dy)};
}

// Gives a hidden unit on the square the chance to move out of the way before someone enters.
// Returns true when one could not and was revealed; false means that there was none, or that those
// there stepped aside.
bool RevealHiddenUnitAt(int16_t x, int16_t y, uint8_t direction, uint8_t team) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(x, y); node;) {
        SmartPointer keepNode(node);
        auto* other = node->item.as<UNITINFO>();
        // The next node is fetched before stepAside, which can take the unit out of this square's
        // list and so break the walk. The smart pointers keep the node and the unit alive
        // meanwhile.
        node = node->nextNode();
        if (!isHiddenKind(other) || teamSees(other, team)) continue;
        SmartPointer keep(other);
        if (!other->stepAside(x, y, direction)) {
            other->revealToTeam(team);
            return true;
        }
    }
    return false;
}

void GroundPath::faceNextStep(UNITINFO* unit) {
    // The step at index is the current one, so on the last step there is nothing to face and the
    // angle stays.
    if (index + 1 >= stepCount()) return;
    const PathStep next = step(index + 1);
    unit->turnToward(GetStepDirection(next.dx, next.dy));
}

// Tries to begin the next step. True means that the square is reserved and the unit is in
// STATE_MOVING; false covers turning, waiting for the next turn, being blocked, entering a carrier
// and the end of the path.
bool GroundPath::moveUnit(UNITINFO* unit) {
    // Halting or finishing can replace the unit's path, which may hold the last reference to this
    // object.
    SmartPointer self(this);
    const bool remote = IsRemoteUnit(unit);
    unit->MoveTo_grid_x = x_end;
    unit->MoveTo_grid_y = y_end;

    if (index >= stepCount()) return finishGroundPath(unit);
    PathStep s = step(index);
    // A zero step is the placeholder left by cancelMove. It is overwritten with the last step
    // walked and passed over, and if it was the last entry the path ends here.
    if (s.dx == 0 && s.dy == 0) {
        setStep(index, last_x_step, last_y_step);
        ++index;
        if (index >= stepCount()) return finishGroundPath(unit);
        s = step(index);
    }
    last_x_step = s.dx;
    last_y_step = s.dy;
    const uint8_t direction = GetStepDirection(s.dx, s.dy);
    const DirectionOffset offset = gDirectionOffsets[direction];

    // group_speed is stored one too high so that 0 can mean "none": a value of 4 leaves 3 points,
    // and 1 leaves none.
    const int points = unit->group_speed != 0 ? unit->group_speed - 1 : unit->speed;
    if (points <= 0) {
        waitForNextTurn(unit);
        return false;
    }
    // The unit has to face the step before it leaves its square; while it is still turning, the
    // step waits for a later call and costs nothing.
    if (unit->turnToward(direction)) return false;

    const int16_t tx = int16_t(unit->grid_x + offset.dx);
    const int16_t ty = int16_t(unit->grid_y + offset.dy);
    // Entering is settled for local units only, and enterCarrierAt sends the outcome to the other
    // players.
    if (unit->orders == ORDER_MOVE_TO_ENTER && !remote && enterCarrierAt(unit, tx, ty)) return false;
    // Must come before the cost is asked for: a hidden unit that steps aside frees the square, and
    // one that cannot is revealed before the step is judged.
    RevealHiddenUnitAt(tx, ty, unit->angle, unit->team);

    // A remote unit is looked up without the blocking flags, and a cost of 0 does not stop it.
    // Only a local unit can be turned away here.
    int32_t cost = GetSquareMoveCost(unit->unit_type, unit->team, tx, ty, remote ? 0 : kLocalStepFlags);
    if (!remote && cost == 0) {
        unit->handleBlockedStep(tx, ty);
        return false;
    }
    if (unit->unit_type == kKnib && unit->showing_damage) cost /= 2;
    cost = StepCost(cost, offset.dx, offset.dy);
    unit->getMoveSpeed(int16_t(cost));

    if (gPlayMode != kPlayRealTime) {
        // Keeps the net cost below from going negative when more is banked than the step costs.
        if (unit->move_fraction > cost) unit->move_fraction = uint8_t(cost);
        const int32_t net = cost - unit->move_fraction;
        // Whole points are paid and the excess is banked. A cost of 6 with 1 banked leaves 5
        // quarters, which take 2 points; 8 were paid, so 3 quarters are kept for the next step.
        const int32_t needed = (net + kQuartersPerPoint - 1) / kQuartersPerPoint;
        if (unit->speed < needed) {
            // Too few points for the step: those left are not lost but banked at 4 quarters each,
            // and lower the cost next turn. The bank stays below the cost, since the points did
            // not cover it.
            unit->move_fraction = uint8_t(unit->move_fraction + kQuartersPerPoint * unit->speed);
            unit->speed = 0;
            if (unit->group_speed != 0) unit->group_speed = 1;
            // A remote unit takes the step even when the local count of its points falls short, so
            // it does not lag behind its owner's game.
            if (!remote) {
                waitForNextTurn(unit);
                return false;
            }
        } else {
            SpendMovePoints(unit, needed);
            unit->move_fraction = uint8_t(kQuartersPerPoint * needed - net);
        }
    }
    unit->blocked_timer = 0;
    chooseAmphibiousImages(unit, tx, ty);
    // The square is reserved before the state changes to STATE_MOVING, so the unit is not under
    // way to a square it has not claimed.
    unit->reserveSquare(tx, ty);
    unit->replaceOrders(unit->orders, STATE_MOVING);
    if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    return true;
}

// Called when no steps are left: goes on with the next leg of a route, or halts the unit. Returns
// false because no step begins in this call.
bool GroundPath::finishGroundPath(UNITINFO* unit) {
    SmartPointer self(this);
    ++unit->next_waypoint;
    const int16_t legs = unit->waypoints.count();
    if (legs > 0 && (unit->next_waypoint < legs || unit->on_patrol)) {
        // A patrol starts again at the first leg after the last; a plain route does not get here
        // once its legs are used up.
        if (unit->next_waypoint >= legs) unit->next_waypoint = 0;
        unit->path = unit->waypoints.itemAt(unit->next_waypoint);
        // The leg is the same object as in the waypoint list, so on a patrol it may have been
        // walked before. Without the reset it would count as finished at once.
        if (auto* next = unit->path.as<GroundPath>()) next->index = 0;
    } else {
        unit->haltMovement(true, kHaltFireDelay);
    }
    if (!IsRemoteUnit(unit) && unit->group) {
        // Walks a copy of the group's list, so that changes to the group made while members are
        // sent after the leader cannot upset the loop.
        SmartList members(*unit->group);
        for (ListNode* node = members.head(); node; node = node->nextNode()) {
            auto* member = node->item.as<UNITINFO>();
            // Members still waiting out a fire delay are left alone. The others get a clean
            // failure count before they try again.
            if (member->fire_delay != 0) continue;
            member->path_failures = 0;
            FollowGroupLeader(member);
        }
    }
    return false;
}

// Flying along an air path ----------------------------------------------------------------

namespace {
/** Missiles whose image flickers every frame. */
constexpr int32_t kFlickerFirst = 123;
constexpr int32_t kFlickerLast = 125;
/** Waypoint lists end at this many legs. */
constexpr int16_t kMaxWaypoints = 255;
/** A homing missile re-aims only within this many of its 16 directions. */
constexpr int kHomingTurn = 2;
constexpr int kDirections16 = 16;
constexpr int16_t kAircraftAcceleration = 4;
constexpr uint8_t kFlyingSound = 3;
constexpr int32_t kFlyingSoundEvent = 3;
constexpr int32_t kArrivalSoundEvent = 5;
constexpr int32_t kQuarterSquares = 4;
constexpr int32_t kNoReach = 0x7FFF;
/** The least flight of a leg in quarter squares. */
constexpr int32_t kMinFlightQuarters = 2;

/** round(4 x the length of (dx, dy)) in quarter squares, halves upward. */
int32_t quarterLength(double dx, double dy) { return int32_t(std::floor(4.0 * std::sqrt(dx * dx + dy * dy) + 0.5)); }

// The points a flying unit may use, read in the same way as in GroundPath::moveUnit: a group
// speed, stored one too high, takes precedence over the unit's own.
int movementPoints(const UNITINFO* unit) { return unit->group_speed != 0 ? unit->group_speed - 1 : unit->speed; }

/** The unit reached the end of its flight. */
void landFlight(UNITINFO* unit, AirPath* path, int32_t rememberedOrders) {
    // A flight that was cut to one turn's reach ends short of its destination. The orders just
    // popped are then set again, and a new path for the rest is made, to be flown when the unit
    // next has points.
    const bool atEnd = unit->grid_x == path->x_end && unit->grid_y == path->y_end;
    if (!atEnd) {
        unit->setOrders(rememberedOrders, STATE_READY);
        unit->path = CreateAirPath(unit);
        unit->stopMoving(false);
        return;
    }
    unit->path = nullptr;
    // For a remote player's unit no follow-up orders are issued here; it only halts.
    if (gTeams[unit->team].kind == kTeamRemoteHuman) {
        unit->haltMovement(true, kHaltFireDelay);
    } else if (unit->orders == ORDER_PURSUE) {
        unit->issueOrders(ORDER_PURSUE, STATE_READY);
        unit->stopMoving(false);
    } else if (unit->unit_type == kGasCloud) {
        unit->projectileImpact(nullptr, unit->grid_x, unit->grid_y);
        DriftGasCloud(unit);
    } else if (rememberedOrders == ORDER_MOVE_TO_ENTER) {
        UNITINFO* home = FindEnterableUnitAt(unit, unit->grid_x, unit->grid_y);
        // Only a hangar or a nest takes in the aircraft. If it is gone by the time of arrival, or
        // full, the unit halts above the square.
        if (!home || (home->unit_type != kHangar && home->unit_type != kNest)) {
            unit->haltMovement(true, kHaltFireDelay);
            return;
        }
        const auto* values = home->base_values.as<UnitValues>();
        if (values && home->storage >= values->storage) {
            if (gSelectedUnit.get() == unit) {
                LogAndShowMessage("Unable to move unit into holding area.", 1, unit, PackSquare(unit->grid_x, unit->grid_y));
            }
            unit->haltMovement(true, kHaltFireDelay);
            return;
        }
        unit->setParentUnit(home);
        unit->issueOrders(ORDER_LAND, STATE_START);
        if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
    } else if ((unit->unit_type == kAirTransport || unit->unit_type == kAlienAirTransport) &&
               rememberedOrders != ORDER_UNLOAD && unit->parent_unit.isNotNull()) {
        // An air transport sent to pick up a land unit loads it when it is there.
        const auto* values = unit->base_values.as<UnitValues>();
        const bool room = values && unit->storage < values->storage;
        // The land unit must still be the one this transport was sent for. If it has left, the
        // transport halts but keeps it as parent_unit; only a full transport lets go of it.
        if (room && FindTeamUnitOfKindAt(unit->grid_x, unit->grid_y, unit->team, kMobileLandUnit) ==
                        unit->parent_unit.get()) {
            unit->issueOrders(ORDER_LOAD, STATE_START);
            return;
        }
        if (!room) unit->parent_unit.release();
        unit->haltMovement(true, kHaltFireDelay);
    } else {
        unit->haltMovement(true, kHaltFireDelay);
    }
}

/** A homing missile turns toward a target that left its line. */
void homeIn(UNITINFO* missile, AirPath* path) {
    const auto* target = missile->fire_target.as<UNITINFO>();
    // While the target stands on the square already aimed at, the present line is right and no new
    // one is needed.
    if (!target || (target->grid_x == path->x_end && target->grid_y == path->y_end)) return;
    const int dx = target->grid_x * kPixelsPerSquare + kPixelsPerSquare / 2 - missile->x;
    const int dy = target->grid_y * kPixelsPerSquare + kPixelsPerSquare / 2 - missile->y;
    const uint8_t wanted = Direction16(dx, dy);
    // The difference is taken around the circle of 16. Wanted 1 from angle 15 gives 2, and wanted
    // 15 from angle 1 gives 14; both are two steps and allowed. Values from 3 to 13 are too sharp,
    // and the missile keeps its old line.
    const int apart = (wanted - path->angle + kDirections16) % kDirections16;
    if (apart > kHomingTurn && apart < kDirections16 - kHomingTurn) return;
    path->angle = wanted;
    path->x_end = target->grid_x;
    path->y_end = target->grid_y;
    // The flight restarts from the present pixel, so the start, both deltas, the length and the
    // accumulators have to change together.
    path->pixel_x_start = missile->x;
    path->pixel_y_start = missile->y;
    int32_t length = int32_t(std::floor(std::sqrt(double(dx) * dx + double(dy) * dy) + 0.5));
    // Directly over the target the length rounds to 0, which the divisions below cannot take.
    if (length < 1) length = 1;
    path->delta_x = dx * kFixedOne / length;
    path->delta_y = dy * kFixedOne / length;
    path->pixel_length = length * kFlightUnitsPerPixel;
    path->x_step = 0;
    path->y_step = 0;
}

/** Units with flying images show the next frame each time the flight left crosses a
 *  multiple of the frame length. */
void animateFlight(UNITINFO* unit, int32_t before, int32_t after) {
    if (!(unit->type_flags2 & kFlyingImages)) return;
    const int framesPerSquare = unit->type().animationByte(kAnimTurretCount) / kDirectionCount;
    const auto* values = unit->base_values.as<UnitValues>();
    const int32_t speedValue = values ? values->speed : 0;
    if (framesPerSquare <= 0 || speedValue <= 0) return;
    const int32_t frame = speedValue * kFlightUnitsPerSquare / framesPerSquare;
    // The image changes only when the two quotients differ. With a frame length of 100, going from
    // 250 to 190 passes 200 and steps on, while 250 to 210 does not.
    if (frame <= 0 || before / frame == after / frame) return;
    // Images come in sets of one per direction, so the next frame of the same heading is a full
    // set further on. On reaching the firing images it returns to the first set at the present
    // angle.
    int16_t next = int16_t(unit->image_index + kDirectionCount);
    if (next >= unit->firing_image_base) next = int16_t(unit->turret_image_base + unit->angle);
    unit->setImage(next);
}

}  // namespace

// Directions run clockwise from 0 for up the map, with 4 for right. (1, 0) is a quarter turn and
// gives 4; (-1, 0) gives -4, which the double modulo brings to 12.
uint8_t Direction16(int dx, int dy) {
    if (dx == 0 && dy == 0) return 0;
    const double turn = std::atan2(double(dx), double(-dy)) / (2.0 * 3.14159265358979323846);
    const int d = int(std::floor(turn * kDirections16 + 0.5));
    return uint8_t(((d % kDirections16) + kDirections16) % kDirections16);
}

void SpawnTrail(UNITINFO* unit, int16_t x, int16_t y, int count, int32_t type) {
    if (count < 1) return;
    for (int k = 0; k < count; ++k) {
        SmartPointer made = CreateUnit(type, unit->team, unit->grid_x, unit->grid_y, 0, kNoUnitId, false);
        auto* trail = made.as<UNITINFO>();
        if (!trail) continue;
        // The pieces are spread evenly from the unit toward the given pixel, which itself gets
        // none. With a count of 2 they lie at the start and halfway; with 1 only at the start.
        const int16_t px = int16_t(unit->x + k * (x - unit->x) / count);
        const int16_t py = int16_t(unit->y + k * (y - unit->y) / count);
        MoveUnitToPixel(trail, px, py);
        trail->invalidateScreenRects();
    }
}

// Plans a flight to the unit's MoveTo square. Returns null when the route already has its most
// legs or there is no distance to fly, so callers that need a path must check.
AirPath* CreateAirPath(UNITINFO* unit) {
    const int16_t destX = unit->MoveTo_grid_x;
    const int16_t destY = unit->MoveTo_grid_y;
    unit->releaseFromSquare();
    if (unit->state == STATE_ROUTE_START || unit->state == STATE_ROUTE) {
        if (unit->waypoints.count() >= kMaxWaypoints) return nullptr;
        // A route whose new leg leads back to the unit's own square is closed and becomes a
        // patrol.
        unit->on_patrol = (unit->grid_x == destX && unit->grid_y == destY) ? 1 : 0;
        // A further leg starts at the end of the last one, not at the unit, and is planned at full
        // length whatever the points. The first leg has nothing to follow and is planned below
        // like an ordinary flight.
        if (unit->waypoints.count() > 0) {
            const auto* last = static_cast<const UnitPath*>(unit->waypoints.tail()->item.get());
            const int ex = last->x_end;
            const int ey = last->y_end;
            const int32_t q = std::max(quarterLength(destX - ex, destY - ey), kMinFlightQuarters);
            unit->next_waypoint = 0;
            InvalidateMapView();
            // The length is rounded up to whole squares, so 5 quarters make 2. The added 32 puts
            // the start at the centre of the square.
            return new AirPath(unit, destX - ex, destY - ey, (q + 3) / 4, int16_t(ex * kPixelsPerSquare + 32),
                               int16_t(ey * kPixelsPerSquare + 32), destX, destY);
        }
    }
    if (auto* old = unit->path.as<UnitPath>()) {
        // The old path may still be held elsewhere, such as in the waypoint list, and such a
        // holder then sees the new destination.
        old->x_end = destX;
        old->y_end = destY;
        unit->path = nullptr;
    }
    const int fx = destX - unit->grid_x;
    const int fy = destY - unit->grid_y;
    const int32_t q = quarterLength(fx, fy);
    if (q == 0) return nullptr;
    // Quarters banked earlier shorten the flight, though never below the least length.
    const int32_t l = std::max<int32_t>(q - unit->move_fraction, kMinFlightQuarters);
    int32_t reach = l;
    if (gPlayMode != kPlayRealTime) {
        const int points = movementPoints(unit);
        // A unit without points gets the whole flight planned; moveUnit makes it wait before it
        // flies any of it.
        reach = points > 0 ? kQuarterSquares * points : kNoReach;
    }
    int coverX = fx;
    int coverY = fy;
    int32_t length;
    if (reach >= l) {
        length = (l + 3) / 4;
        if (reach != kNoReach) unit->move_fraction = uint8_t(l % kQuarterSquares);
    } else {
        // The flight is cut to the part within reach. Going (6, 6) is 34 quarters; 3 points reach
        // 12, which gives (2, 2) of 11 quarters, a length of 3 squares and 1 quarter banked.
        const int rx = fx * reach / l;
        const int ry = fy * reach / l;
        const int32_t u = std::min(quarterLength(rx, ry), reach);
        length = reach / kQuarterSquares;
        const int32_t left = reach - u;
        unit->move_fraction = uint8_t(left >= kQuarterSquares ? 3 : left);
        // The reachable part can round down to no square at all: (3, 3) is 17 quarters, and one
        // point reaches 4, where 3 * 4 / 17 is 0. The points are then given up, and the full
        // flight is planned.
        if (length == 0 || u == 0) {
            unit->speed = 0;
            length = (q + 3) / 4;
        } else {
            coverX = rx;
            coverY = ry;
        }
    }
    unit->getMoveSpeed(kMoveCostNormal);
    // Only the distance is cut: the path keeps the true destination, by which landFlight
    // recognises a flight that ended short.
    return new AirPath(unit, coverX, coverY, length, unit->x, unit->y, destX, destY);
}

// Flies one frame's distance, or several in a row when nobody would see it. The path returns false
// throughout, as it moves the unit itself instead of starting steps.
bool AirPath::moveUnit(UNITINFO* unit) {
    // A landing or an impact can make the unit drop this path, or the unit itself be released,
    // while the loop still uses both.
    SmartPointer self(this);
    SmartPointer keepUnit(unit);
    for (;;) {
        const bool seen = IsUnitVisibleToTeam(unit, gLocalTeam);
        // The old position is marked for redrawing before the unit moves, and the new one after
        // moveBy; leaving out either would leave a stale image on the screen.
        if (seen) unit->invalidateScreenRects();
        const bool aircraft = (unit->flags & kMobileAirUnit) != 0;
        if (aircraft && movementPoints(unit) <= 0) {
            waitForNextTurn(unit);
            return false;
        }
        const bool turning = unit->unit_type != kGasCloud && unit->turnToward(angle);
        if (!turning) {
            if (aircraft && unit->unit_type != kGasCloud) {
                unit->accelerate(kAircraftAcceleration);
                if (isFinished()) {
                    unit->brakeForStop(pixel_length, kAircraftAcceleration);
                } else if (gSelectedUnit.get() == unit && unit->sound != kFlyingSound) {
                    RequestUnitSound(unit, kFlyingSoundEvent);
                }
            }
            const int32_t before = pixel_length;
            // Never advances past the end, so pixel_length reaches exactly 0 and the tests for
            // arrival below can rely on equality.
            const int32_t advance = std::min<int32_t>(int32_t(unit->velocity) * gGameSpeed, pixel_length);
            // The product is formed in 64 bits because distance times a 16.16 factor can exceed
            // 32. Fractions of a pixel stay in the accumulator, so slow flight still adds up.
            x_step += int32_t(int64_t(advance) * delta_x / kFlightUnitsPerPixel);
            y_step += int32_t(int64_t(advance) * delta_y / kFlightUnitsPerPixel);
            const int16_t px = int16_t(pixel_x_start + (x_step >> kFixedShift));
            const int16_t py = int16_t(pixel_y_start + (y_step >> kFixedShift));
            const bool squareChanged = (px >> kSquareShift) != unit->grid_x || (py >> kSquareShift) != unit->grid_y;
            const bool missile = (unit->flags & kMissileUnit) != 0;
            if (seen && missile && unit->unit_type != kMissile) SpawnTrail(unit, px, py, 1, kBubbleTrail);
            SmartPointer beforeCopy;
            // The unit leaves the square index while it still has its old square, and is added
            // again only after moveBy. The copy made for aircraft keeps the old position, so the
            // maps can be updated from the old place to the new.
            if (squareChanged) {
                if (aircraft) beforeCopy = new UNITINFO(*unit);
                gUnitsBySquare.removeUnit(unit);
            }
            unit->moveBy(int16_t(px - unit->x), int16_t(py - unit->y));
            if (seen) unit->invalidateScreenRects();
            pixel_length -= advance;
            if (squareChanged) gUnitsBySquare.addUnit(unit, false);
            if (missile) {
                if (squareChanged) UpdateUnitMaps(unit, true);
                // Also done when the flight is used up: if the target has moved, homeIn sets a new
                // pixel_length, and the missile flies on instead of striking the empty square.
                if (squareChanged || pixel_length == 0) homeIn(unit, this);
                if (unit->unit_type >= kFlickerFirst && unit->unit_type <= kFlickerLast) unit->image_index ^= 1;
            } else if (squareChanged) {
                if (seen) InvalidateMapView();
                if (auto* copy = beforeCopy.as<UNITINFO>()) {
                    RefreshUnitMaps(copy, unit);
                    MoveAttackMapReach(copy, unit);
                }
                if (gSelectedUnit.get() == unit && unit->isAtRouteEnd()) RequestUnitSound(unit, kArrivalSoundEvent);
            }
            animateFlight(unit, before, pixel_length);
            unit->shouldFollow();
            // Points are charged by squares of flight left, rounded up, so a charge falls when a
            // whole-square mark is reached and not where the unit crosses a map square: 2.1
            // squares count as 3, and 2.0 as 2.
            const int32_t squaresBefore = (before + kFlightUnitsPerSquare - 1) / kFlightUnitsPerSquare;
            const int32_t squaresAfter = (pixel_length + kFlightUnitsPerSquare - 1) / kFlightUnitsPerSquare;
            if (squaresAfter < squaresBefore) {
                SpendMovePoints(unit, 1);
                if (gSelectedUnit.get() == unit) gDeferredUiUpdate.request(kDeferRefreshSelectedPanel);
                if (gPlayMode == kPlayRealTime) NoteReactionMover(unit);
            }
            if (pixel_length == 0) {
                const bool atEnd = unit->grid_x == x_end && unit->grid_y == y_end;
                const int16_t legs = unit->waypoints.count();
                // At the end of a leg the next one only supplies the destination. CreateAirPath
                // then plans a fresh flight from where the unit is, within the points it has left.
                if (atEnd && legs > 0) {
                    ++unit->next_waypoint;
                    if (unit->next_waypoint < legs || unit->on_patrol) {
                        if (unit->next_waypoint >= legs) unit->next_waypoint = 0;
                        unit->path = unit->waypoints.itemAt(unit->next_waypoint);
                        if (auto* leg = unit->path.as<UnitPath>()) {
                            // Set before CreateAirPath, which plans toward MoveTo and also writes
                            // it back into the leg as its end.
                            unit->MoveTo_grid_x = leg->x_end;
                            unit->MoveTo_grid_y = leg->y_end;
                        }
                        unit->path = CreateAirPath(unit);
                        unit->getMoveSpeed(kMoveCostNormal);
                        return false;
                    }
                }
                InvalidateMapView();
                if (missile) {
                    unit->missileImpact();
                    return false;
                }
                // Kept before the orders are popped, since landFlight has to know what the flight
                // was for.
                const int32_t remembered = unit->orders;
                unit->releaseFromSquare();
                unit->restorePriorOrders();
                landFlight(unit, this, remembered);
                return false;
            }
        }
        // Repeats at once only for a move that the local player cannot see, in a turn-based game
        // without remote players. The path must still be the unit's, and game speed and velocity
        // must be above 0, or nothing would advance and the loop would not end.
        const bool fastFinish = unit->hits > 0 && unit->state == STATE_GO && !gRemotePlay && !seen &&
                                gPlayMode != kPlayRealTime && unit->path.get() == this && gGameSpeed > 0 &&
                                unit->velocity > 0;
        if (!fastFinish) return false;
    }
}

bool BuilderPath::moveUnit(UNITINFO* unit) {
    if (gSettings.getInt(kSettingEffects) != 0) unit->invalidateScreenRects();
    if (gRemotePlay || IsUnitVisibleToTeam(unit, gLocalTeam)) {
        // Turns a quarter circle on from the present angle: 7 becomes 1. The unit stays on its
        // square, so the result is false.
        const uint8_t facing = uint8_t((unit->angle + 2) % kDirectionCount);
        x = gDirectionOffsets[facing].dx;
        y = gDirectionOffsets[facing].dy;
        unit->turnToward(facing);
    }
    return false;
}

// Drawing paths ---------------------------------------------------------------------------

namespace {

/** The arrow's three vertices by direction, in map pixels. */
constexpr int8_t kArrowTip[kDirectionCount][2] = {{0, -10}, {8, -8}, {10, 0}, {8, 8},
                                                   {0, 10}, {-8, 8}, {-10, 0}, {-8, -8}};
constexpr int8_t kArrowLeft[kDirectionCount][2] = {{-10, 10}, {-12, 0}, {-10, -10}, {0, -12},
                                                    {10, -10}, {12, 0}, {10, 10}, {0, 12}};
constexpr int8_t kArrowRight[kDirectionCount][2] = {{10, 10}, {0, 12}, {-10, 10}, {-12, 0},
                                                     {-10, -10}, {0, -12}, {10, -10}, {12, 0}};
/** Drawing stops after this many arrows, whatever the waypoints say. */
constexpr int kMaxArrows = 4096;

/** A view without a scale shows nothing: nothing can be placed in it. */
bool drawable(const PathDrawView& view) { return view.pixels && view.scale > 0; }

/** The pen at a map pixel, when it lies strictly inside the view, in view pixels. */
bool toView(const PathDrawView& view, int mx, int my, int& vx, int& vy) {
    // The edges themselves count as outside, and the test is made on the flat map position, before
    // the ground height shifts the point.
    if (mx <= view.mapLeft || mx >= view.mapRight || my <= view.mapTop || my >= view.mapBottom) return false;
    int16_t px = int16_t(mx);
    int16_t py = int16_t(my);
    ProjectPointToScreen(px, py, GetGroundHeight(px, py));
    // The scale is 16.16 map pixels to one view pixel: 65536 shows the map at full size, and
    // 131072 at half.
    vx = int(int64_t(px - view.mapLeft) * kFixedOne / view.scale);
    vy = int(int64_t(py - view.mapTop) * kFixedOne / view.scale);
    return true;
}

int currentSpeedValue(const UNITINFO* unit) {
    const auto* values = unit->base_values.as<UnitValues>();
    return values ? values->speed : 0;
}

/** The waypoint leg drawn after `drawn`, or -1 when the route ends there. */
int nextLegToDraw(const UNITINFO* unit, int drawn) {
    const int legs = unit->waypoints.count();
    if (legs == 0) return -1;
    int next = drawn + 1;
    if (next >= legs) {
        if (!unit->on_patrol) return -1;
        next = 0;
    }
    // A patrol is followed around until it would come back to the leg the unit is on. With 3 legs
    // and the unit on leg 1, legs 1, 2 and 0 are drawn.
    return next == unit->next_waypoint ? -1 : next;
}

}  // namespace

void DrawPathArrow(const PathDrawView& view, int direction, int x, int y, Pixel colour) {
    // std::clamp needs its lower bound not above the upper one, so an empty clip rectangle has to
    // be turned away here.
    if (!drawable(view) || view.clipRight < view.clipLeft || view.clipBottom < view.clipTop) return;
    const int d = direction & (kDirectionCount - 1);
    const int8_t(*vertices[3])[2] = {&kArrowTip[d], &kArrowLeft[d], &kArrowRight[d]};
    int px[3];
    int py[3];
    for (int v = 0; v < 3; ++v) {
        const int ox = int(int64_t((*vertices[v])[0]) * kFixedOne / view.scale);
        const int oy = int(int64_t((*vertices[v])[1]) * kFixedOne / view.scale);
        // The corners are clamped rather than the lines clipped: an arrow at the edge is squeezed,
        // but its lines stay within the rectangle.
        px[v] = std::clamp(x + ox, view.clipLeft, view.clipRight);
        py[v] = std::clamp(y + oy, view.clipTop, view.clipBottom);
    }
    for (int v = 0; v < 3; ++v) {
        const int w = (v + 1) % 3;
        bufferDrawLine(view.pixels, view.pitch, px[v], py[v], px[w], py[w], colour);
    }
}

void GroundPath::drawPath(const UNITINFO* unit, const PathDrawView& view) const {
    if (!drawable(view)) return;
    const int points = movementPoints(unit);
    // Counts quarters of points left along the drawn route. With 4 left, a full turn of 8 and
    // steps costing 4, the first arrow leaves 0 and is normal, the second leaves -4 and gets the
    // turn-end colour, and the third begins with 8 added.
    int32_t mv = unit->move_fraction + kQuartersPerPoint * points;
    const int32_t fullTurn = kQuartersPerPoint * currentSpeedValue(unit);
    int mx = unit->grid_x * kPixelsPerSquare + kPixelsPerSquare / 2;
    int my = unit->grid_y * kPixelsPerSquare + kPixelsPerSquare / 2;
    int sx = unit->grid_x;
    int sy = unit->grid_y;
    const GroundPath* leg = this;
    int legIndex = unit->next_waypoint;
    int i = index;
    PathStep last{0, 0};
    for (int arrows = 0; arrows < kMaxArrows; ++arrows) {
        if (i >= leg->stepCount()) {
            const int next = nextLegToDraw(unit, legIndex);
            const auto* nextLeg = next >= 0 ? dynamic_cast<const GroundPath*>(unit->waypoints.itemAt(next)) : nullptr;
            // The route ends here, also when the next leg is not a ground path or is this same
            // leg. A last arrow marks the final square, pointing the way the last step went.
            if (!nextLeg || nextLeg == leg) {
                int vx = 0;
                int vy = 0;
                if ((last.dx || last.dy) && toView(view, mx, my, vx, vy)) {
                    DrawPathArrow(view, GetStepDirection(last.dx, last.dy), vx, vy, view.turnEndColour);
                }
                return;
            }
            leg = nextLeg;
            legIndex = next;
            i = 0;
            continue;
        }
        const PathStep s = leg->step(i++);
        if (s.dx == 0 && s.dy == 0) continue;
        last = s;
        if (mv < 0) mv += fullTurn;
        mv -= StepCost(GetSquareMoveCost(unit->unit_type, unit->team, sx + s.dx, sy + s.dy, 0), s.dx, s.dy);
        int vx = 0;
        int vy = 0;
        // The arrow goes on the square that the step leaves, so the position moves on only
        // afterwards.
        if (toView(view, mx, my, vx, vy)) {
            DrawPathArrow(view, GetStepDirection(s.dx, s.dy), vx, vy, mv >= 0 ? view.pathColour : view.turnEndColour);
        }
        mx += s.dx * kPixelsPerSquare;
        my += s.dy * kPixelsPerSquare;
        sx += s.dx;
        sy += s.dy;
    }
}

void AirPath::drawPath(const UNITINFO* unit, const PathDrawView& view) const {
    if (!drawable(view)) return;
    const AirPath* leg = this;
    int n = pixel_length / kFlightUnitsPerSquare;
    // With less than a whole square left to fly there is nothing worth marking.
    if (n == 0) return;
    int legIndex = unit->next_waypoint;
    int counter = movementPoints(unit);
    const int speedValue = currentSpeedValue(unit);
    int32_t mx = (unit->grid_x * kPixelsPerSquare + kPixelsPerSquare / 2) << kFixedShift;
    int32_t my = (unit->grid_y * kPixelsPerSquare + kPixelsPerSquare / 2) << kFixedShift;
    int i = 0;
    for (int arrows = 0; arrows < kMaxArrows; ++arrows, ++i) {
        if (i == n) {
            const int next = nextLegToDraw(unit, legIndex);
            const auto* nextLeg = next >= 0 ? dynamic_cast<const AirPath*>(unit->waypoints.itemAt(next)) : nullptr;
            // The next leg takes over at the joint, beginning at its own start pixel. One shorter
            // than a square is not followed, and the drawing then ends with this arrow.
            if (nextLeg && nextLeg != leg && nextLeg->pixel_length >= kFlightUnitsPerSquare) {
                leg = nextLeg;
                legIndex = next;
                n = leg->pixel_length / kFlightUnitsPerSquare;
                mx = int32_t(leg->pixel_x_start) << kFixedShift;
                my = int32_t(leg->pixel_y_start) << kFixedShift;
                i = 0;
            }
        }
        // An arrow is drawn at i == n as well, so a flight of n squares shows n + 1 of them, the
        // last at its end.
        if (i > n) return;
        int vx = 0;
        int vy = 0;
        if (toView(view, mx >> kFixedShift, my >> kFixedShift, vx, vy)) {
            DrawPathArrow(view, leg->angle, vx, vy, counter == 0 ? view.turnEndColour : view.pathColour);
        }
        // At 0 the arrow just drawn marked the end of a turn, and the count begins again with a
        // full turn's speed.
        if (counter == 0) counter = speedValue;
        --counter;
        // delta is the movement for one pixel of flight, so 64 times it moves the 16.16 position
        // on by one square of flight.
        mx += kPixelsPerSquare * leg->delta_x;
        my += kPixelsPerSquare * leg->delta_y;
    }
}
