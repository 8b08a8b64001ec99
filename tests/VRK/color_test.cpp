/*
 * Checks the colour module's lookup tables against values recomputed here. A palette goes into
 * colorBuildInverseMap or comes out of a table file. That fills the RGB555 index table and the
 * intensity, additive and multiplicative tables, which the cases read directly as globals. Those
 * tables, the palette stack and the installed memory and file functions are module state shared
 * between cases, so fixtures set up what they rely on, and cases that install functions put null
 * back before they end. Components enter the builder with 8 bits, are kept with 6 and are compared
 * here with 5.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VRK/color.h"
#include "tests/support/scratch.h"
#include "tools/colortable/colortable.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Components must already lie in 0 to 31: nothing is masked, so a larger value would spill into
// the neighbouring channel.
int rgb555(int r, int g, int b) { return (r << 10) | (g << 5) | b; }

/** A palette of 8-bit components from a small generator. */
Bytes randomPalette(uint32_t seed) {
    Bytes p(kColorPaletteBytes);
    for (auto& v : p) {
        // Unsigned arithmetic wraps, so a given seed yields the same palette on every run and a
        // failure can be repeated.
        seed = seed * 214013u + 2531011u;
        v = static_cast<uint8_t>(seed >> 16);
    }
    return p;
}

/** Squared distance of palette entry c (8-bit) to the centre of RGB555 cell x. */
int cellDistance(const Bytes& p, int c, int x) {
    int d = 0;
    for (int k = 0; k < 3; ++k) {
        // The top five bits of a component pick the cell, so a cell spans eight 8-bit values and
        // its centre lies 4 above its start: cell value 31 covers 248 to 255 and has centre 252.
        int centre = 8 * ((x >> (10 - 5 * k)) & 31) + 4;
        d += (centre - p[c * 3 + k]) * (centre - p[c * 3 + k]);
    }
    return d;
}

TEST(ColorInverseMap, CellCentredPaletteMapsEveryCellToItsNearestColour) {
    Bytes p(kColorPaletteBytes);
    // The three channels step by 7, 12 and 17 modulo 32, so the palette repeats after 32 colours
    // and entry 32 equals entry 0. The case therefore also pins down ties, where the lowest index
    // must win.
    for (int c = 0; c < kColorCount; ++c)  // colours at cell centres need no weighting
        for (int k = 0; k < 3; ++k) p[c * 3 + k] = static_cast<uint8_t>(8 * ((c * (7 + 5 * k) + k) % 32) + 4);
    ASSERT_EQ(colorBuildInverseMap(p.data(), nullptr), 0);
    for (int x = 0; x < int(kColorIndexTableSize); ++x) {
        int best = 0;
        for (int c = 1; c < kColorCount; ++c)
            if (cellDistance(p, c, x) < cellDistance(p, best, x)) best = c;
        ASSERT_EQ(gColorIndexTable[x], best) << x;
    }
}

TEST(ColorInverseMap, AnyPaletteMapsWithinTheCellWeighting) {
    Bytes p = randomPalette(99);
    Bytes skip(kColorCount, 0);
    for (int c = 0; c < kColorCount; c += 5) skip[c] = 1;
    ASSERT_EQ(colorBuildInverseMap(p.data(), skip.data()), 0);
    constexpr int kMaxWeighting = 15 + 16;  // the largest offset term of a colour
    for (int x = 0; x < int(kColorIndexTableSize); x += 7) {
        // Colour 0 is among the skipped ones, so the search cannot start from it; -1 stands for no
        // candidate yet.
        int best = -1;
        for (int c = 0; c < kColorCount; ++c)
            if (!skip[c] && (best < 0 || cellDistance(p, c, x) < cellDistance(p, best, x))) best = c;
        int chosen = gColorIndexTable[x];
        ASSERT_FALSE(skip[chosen]) << x;
        // The chosen colour need not be the nearest one. Its squared distance may exceed the best
        // by the weighting, at most 31, because the builder compares distances that include such a
        // term.
        ASSERT_LE(cellDistance(p, chosen, x), cellDistance(p, best, x) + kMaxWeighting) << x;
    }
}

TEST(ColorInverseMap, SkippedColoursKeepTheirEntryAndAreUnused) {
    // The entry is set before the build so that the case can tell a kept entry from one
    // overwritten with the palette's 200.
    colorSetColorEntry(3, 1, 2, 3);
    Bytes p(kColorPaletteBytes, 200);
    Bytes skip(kColorCount, 0);
    skip[3] = 1;
    ASSERT_EQ(colorBuildInverseMap(p.data(), skip.data()), 0);
    int r, g, b;
    colorGetColorEntry(3, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(colorIsMapped(3), 0);
    EXPECT_EQ(colorIsMapped(4), 1);
    colorGetColorEntry(4, &r, &g, &b);
    // The builder drops the two low bits of each component, so 200 is stored as 50.
    EXPECT_EQ(r, 200 >> 2);
}

// With 256 equal colours each cell sees only ties, and the lowest index has to win them.
TEST(ColorInverseMap, AllBlackPaletteMapsEverythingToIndexZero) {
    Bytes black(kColorPaletteBytes, 0);
    ASSERT_EQ(colorBuildInverseMap(black.data(), nullptr), 0);
    for (size_t x = 0; x < kColorIndexTableSize; ++x) ASSERT_EQ(gColorIndexTable[x], 0) << x;
}

TEST(ColorInverseMap, WorkAreaWithoutMemoryFails) {
    // An allocator that yields null makes the build report 1 instead of 0. The replacement is
    // module state and would also fail the builds of later cases, so null pointers are passed
    // afterwards to end its use.
    colorSetMemoryFunctions([](size_t) -> void* { return nullptr; }, std::realloc, std::free);
    Bytes p = colortableDefaultPalette();
    EXPECT_EQ(colorBuildInverseMap(p.data(), nullptr), 1);
    colorSetMemoryFunctions(nullptr, nullptr, nullptr);
}

/** The default palette's tables, built once per test. */
class DefaultTables : public ::testing::Test {
protected:
    void SetUp() override {
        palette = colortableDefaultPalette();
        ASSERT_EQ(colorBuildInverseMap(palette.data(), nullptr), 0);
    }
    // Turns a stored 6-bit component into the 5-bit one the RGB555 grid uses, so 63 becomes 31.
    static int channel(int c, int k) { return gCurrentPalette[c * 3 + k] >> 1; }
    Bytes palette;
};

TEST_F(DefaultTables, IntensityRowRunsFromBlackThroughTheColourToWhite) {
    // A row holds 256 levels for one colour, with the colour itself at 128. Below that it scales
    // towards black, above it moves towards white: a component of 20 becomes 10 at level 64 and 20
    // + 11 / 2 = 25 at level 192.
    for (int c : {0, 17, 100, 215, 230}) {
        EXPECT_EQ(gColorIntensityTable[c * 256 + 128], gColorIndexTable[colorIndexTo555(c)]) << c;
        EXPECT_EQ(gColorIntensityTable[c * 256 + 0], gColorIndexTable[0]) << c;
        int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
        EXPECT_EQ(gColorIntensityTable[c * 256 + 64], gColorIndexTable[rgb555(r / 2, g / 2, b / 2)]) << c;
        EXPECT_EQ(gColorIntensityTable[c * 256 + 192],
                  gColorIndexTable[rgb555(r + (31 - r) / 2, g + (31 - g) / 2, b + (31 - b) / 2)])
            << c;
    }
}

TEST_F(DefaultTables, AdditiveMixTooBrightLowersChannelsAndBrightens) {
    // Colour 1 has the 5-bit components (20, 0, 10): with itself the red sums to 40, 9 over
    // the grid. Colour 2, (10, 0, 0), mixes with itself inside the grid.
    const uint8_t entries[] = {160, 0, 80, 80, 0, 0};
    // Entry 1 starts at byte 3. The 8-bit 160 is stored as 40 and read as 20 on the 5-bit grid.
    std::memcpy(palette.data() + 3, entries, sizeof entries);
    ASSERT_EQ(colorBuildInverseMap(palette.data(), nullptr), 0);
    // The overshoot of 9 is taken from the channels: red 40 becomes 31, blue 20 becomes 11 and
    // green stays at 0 rather than going negative. The result is then brightened at level 137,
    // which is 128 plus the same 9.
    int lowered = gColorIndexTable[rgb555(40 - 9, 0, 20 - 9)];
    EXPECT_EQ(gColorMixAddTable[1 * 256 + 1], gColorIntensityTable[lowered * 256 + 137]);
    EXPECT_EQ(colorMixAdd(1, 1) & 0xFF, gColorMixAddTable[1 * 256 + 1]);
    EXPECT_EQ(colorMixAdd(1, 1) >> 8, 1);
    EXPECT_EQ(gColorMixAddTable[2 * 256 + 2], gColorIndexTable[rgb555(20, 0, 0)]);
}

TEST_F(DefaultTables, MultiplicativeMixScalesByThirtySeconds) {
    for (int a : {5, 40, 215})
        for (int i : {7, 100, 215}) {
            // The divisor is 32 while the largest component is 31, so white times white gives 961
            // / 32 = 30, slightly darker than white.
            int expected = gColorIndexTable[rgb555(channel(a, 0) * channel(i, 0) / 32, channel(a, 1) * channel(i, 1) / 32,
                                                   channel(a, 2) * channel(i, 2) / 32)];
            EXPECT_EQ(colorMixMultiply(a, i) & 0xFF, expected) << a << " " << i;
        }
}

TEST_F(DefaultTables, UnusedColoursPassThroughTheMixes) {
    Bytes skip(kColorCount, 0);
    skip[9] = skip[10] = 1;
    // The tables are built again from the same palette, because SetUp built them with no colour
    // skipped.
    ASSERT_EQ(colorBuildInverseMap(palette.data(), skip.data()), 0);
    for (const uint8_t* mix : {gColorMixAddTable, gColorMixMultiplyTable}) {
        EXPECT_EQ(mix[9 * 256 + 50], 50);   // unused a, used i: i
        EXPECT_EQ(mix[9 * 256 + 10], 9);    // both unused: a
        EXPECT_EQ(mix[50 * 256 + 9], 50);   // used a, unused i: a
    }
    for (int level = 0; level < 256; ++level) EXPECT_EQ(gColorIntensityTable[9 * 256 + level], 0);
}

TEST_F(DefaultTables, ShadeClampsItsIntensityToTheTable) {
    const struct {
        int32_t intensity;
        int level;
    } cases[] = {{65536, 128}, {0, 0}, {32768, 64}, {-65536, 0}, {0x7FFFFFFF, 255}, {2 * 65536, 255}};
    // Intensity is a 16.16 fixed-point factor where 65536 means the unchanged colour at level 128,
    // so 512 units make one level. Twice that would be level 256, one past the row, and is held at
    // 255; negative values are held at 0.
    for (const auto& c : cases) {
        EXPECT_EQ(colorShade(c.intensity, 100) & 0xFF, gColorIntensityTable[100 * 256 + c.level]) << c.intensity;
        // The result packs two values: the shaded index in the low byte and the colour passed in
        // above it.
        EXPECT_EQ(colorShade(c.intensity, 100) >> 8, 100);
    }
    EXPECT_EQ(colorIdentity(77), 77);
    EXPECT_EQ(colorNearestIndex(0x7FFF), gColorIndexTable[0x7FFF]);
    EXPECT_EQ(colorNearestIndex(0x7FFF), 215);  // white
}

TEST_F(DefaultTables, BlendTableMixesInSeventhsThenShades) {
    const uint8_t* t = colorAcquireBlendTable(180);
    ASSERT_NE(t, nullptr);
    // Row 0 leaves the background index i as it is, and row 7 has reached the blend colour
    // whatever i was.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(t[i], i);
        EXPECT_EQ(t[7 * 256 + i], gColorIndexTable[colorIndexTo555(180)]);
    }
    // The last eight rows climb from level 127 to 255 in seven steps of 128 / 7, rounded up: 127 +
    // 18.3 gives 146.
    const int levels[] = {127, 146, 164, 182, 201, 219, 237, 255};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(t[(8 + k) * 256 + 33], gColorIntensityTable[180 * 256 + levels[k]]) << k;
    EXPECT_EQ(colorAcquireBlendTable(180), t);
    // Two acquires are matched by two releases. The table outlives the last release, so a third
    // acquire returns the same pointer.
    colorReleaseBlendTable(180);
    colorReleaseBlendTable(180);
    EXPECT_EQ(colorAcquireBlendTable(180), t);  // the module keeps it until colorExit
    colorReleaseBlendTable(180);
    EXPECT_EQ(colorAcquireBlendTable(256), nullptr);
    EXPECT_EQ(colorAcquireBlendTable(-1), nullptr);
    colorExit();
}

TEST_F(DefaultTables, StackHoldsSixteenStates) {
    for (int i = 0; i < kColorStackDepth; ++i) ASSERT_EQ(colorPushPalette(), 1) << i;
    EXPECT_EQ(colorPushPalette(), 0);
    // Both messages are compared exactly, and only the overflow text ends with a newline.
    EXPECT_STREQ(colorGetError(), "color: colorpalettestack overflow\n");
    // Shutting down discards the pushed states, which is why the following pop finds an empty
    // stack.
    colorExit();
    EXPECT_EQ(colorPopPalette(), 0);
    EXPECT_STREQ(colorGetError(), "color: colorpalettestack underflow");
}

TEST_F(DefaultTables, PopRestoresPaletteMapAndDerivedTables) {
    Bytes index(gColorIndexTable, gColorIndexTable + kColorIndexTableSize);
    Bytes intensity(gColorIntensityTable, gColorIntensityTable + kColorPairTableSize);
    Bytes current(gCurrentPalette, gCurrentPalette + kColorPaletteBytes);
    ASSERT_EQ(colorPushPalette(), 1);
    Bytes other = randomPalette(5);
    ASSERT_EQ(colorBuildInverseMap(other.data(), nullptr), 0);
    // Makes sure the second palette really changed the map; otherwise the comparisons after the
    // pop would prove nothing.
    ASSERT_NE(Bytes(gColorIndexTable, gColorIndexTable + kColorIndexTableSize), index);
    ASSERT_EQ(colorPopPalette(), 1);
    EXPECT_EQ(Bytes(gColorIndexTable, gColorIndexTable + kColorIndexTableSize), index);
    EXPECT_EQ(Bytes(gColorIntensityTable, gColorIntensityTable + kColorPairTableSize), intensity);
    EXPECT_EQ(Bytes(gCurrentPalette, gCurrentPalette + kColorPaletteBytes), current);
}

TEST(ColorGamma, TableIsIRaisedToGammaClamped) {
    colorSetGamma(1.0);
    const uint8_t* g = colorGetGammaTable();
    for (int i = 0; i < 64; ++i) EXPECT_EQ(g[i], i);
    // The pointer g is not fetched again: a new gamma rewrites the same table in place.
    colorSetGamma(2.0);
    EXPECT_EQ(colorGetGamma(), 2.0);
    EXPECT_EQ(g[7], 49);
    // 8 squared is 64, one above the largest 6-bit value, so it is held at 63.
    EXPECT_EQ(g[8], 63);
    EXPECT_EQ(g[63], 63);
}

TEST(ColorSystemPalette, StoresWhatIsShown) {
    Bytes p(kColorPaletteBytes);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i % 64);
    colorSetSystemPalette(p.data());
    EXPECT_EQ(Bytes(colorGetSystemPalette(), colorGetSystemPalette() + kColorPaletteBytes), p);
    uint8_t three[] = {1, 2, 3, 4, 5, 6};
    // The range includes both ends: entries 10 and 11 take the six bytes, and entry 11 gets the
    // second triple.
    colorSetSystemRange(three, 10, 11);
    colorSetSystemEntry(255, 7, 8, 9);
    int r, g, b;
    colorGetSystemEntry(11, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{4, 5, 6}));
    colorGetSystemEntry(255, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{7, 8, 9}));
    // The live system palette is the starting point here. After its 4 steps the fade must rest
    // exactly on the target, and the temporary black palette lives until the call returns.
    colorFadePalette(colorGetSystemPalette(), Bytes(kColorPaletteBytes, 0).data(), 4);
    EXPECT_EQ(Bytes(colorGetSystemPalette(), colorGetSystemPalette() + kColorPaletteBytes), Bytes(kColorPaletteBytes, 0));
    colorSetSystemPalette(p.data());
    colorSetBlackPalette();
    EXPECT_EQ(Bytes(colorGetSystemPalette(), colorGetSystemPalette() + kColorPaletteBytes), Bytes(kColorPaletteBytes, 0));
}

/** Colour-table files in a scratch folder. */
class ColorFiles : public ::testing::Test {
protected:
    // The library's start routes the tables through its archive: these read plain files.
    void SetUp() override {
        colorSetIoFunctions(nullptr, nullptr, nullptr);
        colorSetNameMapper(nullptr);
    }
    void write(const std::string& name, const Bytes& bytes) { dir.write(name, std::string(bytes.begin(), bytes.end())); }
    static Bytes table(const uint8_t* t, size_t n) { return Bytes(t, t + n); }
    ScratchDir dir;
};

TEST_F(ColorFiles, BuiltFileLoadsTheTablesTheModuleComputes) {
    Bytes palette = colortableDefaultPalette();
    Bytes full = colortableBuild(palette.data(), true);
    ASSERT_EQ(full.size(), 768u + 32768 + 4 + 3 * 65536);
    // The tag follows the 768 palette bytes and the 32768 index bytes, and the three pair tables
    // start right behind it at 33540.
    EXPECT_EQ(Bytes(full.begin() + 33536, full.begin() + 33540), (Bytes{'C', 'W', 'E', 'N'}));
    EXPECT_EQ(colortableBuild(palette.data(), true), full);  // deterministic
    // Building the file also leaves the module's tables filled for that palette, so they can be
    // copied here as the reference.
    Bytes intensity = table(gColorIntensityTable, kColorPairTableSize);
    Bytes add = table(gColorMixAddTable, kColorPairTableSize);
    Bytes mul = table(gColorMixMultiplyTable, kColorPairTableSize);
    Bytes index = table(gColorIndexTable, kColorIndexTableSize);

    // A file that ends after the RGB555 table computes the same three tables.
    write("short.pal", Bytes(full.begin(), full.begin() + 768 + 32768));
    Bytes black(kColorPaletteBytes, 0);
    // Overwrites the tables with those of a black palette, so that equality afterwards can only
    // come from the load.
    colorBuildInverseMap(black.data(), nullptr);
    ASSERT_EQ(colorLoadTable("short.pal"), 1);
    EXPECT_EQ(table(gColorIndexTable, kColorIndexTableSize), index);
    EXPECT_EQ(table(gColorIntensityTable, kColorPairTableSize), intensity);
    EXPECT_EQ(table(gColorMixAddTable, kColorPairTableSize), add);
    EXPECT_EQ(table(gColorMixMultiplyTable, kColorPairTableSize), mul);
}

TEST_F(ColorFiles, TaggedTablesAreTakenAsStored) {
    Bytes palette = colortableDefaultPalette();
    Bytes full = colortableBuild(palette.data(), true);
    // Replaces the tables with a pattern that no palette computation produced, which shows whether
    // the loader copies or recomputes.
    for (size_t i = 33540; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i * 7);
    write("color.pal", full);
    ASSERT_EQ(colorLoadTable("COLOR.PAL"), 1);  // host names match without regard to case
    // The order in the file is intensity from 33540, additive from 99076 and multiplicative from
    // 164612, each 65536 bytes long.
    EXPECT_EQ(table(gColorIntensityTable, kColorPairTableSize), Bytes(full.begin() + 33540, full.begin() + 99076));
    EXPECT_EQ(table(gColorMixMultiplyTable, kColorPairTableSize), Bytes(full.begin() + 164612, full.end()));
}

TEST_F(ColorFiles, EntryWithAComponentOf64IsUnused) {
    Bytes palette = colortableDefaultPalette();
    Bytes file = colortableBuild(palette.data(), false);
    // Byte 15 is the red of entry 5. A value of 64 is one above the 6-bit range and marks the
    // whole entry as unused.
    file[5 * 3] = 64;
    write("odd.pal", file);
    ASSERT_EQ(colorLoadTable("odd.pal"), 1);
    int r, g, b;
    colorGetColorEntry(5, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(colorIsMapped(5), 0);
    EXPECT_EQ(colorIsMapped(6), 1);
    for (int level = 0; level < 256; ++level) EXPECT_EQ(gColorIntensityTable[5 * 256 + level], 0);
}

TEST_F(ColorFiles, MissingOrDamagedFilesLeaveTheTables) {
    Bytes palette = colortableDefaultPalette();
    colorBuildInverseMap(palette.data(), nullptr);
    Bytes index = table(gColorIndexTable, kColorIndexTableSize);
    EXPECT_EQ(colorLoadTable("nothing.pal"), 0);
    EXPECT_STREQ(colorGetError(), "color: color table not found\n");
    // The palette is complete but only 100 bytes of the index table follow. The loader must notice
    // this before it touches the index table in use.
    write("cut.pal", Bytes(768 + 100, 1));
    EXPECT_EQ(colorLoadTable("cut.pal"), 0);
    EXPECT_STREQ(colorGetError(), "color: color table damaged\n");
    EXPECT_EQ(table(gColorIndexTable, kColorIndexTableSize), index);
}

std::vector<std::string> gOpened;
const char* mapName(const char*) { return "mapped.pal"; }
// Passes the stream through the module as an integer handle; -1 reports failure, since a null
// pointer would look like handle 0.
intptr_t countingOpen(const char* name, uint32_t flags) {
    gOpened.push_back(name);
    EXPECT_EQ(flags, kColorOpenReadBinary);
    std::FILE* f = std::fopen(name, "rb");
    return f ? reinterpret_cast<intptr_t>(f) : -1;
}
int plainRead(intptr_t s, void* buf, int32_t n) {
    // An element size of 1 makes fread return a byte count, which comes out short at the end of
    // the file.
    return static_cast<int>(std::fread(buf, 1, n, reinterpret_cast<std::FILE*>(s)));
}
void plainClose(intptr_t s) { std::fclose(reinterpret_cast<std::FILE*>(s)); }

TEST_F(ColorFiles, InitLoadsThroughTheGivenFunctionsAndShowsThePalette) {
    Bytes palette = colortableDefaultPalette();
    write("mapped.pal", colortableBuild(palette.data(), true));
    Bytes black(kColorPaletteBytes, 0);
    colorBuildInverseMap(black.data(), nullptr);
    colorSetIoFunctions(countingOpen, plainRead, plainClose);
    // A failed start does not count as started, so the next colorInit opens a file again.
    EXPECT_EQ(colorInit(), 0);  // "color.pal" is not there
    colorSetNameMapper(mapName);
    EXPECT_EQ(colorInit(), 1);
    EXPECT_EQ(gOpened, (std::vector<std::string>{"color.pal", "mapped.pal"}));
    EXPECT_EQ(colorInit(), 1);
    EXPECT_EQ(gOpened.size(), 2u);  // started once
    EXPECT_EQ(gCurrentPalette[215 * 3], 63);
    EXPECT_EQ(Bytes(colorGetSystemPalette(), colorGetSystemPalette() + kColorPaletteBytes),
              Bytes(gCurrentPalette, gCurrentPalette + kColorPaletteBytes));
    // Shutting down comes first so that the module ends with the functions it was started with;
    // only then are they withdrawn.
    colorExit();
    colorSetIoFunctions(nullptr, nullptr, nullptr);
    colorSetNameMapper(nullptr);
}

}  // namespace
