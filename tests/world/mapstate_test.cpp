/*
 * Checks the indexes that find units by square and by id, the team coverage layers, the map size,
 * and how these survive saving and loading. Some tests use the global indexes through units placed
 * on the fixture's map; others fill local indexes by hand with KitUnit objects, whose small saved
 * form makes a round trip through a scratch file possible. Data must be read in the order it was
 * written. Short checks of the world's random numbers and of the direction table close the file.
 */
#include <cstdio>

#include "core/objectstream.h"
#include "tests/support/scratch.h"
#include "tests/world/worldkit.h"
#include "world/directions.h"
#include "world/teamlayers.h"
#include "world/unitmovement.h"
#include "world/worldrandom.h"

namespace {

// The class registration below gets this variable's address, and getClassId returns its value for
// each KitUnit.
uint16_t gKitUnitClassId = 0;

/** A unit whose saved form is a few fields, so that lists and indexes can be saved before
 *  the unit's own persistence exists. */
class KitUnit : public UNITINFO {
public:
    KitUnit() = default;
    uint16_t getClassId() const override { return gKitUnitClassId; }
    // The fields and their widths must match readBinary one for one, because the stream is read
    // back in sequence.
    void writeBinary(BinaryObjectWriter& writer) override {
        writer.writeLong(unit_type);
        writer.writeShort(id);
        writer.writeShort(x);
        writer.writeShort(y);
        writer.writeByte(sound);
    }
    void readBinary(BinaryObjectReader& reader) override {
        unit_type = reader.readLongValue();
        // Written as a 16-bit short and cast back to unsigned, so ids above 32767 would come back
        // unchanged.
        id = uint16_t(reader.readShortValue());
        x = reader.readShortValue();
        y = reader.readShortValue();
        uint8_t s = 0;
        reader.readByte(&s);
        sound = s;
    }
};

// Lets the reader create a KitUnit when it meets this class in a stream, so it has to exist before
// any list or index is read.
const QELRegisterClass gKitUnitClass("KITUNIT", &gKitUnitClassId, NewObjectOf<KitUnit>);

// Returns a new unit at the centre of a square. The caller hands it to a SmartPointer or a
// SmartList, which then holds the reference.
KitUnit* kitUnit(uint16_t id, int16_t x, int16_t y) {
    auto* unit = new KitUnit();
    unit->unit_type = kTank;
    unit->id = id;
    unit->x = int16_t(x * kPixelsPerSquare + 32);
    unit->y = int16_t(y * kPixelsPerSquare + 32);
    unit->moveBy(0, 0);
    // Not zero, so that a test can see a loaded unit being silenced.
    unit->sound = 7;
    return unit;
}

std::vector<uint16_t> idsOf(const SmartList& list) {
    std::vector<uint16_t> ids;
    for (ListNode* node = list.head(); node; node = node->nextNode()) ids.push_back(node->item.as<UNITINFO>()->id);
    return ids;
}

class MapStateTest : public WorldKit {};

}  // namespace

TEST_F(MapStateTest, ShiftFollowsTheBucketCount) {
    // The shift is the smallest at which 128 << shift reaches the bucket count: 129 needs 256 and
    // so gets 1, while 128 and anything less get 0.
    const struct { int16_t buckets, shift; } cases[] = {{512, 2}, {1024, 3}, {256, 1}, {129, 1}, {128, 0}, {7, 0}};
    for (const auto& c : cases) {
        UnitSquareIndex index(c.buckets);
        EXPECT_EQ(index.shift(), c.shift) << c.buckets;
        EXPECT_EQ(index.bucketCount(), c.buckets);
    }
    // 3 << 2 is 12, and 12 ^ 5 is 9, below 512, so the square falls in bucket 9.
    EXPECT_EQ(gUnitsBySquare.bucketOf(3, 5), ((3 << 2) ^ 5) % 512);
}

TEST_F(MapStateTest, LargeBuildingStandsOnFourSquares) {
    UNITINFO* factory = place(kKitFactory, kKitRed, 4, 6);
    ASSERT_TRUE(factory->flags & kBuilding);
    // The building's own square is the upper left of the four, and the same unit is listed under
    // each.
    for (auto [x, y] : {std::pair{4, 6}, {5, 6}, {4, 7}, {5, 7}}) {
        EXPECT_EQ(unitsAt(int16_t(x), int16_t(y)), std::vector<UNITINFO*>{factory}) << x << "," << y;
    }
    EXPECT_TRUE(unitsAt(6, 6).empty());
    EXPECT_TRUE(IndexesConsistent());
    remove(factory);
    // Once its last unit has gone, a square yields a null pointer and not an empty list.
    for (auto [x, y] : {std::pair{4, 6}, {5, 6}, {4, 7}, {5, 7}}) EXPECT_EQ(gUnitsBySquare.findUnitsAt(int16_t(x), int16_t(y)), nullptr);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(MapStateTest, AtBackPutsUnitsBehindButTapesInFront) {
    UNITINFO* first = place(kTank, kKitRed, 2, 2);
    UNITINFO* second = place(kScout, kKitRed, 3, 3);
    UNITINFO* tape = place(kLargeTape, kKitRed, 4, 4);
    // Both leave their own squares first, since the index is now used to put them on (2, 2) by
    // hand.
    for (UNITINFO* unit : {second, tape}) gUnitsBySquare.removeUnit(unit);
    gUnitsBySquare.addUnitAt(second, 2, 2, true);
    EXPECT_EQ(unitsAt(2, 2), (std::vector<UNITINFO*>{first, second}));
    // The tape goes to the front although atBack is true.
    gUnitsBySquare.addUnitAt(tape, 2, 2, true);
    EXPECT_EQ(unitsAt(2, 2), (std::vector<UNITINFO*>{tape, first, second}));
    gUnitsBySquare.removeUnitAt(second, 2, 2);
    gUnitsBySquare.addUnitAt(second, 2, 2, false);
    EXPECT_EQ(unitsAt(2, 2).front(), second);
    for (UNITINFO* unit : {second, tape}) gUnitsBySquare.removeUnitAt(unit, 2, 2);
    // addUnit puts them back on the squares their own positions name; otherwise the consistency
    // check would find the index and the units at odds.
    for (UNITINFO* unit : {second, tape}) gUnitsBySquare.addUnit(unit, false);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(MapStateTest, EmptiedSquareLosesItsEntryAndComesBackAtTheBucketFront) {
    // Squares (0, 0) and (128, 0) share bucket 0 with shift 2.
    UnitSquareIndex index;
    SmartPointer a = kitUnit(1, 0, 0);
    SmartPointer b = kitUnit(2, 0, 0);
    index.addUnitAt(a.as<UNITINFO>(), 0, 0, false);
    index.addUnitAt(b.as<UNITINFO>(), 128, 0, false);
    ASSERT_EQ(index.bucketOf(0, 0), index.bucketOf(128, 0));
    // The bucket's own reference is the only one, so the square's entry goes away when the bucket
    // drops it.
    EXPECT_EQ(index.bucket(0).headItem()->refCount(), 1);
    EXPECT_EQ(index.bucket(0).head()->item.as<MapHashList>()->x, 128);
    index.removeUnitAt(a.as<UNITINFO>(), 0, 0);
    // Taking out the last unit removes the whole entry for (0, 0), which leaves (128, 0) alone in
    // the bucket.
    EXPECT_EQ(index.bucket(0).count(), 1);
    EXPECT_EQ(index.findUnitsAt(0, 0), nullptr);
    index.removeUnitAt(a.as<UNITINFO>(), 0, 0);  // not there: nothing
    index.addUnitAt(a.as<UNITINFO>(), 0, 0, false);
    // The square gets a new entry, and new entries go in front, so (0, 0) now comes before (128,
    // 0).
    EXPECT_EQ(index.bucket(0).head()->item.as<MapHashList>()->x, 0);
    index.clear();
}

TEST_F(MapStateTest, IdIndexTellsSharedBucketsApartByTheFullId) {
    UnitIdIndex index;
    SmartPointer low = kitUnit(5, 0, 0);
    // 517 % 512 is 5, so both ids fall in one bucket and only a comparison of the full id can tell
    // them apart.
    SmartPointer high = kitUnit(5 + 512, 0, 0);
    index.addUnit(low.as<UNITINFO>());
    index.addUnit(high.as<UNITINFO>());
    EXPECT_EQ(index.bucketOf(5), index.bucketOf(517));
    EXPECT_EQ(index.findUnit(5), low.as<UNITINFO>());
    EXPECT_EQ(index.findUnit(517), high.as<UNITINFO>());
    EXPECT_EQ(index.findUnit(6), nullptr);
    index.removeUnit(low.as<UNITINFO>());
    EXPECT_EQ(index.findUnit(5), nullptr);
    EXPECT_EQ(index.findUnit(517), high.as<UNITINFO>());
    index.clear();
}

TEST_F(MapStateTest, IndexesFollowCreationMovesAndRemoval) {
    UNITINFO* tank = place(kTank, kKitRed, 1, 1);
    UNITINFO* scout = place(kScout, kKitGreen, 1, 1);
    UNITINFO* plant = place(kPowerPlant, kKitRed, 8, 8);
    place(kKitFactory, kKitGreen, 10, 2);
    EXPECT_TRUE(IndexesConsistent());
    EXPECT_EQ(gUnitsById.findUnit(tank->id), tank);
    // The scout was placed last and therefore stands in front.
    EXPECT_EQ(unitsAt(1, 1), (std::vector<UNITINFO*>{scout, tank}));

    // At 64 pixels a square, x = 330 falls in column 5 and y = 232 in row 3.
    PlaceUnitAtPixel(tank, 5 * 64 + 10, 3 * 64 + 40);
    EXPECT_EQ(tank->grid_x, 5);
    EXPECT_EQ(tank->grid_y, 3);
    EXPECT_EQ(unitsAt(1, 1), std::vector<UNITINFO*>{scout});
    EXPECT_TRUE(IndexesConsistent());

    // The scout is now listed on the reserved square as well as on its own.
    scout->reserveSquare(2, 1);
    EXPECT_EQ(unitsAt(2, 1), std::vector<UNITINFO*>{scout});
    EXPECT_TRUE(IndexesConsistent());
    MoveUnitToPixel(scout, 2 * 64 + 32, 1 * 64 + 32);  // into the reserved square
    EXPECT_EQ(unitsAt(1, 1), std::vector<UNITINFO*>{});
    EXPECT_EQ(unitsAt(2, 1), std::vector<UNITINFO*>{scout});
    // Arriving on the reserved square ends the double entry: the old square is given up and the
    // scout is listed once.
    EXPECT_EQ(scout->on_map_twice, 0);
    EXPECT_TRUE(IndexesConsistent());

    remove(plant);
    remove(scout);
    EXPECT_EQ(gUnitsById.findUnit(tank->id), tank);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(MapStateTest, UnitListRoundTripKeepsOrderAndSilencesUnits) {
    ScratchDir dir;
    const std::string path = dir.path() + "/list.bin";
    SmartList list;
    // The ids are out of numerical order, so a reader that sorted them would be caught.
    for (uint16_t id : {9, 3, 700}) list.append(kitUnit(id, id % 7, 2));
    {
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        WriteUnitList(list, writer);
        ASSERT_TRUE(writer.close());
    }
    SmartList back;
    back.append(kitUnit(1, 1, 1));  // replaced by what is read
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    ReadUnitList(back, reader);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(idsOf(back), (std::vector<uint16_t>{9, 3, 700}));
    for (ListNode* node = back.head(); node; node = node->nextNode()) {
        const auto* unit = node->item.as<UNITINFO>();
        // Saved as 7, so the zero comes from ReadUnitList.
        EXPECT_EQ(unit->sound, 0);
        EXPECT_EQ(unit->grid_y, 2);  // position data recomputed
    }
    reader.close();
}

TEST_F(MapStateTest, EmptyListIsTheCountAlone) {
    ScratchDir dir;
    const std::string path = dir.path() + "/empty.bin";
    SmartList empty;
    BinaryObjectWriter writer;
    ASSERT_TRUE(writer.open(path.c_str()));
    WriteUnitList(empty, writer);
    ASSERT_TRUE(writer.close());
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Room for four bytes, so reading only two shows that nothing follows the count.
    uint8_t bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 2u);
    std::fclose(file);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
}

TEST_F(MapStateTest, SquareLookupsAgreeWithAWalkOfTheBucket) {
    // Units entered and taken out at random on and off the map, with a small bucket count so
    // that squares share buckets: every lookup finds what a walk of the square's bucket finds.
    UnitSquareIndex index(16);
    std::vector<SmartPointer> units;
    for (uint16_t id = 1; id <= 12; ++id) units.emplace_back(kitUnit(id, 0, 0));
    uint32_t seed = 5;
    // A small generator of its own with a fixed seed, so each run makes the same moves. It uses
    // the upper bits: the first draw gives 54, and 54 % 8 picks the square (4, 3).
    auto draw = [&seed](int n) {
        seed = seed * 214013u + 2531011u;
        return int((seed >> 16) % uint32_t(n));
    };
    const int16_t squares[][2] = {{0, 0}, {3, 1}, {111, 111}, {-1, 4}, {128, 0}, {112, 5}, {4, 3}, {0, 16}};
    for (int step = 0; step < 3000; ++step) {
        const auto& square = squares[draw(8)];
        UNITINFO* unit = units[size_t(draw(12))].as<UNITINFO>();
        // Nothing tracks where a unit already is, so units are also entered twice or taken out of
        // squares they are not on, and the lookup has to stay right through both.
        if (draw(2)) index.addUnitAt(unit, square[0], square[1], draw(2));
        else index.removeUnitAt(unit, square[0], square[1]);
        for (const auto& s : squares) {
            const SmartList* walked = nullptr;
            for (ListNode* node = index.bucket(index.bucketOf(s[0], s[1])).head(); node && !walked; node = node->nextNode()) {
                auto* entry = node->item.as<MapHashList>();
                if (entry->x == s[0] && entry->y == s[1]) walked = &entry->units;
            }
            // Compares pointers: the lookup must return the very list inside the bucket's entry,
            // or null when the walk finds no entry.
            ASSERT_EQ(index.findUnitsAt(s[0], s[1]), walked) << s[0] << "," << s[1] << " at step " << step;
        }
    }
    index.clear();
    EXPECT_EQ(index.findUnitsAt(3, 1), nullptr);
}

TEST_F(MapStateTest, IndexesRoundTripWithTheirOrder) {
    ScratchDir dir;
    const std::string path = dir.path() + "/index.bin";
    UnitSquareIndex squares;
    UnitIdIndex ids;
    SmartPointer a = kitUnit(1, 0, 0), b = kitUnit(2, 0, 0), c = kitUnit(3, 128, 0);
    // Added at the back, so that unit 1 stays before unit 2 and the saved order can be checked.
    for (const SmartPointer& unit : {a, b}) squares.addUnitAt(unit.as<UNITINFO>(), 0, 0, true);
    squares.addUnitAt(c.as<UNITINFO>(), 128, 0, false);
    for (const SmartPointer& unit : {a, b, c}) ids.addUnit(unit.as<UNITINFO>());
    {
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        squares.write(writer);
        ids.write(writer);
        ASSERT_TRUE(writer.close());
    }
    // Made with other bucket counts on purpose; reading must replace them with the saved 512.
    UnitSquareIndex squaresBack(64);
    UnitIdIndex idsBack(3);
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    // The square index was written first and has to be read first.
    squaresBack.read(reader);
    idsBack.read(reader);
    ASSERT_FALSE(reader.hasError());
    EXPECT_EQ(squaresBack.bucketCount(), 512);
    EXPECT_EQ(squaresBack.shift(), 2);
    // Bucket 0 keeps (128, 0) in front of (0, 0), and (0, 0) keeps its units' order.
    EXPECT_EQ(squaresBack.bucket(0).head()->item.as<MapHashList>()->x, 128);
    EXPECT_EQ(idsOf(*squaresBack.findUnitsAt(0, 0)), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(idsBack.bucketCount(), 512);
    ASSERT_NE(idsBack.findUnit(3), nullptr);
    // The same objects are shared between both indexes after reading.
    EXPECT_EQ(idsBack.findUnit(3), squaresBack.findUnitsAt(128, 0)->headItem());
    reader.close();
    squares.clear();
    ids.clear();
    squaresBack.clear();
    idsBack.clear();
}

TEST_F(MapStateTest, DamagedIndexIsRefusedAndLeavesAUsableIndex) {
    // Each case breaks the saved header in one way. After a refused read the index must still have
    // a bucket, because bucketOf takes the remainder by the bucket count.
    const struct { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"no buckets", {0, 0, 2, 0}},
        {"negative bucket count", {0xFF, 0xFF, 2, 0}},
        {"shift out of range", {2, 0, 40, 0, 0, 0, 0, 0}},
        {"more entries than bytes", {1, 0, 0, 0, 0x10, 0x00}},
        {"truncated", {1, 0}},
    };
    for (const auto& c : cases) {
        UnitSquareIndex index(8);
        BinaryObjectReader reader;
        ASSERT_TRUE(reader.openMemory(c.bytes.data(), c.bytes.size()));
        index.read(reader);
        EXPECT_TRUE(reader.hasError()) << c.what;
        EXPECT_GE(index.bucketCount(), 1) << c.what;
        EXPECT_EQ(index.findUnitsAt(1, 1), nullptr) << c.what;
    }
}

TEST_F(MapStateTest, GridsRoundTripAndEmptyGridStaysEmpty) {
    ScratchDir dir;
    const std::string path = dir.path() + "/layers.bin";
    makeMap(5, 3);
    TeamCoverageLayers layers;
    layers.reset();
    // The last column and row of the 5 by 3 map, so swapped width and height would show.
    layers.psiSpawn[4][2] = 9;
    // An unallocated grid has to come back empty, not as a grid of zeros.
    layers.command.release();
    {
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        layers.write(writer);
        ASSERT_TRUE(writer.close());
    }
    TeamCoverageLayers back;
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    EXPECT_TRUE(back.read(reader));
    EXPECT_EQ(back.psiSpawn.width(), 5);
    EXPECT_EQ(back.psiSpawn.height(), 3);
    EXPECT_EQ(back.psiSpawn[4][2], 9);
    EXPECT_EQ(back.spawn[4][2], 0);
    EXPECT_TRUE(back.command.empty());
}

TEST_F(MapStateTest, ResetSizesLayersToTheCurrentMapAndZeroesThem) {
    TeamCoverageLayers& layers = gTeamLayers[2];
    // A leftover inside both the old and the new map; reset must clear it and not only resize.
    layers.spawn[3][3] = 4;
    makeMap(20, 7);
    layers.reset();
    for (const MapByteGrid* grid : {&layers.spawn, &layers.psiSpawn, &layers.command}) {
        EXPECT_EQ(grid->width(), 20);
        EXPECT_EQ(grid->height(), 7);
        for (int x = 0; x < 20; ++x) {
            for (int y = 0; y < 7; ++y) ASSERT_EQ((*grid)[x][y], 0);
        }
    }
}

TEST_F(MapStateTest, MapSizeIsClampedAndGridsAreSizedToIt) {
    // Each side is held between 1 and 112 on its own: 200 becomes 112, and 0 and -3 both become 1.
    const struct { int16_t w, h, ew, eh; } cases[] = {{40, 30, 40, 30}, {200, 112, 112, 112}, {0, -3, 1, 1}};
    for (const auto& c : cases) {
        SetMapSize(c.w, c.h);
        EXPECT_EQ(gMapWidth, c.ew);
        EXPECT_EQ(gMapHeight, c.eh);
        EXPECT_EQ(gTerrainMap.size(), size_t(c.ew) * size_t(c.eh));
        EXPECT_EQ(gSquareDeposit.width(), c.ew);
        EXPECT_EQ(gSquareTeamBits.height(), c.eh);
    }
}

TEST(WorldRandom, DrawsTheGeneratorSequence) {
    SeedWorldRandom(1);
    // From seed 1 the state becomes 214013 + 2531011 = 2745024, and its upper half is 41.
    EXPECT_EQ(WorldRandom(), 41);
    EXPECT_EQ(WorldRandom(), 18467);
    EXPECT_EQ(WorldRandom(), 6334);
    SeedWorldRandom(1);
    // The draw is scaled by its range of 32768: 4100 / 32768 is 0 in whole numbers. A limit of
    // 32768 returns the draw itself.
    EXPECT_EQ(WorldRandomBelow(100), 41 * 100 / 32768);
    EXPECT_EQ(WorldRandomBelow(32768), 18467);
    // The state after two steps written out; unsigned arithmetic wraps at 32 bits as the generator
    // does.
    EXPECT_EQ(WorldRandomState(), 1u * 214013u * 214013u + 2531011u * 214013u + 2531011u);
}

TEST(Directions, RunClockwiseFromNorth) {
    EXPECT_EQ(gDirectionOffsets[0].dx, 0);
    // y grows downwards, so north is -1.
    EXPECT_EQ(gDirectionOffsets[0].dy, -1);
    EXPECT_EQ(gDirectionOffsets[2].dx, 1);
    EXPECT_EQ(gDirectionOffsets[2].dy, 0);
    for (int d = 0; d < kDirectionCount; ++d) {
        const DirectionOffset a = gDirectionOffsets[d];
        // Half a turn is four directions, and the two offsets must cancel out.
        const DirectionOffset opposite = gDirectionOffsets[(d + 4) % kDirectionCount];
        EXPECT_EQ(a.dx + opposite.dx, 0) << d;
        EXPECT_EQ(a.dy + opposite.dy, 0) << d;
        // Even directions run along one axis and odd ones are diagonals, which change both.
        EXPECT_EQ((a.dx != 0) + (a.dy != 0), d % 2 == 0 ? 1 : 2) << d;
    }
}
