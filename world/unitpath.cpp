#include "world/unitpath.h"

#include <algorithm>
#include <cmath>

#include "core/objectstream.h"
#include "core/textobject.h"
#include "world/directions.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/terrain.h"
#include "world/unit.h"
#include "world/unitvalues.h"
#include "session/gamestate.h"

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

uint8_t GetStepDirection(int dx, int dy) {
    if (dx == 0) return dy < 0 ? 0 : 4;
    if (dx > 0) return dy < 0 ? 1 : (dy == 0 ? 2 : 3);
    return dy < 0 ? 7 : (dy == 0 ? 6 : 5);
}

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

void GroundPath::addStep(int dx, int dy) {
    const PathStep s{int8_t(dx), int8_t(dy)};
    steps.append(&s);
}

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

uint32_t GroundPath::getTurnEndSquare(const UNITINFO* unit) const {
    int x = unit->grid_x;
    int y = unit->grid_y;
    if (unit->orders == ORDER_BUILD || unit->state == STATE_READY || unit->speed == 0) return PackSquare(x, y);
    int32_t pointsLeft = int32_t(unit->speed) * kQuartersPerPoint;
    int32_t banked = unit->move_fraction;
    for (int i = index; i < stepCount(); ++i) {
        const PathStep s = step(i);
        if (s.dx == 0 && s.dy == 0) continue;
        if (!IsOnMap(x + s.dx, y + s.dy)) continue;
        int32_t cost = StepCost(GetSquareMoveCost(unit->unit_type, unit->team, x + s.dx, y + s.dy, 0), s.dx, s.dy);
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

uint32_t GroundPath::getPointAhead(uint32_t square) const {
    int x = SquareX(square);
    int y = SquareY(square);
    for (int i = index; i < stepCount() && i < index + kPointAheadSteps; ++i) {
        x += step(i).dx;
        y += step(i).dy;
    }
    return PackSquare(x, y);
}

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
        if (total > UINT16_MAX) return UINT16_MAX;
    }
    return uint16_t(total);
}

void GroundPath::readBinary(BinaryObjectReader& reader) {
    reader.readShort(&x_end);
    reader.readShort(&y_end);
    reader.readShort(&index);
    reader.readShort(&last_x_step);
    reader.readShort(&last_y_step);
    int16_t count = 0;
    reader.readShort(&count);
    steps = SmartArray(kStepGrow, sizeof(PathStep));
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

void GroundPath::cancelMove(UNITINFO* unit) {
    if (unit->waypoints.count() > 0) {
        unit->replaceOrders(unit->orders, STATE_READY);
        unit->stopMoving(false);
    } else if (unit->state == STATE_GO) {
        unit->haltMovement(true, kCancelFireDelay);
    } else {
        steps = SmartArray(kStepGrow, sizeof(PathStep));
        addStep(0, 0);
        index = 0;
    }
}

void CancelUnitPathMove(UNITINFO* unit) {
    SmartPointer path = unit->path;
    if (auto* p = path.as<UnitPath>()) p->cancelMove(unit);
}

void GiveUnitStepPath(UNITINFO* unit, int direction) {
    const DirectionOffset step = gDirectionOffsets[direction & (kDirectionCount - 1)];
    auto* path = new GroundPath(int16_t(unit->grid_x + step.dx), int16_t(unit->grid_y + step.dy));
    path->addStep(step.dx, step.dy);
    unit->path = path;
}

// AirPath --------------------------------------------------------------------------------

AirPath::AirPath(const UNITINFO* unit, int dx, int dy, int length, int16_t startX, int16_t startY, int16_t endX,
                 int16_t endY) {
    if (length < 1) length = 1;
    pixel_length = length * kFlightUnitsPerSquare;
    delta_x = dx * kFixedOne / length;
    delta_y = dy * kFixedOne / length;
    pixel_x_start = startX;
    pixel_y_start = startY;
    x_end = endX;
    y_end = endY;
    angle = (unit->flags & kMobileAirUnit) ? GetStepDirection(dx, dy) : unit->angle;
}

uint32_t AirPath::getTurnEndSquare(const UNITINFO* unit) const {
    if (!(unit->flags & kMobileAirUnit)) return PackSquare(unit->grid_x, unit->grid_y);
    const int32_t pixelsLeft = pixel_length / kFlightUnitsPerPixel;
    const int x = (pixel_x_start + ((pixelsLeft * delta_x + x_step) >> kFixedShift)) >> kSquareShift;
    const int y = (pixel_y_start + ((pixelsLeft * delta_y + y_step) >> kFixedShift)) >> kSquareShift;
    return PackSquare(x, y);
}

uint32_t AirPath::getPointAhead(uint32_t square) const {
    const int32_t ahead = std::min(pixel_length, kPointAheadFlight) / kFlightUnitsPerPixel;
    const int x = (((ahead * delta_x) >> kFixedShift) + SquareX(square) * kPixelsPerSquare + kPixelsPerSquare / 2) >>
                  kSquareShift;
    const int y = (((ahead * delta_y) >> kFixedShift) + SquareY(square) * kPixelsPerSquare + kPixelsPerSquare / 2) >>
                  kSquareShift;
    return PackSquare(x, y);
}

uint16_t AirPath::getMoveCost(const UNITINFO*) const {
    return uint16_t(std::min<int32_t>(pixel_length / kFlightUnitsPerSquare * kMoveCostNormal, UINT16_MAX));
}

void AirPath::cancelMove(UNITINFO* unit) {
    if (pixel_length == 0) return;
    if (unit->angle != angle) {
        SmartPointer self(this);
        unit->releaseFromSquare();
        unit->path = nullptr;
        unit->haltMovement(true, kCancelFireDelay);
        return;
    }
    const int endX = (delta_x > 0 ? unit->x + kPixelsPerSquare / 2 : unit->x) >> kSquareShift;
    const int endY = (delta_y > 0 ? unit->y + kPixelsPerSquare / 2 : unit->y) >> kSquareShift;
    x_end = int16_t(endX);
    y_end = int16_t(endY);
    pixel_x_start = unit->x;
    pixel_y_start = unit->y;
    x_step = 0;
    y_step = 0;
    const int dx = endX * kPixelsPerSquare - unit->x + kPixelsPerSquare / 2;
    const int dy = endY * kPixelsPerSquare - unit->y + kPixelsPerSquare / 2;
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

void SpendMovePoints(UNITINFO* unit, int points) {
    if (gPlayMode == kPlayRealTime) points = 0;
    unit->speed = uint8_t(std::max(0, unit->speed - points));
    if (unit->group_speed != 0) unit->group_speed = uint8_t(std::max(unit->group_speed - points, 1));
    auto* values = unit->base_values.as<UnitValues>();
    if (!values || values->move_and_fire) return;
    // A unit without a speed value has no movement to spend shots against.
    if (values->speed <= 0) return;
    unit->shots = uint8_t(std::min<int>(unit->shots, unit->speed * values->rounds / values->speed));
}
