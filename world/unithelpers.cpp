// Small shared operations of the unit code.
#include "world/unithelpers.h"

#include <cstring>
#include <vector>

#include "core/enums.h"
#include "core/objectstream.h"
#include "core/textobject.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/building.h"
#include "world/actionmenu.h"
#include "world/unit.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/unitmovement.h"
#include "world/unitvalues.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

/** Orders and states IsUnitReadyForOrders knows. */
constexpr int32_t kOrderMove = 2;
constexpr int32_t kOrderMoveGroup = 22;
constexpr int32_t kStateBusy = 45;
// Offset of a large building's centre from its first square's centre.
constexpr int16_t kLargeBuildingCentre = 31;
// A run whose skip count is this ends a sprite row.
constexpr uint8_t kRowEnd = 255;
// A skip stops at 254 because 255 in that byte ends the row. A count has no such reserved value
// and may reach 255.
constexpr int kLongestRun = 254;

// Quadrant base directions (eighths): north-east, south-east, south-west, north-west.
struct Quadrant {
    int vertical;    // 0 north or 4 south (in eighths)
    int horizontal;  // 2 east or 6 west
    int diagonal;
};

// Offsets on an axis need a quadrant too: north, west and the zero offset fall to the last line,
// east and south to the south-east. Callers test for a zero side before using the diagonal, so
// only the matching axis direction is taken from it.
Quadrant quadrantOf(int dx, int dy) {
    if (dx > 0 && dy < 0) return {0, 2, 1};
    if (dx > 0 && dy >= 0) return {4, 2, 3};
    if (dx == 0 && dy > 0) return {4, 2, 3};
    if (dx < 0 && dy > 0) return {4, 6, 5};
    return {0, 6, 7};
}

// Puts the value together byte by byte, low byte first, so neither alignment nor the machine's
// byte order matters.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t readU32(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); }
// Overwrites in place, so the vector must already reach past the last byte written; putU32 needs
// the same.
void putU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// One decoded sprite row: per column, whether it is drawn and its pixel byte.
struct DecodedRow {
    // Kept apart from the pixel bytes because a drawn pixel can be 0, as in every shadow row.
    std::vector<uint8_t> drawn;
    std::vector<uint8_t> pixels;
};

// A row is a series of skip and count pairs, each followed by count pixel bytes, which shadow rows
// lack. The bytes 2, 3, 7, 7, 9, 255 leave columns 0 and 1 empty and draw 7, 7, 9 in columns 2 to
// 4. False means the data ended inside the row.
bool decodeRow(const uint8_t* set, size_t size, size_t at, int width, bool shadow, DecodedRow& row) {
    row.drawn.assign(size_t(width), 0);
    row.pixels.assign(size_t(width), 0);
    int column = 0;
    for (;;) {
        // The row end may be the very last byte of the data, without a second byte after it.
        if (at + 2 > size) return at < size && set[at] == kRowEnd;
        const uint8_t skip = set[at];
        if (skip == kRowEnd) return true;
        const uint8_t count = set[at + 1];
        at += 2;
        column += skip;
        if (!shadow && at + count > size) return false;
        for (int i = 0; i < count; ++i, ++column) {
            // Pixels beyond the width are passed over but still counted, so the read position
            // stays in step with the data.
            if (column >= 0 && column < width) {
                row.drawn[size_t(column)] = 1;
                row.pixels[size_t(column)] = shadow ? 0 : set[at + size_t(i)];
            }
        }
        if (!shadow) at += count;
    }
}

// Samples each factor-th column instead of averaging: at factor 2, source columns 4 to 7 shrink to
// columns 2 and 3, taken from 4 and 6.
void encodeRow(const DecodedRow& source, int factor, int newWidth, bool shadow, std::vector<uint8_t>& out) {
    int column = 0;
    while (column < newWidth) {
        int skip = 0;
        // A longer gap is split over several pairs: 300 empty columns become a skip of 254 with
        // count 0, then a skip of 46.
        while (column < newWidth && !source.drawn[size_t(column * factor)] && skip < kLongestRun) {
            ++skip;
            ++column;
        }
        int count = 0;
        // The count is known only after the run, so its place is reserved and remembered as an
        // index; a pointer could go stale when the vector grows.
        const size_t countAt = out.size() + 1;
        out.push_back(uint8_t(skip));
        out.push_back(0);
        while (column < newWidth && source.drawn[size_t(column * factor)] && count < kLongestRun + 1) {
            if (!shadow) out.push_back(source.pixels[size_t(column * factor)]);
            ++count;
            ++column;
        }
        out[countAt] = uint8_t(count);
    }
    out.push_back(kRowEnd);
    out.push_back(0);
}

bool isIndexed(UNITINFO* unit) {
    const SmartList* here = gUnitsBySquare.findUnitsAt(unit->grid_x, unit->grid_y);
    return here && IsUnitInList(*here, unit);
}

}  // namespace

// Returns eighths clockwise from north, with y growing southward: 0 north, 2 east, 4 south, 6
// west. A zero offset gives 0.
uint8_t GetDirection(int16_t dx, int16_t dy) {
    const int h = dx < 0 ? -dx : dx;
    const int v = dy < 0 ? -dy : dy;
    const Quadrant q = quadrantOf(dx, dy);
    // One side must be more than about twice the other to count as straight: (3, -8) gives 0
    // because 4 > 3, while (4, -8) gives the diagonal, 1.
    if ((v >> 1) > h || h == 0) return uint8_t(q.vertical);
    if ((h >> 1) > v || v == 0) return uint8_t(q.horizontal);
    return uint8_t(q.diagonal);
}

uint8_t GetDirection16(int16_t dx, int16_t dy, int32_t unitType) {
    // These two types get 0 whatever the offset.
    if (unitType == kTankPlasmaBall || unitType == kArtilleryPlasmaBall) return 0;
    const int h = dx < 0 ? -dx : dx;
    const int v = dy < 0 ? -dy : dy;
    const Quadrant q = quadrantOf(dx, dy);
    const int vertical = q.vertical * 2;
    const int horizontal = q.horizontal * 2;
    const int diagonal = q.diagonal * 2;
    // From the diagonal one sixteenth toward the vertical: back in the north-east and
    // south-west quadrants, forward in the others.
    const int towardVertical = (diagonal == 2 || diagonal == 10) ? -1 : 1;
    int direction;
    // The straight directions are narrower than in GetDirection, and the sixteenths between take
    // the rest: (1, -8) gives 0, (3, -8) gives 1, (5, -5) gives 2 and (8, -3) gives 3.
    if ((v >> 2) > h || h == 0) {
        direction = vertical;
    } else if ((h >> 2) > v || v == 0) {
        direction = horizontal;
    } else if ((v >> 1) >= h) {
        direction = diagonal + towardVertical;
    } else if ((h >> 1) >= v) {
        direction = diagonal - towardVertical;
    } else {
        direction = diagonal;
    }
    direction &= 15;
    // For this type the result is doubled, so it runs over even numbers from 0 to 30.
    return uint8_t(unitType == kAlienMissile ? direction * 2 : direction);
}

void PlaceUnitAt(UNITINFO* unit, int16_t squareX, int16_t squareY) {
    // A unit already on the square is left as it is, even if it stands off the centre.
    if (unit->grid_x == squareX && unit->grid_y == squareY) return;
    int16_t x = int16_t(squareX * kPixelsPerSquare + kPixelsPerSquare / 2);
    int16_t y = int16_t(squareY * kPixelsPerSquare + kPixelsPerSquare / 2);
    if (unit->flags & kBuilding) {
        x = int16_t(x + kLargeBuildingCentre);
        y = int16_t(y + kLargeBuildingCentre);
    }
    // The old rectangles must be marked before the move changes them, or the former image would
    // stay on the screen; the new ones are marked afterwards.
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
    PlaceUnitAtPixel(unit, x, y);
    InvalidateMapArea(unit->shadow_rect, unit->z);
    InvalidateMapArea(unit->image_rect, unit->z);
}

bool CanRelocateUnit(UNITINFO* unit, int16_t squareX, int16_t squareY, int flags) {
    // Leaving the index could drop the last reference, so both units are held during the test. A
    // unit with a count of zero is not wrapped, because releasing the temporary pointer would
    // delete it.
    SmartPointer keep(unit->refCount() > 0 ? unit : nullptr);
    UNITINFO* parent = unit->parent_unit.as<UNITINFO>();
    SmartPointer keepParent(parent);
    // Only what stands in the index goes out and back in: a unit inside a carrier is in
    // no square's list and must not be put into one.
    const bool unitIndexed = isIndexed(unit);
    const bool parentIndexed = parent && isIndexed(parent);
    // The unit and its parent must not block the new place themselves. Both have to be put back
    // whatever the answer, so no return may come between.
    if (unitIndexed) gUnitsBySquare.removeUnit(unit);
    if (parentIndexed) gUnitsBySquare.removeUnit(parent);
    const bool fits = CanPlaceUnitAt(unit->team, unit->unit_type, squareX, squareY, flags);
    if (parentIndexed) gUnitsBySquare.addUnit(parent, false);
    if (unitIndexed) gUnitsBySquare.addUnit(unit, false);
    return fits;
}

void ShowDamageOnce(UNITINFO* unit) {
    // While showing_damage is set, the call does nothing.
    if (!unit->showing_damage) unit->updateDamageDisplay();
}

UNITINFO* FindTreeAt(int16_t squareX, int16_t squareY) {
    for (ListNode* node = gUnitsBySquare.firstUnitAt(squareX, squareY); node; node = node->nextNode()) {
        auto* unit = node->item.as<UNITINFO>();
        if (unit && (unit->flags & kTreeCover) && unit->id != kNoUnitId) return unit;
    }
    return nullptr;
}

bool IsUnitSubmerged(const UNITINFO* unit) {
    if (unit->unit_type == kSubmarine || unit->unit_type == kAlienSubmarine) return true;
    // Submarines count on any square, an APC only while it is on water.
    return unit->unit_type == kApc && GetEffectiveTerrain(unit->grid_x, unit->grid_y) == kTerrainWater;
}

// A set has a header of 2 or 4 bytes starting with the image count, a table of image offsets, and
// the images, each with 8 bytes of sizes and hot spot, row offsets and packed rows. The result
// grows in a vector because its packed size is not known beforehand. The caller owns the returned
// array and must free it with delete[]; null comes with a size of 0.
uint8_t* ScaleSpriteSet(const uint8_t* set, size_t size, size_t* sizeOut, bool shadow, int factor) {
    if (sizeOut) *sizeOut = 0;
    const size_t headerSize = shadow ? 2 : 4;
    if (!set || factor < 1 || size < headerSize) return nullptr;
    const int count = readU16(set);
    if (headerSize + size_t(count) * 4 > size) return nullptr;
    std::vector<uint8_t> out(headerSize + size_t(count) * 4, 0);
    std::memcpy(out.data(), set, headerSize);
    DecodedRow row;
    for (int image = 0; image < count; ++image) {
        const uint32_t at = readU32(set + headerSize + size_t(image) * 4);
        if (size_t(at) + 8 > size) return nullptr;
        const int16_t width = int16_t(readU16(set + at));
        const int16_t height = int16_t(readU16(set + at + 2));
        const int16_t hotX = int16_t(readU16(set + at + 4));
        const int16_t hotY = int16_t(readU16(set + at + 6));
        if (width < 0 || height < 0 || size_t(at) + 8 + size_t(height) * 4 > size) return nullptr;
        // Rounding up keeps the last sampled column inside the source: width 5 at factor 2 gives 3
        // columns, from 0, 2 and 4.
        const int newWidth = (width + factor - 1) / factor;
        const int newHeight = (height + factor - 1) / factor;
        const size_t imageAt = out.size();
        // Image offsets count from the start of the set, and each image begins at the current end
        // of the output.
        putU32(out, headerSize + size_t(image) * 4, uint32_t(imageAt));
        out.resize(imageAt + 8 + size_t(newHeight) * 4, 0);
        putU16(out, imageAt, uint16_t(newWidth));
        putU16(out, imageAt + 2, uint16_t(newHeight));
        putU16(out, imageAt + 4, uint16_t(hotX / factor));
        putU16(out, imageAt + 6, uint16_t(hotY / factor));
        // Row offsets count from the image's rows, its byte 8 (where the blitters' data starts).
        const size_t rowsAt = size_t(at) + 8;
        const size_t newRowsAt = imageAt + 8;
        for (int r = 0; r < newHeight; ++r) {
            // Only each factor-th row is read, so factor 2 keeps rows 0, 2, 4 and so on. An offset
            // past the end of the data makes decodeRow fail.
            const size_t rowAt = rowsAt + readU32(set + rowsAt + size_t(r) * factor * 4);
            if (!decodeRow(set, size, rowAt, width, shadow, row)) return nullptr;
            // Must be written before encodeRow appends, while the output's end is still the start
            // of this row.
            putU32(out, newRowsAt + size_t(r) * 4, uint32_t(out.size() - newRowsAt));
            encodeRow(row, factor, newWidth, shadow, out);
        }
    }
    auto* result = new uint8_t[out.size()];
    std::memcpy(result, out.data(), out.size());
    if (sizeOut) *sizeOut = out.size();
    return result;
}

void ReadBuildList(SmartArray& list, BinaryObjectReader& reader) {
    if (list.data()) list.data()->clear();
    int16_t count = 0;
    reader.readShort(&count);
    // A zero or negative count, or one the reader refuses, leaves the list empty.
    if (count <= 0 || !reader.checkCount(uint32_t(count), sizeof(BuildListEntry))) return;
    for (int i = 0; i < count && !reader.hasError(); ++i) {
        BuildListEntry entry{};
        reader.readLong(&entry.type);
        reader.readLong(&entry.site);
        list.append(&entry);
    }
}

// The order and widths must match ReadBuildList: a short count, then type and site as longs.
void WriteBuildList(const SmartArray& list, BinaryObjectWriter& writer) {
    writer.writeShort(list.count());
    for (int i = 0; i < list.count(); ++i) {
        const auto& entry = list.at<BuildListEntry>(i);
        writer.writeLong(entry.type);
        writer.writeLong(int32_t(entry.site));
    }
}

// Returns how many entries were dropped because their type was missing or unknown. Each gets a
// warning, and reading goes on with the next.
int ReadBuildListText(SmartArray& list, TextStructure& structure) {
    if (list.data()) list.data()->clear();
    int unknown = 0;
    for (;;) {
        SmartPointer held = structure.getStructure("unit");
        auto* entryText = held.as<TextStructure>();
        if (!entryText) break;
        SmartPointer typeItem = entryText->findField("type");
        int16_t type = 0;
        bool known = false;
        if (!typeItem.isNull()) {
            const SharedString word = typeItem.as<TextItem>()->asWord();
            known = gUnitTypeEnum.valueOf(word.text(), &type);
            if (!known) typeItem.as<TextItem>()->warn("Unknown unit type in a build list");
        } else {
            entryText->warn("A build-list entry without a unit type");
        }
        const int32_t x = entryText->getIntOrZero("x");
        const int32_t y = entryText->getIntOrZero("y");
        if (!known) {
            ++unknown;
            continue;
        }
        BuildListEntry entry{type, PackSquare(int16_t(x), int16_t(y))};
        list.append(&entry);
    }
    return unknown;
}

void WriteBuildListText(const SmartArray& list, TextObjectWriter& writer) {
    for (int i = 0; i < list.count(); ++i) {
        const auto& entry = list.at<BuildListEntry>(i);
        writer.beginStructure("unit");
        writer.writeEnum("type", gUnitTypeEnum, entry.type);
        // The site holds x in its low 16 bits and y in the high ones: square (5, 3) is 3 * 65536 +
        // 5 = 196613.
        writer.writeInt("x", int16_t(entry.site & 0xFFFF));
        writer.writeInt("y", int16_t(entry.site >> 16));
        writer.endStructure();
    }
}

bool UNITINFO::isOutdated() const {
    const UnitValues* own = base_values.as<UnitValues>();
    // Damage or worn armour alone is enough, even when the unit's values are the newest.
    if (hits < max_hits) return true;
    if (own && armor < own->armor) return true;
    const UnitValues* current = IsValidUnitType(unit_type) && team < kTeamSlotCount
                                    ? GetUnitValues(gTeams[team], unit_type)
                                    : nullptr;
    // If either set of values is absent, the unit does not count as outdated here.
    return own && current && !own->isAtLeast(*current);
}

bool IsUnitVisibleToTeam(const UNITINFO* unit, int team) {
    // Must come first, because visible_to is read only for team numbers below kAlienTeam. That
    // team sees everything except mines, with no sight record involved.
    if (team == kAlienTeam) return unit->unit_type != kLandMine && unit->unit_type != kSeaMine;
    if (team < 0 || team >= kAlienTeam) return false;
    return unit->visible_to[team] != 0;
}

// Beyond the general exclusions, a unit is ready while it awaits orders, or when a move or group
// move stands at STATE_READY; any other order gives false.
bool IsUnitReadyForOrders(const UNITINFO* unit) {
    if (unit->hits == 0 || (unit->status & kStatusOffMap) || unit->id == kNoUnitId) return false;
    if (gPlayMode == kPlayEndOfRound || unit->state == kStateBusy) return false;
    if (unit->orders == ORDER_AWAIT) return true;
    return (unit->orders == kOrderMove || unit->orders == kOrderMoveGroup) && unit->state == STATE_READY;
}
