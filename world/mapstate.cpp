// The map's global state and the two spatial indexes through which all game code finds units.
#include "world/mapstate.h"

#include <algorithm>

#include "core/objectstream.h"
#include "core/textobject.h"
#include "world/teams.h"

// One flat array of width times height bytes, unlike the two grids below, which are stored as
// columns. SetMapSize gives all three the same dimensions.
std::vector<uint8_t> gTerrainMap;
MapByteGrid gSquareDeposit;
MapByteGrid gSquareTeamBits;
UnitSquareIndex gUnitsBySquare;
UnitIdIndex gUnitsById;

namespace {

/** The unit types that always stand in front on a square: the large and small tapes. */
/** The square index halves its bucket count into the shift while it is above this. */
constexpr int kShiftThreshold = 128;
/** Largest shift a saved square index may carry (keeps the hash shift defined). */
constexpr int16_t kMaxShift = 15;
/** Smallest sizes of the items a count announces in a stream. */
constexpr uint32_t kObjectEntryBytes = 2;
// Two coordinates and a unit count, each 16 bits: 6 bytes even when the square lists no units.
constexpr uint32_t kSquareEntryBytes = 6;
constexpr uint32_t kBucketBytes = 2;

UNITINFO* unitOf(const ListNode* node) { return node->item.as<UNITINFO>(); }

/** Reads one object entry that must be a unit; anything else puts the reader in error. */
UNITINFO* readUnitEntry(BinaryObjectReader& reader) {
    // A null object fails the cast as well, so an empty reference in the stream is an error just
    // like an object of another class.
    SmartObject* object = reader.readObject();
    auto* unit = dynamic_cast<UNITINFO*>(object);
    if (!unit) {
        reader.fail(StreamError::BadValue);
        return nullptr;
    }
    unit->sound = 0;
    unit->moveBy(0, 0);
    return unit;
}

/** A 16-bit count of a stream that announces items of at least bytesEach bytes; -1 and the
 *  reader in error when it is negative or more than the stream holds. */
int16_t readCount(BinaryObjectReader& reader, uint32_t bytesEach) {
    // The count is held against the rest of the stream before anything is created: 500 entries of
    // 6 bytes need 3000 more bytes. Callers loop while their index is below the result, so -1
    // makes them read nothing.
    const int16_t count = reader.readShortValue();
    if (reader.hasError()) return -1;
    if (count < 0) {
        reader.fail(StreamError::BadCount);
        return -1;
    }
    return reader.checkCount(uint32_t(count), bytesEach) ? count : -1;
}

/** Reads a bucket count (at least 1); 0 and the reader in error when it is damaged. */
int16_t readBucketCount(BinaryObjectReader& reader) {
    // Only the count itself is judged here, with an item size of 0; the callers check the bytes
    // for the buckets afterwards. Zero is refused because bucketOf divides by the number of
    // buckets.
    const int16_t count = readCount(reader, 0);
    if (count == 0) reader.fail(StreamError::BadValue);
    return reader.hasError() ? 0 : count;
}

/** The squares a unit covers: one, or four for a large building. */
template <class Visit>
void forEachCoveredSquare(const UNITINFO* unit, int16_t x, int16_t y, Visit visit) {
    // The given square is the corner with the lowest x and y. A large building at 10,5 also covers
    // 11,5 and 10,6 and 11,6.
    visit(x, y);
    if (!(unit->flags & kBuilding)) return;
    visit(int16_t(x + 1), y);
    visit(x, int16_t(y + 1));
    visit(int16_t(x + 1), int16_t(y + 1));
}

}  // namespace

// ----- map grids -----

void MapByteGrid::allocate(int16_t width, int16_t height) {
    // The old contents go first, so an unusable size leaves an empty 0 by 0 grid and not the
    // previous one.
    release();
    if (width < 1 || height < 1) return;
    // The outer index is x and the inner one y; each square starts at 0.
    fColumns.assign(size_t(width), std::vector<uint8_t>(size_t(height), 0));
    fWidth = width;
    fHeight = height;
}

void MapByteGrid::release() {
    fColumns.clear();
    fColumns.shrink_to_fit();
    fWidth = 0;
    fHeight = 0;
}

void MapByteGrid::write(BinaryObjectWriter& writer) const {
    // Columns follow one another without separators: a grid 3 wide and 2 high is two 16-bit sizes
    // and then 6 bytes, both squares of x 0 first.
    writer.writeShort(fWidth);
    writer.writeShort(fHeight);
    for (const std::vector<uint8_t>& column : fColumns) writer.write(column.data(), column.size());
}

bool MapByteGrid::read(BinaryObjectReader& reader) {
    release();
    const int16_t width = reader.readShortValue();
    const int16_t height = reader.readShortValue();
    if (reader.hasError()) return false;
    // A width of 0 or less stands for an empty grid and is no error. The height has already been
    // read by now, so the stream is in the right place for the next item.
    if (width <= 0) return true;
    if (height <= 0 || width > kMaxMapSide || height > kMaxMapSide) {
        reader.fail(StreamError::BadValue);
        return false;
    }
    // Checked before allocating, so a damaged size cannot claim memory for data the stream does
    // not hold.
    if (!reader.checkCount(uint32_t(width), uint32_t(height))) return false;
    allocate(width, height);
    for (std::vector<uint8_t>& column : fColumns) reader.read(column.data(), column.size());
    // A grid that was cut short is dropped whole, leaving no half-filled columns.
    if (reader.hasError()) release();
    return !reader.hasError();
}

// Wipes the terrain and both grids, so it has to run before they are filled. Sizes are limited to
// the range from 1 to kMaxMapSide: a width of 0 becomes 1. The unit indexes are not touched.
void SetMapSize(int16_t width, int16_t height) {
    gMapWidth = std::clamp<int16_t>(width, 1, kMaxMapSide);
    gMapHeight = std::clamp<int16_t>(height, 1, kMaxMapSide);
    gTerrainMap.assign(size_t(gMapWidth) * size_t(gMapHeight), kTerrainLand);
    gSquareDeposit.allocate(gMapWidth, gMapHeight);
    gSquareTeamBits.allocate(gMapWidth, gMapHeight);
}

// ----- square index -----

void UnitSquareIndex::init(int16_t bucketCount) {
    if (bucketCount < 1) bucketCount = 1;
    clear();
    fBuckets = std::vector<SmartList>(size_t(bucketCount));
    fShift = 0;
    // With 512 buckets the count goes 512, 256, 128 and stops there, giving a shift of 2; up to
    // 128 buckets the shift stays 0.
    for (int count = bucketCount; count > kShiftThreshold; count /= 2) ++fShift;
}

int16_t UnitSquareIndex::bucketOf(int16_t x, int16_t y) const {
    // With shift 2, square 10,5 gives 40 xor 5, which is 45, and so bucket 45 of 512. Entries lie
    // in the bucket worked out here, so neither the shift nor the bucket count may change while
    // the index holds any.
    const int32_t hash = (int32_t(x) << fShift) ^ int32_t(y);
    int32_t bucket = hash % int32_t(fBuckets.size());
    if (bucket < 0) bucket += int32_t(fBuckets.size());  // off-map squares never index out of range
    return int16_t(bucket);
}

// The slot depends on the largest map side and not on the current one, so it stays valid when the
// map size changes. Squares outside that range get -1 and are found through their bucket instead.
int UnitSquareIndex::squareSlot(int16_t x, int16_t y) {
    if (x < 0 || y < 0 || x >= kMaxMapSide || y >= kMaxMapSide) return -1;
    return int(x) * kMaxMapSide + int(y);
}

// fSquares is a direct table beside the buckets and holds plain pointers; the buckets own the
// entries. It is created with the first entry. The first entry of a square stays in place,
// matching what walkBucket would find.
void UnitSquareIndex::noteEntry(MapHashList* entry) {
    const int slot = squareSlot(entry->x, entry->y);
    if (slot < 0) return;
    if (fSquares.empty()) fSquares.assign(size_t(kMaxMapSquares), nullptr);
    if (!fSquares[size_t(slot)]) fSquares[size_t(slot)] = entry;
}

MapHashList* UnitSquareIndex::findEntry(int16_t x, int16_t y) const {
    const int slot = squareSlot(x, y);
    // An empty table means that no square in range has an entry, so the bucket need not be walked.
    if (slot >= 0) return fSquares.empty() ? nullptr : fSquares[size_t(slot)];
    return walkBucket(x, y);
}

MapHashList* UnitSquareIndex::walkBucket(int16_t x, int16_t y) const {
    for (ListNode* node = fBuckets[size_t(bucketOf(x, y))].head(); node; node = node->nextNode()) {
        auto* entry = node->item.as<MapHashList>();
        // Different squares can share a bucket, so both coordinates are compared.
        if (entry->x == x && entry->y == y) return entry;
    }
    return nullptr;
}

void UnitSquareIndex::addUnit(UNITINFO* unit, bool atBack) {
    forEachCoveredSquare(unit, unit->grid_x, unit->grid_y,
                         [&](int16_t x, int16_t y) { addUnitAt(unit, x, y, atBack); });
}

void UnitSquareIndex::addUnitAt(UNITINFO* unit, int16_t x, int16_t y, bool atBack) {
    MapHashList* entry = findEntry(x, y);
    if (!entry) {
        entry = new MapHashList(x, y);
        // The bucket takes ownership of the new entry before the table points to it.
        fBuckets[size_t(bucketOf(x, y))].prepend(entry);
        noteEntry(entry);
    }
    // Tapes go to the front even when the caller asks for the back.
    const bool tape = unit->unit_type == kLargeTape || unit->unit_type == kSmallTape;
    if (atBack && !tape) {
        entry->units.append(unit);
    } else {
        entry->units.prepend(unit);
    }
}

// Null when the square has no entry; after loading, an entry may also exist with an empty list.
// The list goes away with the last unit removed from the square, so do not keep the pointer across
// a removal.
const SmartList* UnitSquareIndex::findUnitsAt(int16_t x, int16_t y) const {
    const MapHashList* entry = findEntry(x, y);
    return entry ? &entry->units : nullptr;
}

ListNode* UnitSquareIndex::firstUnitAt(int16_t x, int16_t y) const {
    const SmartList* units = findUnitsAt(x, y);
    return units ? units->head() : nullptr;
}

// Looks on the squares of the unit's present grid position. Remove a unit before changing that
// position; otherwise its old squares go on listing it.
void UnitSquareIndex::removeUnit(UNITINFO* unit) {
    forEachCoveredSquare(unit, unit->grid_x, unit->grid_y,
                         [&](int16_t x, int16_t y) { removeUnitAt(unit, x, y); });
}

void UnitSquareIndex::removeUnitAt(UNITINFO* unit, int16_t x, int16_t y) {
    MapHashList* entry = findEntry(x, y);
    if (!entry) return;
    SmartPointer keepUnit(unit->refCount() > 0 ? unit : nullptr);  // the index may hold the last reference
    entry->units.remove(unit);
    if (entry->units.count() == 0) {
        // The table slot is emptied before the bucket lets go of the entry, because that can
        // delete it and the table would keep a dangling pointer.
        const int slot = squareSlot(x, y);
        if (slot >= 0) fSquares[size_t(slot)] = nullptr;
        fBuckets[size_t(bucketOf(x, y))].remove(entry);
        // A second entry of the square (a saved index may hold one) becomes the first.
        if (slot >= 0) fSquares[size_t(slot)] = walkBucket(x, y);
    }
}

void UnitSquareIndex::clear() {
    // The plain pointers go before the entries they point to. Bucket count and shift are kept, so
    // the index can be filled again without init.
    fSquares.clear();
    for (SmartList& bucket : fBuckets) bucket.clear();
}

// The square table is not written, since read can rebuild it from the entries.
void UnitSquareIndex::write(BinaryObjectWriter& writer) const {
    writer.writeShort(bucketCount());
    writer.writeShort(fShift);
    for (const SmartList& bucket : fBuckets) {
        writer.writeShort(bucket.count());
        for (ListNode* node = bucket.head(); node; node = node->nextNode()) {
            const auto* entry = node->item.as<MapHashList>();
            writer.writeShort(entry->x);
            writer.writeShort(entry->y);
            WriteUnitList(entry->units, writer);
        }
    }
}

void UnitSquareIndex::read(BinaryObjectReader& reader) {
    clear();
    fBuckets.clear();
    const int16_t count = readBucketCount(reader);
    const int16_t shift = reader.readShortValue();
    if (!reader.hasError() && (shift < 0 || shift > kMaxShift)) reader.fail(StreamError::BadValue);
    if (reader.hasError()) {
        // A damaged header still leaves an index with buckets, so later lookups have something to
        // divide by.
        init(kDefaultBucketCount);
        return;
    }
    fBuckets = std::vector<SmartList>(size_t(count));
    fShift = shift;
    if (!reader.checkCount(uint32_t(count), kBucketBytes)) return;
    for (size_t b = 0; b < fBuckets.size(); ++b) {
        SmartList& bucket = fBuckets[b];
        // On a bad count this is -1 and the loop below does not run; the error test after it ends
        // the reading.
        const int16_t entries = readCount(reader, kSquareEntryBytes);
        for (int e = 0; e < entries && !reader.hasError(); ++e) {
            const int16_t x = reader.readShortValue();
            const int16_t y = reader.readShortValue();
            auto* entry = new MapHashList(x, y);
            // The bucket owns the entry before its units are read, so a failure in the list does
            // not leak it. Appending keeps the saved order.
            bucket.append(entry);
            // An entry stored in another bucket than its square's is never found, as before.
            if (size_t(bucketOf(x, y)) == b) noteEntry(entry);
            ReadUnitList(entry->units, reader);
        }
        if (reader.hasError()) break;
    }
    // Damage at any point empties the whole index instead of keeping the squares read so far.
    if (reader.hasError()) clear();
}

// ----- id index -----

void UnitIdIndex::init(int16_t bucketCount) {
    if (bucketCount < 1) bucketCount = 1;
    for (SmartList& bucket : fBuckets) bucket.clear();
    fBuckets = std::vector<SmartList>(size_t(bucketCount));
}

// The bucket follows from the id, so a unit's id must not change while it is indexed. Of two units
// with the same id, findUnit returns the one added first.
void UnitIdIndex::addUnit(UNITINFO* unit) { fBuckets[size_t(bucketOf(unit->id))].append(unit); }

UNITINFO* UnitIdIndex::findUnit(uint16_t id) const {
    for (ListNode* node = fBuckets[size_t(bucketOf(id))].head(); node; node = node->nextNode()) {
        if (unitOf(node)->id == id) return unitOf(node);
    }
    return nullptr;
}

void UnitIdIndex::removeUnit(UNITINFO* unit) {
    SmartPointer keepUnit(unit->refCount() > 0 ? unit : nullptr);
    fBuckets[size_t(bucketOf(unit->id))].remove(unit);
}

// Works in two passes: the links between units are cut while the lists still hold every unit, and
// only then are the lists emptied. Units that refer to each other would otherwise keep each other
// alive.
void UnitIdIndex::clear() {
    for (SmartList& bucket : fBuckets) {
        // The smart pointer holds the current node until the step to the next one.
        for (SmartPointer node(bucket.head()); node.isNotNull(); node = node.as<ListNode>()->next) {
            UNITINFO* unit = unitOf(node.as<ListNode>());
            unit->leaveGroup();
            DropUnitReferences(unit);
        }
    }
    for (SmartList& bucket : fBuckets) bucket.clear();
}

void UnitIdIndex::write(BinaryObjectWriter& writer) const {
    writer.writeShort(bucketCount());
    for (const SmartList& bucket : fBuckets) WriteUnitList(bucket, writer);
}

void UnitIdIndex::read(BinaryObjectReader& reader) {
    clear();
    fBuckets.clear();
    const int16_t count = readBucketCount(reader);
    if (reader.hasError() || !reader.checkCount(uint32_t(count), kBucketBytes)) {
        // With no usable bucket count the index falls back to the default, because bucketOf needs
        // at least one bucket.
        init(UnitSquareIndex::kDefaultBucketCount);
        return;
    }
    fBuckets = std::vector<SmartList>(size_t(count));
    for (SmartList& bucket : fBuckets) {
        ReadUnitList(bucket, reader);
        if (reader.hasError()) break;
    }
    if (reader.hasError()) {
        for (SmartList& bucket : fBuckets) bucket.clear();
    }
}

// ----- unit lists -----

void ReadUnitList(SmartList& list, BinaryObjectReader& reader) {
    // Units read before an error stay in the list, so callers check the reader afterwards.
    list.clear();
    const int16_t count = readCount(reader, kObjectEntryBytes);
    for (int i = 0; i < count && !reader.hasError(); ++i) {
        UNITINFO* unit = readUnitEntry(reader);
        if (unit) list.append(unit);
    }
}

// Units are written from front to back, so the front unit of a square is still in front after
// loading.
void WriteUnitList(const SmartList& list, BinaryObjectWriter& writer) {
    writer.writeShort(list.count());
    for (ListNode* node = list.head(); node; node = node->nextNode()) writer.writeObject(node->item);
}

// The text form has no count: reading ends at the first missing unit pointer. Other objects are
// skipped here, whereas the binary form treats them as an error.
void ReadUnitListText(SmartList& list, TextStructure& structure) {
    list.clear();
    for (;;) {
        SmartPointer object = structure.getPointer("unit");
        if (object.isNull()) break;
        auto* unit = dynamic_cast<UNITINFO*>(object.get());
        if (!unit) continue;  // a pointer to anything but a unit has no place in a unit list
        unit->sound = 0;
        unit->moveBy(0, 0);
        list.append(unit);
    }
}

void WriteUnitListText(const SmartList& list, TextObjectWriter& writer) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) writer.writePointer("unit", node->item);
}

// These links are counted references, so two units that target each other would not be freed until
// one of them lets go.
void DropUnitReferences(UNITINFO* unit) {
    unit->parent_unit.release();
    unit->controlled_unit.release();
    unit->pursuit_target.release();
    unit->fire_target.release();
}

void ReleaseUnitLinks(SmartList& list) {
    for (ListNode* node = list.head(); node; node = node->nextNode()) {
        UNITINFO* unit = unitOf(node);
        unit->leavePack();
        // The unit owns this list. Setting the pointer to null lets the function run again on the
        // same unit without deleting twice.
        if (unit->activation_list) {
            unit->activation_list->clear();
            delete unit->activation_list;
            unit->activation_list = nullptr;
        }
    }
}

// Links and tasks are dropped while the list still holds the units, and the list itself is emptied
// last.
void ClearUnitList(SmartList& list) {
    for (SmartPointer node(list.head()); node.isNotNull(); node = node.as<ListNode>()->next) {
        UNITINFO* unit = unitOf(node.as<ListNode>());
        DropUnitReferences(unit);
        unit->clearTasks();
    }
    list.clear();
}
