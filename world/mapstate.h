/** @file mapstate.h The map's global state and the two spatial indexes through which all game
 *  code finds units: gUnitsBySquare (the units standing on each square) and gUnitsById (a
 *  unit by its 16-bit id, the id that network messages carry), with the routines that save,
 *  load and clear a list of units. The world loader sizes and fills the grids; CreateUnit
 *  and the unit removal enter and take out units, the movement code re-indexes moving
 *  units. Main thread only. */
#pragma once
#include <cstdint>
#include <vector>

#include "core/smartobject.h"
#include "world/unit.h"

class BinaryObjectReader;
class BinaryObjectWriter;
class TextObjectWriter;
class TextStructure;

/** Map size in squares; at most kMaxMapSide each. */
extern int16_t gMapWidth;
extern int16_t gMapHeight;

/** Terrain kinds of gTerrainMap. */
enum TerrainKind : uint8_t {
    kTerrainLand = 1,
    kTerrainWater = 2,
    kTerrainShore = 4,
};

/** Terrain of every square in row order, index x + y x gMapWidth. */
extern std::vector<uint8_t> gTerrainMap;

/** A map-sized byte grid kept as columns, element [x][y]. */
class MapByteGrid {
public:
    /** An empty grid (no columns). */
    MapByteGrid() = default;
    /** A grid of width columns of height zero bytes. */
    MapByteGrid(int16_t width, int16_t height) { allocate(width, height); }

    /** Frees the columns, then allocates width zeroed columns of height bytes (a size
     *  below 1 leaves the grid empty). */
    void allocate(int16_t width, int16_t height);
    /** Frees every column; the grid is empty afterwards. */
    void release();
    /** Column x (x must be below width()). */
    uint8_t* operator[](int x) { return fColumns[size_t(x)].data(); }
    const uint8_t* operator[](int x) const { return fColumns[size_t(x)].data(); }
    /** Whether (x, y) lies inside the grid. */
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < fWidth && y < fHeight; }
    int16_t width() const { return fWidth; }
    int16_t height() const { return fHeight; }
    bool empty() const { return fWidth == 0; }

    /** Binary form: i16 width, i16 height, then width columns of height bytes. */
    void write(BinaryObjectWriter& writer) const;
    /** Reads the binary form, replacing the grid; a width of 0 (or a damaged size) leaves
     *  it empty. False when the stream failed. */
    bool read(BinaryObjectReader& reader);

private:
    std::vector<std::vector<uint8_t>> fColumns;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
};

/** Index of the mineral deposit on each square, 0 for none. */
extern MapByteGrid gSquareDeposit;
/** Per square, bit (1 << team) once the team has had the square in sight. */
extern MapByteGrid gSquareTeamBits;

/** Sets the map size and allocates the terrain (all land), deposit and team-seen grids
 *  zeroed at that size (the world loader fills them). A side outside 1..kMaxMapSide is
 *  clamped into it. */
void SetMapSize(int16_t width, int16_t height);
/** Whether the square lies on the map. */
inline bool IsOnMap(int x, int y) { return x >= 0 && y >= 0 && x < gMapWidth && y < gMapHeight; }

/** One entry of the square index: the units on one square. */
class MapHashList : public SmartObject {
public:
    MapHashList(int16_t squareX, int16_t squareY) : x(squareX), y(squareY) {}
    ~MapHashList() override = default;

    SmartList units;  ///< UNITINFO, in index order
    int16_t x;
    int16_t y;
};

/** The units on each square, hashed by square. */
class UnitSquareIndex {
public:
    /** The number of buckets of the global index. */
    static constexpr int16_t kDefaultBucketCount = 512;

    explicit UnitSquareIndex(int16_t bucketCount = kDefaultBucketCount) { init(bucketCount); }

    /** Drops every entry and allocates bucketCount empty buckets (at least 1); the shift is
     *  the number of halvings of the count while it is above 128. */
    void init(int16_t bucketCount);
    /** Enters the unit under each square it covers: its own, and for a large building the
     *  three to the east, south and south-east. */
    void addUnit(UNITINFO* unit, bool atBack);
    /** Enters the unit on one square: at the front, or with atBack at the back, except that
     *  placement tapes always go to the front. */
    void addUnitAt(UNITINFO* unit, int16_t x, int16_t y, bool atBack);
    /** The units on the square, or null when it has none. */
    const SmartList* findUnitsAt(int16_t x, int16_t y) const;
    /** The first node of the square's units, or null. */
    ListNode* firstUnitAt(int16_t x, int16_t y) const;
    /** Takes the unit out of every square it covers at its current grid_x, grid_y. */
    void removeUnit(UNITINFO* unit);
    /** Takes the first occurrence of the unit out of the square; an entry left empty is
     *  freed. */
    void removeUnitAt(UNITINFO* unit, int16_t x, int16_t y);
    /** Empties every bucket. */
    void clear();

    /** Binary form: i16 bucketCount, i16 shift, per bucket i16 entries, per entry i16 x,
     *  i16 y, i16 unit count and the units as object entries. */
    void write(BinaryObjectWriter& writer) const;
    /** Replaces the index with the binary form (the hash is not recomputed). A damaged
     *  count leaves the reader in error. */
    void read(BinaryObjectReader& reader);

    int16_t bucketCount() const { return int16_t(fBuckets.size()); }
    int16_t shift() const { return fShift; }
    /** Bucket i (entries are MapHashList). */
    const SmartList& bucket(int i) const { return fBuckets[size_t(i)]; }
    /** The bucket of a square. */
    int16_t bucketOf(int16_t x, int16_t y) const;

private:
    MapHashList* findEntry(int16_t x, int16_t y) const;
    /** The first entry of the square from its bucket's head, by a walk of the bucket. */
    MapHashList* walkBucket(int16_t x, int16_t y) const;
    /** The slot of an on-map square in fSquares, or -1. */
    static int squareSlot(int16_t x, int16_t y);
    /** Puts an entry's square into fSquares when it has no entry there yet. */
    void noteEntry(MapHashList* entry);

    int16_t fShift = 0;
    std::vector<SmartList> fBuckets;
    /** Beside the buckets, each on-map square's first entry (null when it has none), so that
     *  a lookup needs no walk of the bucket; off-map squares are walked for. */
    std::vector<MapHashList*> fSquares;
};

/** Units by their 16-bit id. */
class UnitIdIndex {
public:
    explicit UnitIdIndex(int16_t bucketCount = UnitSquareIndex::kDefaultBucketCount) { init(bucketCount); }

    /** Drops every unit and allocates bucketCount empty buckets (at least 1). */
    void init(int16_t bucketCount);
    /** Appends the unit to the bucket of its id. */
    void addUnit(UNITINFO* unit);
    /** The first unit with the id, or null; the caller gets no reference. */
    UNITINFO* findUnit(uint16_t id) const;
    /** Takes the first node holding the unit out of its bucket. */
    void removeUnit(UNITINFO* unit);
    /** Every unit leaves its group and drops its references to other units (breaking
     *  cycles), then every bucket is emptied. */
    void clear();

    /** Binary form: i16 bucketCount, then each bucket as a unit list. */
    void write(BinaryObjectWriter& writer) const;
    /** Replaces the index with the binary form. */
    void read(BinaryObjectReader& reader);

    int16_t bucketCount() const { return int16_t(fBuckets.size()); }
    const SmartList& bucket(int i) const { return fBuckets[size_t(i)]; }
    int16_t bucketOf(uint16_t id) const { return int16_t(id % fBuckets.size()); }

private:
    std::vector<SmartList> fBuckets;
};

extern UnitSquareIndex gUnitsBySquare;
extern UnitIdIndex gUnitsById;

/** Replaces the list with the units of the binary form (i16 count, object entries). */
void ReadUnitList(SmartList& list, BinaryObjectReader& reader);
/** Writes the list's binary form. */
void WriteUnitList(const SmartList& list, BinaryObjectWriter& writer);
/** Replaces the list with the "unit" pointer items of the structure, in order. */
void ReadUnitListText(SmartList& list, TextStructure& structure);
/** Writes each unit as a pointer item named "unit". */
void WriteUnitListText(const SmartList& list, TextObjectWriter& writer);
/** Each unit drops its references to other units and its task list, then the list is
 *  emptied: units are freed with their last outside reference. Units stay on the map. */
void ClearUnitList(SmartList& list);
/** Every unit of the list leaves its pack and frees its activation list, which a unit does
 *  not own, so that clearing the lists frees them (a world being emptied). */
void ReleaseUnitLinks(SmartList& list);

/** A unit's references to other units are dropped (parent, controlled unit, pursuit and
 *  fire targets). */
void DropUnitReferences(UNITINFO* unit);
