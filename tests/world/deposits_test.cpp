/*
 * Tests the mineral deposits: how they are indexed by square, summed under a building, tied to
 * miners, saved and loaded, and how their image is copied into a pixel buffer. Deposits live in
 * the global list gMineralDeposits, whose entry 0 is an empty placeholder, while gSquareDeposit
 * holds one byte per square that indexes this list, with 0 for no deposit. The loading tests write
 * a stream by hand or through WriteMineralDeposits, reopen it and let ReadMineralDeposits rebuild
 * both. A refused stream must leave both empty, even where deposits existed before.
 */
#include <functional>
#include <string>

#include "core/objectstream.h"
#include "core/resources.h"
#include "core/registry.h"
#include "tests/support/scratch.h"
#include "tests/world/economykit.h"
#include "world/deposits.h"

namespace {

// The registration below is given the address of this variable, and getClassId returns its value,
// which ties a saved miner to the class that has to be created on loading.
uint16_t gSavedMinerClassId = 0;

/** A miner with a saved form of its own: type and id. */
class SavedMiner : public UNITINFO {
public:
    uint16_t getClassId() const override { return gSavedMinerClassId; }
    // Writes the type as a long and then the id as a short. readBinary has to take them in the
    // same order and widths, or whatever follows in the stream is misread.
    void writeBinary(BinaryObjectWriter& writer) override {
        writer.writeLong(unit_type);
        writer.writeShort(id);
    }
    void readBinary(BinaryObjectReader& reader) override {
        unit_type = reader.readLongValue();
        // The stream hands back a signed short. The cast restores ids above 32,767, which would
        // otherwise come back negative.
        id = uint16_t(reader.readShortValue());
    }
};

const QELRegisterClass gSavedMinerClass("SAVEDMINER", &gSavedMinerClassId, NewObjectOf<SavedMiner>);

class DepositsTest : public EconomyKit {
protected:
    /** Whether the world holds no deposit at all. */
    static bool noDeposits() {
        // A count of 1 means empty, because the placeholder at index 0 stays in the list.
        if (gMineralDeposits.count() != 1) return false;
        for (int x = 0; x < gMapWidth; ++x) {
            for (int y = 0; y < gMapHeight; ++y) {
                if (gSquareDeposit[x][y] != 0) return false;
            }
        }
        return true;
    }
    /** Writes with the function into a file of the scratch folder and opens it for reading. */
    static void writeThenOpen(const ScratchDir& dir, const std::function<void(BinaryObjectWriter&)>& fill,
                              BinaryObjectReader& reader) {
        // The file lies in the scratch folder, so the caller's ScratchDir has to outlive the
        // reader. A failed ASSERT leaves this helper but not the test that called it.
        const std::string path = dir.path() + "/deposits.bin";
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        fill(writer);
        ASSERT_TRUE(writer.close());
        ASSERT_TRUE(reader.open(path.c_str()));
    }
    /** One saved deposit without a miner. */
    static void writeDeposit(BinaryObjectWriter& writer, int16_t x, int16_t y, int32_t kind, uint8_t amount) {
        writer.writeShort(x);
        writer.writeShort(y);
        writer.writeLong(kind);
        writer.writeShort(kDepositPlacementValue);
        writer.writeByte(amount);
        writer.writeObject(nullptr);
    }
};

}  // namespace

TEST_F(DepositsTest, IndexesRunFromOneAndStopAt255) {
    EXPECT_EQ(AddMineralDeposit(kDepositMaterial, 0, 0, 5), 1);
    EXPECT_EQ(AddMineralDeposit(kDepositGold, 1, 0, 2), 2);
    // A return of 0 means refused, which fits because index 0 never names a real deposit.
    EXPECT_EQ(AddMineralDeposit(kDepositGold, 1, 0, 2), 0);  // the square holds one
    EXPECT_EQ(AddMineralDeposit(kDepositGold, -1, 0, 2), 0);
    EXPECT_EQ(gSquareDeposit[1][0], 2);
    int16_t last = 0;
    // Squares (0, 0) and (1, 0) are taken, so the loop starts at 2 and fills the rest row by row.
    // The square before the last gets index 255, the highest a byte can hold, and the last one is
    // refused. The list then counts 256 entries, the placeholder included.
    for (int i = 2; i < kMapSide * kMapSide; ++i) last = AddMineralDeposit(kDepositMaterial, int16_t(i % kMapSide), int16_t(i / kMapSide), 1);
    EXPECT_EQ(gMineralDeposits.count(), 256);
    EXPECT_EQ(last, 0);  // the 256th deposit has no index left
    EXPECT_EQ(gSquareDeposit[kMapSide - 1][kMapSide - 1], 0);
    EXPECT_EQ(gSquareDeposit[kMapSide - 2][kMapSide - 1], 255);
}

TEST_F(DepositsTest, SumsUnderABlockCountOnlyWhatTheTeamHasSeen) {
    AddMineralDeposit(kDepositMaterial, 15, 3, 4);
    AddMineralDeposit(kDepositGold, 15, 4, 6);
    AddMineralDeposit(kDepositMaterial, 14, 3, 1);
    // Starting at -1 shows that the call writes both results itself.
    int16_t raw = -1;
    int16_t gold = -1;
    // The block covers two by two squares from (15, 3), but column 16 is off the map, so the sums
    // come from (15, 3) and (15, 4). The true argument counts deposits the team has not seen.
    SumMineralsAround(15, 3, &raw, &gold, true, kKitRed);  // the last column alone
    EXPECT_EQ(raw, 4);
    EXPECT_EQ(gold, 6);
    // The block now covers all three deposits, but none has been seen by the team, so both results
    // are overwritten with 0.
    SumMineralsAround(14, 3, &raw, &gold, false, kKitRed);
    EXPECT_EQ(raw, 0);
    EXPECT_EQ(gold, 0);
    // Each team has its own bit in the byte of a square. Setting red's bit on (15, 4) reveals the
    // 6 gold there and leaves the material on its neighbours hidden.
    gSquareTeamBits[15][4] = 1 << kKitRed;
    SumMineralsAround(14, 3, &raw, &gold, false, kKitRed);
    EXPECT_EQ(raw, 0);
    EXPECT_EQ(gold, 6);
}

TEST_F(DepositsTest, SavedFormRoundTrip) {
    AddMineralDeposit(kDepositMaterial, 3, 4, 7);
    // The amount 250 does not fit a signed byte, so it would come back negative if the sign were
    // mishandled.
    AddMineralDeposit(kDepositGold, 9, 1, 250);
    // The station is not placed in the world. This pointer keeps it alive through attaching and
    // saving.
    SmartPointer held(new SavedMiner());
    auto* station = held.as<SavedMiner>();
    station->unit_type = kMiningStation;
    station->id = 77;
    station->grid_x = 2;
    station->grid_y = 3;
    station->flags = kBuilding;  // covers (2..3, 3..4)
    // The footprint includes (3, 4) but not (9, 1), so the first deposit gets the station as its
    // miner and the second stays without one.
    AttachMinerToDeposits(station);
    ScratchDir dir;
    BinaryObjectReader reader;
    writeThenOpen(dir, [](BinaryObjectWriter& writer) { WriteMineralDeposits(writer); }, reader);
    // The deposits are emptied before reading, so what is checked below can only come from the
    // file.
    ResetMineralDeposits();
    ASSERT_TRUE(ReadMineralDeposits(reader)) << int(reader.error());
    EXPECT_FALSE(reader.hasError());
    ASSERT_EQ(gMineralDeposits.count(), 3);
    const MineralInfo& first = gMineralDeposits[1];
    EXPECT_EQ(first.kind, kDepositMaterial);
    EXPECT_EQ(first.x, 3);
    EXPECT_EQ(first.y, 4);
    EXPECT_EQ(first.amount, 7);
    EXPECT_EQ(first.placement, kDepositPlacementValue);
    ASSERT_NE(first.miner, nullptr);
    EXPECT_EQ(first.miner->unit_type, kMiningStation);
    // SavedMiner stores its type and id alone, so these two are what the loaded miner can be
    // compared by.
    EXPECT_EQ(first.miner->id, station->id);
    const MineralInfo& second = gMineralDeposits[2];
    EXPECT_EQ(second.kind, kDepositGold);
    EXPECT_EQ(second.amount, 250);
    EXPECT_EQ(second.miner, nullptr);
    EXPECT_EQ(gSquareDeposit[3][4], 1);
    EXPECT_EQ(gSquareDeposit[9][1], 2);
    EXPECT_EQ(gMineralDeposits[0].kind, 0);
    reader.close();
}

// Each row breaks one rule of the saved form. The leading short counts entries with the
// placeholder included, so the row that claims 3 and writes 2 runs out of data. Deposits read
// before the faulty entry must not remain either.
TEST_F(DepositsTest, DamagedSavedFormIsRefusedWhole) {
    const struct {
        const char* what;
        std::function<void(BinaryObjectWriter&)> fill;
    } cases[] = {
        {"more deposits than the square byte indexes",
         [](BinaryObjectWriter& w) { w.writeShort(257); }},
        {"a negative count", [](BinaryObjectWriter& w) { w.writeShort(-2); }},
        {"a count the stream cannot hold",
         [](BinaryObjectWriter& w) {
             w.writeShort(3);
             writeDeposit(w, 0, 0, 0, 0);
             writeDeposit(w, 1, 1, kDepositMaterial, 3);
         }},
        {"an unknown kind",
         [](BinaryObjectWriter& w) {
             w.writeShort(2);
             writeDeposit(w, 0, 0, 0, 0);
             writeDeposit(w, 1, 1, 3, 3);
         }},
        {"a square off the map",
         [](BinaryObjectWriter& w) {
             w.writeShort(2);
             writeDeposit(w, 0, 0, 0, 0);
             writeDeposit(w, kMapSide, 1, kDepositGold, 3);
         }},
        {"two deposits on one square",
         [](BinaryObjectWriter& w) {
             w.writeShort(3);
             writeDeposit(w, 0, 0, 0, 0);
             writeDeposit(w, 2, 2, kDepositGold, 3);
             writeDeposit(w, 2, 2, kDepositMaterial, 3);
         }},
        {"an empty entry that is not empty",
         [](BinaryObjectWriter& w) {
             w.writeShort(1);
             writeDeposit(w, 0, 0, kDepositMaterial, 0);
         }},
        {"a miner that is not a unit",
         [](BinaryObjectWriter& w) {
             // These fields repeat writeDeposit by hand, because that helper always ends with a
             // null miner. The object written here is a complete one of another class, so the type
             // of the miner has to be checked after reading it.
             w.writeShort(2);
             writeDeposit(w, 0, 0, 0, 0);
             w.writeShort(1);
             w.writeShort(1);
             w.writeLong(kDepositMaterial);
             w.writeShort(kDepositPlacementValue);
             w.writeByte(3);
             SmartPointer values(new UnitValues());
             w.writeObject(values.get());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is refused in each row, yet this deposit must be gone as well, because
        // loading replaces the old state before it can fail.
        AddMineralDeposit(kDepositGold, 5, 5, 9);  // what was there goes
        ScratchDir dir;
        BinaryObjectReader reader;
        writeThenOpen(dir, c.fill, reader);
        EXPECT_FALSE(ReadMineralDeposits(reader));
        EXPECT_TRUE(reader.hasError());
        EXPECT_TRUE(noDeposits());
        reader.close();
    }
}

TEST_F(DepositsTest, StoreTotalsOfAComplex) {
    UNITINFO* station = place(kMiningStation, kKitRed, 2, 2);
    station->storage = 12;
    // A second store owned by green shows that the totals of red's complex leave other teams out:
    // 12 is expected, not 17.
    place(kMiningStation, kKitGreen, 8, 8)->storage = 5;
    StorePair stored;
    StorePair capacity;
    ComputeTeamProduction(&complexOf(kKitRed), &stored, &capacity);
    EXPECT_EQ(stored.material, 12);
    EXPECT_EQ(capacity.material, 20);
    EXPECT_EQ(stored.gold, 0);
    EXPECT_EQ(capacity.gold, 0);
}

TEST(DepositImage, ShortImageIsCentredAndKeepsItsTransparentPixels) {
    constexpr int kWidth = 4;
    constexpr int kHeight = 10;
    // One block holds the image header with its pixels behind it, so the size is the header plus 4
    // x 10 bytes.
    std::vector<uint8_t> block(sizeof(ImageResource) + kWidth * kHeight, 0);
    auto* image = reinterpret_cast<ImageResource*>(block.data());
    std::vector<unsigned short> colors(256);
    // Colour 1000 + i stands for index i, and the pixel index equals its column, so a value in the
    // buffer tells which image column was drawn.
    for (int i = 0; i < 256; ++i) colors[size_t(i)] = uint16_t(1000 + i);
    image->width = kWidth;
    image->height = kHeight;
    image->colors = colors.data();
    uint8_t* pixels = image->pixels();
    for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = uint8_t(i % kWidth);  // column index
    pixels[0] = 0;  // the transparent index is column 0's

    std::vector<uint16_t> buffer(6 * 16, 7);
    // The fourth argument is the number of columns to show, taken from the right side of the image
    // and drawn at the left edge of the buffer. With 2 of 4 columns these are columns 2 and 3. The
    // ten rows are centred in sixteen, so they fill rows 3 to 12.
    DrawImageColumns(buffer.data(), 6, 16, 2, image);
    EXPECT_EQ(buffer[2 * 6 + 0], 7);          // row 2 is above the image
    EXPECT_EQ(buffer[3 * 6 + 0], 1000 + 2);   // rows start at 3: column 2 of the image
    EXPECT_EQ(buffer[3 * 6 + 1], 1000 + 3);
    EXPECT_EQ(buffer[3 * 6 + 2], 7);          // only two columns
    EXPECT_EQ(buffer[12 * 6 + 1], 1000 + 3);
    EXPECT_EQ(buffer[13 * 6 + 1], 7);         // ten rows only

    std::vector<uint16_t> untouched(6 * 16, 7);
    // Zero columns draw nothing. Three columns start at image column 1, which is why 1001 lands at
    // the left edge.
    DrawImageColumns(untouched.data(), 6, 16, 0, image);
    DrawImageColumns(untouched.data(), 6, 16, 3, image);
    EXPECT_EQ(untouched[3 * 6 + 0], 1000 + 1);
    // The same memory is now treated as 2 x 4 pixels. A request for 40 columns is cut to the 2
    // that fit, again the rightmost ones, columns 2 and 3.
    DrawImageColumns(untouched.data(), 2, 4, 40, image);  // wider than both: cut to the buffer
    EXPECT_EQ(untouched[0], 1000 + 2);
    EXPECT_EQ(untouched[1], 1000 + 3);
}
