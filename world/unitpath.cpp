#include "world/unitpath.h"

#include "core/objectstream.h"
#include "core/textobject.h"
#include "world/directions.h"
#include "world/mapstate.h"
#include "world/orders.h"
#include "world/terrain.h"
#include "world/unit.h"

uint16_t gGroundPathClassId = 0;

namespace {
const QELRegisterClass gGroundPathClass("GroundPath", &gGroundPathClassId, NewObjectOf<GroundPath>);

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
