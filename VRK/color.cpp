// The library's 256-colour palette state for 8-bit drawing.
#include "VRK/color.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VRK/video.h"
#include "platform/sysfiles.h"

// Keeps two 256-entry palettes of 6-bit components: the current one, from which the drawing tables
// are derived, and the system one, which passes through the gamma table to the video layer.
// Loading a file, building an inverse map or popping a saved state replaces the current palette
// and the RGB555 index table together. The intensity rows, mix tables and blend tables then follow
// in that order, because the later ones look up the intensity rows. A new current palette does not
// reach the screen until it is copied into the system palette. All of this is shared global state,
// used without a lock here.
uint8_t gCurrentPalette[kColorPaletteBytes] = {kColorMaxComponent, kColorMaxComponent, kColorMaxComponent};
uint8_t gColorMapped[kColorCount];
uint8_t gSystemPalette[kColorPaletteBytes];
uint8_t gColorIndexTable[kColorIndexTableSize];
uint8_t gColorIntensityTable[kColorPairTableSize];
uint8_t gColorMixAddTable[kColorPairTableSize];
uint8_t gColorMixMultiplyTable[kColorPairTableSize];

namespace {

constexpr int kGammaSize = kColorMaxComponent + 1;
constexpr int kChannelMax = 31;      // 5-bit component
constexpr int kGridSize = 32;        // cells per axis of the RGB555 grid
constexpr int kLevels = 256;
constexpr int kHalfLevels = 128;
constexpr int kBlendMixRows = 8;     // rows 0-7 mix in sevenths, rows 8-15 shade
constexpr int kBlendSteps = 7;
constexpr int kLevelShift = 9;       // 16.16 intensity to a level: 1.0 -> 128
// Size of one pushed state: the mapped flags, the current palette and the index table. The other
// tables are left out because colorPopPalette can compute them again from these three.
constexpr size_t kSavedStateBytes = kColorCount + kColorPaletteBytes + kColorIndexTableSize;

const char* const kNoErrors = "color: No errors\n";
const char* const kNotFound = "color: color table not found\n";
const char* const kDamaged = "color: color table damaged\n";
const char* const kOverflow = "color: colorpalettestack overflow\n";
const char* const kUnderflow = "color: colorpalettestack underflow";

// A blend table of one colour with its use count. Callers hold a pointer to rows, so the block
// must stay at the same address while a reference is out; palette changes therefore refill it in
// place.
struct BlendTable {
    int references;
    uint8_t rows[kColorBlendTableSize];
};

double gGamma = 1.0;
uint8_t gGammaTable[kGammaSize];
BlendTable* gBlend[kColorCount];
uint8_t* gStack[kColorStackDepth];
int gStackDepth = 0;
const char* gError = kNoErrors;
bool gStarted = false;

// The FILE pointer travels as an integer handle, and a failed open becomes -1, the value
// colorLoadTable tests for. The flags argument is ignored, since the mode is fixed to binary
// reading.
intptr_t stdOpen(const char* name, uint32_t) {
    std::FILE* f = std::fopen(sysHostPath(name).c_str(), "rb");
    return f ? reinterpret_cast<intptr_t>(f) : -1;
}
int stdRead(intptr_t stream, void* buffer, int32_t count) {
    return static_cast<int>(std::fread(buffer, 1, count, reinterpret_cast<std::FILE*>(stream)));
}
void stdClose(intptr_t stream) { std::fclose(reinterpret_cast<std::FILE*>(stream)); }

ColorOpenFn gOpen = stdOpen;
ColorReadFn gRead = stdRead;
ColorCloseFn gClose = stdClose;
ColorNameMapperFn gMapName = nullptr;
ColorAllocFn gAlloc = std::malloc;
ColorReallocFn gRealloc = std::realloc;
ColorFreeFn gFree = std::free;

// Packs 5-bit components as red, green, blue from the top bit down. Nothing is masked, so each
// argument must already be within 0-31; a larger one would spill into its neighbour and could
// index outside the grid.
int rgb555(int r, int g, int b) { return (r << 10) | (g << 5) | b; }

/** A 6-bit component as 5 bits; a caller's out-of-range value cannot leave the grid. */
int channel5(uint8_t v) { return v > kColorMaxComponent ? kChannelMax : v >> 1; }

/** The 5-bit components of a palette entry. */
void channels(int c, int* r, int* g, int* b) {
    *r = channel5(gCurrentPalette[c * 3]);
    *g = channel5(gCurrentPalette[c * 3 + 1]);
    *b = channel5(gCurrentPalette[c * 3 + 2]);
}

struct Channels {
    int r, g, b;
};

/** The 5-bit components of every palette entry, for the table builders' inner loops. */
void allChannels(Channels* out) {
    for (int c = 0; c < kColorCount; ++c) channels(c, &out[c].r, &out[c].g, &out[c].b);
}

// Entry i is i to the power of gamma, cut to the component range. Gamma 1.0 gives the identity;
// with gamma 2.0, 7 becomes 49, while 8 would become 64 and is held at 63.
void buildGammaTable() {
    for (int i = 0; i < kGammaSize; ++i) {
        double v = std::pow(double(i), gGamma);
        gGammaTable[i] = static_cast<uint8_t>(v >= kColorMaxComponent ? kColorMaxComponent : (v < 0 ? 0 : int(v)));
    }
}

/** A component through the gamma table; out-of-range components are clamped to it. */
uint8_t gammaOf(int v) { return gGammaTable[v < 0 ? 0 : (v > kColorMaxComponent ? kColorMaxComponent : v)]; }

// Sends part of the system palette to the display. Gamma is applied to a temporary copy, so
// gSystemPalette keeps the plain values and a later gamma change can start from them. Just the
// requested entries of the copy are filled, which is why the partial call passes exactly that
// range.
void showSystemRange(int first, int count) {
    uint8_t shown[kColorPaletteBytes];
    for (int i = first * 3; i < (first + count) * 3; ++i) shown[i] = gammaOf(gSystemPalette[i]);
    if (first == 0 && count == kColorCount)
        videoSetPalette(shown);
    else
        videoSetColors(shown + first * 3, first, count);
}

void buildIntensityRows() {
    for (int c = 0; c < kColorCount; ++c) {
        uint8_t* row = gColorIntensityTable + c * kLevels;
        // An unmapped colour has no meaningful components, so its whole row answers index 0.
        if (!gColorMapped[c]) {
            std::memset(row, 0, kLevels);
            continue;
        }
        int r, g, b;
        channels(c, &r, &g, &b);
        // The lower half scales the colour up from black, the upper half moves it towards white,
        // and level 128 is the colour's own cell. For a component of 20, level 64 gives 20 * 64 /
        // 128 = 10 and level 192 gives 20 + 11 * 64 / 128 = 25.
        for (int i = 0; i < kHalfLevels; ++i) {
            row[i] = gColorIndexTable[rgb555(r * i / kHalfLevels, g * i / kHalfLevels, b * i / kHalfLevels)];
            row[kHalfLevels + i] = gColorIndexTable[rgb555(r + (kChannelMax - r) * i / kHalfLevels,
                                                           g + (kChannelMax - g) * i / kHalfLevels,
                                                           b + (kChannelMax - b) * i / kHalfLevels)];
        }
    }
}

// Fills the add and multiply tables for every pair of colours, with the first colour selecting the
// row. The intensity rows must be up to date before this runs, because sums that are too bright
// are looked up in them.
void buildMixTables() {
    Channels all[kColorCount];
    allChannels(all);
    for (int a = 0; a < kColorCount; ++a) {
        const int ra = all[a].r, ga = all[a].g, ba = all[a].b;
        for (int i = 0; i < kColorCount; ++i) {
            int at = a * kLevels + i;
            if (!gColorMapped[a] || !gColorMapped[i]) {
                // With one unmapped colour in the pair the other one is the result; with both
                // unmapped it is the first.
                uint8_t keep = static_cast<uint8_t>(!gColorMapped[a] && gColorMapped[i] ? i : a);
                gColorMixAddTable[at] = gColorMixMultiplyTable[at] = keep;
                continue;
            }
            const int ri = all[i].r, gi = all[i].g, bi = all[i].b;
            int sr = ra + ri, sg = ga + gi, sb = ba + bi;
            int u = sr > sg ? (sr > sb ? sr : sb) : (sg > sb ? sg : sb);
            if (u <= kChannelMax) {
                gColorMixAddTable[at] = gColorIndexTable[rgb555(sr, sg, sb)];
            } else {
                // Too bright for the grid: lower every channel by the excess and brighten
                // the result instead, to the level of 1 + excess/128 (that is U + 97).
                int over = u - kChannelMax;
                // Components 20 and 25 add up to 45, an excess of 14: that channel is lowered to
                // 31, a second channel with the sum 10 drops to 0, and the result is read at level
                // 142. The excess is at most 62 - 31 = 31, so the level stays inside the row.
                auto lower = [over](int v) { return v > over ? v - over : 0; };
                int base = gColorIndexTable[rgb555(lower(sr), lower(sg), lower(sb))];
                gColorMixAddTable[at] = gColorIntensityTable[base * kLevels + kColorLevelIdentity + over];
            }
            // Dividing by 32 keeps the product of two 5-bit values on the grid: 16 * 16 / 32 = 8.
            gColorMixMultiplyTable[at] =
                gColorIndexTable[rgb555(ra * ri / (kChannelMax + 1), ga * gi / (kChannelMax + 1), ba * bi / (kChannelMax + 1))];
        }
    }
}

// Builds the 16 rows for drawing colour a over a destination index i. Row 0 returns i itself
// without going through the grid, so an untouched destination keeps its exact index even when
// several entries share a cell.
void buildBlendTable(int a, uint8_t* rows) {
    Channels all[kColorCount];
    allChannels(all);
    const int ra = all[a].r, ga = all[a].g, ba = all[a].b;
    for (int i = 0; i < kColorCount; ++i) rows[i] = static_cast<uint8_t>(i);
    // Row k takes k sevenths of a and the rest of the destination: for components 28 over 0, row 3
    // gives 3 * 28 / 7 = 12. Row 7 is a's own cell.
    for (int k = 1; k < kBlendMixRows; ++k) {
        for (int i = 0; i < kColorCount; ++i) {
            const int ri = all[i].r, gi = all[i].g, bi = all[i].b;
            rows[k * kLevels + i] = gColorIndexTable[rgb555((k * ra + (kBlendSteps - k) * ri) / kBlendSteps,
                                                            (k * ga + (kBlendSteps - k) * gi) / kBlendSteps,
                                                            (k * ba + (kBlendSteps - k) * bi) / kBlendSteps)];
        }
    }
    // The shading rows ignore the destination, so each is filled with a single index. The level
    // runs from 127 for k = 0 through 146 for k = 1 to 255 for k = 7, that is from just under the
    // plain colour to nearly white.
    for (int k = 0; k < kBlendMixRows; ++k) {
        int level = (k * 65536 / kBlendSteps + 65535) >> kLevelShift;
        std::memset(rows + (kBlendMixRows + k) * kLevels, gColorIntensityTable[a * kLevels + level], kLevels);
    }
}

// Refills the existing tables where they are, so pointers handed out by colorAcquireBlendTable
// stay valid and show the new colours.
void rebuildBlendTables() {
    for (int c = 0; c < kColorCount; ++c)
        if (gBlend[c]) buildBlendTable(c, gBlend[c]->rows);
}

// The order matters: the mix and blend builders both read the intensity rows.
void rebuildDerivedTables() {
    buildIntensityRows();
    buildMixTables();
    rebuildBlendTables();
}

// A short read counts as failure, just like a read error.
bool readAll(intptr_t stream, uint8_t* into, size_t size) {
    return gRead(stream, into, static_cast<int32_t>(size)) == static_cast<int>(size);
}

}  // namespace

// The gamma table has to exist before the first palette is shown, or every component would map to
// 0. If color.pal cannot be loaded, gStarted stays false and a later call tries again; after a
// success, further calls do nothing and answer 1.
int colorInit() {
    if (gStarted) return 1;
    gGamma = 1.0;
    buildGammaTable();
    showSystemRange(0, kColorCount);
    if (!colorLoadTable("color.pal")) return 0;
    colorSetSystemPalette(gCurrentPalette);
    gStarted = true;
    return 1;
}

// Drops the module's own reference to each blend table. A table that a caller still holds survives
// this and is freed by that caller's last release. Saved palettes that were not popped are
// discarded.
void colorExit() {
    for (int c = 0; c < kColorCount; ++c)
        if (gBlend[c]) colorReleaseBlendTable(c);
    while (gStackDepth > 0) gFree(gStack[--gStackDepth]);
}

// Replaces the current palette and its tables from a file; the system palette is not touched, so
// the caller decides when the colours appear. The file holds the palette, the index table and
// then, optionally, a tag with the three pair tables. The error text is set on failure and is not
// reset by a later success.
int colorLoadTable(const char* name) {
    if (!name) return 0;
    if (gMapName) name = gMapName(name);
    intptr_t f = name ? gOpen(name, kColorOpenReadBinary) : -1;
    if (f == -1) {
        gError = kNotFound;
        return 0;
    }
    // Read into a work area first, so that a damaged file leaves the tables alone.
    constexpr size_t kTagBytes = 4;
    constexpr size_t kMainBytes = kColorPaletteBytes + kColorIndexTableSize;
    constexpr size_t kExtraBytes = 3 * kColorPairTableSize;
    // One block holds all the parts, so a single free is enough on every path.
    auto* work = static_cast<uint8_t*>(gAlloc(kMainBytes + kTagBytes + kExtraBytes));
    if (!work || !readAll(f, work, kMainBytes)) {
        gFree(work);
        gClose(f);
        gError = kDamaged;
        return 0;
    }
    uint8_t* tag = work + kMainBytes;
    uint8_t* extra = tag + kTagBytes;
    // A missing tag, a different tag or an incomplete block of pair tables is no error: the tables
    // are then computed from the palette and the index table.
    bool tagged = readAll(f, tag, kTagBytes) &&
                  (tag[0] | (tag[1] << 8) | (tag[2] << 16) | (uint32_t(tag[3]) << 24)) == kColorTableTag;
    bool haveExtra = tagged && readAll(f, extra, kExtraBytes);
    gClose(f);

    for (int c = 0; c < kColorCount; ++c) {
        const uint8_t* e = work + c * 3;
        // A single component above the 6-bit range marks the entry as unused; it is stored as
        // black and flagged unmapped.
        bool used = e[0] <= kColorMaxComponent && e[1] <= kColorMaxComponent && e[2] <= kColorMaxComponent;
        for (int k = 0; k < 3; ++k) gCurrentPalette[c * 3 + k] = used ? e[k] : 0;
        gColorMapped[c] = used;
    }
    std::memcpy(gColorIndexTable, work + kColorPaletteBytes, kColorIndexTableSize);
    if (haveExtra) {
        std::memcpy(gColorIntensityTable, extra, kColorPairTableSize);
        std::memcpy(gColorMixAddTable, extra + kColorPairTableSize, kColorPairTableSize);
        std::memcpy(gColorMixMultiplyTable, extra + 2 * kColorPairTableSize, kColorPairTableSize);
    } else {
        buildIntensityRows();
        buildMixTables();
    }
    gFree(work);
    // Blend tables are not part of the file, so those in use are rebuilt in both cases, after the
    // intensity rows are in place.
    rebuildBlendTables();
    return 1;
}

// The three functions are replaced as a set, because a stream handle means something just to the
// set that opened it. If one is null, all three return to the standard versions.
void colorSetIoFunctions(ColorOpenFn open, ColorReadFn read, ColorCloseFn close) {
    bool custom = open && read && close;
    gOpen = custom ? open : stdOpen;
    gRead = custom ? read : stdRead;
    gClose = custom ? close : stdClose;
}

void colorSetNameMapper(ColorNameMapperFn mapper) { gMapName = mapper; }

// Taken as a complete set or not at all. Blocks are released through whatever gFree is at that
// moment, so change the functions while no blend table or pushed palette is held.
void colorSetMemoryFunctions(ColorAllocFn alloc, ColorReallocFn realloc, ColorFreeFn free) {
    bool custom = alloc && realloc && free;
    gAlloc = custom ? alloc : std::malloc;
    gRealloc = custom ? realloc : std::realloc;
    gFree = custom ? free : std::free;
}

const char* colorGetError() { return gError; }

// Assigns every RGB555 cell the nearest palette colour by trying each colour against all cells and
// keeping the smallest distance so far. Takes 8-bit components; entries flagged in skip get no
// cells and keep their old palette values. Answers 0 on success and 1 on failure, unlike the
// loading and stack functions, where 1 is success.
int colorBuildInverseMap(const uint8_t* palette8, const uint8_t* skip) {
    if (!palette8) return 1;
    auto* distance = static_cast<int32_t*>(gAlloc(sizeof(int32_t) * kColorIndexTableSize));
    if (!distance) return 1;
    for (size_t x = 0; x < kColorIndexTableSize; ++x) distance[x] = INT32_MAX;
    std::memset(gColorIndexTable, 0, kColorIndexTableSize);
    constexpr int kCell = 8;  // 8-bit values per grid cell
    constexpr int kCentre = kCell / 2;
    for (int c = 0; c < kColorCount; ++c) {
        if (skip && skip[c]) {
            gColorMapped[c] = 0;
            continue;
        }
        int R = palette8[c * 3], G = palette8[c * 3 + 1], B = palette8[c * 3 + 2];
        // Offsets from the centre of the colour's own cell weight the distance (red by
        // 8/9, green by 35/36), so that a colour wins its own cell over its neighbours.
        int r0 = R - (kCell * (R / kCell) + kCentre);
        int g0 = G - (kCell * (G / kCell) + kCentre);
        int bias = (r0 * r0 - r0 * r0 / 9) + (g0 * g0 - g0 * g0 / 36);
        int32_t dr[kGridSize], dg[kGridSize], db[kGridSize];
        // Squared distances per axis are computed once per colour, so the cell loops need
        // additions alone. Cell x has its centre at 8x + 4: for R = 23, cell 2 has the centre 20
        // and the distance 9.
        for (int x = 0; x < kGridSize; ++x) {
            int cx = kCell * x + kCentre;
            dr[x] = (cx - R) * (cx - R);
            dg[x] = (cx - G) * (cx - G);
            db[x] = (cx - B) * (cx - B);
        }
        for (int xr = 0; xr < kGridSize; ++xr) {
            for (int xg = 0; xg < kGridSize; ++xg) {
                int32_t base = dr[xr] + dg[xg] - bias;
                int32_t* dist = distance + (xr << 10) + (xg << 5);
                uint8_t* index = gColorIndexTable + (xr << 10) + (xg << 5);
                for (int xb = 0; xb < kGridSize; ++xb) {
                    int32_t d = base + db[xb];
                    // The strict comparison lets the lower index win a tie, so duplicate colours
                    // resolve to the first of them.
                    if (d < dist[xb]) {
                        dist[xb] = d;
                        index[xb] = static_cast<uint8_t>(c);
                    }
                }
            }
        }
        // 8-bit components become 6-bit ones, 255 giving 63. channel5 later halves them again,
        // which leads back to the cell R / 8 used above.
        for (int k = 0; k < 3; ++k) gCurrentPalette[c * 3 + k] = palette8[c * 3 + k] >> 2;
        gColorMapped[c] = 1;
    }
    gFree(distance);
    rebuildDerivedTables();
    return 0;
}

int colorSetPaletteAndMap(const uint8_t* palette8, const uint8_t* skip) {
    if (colorBuildInverseMap(palette8, skip) != 0) return 1;
    colorSetSystemPalette(gCurrentPalette);
    return 0;
}

// Marks all entries as mapped, but leaves the index table and the tables derived from it as they
// are.
void colorSetColorPalette(const uint8_t* palette) {
    if (!palette) return;
    std::memcpy(gCurrentPalette, palette, kColorPaletteBytes);
    std::memset(gColorMapped, 1, kColorCount);
}

void colorSetColorEntry(int index, int red, int green, int blue) {
    if (index < 0 || index >= kColorCount) return;
    gCurrentPalette[index * 3] = static_cast<uint8_t>(red);
    gCurrentPalette[index * 3 + 1] = static_cast<uint8_t>(green);
    gCurrentPalette[index * 3 + 2] = static_cast<uint8_t>(blue);
    gColorMapped[index] = 1;
}

void colorGetColorEntry(int index, int* red, int* green, int* blue) {
    if (index < 0 || index >= kColorCount || !red || !green || !blue) return;
    *red = gCurrentPalette[index * 3];
    *green = gCurrentPalette[index * 3 + 1];
    *blue = gCurrentPalette[index * 3 + 2];
}

const uint8_t* colorGetColorPalette() { return gCurrentPalette; }

int colorIsMapped(int index) { return index >= 0 && index < kColorCount ? gColorMapped[index] : 0; }

void colorSetSystemPalette(const uint8_t* palette) {
    if (!palette) return;
    // colorGetSystemPalette hands out this very array, and memcpy must not be given overlapping
    // blocks.
    if (palette != gSystemPalette) std::memcpy(gSystemPalette, palette, kColorPaletteBytes);
    showSystemRange(0, kColorCount);
}

// entries points at the colour for first, not at a whole palette, and last is included. memmove
// allows the source to lie inside the system palette.
void colorSetSystemRange(const uint8_t* entries, int first, int last) {
    if (!entries || first < 0 || last >= kColorCount || first > last) return;
    int count = last - first + 1;
    std::memmove(gSystemPalette + first * 3, entries, count * 3);
    showSystemRange(first, count);
}

void colorSetSystemEntry(int index, int red, int green, int blue) {
    if (index < 0 || index >= kColorCount) return;
    gSystemPalette[index * 3] = static_cast<uint8_t>(red);
    gSystemPalette[index * 3 + 1] = static_cast<uint8_t>(green);
    gSystemPalette[index * 3 + 2] = static_cast<uint8_t>(blue);
    videoSetColor(index, gammaOf(red), gammaOf(green), gammaOf(blue));
}

void colorGetSystemEntry(int index, int* red, int* green, int* blue) {
    if (index < 0 || index >= kColorCount || !red || !green || !blue) return;
    *red = gSystemPalette[index * 3];
    *green = gSystemPalette[index * 3 + 1];
    *blue = gSystemPalette[index * 3 + 2];
}

const uint8_t* colorGetSystemPalette() { return gSystemPalette; }

void colorSetBlackPalette() {
    std::memset(gSystemPalette, 0, kColorPaletteBytes);
    showSystemRange(0, kColorCount);
}

// Each step is computed from the start colours, so rounding does not build up. From 60 to 20 in 4
// steps a component shows 60, 50, 40, 30 and then, by the final call, exactly 20. With steps of 0
// or less the target appears at once.
void colorFadePalette(const uint8_t* from, const uint8_t* to, int steps) {
    if (!from || !to) return;
    // Either palette may be the system palette itself, which every step overwrites.
    uint8_t start[kColorPaletteBytes], target[kColorPaletteBytes], step[kColorPaletteBytes];
    std::memcpy(start, from, kColorPaletteBytes);
    std::memcpy(target, to, kColorPaletteBytes);
    for (int i = 0; i < steps; ++i) {
        for (size_t k = 0; k < kColorPaletteBytes; ++k)
            step[k] = static_cast<uint8_t>(start[k] - (start[k] - target[k]) * i / steps);
        colorSetSystemPalette(step);
    }
    colorSetSystemPalette(target);
}

// The palette is sent again because the display holds values that have already been through the
// old gamma table.
void colorSetGamma(double gamma) {
    gGamma = gamma;
    buildGammaTable();
    showSystemRange(0, kColorCount);
}

double colorGetGamma() { return gGamma; }

const uint8_t* colorGetGammaTable() { return gGammaTable; }

// The first request builds the table and leaves the count at 2, one for the module and one for the
// caller. After the caller's release the table therefore stays cached, and the next request needs
// no rebuild. Each successful call needs one matching release.
const uint8_t* colorAcquireBlendTable(int index) {
    if (index < 0 || index >= kColorCount) return nullptr;
    if (!gBlend[index]) {
        auto* t = static_cast<BlendTable*>(gAlloc(sizeof(BlendTable)));
        if (!t) return nullptr;
        buildBlendTable(index, t->rows);
        t->references = 1;  // the module's own, dropped by colorExit
        gBlend[index] = t;
    }
    ++gBlend[index]->references;
    return gBlend[index]->rows;
}

void colorReleaseBlendTable(int index) {
    if (index < 0 || index >= kColorCount || !gBlend[index]) return;
    if (gBlend[index]->references <= 1) {
        gFree(gBlend[index]);
        gBlend[index] = nullptr;
        return;
    }
    --gBlend[index]->references;
}

// Saves the current palette state, not the system palette. A failed allocation is reported with
// the same overflow text as a full stack.
int colorPushPalette() {
    if (gStackDepth >= kColorStackDepth) {
        gError = kOverflow;
        return 0;
    }
    auto* state = static_cast<uint8_t*>(gAlloc(kSavedStateBytes));
    if (!state) {
        gError = kOverflow;
        return 0;
    }
    std::memcpy(state, gColorMapped, kColorCount);
    std::memcpy(state + kColorCount, gCurrentPalette, kColorPaletteBytes);
    std::memcpy(state + kColorCount + kColorPaletteBytes, gColorIndexTable, kColorIndexTableSize);
    gStack[gStackDepth++] = state;
    return 1;
}

// Restores the three saved blocks in the order they were stored, then recomputes the derived
// tables, which still describe the replaced palette.
int colorPopPalette() {
    if (gStackDepth == 0) {
        gError = kUnderflow;
        return 0;
    }
    uint8_t* state = gStack[--gStackDepth];
    std::memcpy(gColorMapped, state, kColorCount);
    std::memcpy(gCurrentPalette, state + kColorCount, kColorPaletteBytes);
    std::memcpy(gColorIndexTable, state + kColorCount + kColorPaletteBytes, kColorIndexTableSize);
    gFree(state);
    rebuildDerivedTables();
    return 1;
}

// The low byte of the answer is the mixed index; the first colour is kept in the byte above it.
int colorMixAdd(int a, int b) {
    a &= 0xFF;
    return (a << 8) | gColorMixAddTable[(a << 8) | (b & 0xFF)];
}

int colorMixMultiply(int a, int b) {
    a &= 0xFF;
    return (a << 8) | gColorMixMultiplyTable[(a << 8) | (b & 0xFF)];
}

// Intensity is 16.16 fixed point: 0x10000 gives level 128, the plain colour, while 0x20000 would
// give 256 and is held at 255. Negative values use level 0. The colour itself is returned in the
// high byte.
int colorShade(int32_t intensity, int color) {
    color &= 0xFF;
    int level = intensity >> kLevelShift;
    level = level < 0 ? 0 : (level >= kLevels ? kLevels - 1 : level);
    return (color << 8) | gColorIntensityTable[color * kLevels + level];
}

int colorIdentity(int value) { return value; }

// The mask drops bits above the 15 of an RGB555 value, so the lookup stays inside the table.
int colorNearestIndex(int rgb555) { return gColorIndexTable[rgb555 & (kColorIndexTableSize - 1)]; }

int colorIndexTo555(int index) {
    int r, g, b;
    channels(index & 0xFF, &r, &g, &b);
    return rgb555(r, g, b);
}
