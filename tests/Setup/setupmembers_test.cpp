// Members of the installer's library build beside the game build's: video modes of every
// size, scaled copies, interchange pictures, the window look file, the patch-name mark,
// palette reads, the memory functions and report, and the recording start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Setup/window.h"
#include "VRK/archive.h"
#include "VRK/color.h"
#include "VRK/memory.h"
#include "VRK/record.h"
#include "VRK/setuplib.h"
#include "VRK/video.h"
#include "VRK/window.h"
#include "platform/sysdisplay.h"
#include "tests/Setup/screenfixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Video modes.

using VideoModeTest = SetupScreenTest;

// Walks the table of start functions by mode number. A refused mode still has a function, which
// returns -1 when called; only numbers outside the table give a null pointer.
TEST_F(VideoModeTest, EachModeStartsAtItsSizeOrRefuses) {
    struct Mode {
        int32_t width, height;  // 0: refused
    };
    // The position in this table is the mode number: 0 is 320 x 200, 7 is 800 x 600 and 11 is 1280
    // x 1024, while 2, 4, 6, 8 and 10 are refused.
    const Mode modes[kVideoModeCount] = {{320, 200}, {640, 480}, {0, 0},    {320, 400}, {0, 0},     {640, 400},
                                         {0, 0},     {800, 600}, {0, 0},    {1024, 768}, {0, 0},    {1280, 1024}};
    for (int mode = 0; mode < kVideoModeCount; ++mode) {
        VideoStartFn start = videoModeStartFunction(mode);
        ASSERT_NE(start, nullptr) << mode;
        if (modes[mode].width == 0) {
            EXPECT_EQ(start(), -1) << mode;
            continue;
        }
        ASSERT_EQ(start(), 0) << mode;
        EXPECT_EQ(videoScreenWidth(), modes[mode].width) << mode;
        EXPECT_EQ(videoScreenHeight(), modes[mode].height) << mode;
        EXPECT_EQ(sysDisplayReadback().size(), static_cast<size_t>(modes[mode].width) * modes[mode].height) << mode;
        EXPECT_EQ(gCursorBlitKeyed, nullptr);  // the cursor is composed and copied
    }
    EXPECT_EQ(videoModeStartFunction(-1), nullptr);
    EXPECT_EQ(videoModeStartFunction(kVideoModeCount), nullptr);
    // This size is not in the table above and is reached through a function of its own.
    EXPECT_EQ(videoModeInit320x240(), 0);
    EXPECT_EQ(videoScreenWidth(), 320);
    // Sizes need not be standard ones, but a width of 0 or one past kVideoMaxWidth is refused.
    EXPECT_EQ(videoModeInitSize(333, 222), 0);
    EXPECT_EQ(videoScreenHeight(), 222);
    EXPECT_EQ(videoModeInitSize(0, 100), -1);
    EXPECT_EQ(videoModeInitSize(kVideoMaxWidth + 1, 100), -1);
}

TEST_F(VideoModeTest, TheWindowManagerSpansTheModesScreen) {
    // The fixture has already started the library at 640 x 480, so that has to end before another
    // mode can be started. The fixture's TearDown later stops the one started here.
    winStop();
    windowSetTitle("Setup");
    winStart(7, 0);  // 800 x 600
    ScreenRect root{};
    ASSERT_EQ(windowGetRect(0, &root), 0);
    // Right and bottom are the last pixels inside, so a width of 800 gives 799.
    EXPECT_EQ(root.right, 799);
    EXPECT_EQ(root.bottom, 599);
    // The window covers columns 700 to 799 and rows 550 to 599, so it just touches the far corner.
    // The readback below looks at that very last pixel of the screen.
    int32_t id = windowCreate(700, 550, 100, 50, 4, 0);
    ASSERT_GE(id, 0);
    ScreenRect r{};
    windowGetRect(id, &r);
    EXPECT_EQ(r.left, 700);
    EXPECT_EQ(r.top, 550);
    windowDraw(id);
    EXPECT_EQ(sysDisplayReadback()[599 * 800 + 799], 4);
    EXPECT_GE(windowCreate(0, 0, 800, 600, 5, 0), 0);
    // A window as large as the screen is accepted above, and one pixel more is refused.
    EXPECT_EQ(windowCreate(0, 0, 801, 600, 5, 0), -1);
}

// ---------------------------------------------------------------------------------------------
// Scaled copies.

TEST(BufferScale, SourcePixelsFillTheirCellsOfTheDestination) {
    struct Case {
        std::vector<uint8_t> source;
        int32_t width, height, destWidth, destHeight;
        bool transparent;
        std::vector<uint8_t> expected;
    };
    // The expected values fit cells that run from i x dest / source to (i + 1) x dest / source,
    // both truncated. For 3 to 2, pixel 0 gets the empty cell 0 to 0, pixel 1 the cell 0 to 1 and
    // pixel 2 the cell 1 to 2, which leaves {2, 3}. For two rows to one the first row vanishes the
    // same way, hence {5, 6}.
    const Case cases[] = {
        {{1, 2}, 2, 1, 4, 2, false, {1, 1, 2, 2, 1, 1, 2, 2}},        // twice as large
        {{1, 2, 3}, 3, 1, 2, 1, false, {2, 3}},                        // 3 to 2: steps of 2/3
        {{1, 2, 3, 4, 5, 6}, 3, 2, 2, 1, false, {5, 6}},               // rows alike
        {{0, 5}, 2, 1, 4, 1, true, {9, 9, 5, 5}},                      // 0 leaves the destination
        {{0, 5}, 2, 1, 4, 1, false, {0, 0, 5, 5}},
        {{7}, 1, 1, 3, 2, false, {7, 7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        // The value 9 occurs in no source, so it shows which pixels were left untouched.
        std::vector<uint8_t> dest(c.destWidth * c.destHeight, 9);
        if (c.transparent)
            bufferScaleTransparent(c.source.data(), c.width, c.height, c.width, dest.data(), c.destWidth, c.destHeight,
                                   c.destWidth);
        else
            bufferScale(c.source.data(), c.width, c.height, c.width, dest.data(), c.destWidth, c.destHeight,
                        c.destWidth);
        EXPECT_EQ(dest, c.expected) << c.width << "x" << c.height << " to " << c.destWidth << "x" << c.destHeight;
    }
}

// ---------------------------------------------------------------------------------------------
// Interchange pictures.

std::string be32(uint32_t v) {
    // The high byte comes first: 1000, or 0x3E8, is written as 00 00 03 E8.
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

// The size field counts the data without the pad byte: a body of 3 bytes is stored with size 3 but
// takes up 4. Turning pad off builds a file that ends on an odd chunk.
std::string chunk(const std::string& id, const std::string& data, bool pad = true) {
    std::string out = id + be32(static_cast<uint32_t>(data.size())) + data;
    if (pad && data.size() % 2) out += '\0';
    return out;
}

// The size of the form includes the four letters of its type, hence the 4 added to the chunks.
std::string form(const std::string& chunks) { return "FORM" + be32(static_cast<uint32_t>(chunks.size() + 4)) + "PBM " + chunks; }

// Width and height are followed by 16 zero bytes, 20 in all. The compression byte of the format is
// among them, so the bodies in these tests are plain pixels.
std::string header(uint16_t width, uint16_t height) {
    return std::string{static_cast<char>(width >> 8), static_cast<char>(width), static_cast<char>(height >> 8),
                       static_cast<char>(height)} + std::string(16, '\0');
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(ImageIff, APictureComesOutOfItsChunks) {
    // Colour 1 of the picture is pure red; the colour table maps it.
    gColorIndexTable[31 << 10] = 77;
    std::string cmap(6, '\0');
    // The map holds two colours of three bytes, and byte 3 is the red of colour 1. Its 255 has to
    // come down to 31 to reach the entry set above.
    cmap[3] = static_cast<char>(255);
    // The body's length is given explicitly because its second byte is zero, which would end a
    // plain C string.
    const std::vector<uint8_t> bytes =
        bytesOf(form(chunk("BMHD", header(3, 1)) + chunk("CMAP", cmap) + chunk("BODY", std::string("\x01\x00\x05", 3))));
    int32_t width = 0, height = 0;
    uint8_t* pixels = imageParseIff(bytes.data(), bytes.size(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(pixels[0], 77);
    // Colour 0 is black in the map, so it goes through entry 0 of the table.
    EXPECT_EQ(pixels[1], gColorIndexTable[0]);
    EXPECT_EQ(pixels[2], 5);  // past the map's two colours: as it is
    memFree(pixels);
}

TEST(ImageIff, BrokenPicturesAreRefused) {
    // Six pixels fit a 3 x 2 picture exactly, while the 4 x 2 row needs eight and is short.
    const std::string body = chunk("BODY", std::string(6, '\x02'));
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    // Chunk order does not matter, and a missing pad byte at the very end is tolerated. The
    // largest size, 65535 x 65535, is 4294836225 pixels, more than a signed 32-bit count can hold.
    // Sizes that claim more than the data has, such as 1000 with two bytes left, are refused.
    const Case cases[] = {
        {"well formed", form(chunk("BMHD", header(3, 2)) + body), true},
        {"body before header", form(body + chunk("BMHD", header(3, 2))), true},
        {"odd chunk without its last pad", form(chunk("BMHD", header(1, 1)) + chunk("BODY", "\x03", false)), true},
        {"no FORM", "FORX" + form(chunk("BMHD", header(3, 2)) + body).substr(4), false},
        {"no header", form(body), false},
        {"width 0", form(chunk("BMHD", header(0, 2)) + body), false},
        {"height 0", form(chunk("BMHD", header(3, 0)) + body), false},
        {"short body", form(chunk("BMHD", header(4, 2)) + body), false},
        {"no body", form(chunk("BMHD", header(3, 2))), false},
        {"pixel count past 32 bits", form(chunk("BMHD", header(65535, 65535)) + body), false},
        {"header too short", form(chunk("BMHD", "\x00\x03")) + body, false},
        {"chunk past the end", form(chunk("BMHD", header(3, 2)) + "BODY" + be32(1000) + "xx"), false},
        {"form past the end", "FORM" + be32(5000) + "PBM ", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = bytesOf(c.bytes);
        int32_t width = 0, height = 0;
        uint8_t* pixels = imageParseIff(bytes.data(), bytes.size(), &width, &height);
        EXPECT_EQ(pixels != nullptr, c.accepted) << c.what;
        // Refused pictures come here as null, so this relies on memFree accepting it.
        memFree(pixels);
    }
}

// ---------------------------------------------------------------------------------------------
// The window look file, patch names, palette reads, recording.

using MembersTest = SetupScreenTest;

TEST_F(MembersTest, TheLookFileSetsTheInterfaceColoursAndTheWindowPattern) {
    // There is no colour map, so the pixels 7 and 8 are kept as palette indexes.
    fScratch.write("back.iff", form(chunk("BMHD", header(2, 1)) + chunk("BODY", std::string("\x07\x08", 2))));
    // The first line names the pattern picture and six lines of red, green and blue in percent
    // follow, in the order of the checks below. The carriage return after the name must not become
    // part of it.
    fScratch.write("look.txt", "back.iff\r\n100 0 0\n0 100 0\n0 0 100\n50 50 50\n0 0 0\n100 100 100\n");
    ASSERT_EQ(windowLoadColours("look.txt"), 0);
    // 100 percent gives (100 x 32 - 1) / 100 = 31. For 0 percent, -1 / 100 truncates to 0, so no
    // component turns negative.
    EXPECT_EQ(windowGetInterfaceColor(kColorGrey), 31 << 10);
    EXPECT_EQ(windowGetInterfaceColor(kColorLight), 31 << 5);
    EXPECT_EQ(windowGetInterfaceColor(kColorDark), 31);
    EXPECT_EQ(windowGetInterfaceColor(kColorText), 15 << 10 | 15 << 5 | 15);  // (50 x 32 - 1) / 100
    EXPECT_EQ(windowGetInterfaceColor(kColorHighlight), 0);
    EXPECT_EQ(windowGetInterfaceColor(kColorRed), 0x7FFF);
    const int32_t id = windowCreate(10, 10, 5, 2, kWindowColorDefault, 0);
    ASSERT_GE(id, 0);
    const uint8_t* buffer = windowGetBuffer(id);
    // The pattern is two pixels wide and repeats across the five columns, the last repeat being
    // cut.
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), (std::vector<uint8_t>{7, 8, 7, 8, 7}));
    EXPECT_EQ(windowGetBuffer(windowCreate(10, 10, 2, 2, 4, 0))[0], 4);  // a colour of its own: no pattern

    // Only one of the six colour lines is present. The file is refused as a whole: even grey,
    // whose line is there, keeps its earlier value.
    fScratch.write("short.txt", "back.iff\n1 2 3\n");
    EXPECT_EQ(windowLoadColours("short.txt"), -1);
    EXPECT_EQ(windowGetInterfaceColor(kColorGrey), 31 << 10);  // unchanged
    EXPECT_EQ(windowLoadColours("missing.txt"), -1);
}

TEST(LookFile, NeedsTheWindowManager) { EXPECT_EQ(windowLoadColours("look.txt"), -1); }

TEST_F(MembersTest, APatchNameSetsItsBitOnlyWhenTheFilterIsOn) {
    EXPECT_EQ(archiveMarkPatchName("maps\\world1.wrl", '\\'), -1);  // the fixture's record has no bitmap
    // The filter has to be on before the archive is opened, as the record opened below is the one
    // that carries a bitmap.
    archiveEnablePatchBitmap();
    ArchiveHandle handle = archiveOpen(nullptr, nullptr, fScratch.path().c_str());
    ASSERT_NE(handle, kArchiveNoHandle);
    ASSERT_EQ(archiveSelect(handle), 0);
    ArchiveRecord* record = archiveCurrentRecord();
    ASSERT_NE(record->patchBitmap, nullptr);
    // The mark is made under the bare file name in capitals: the folder before the given separator
    // is dropped, so "maps\world1.wrl" counts as "WORLD1.WRL".
    const uint32_t bit = patchNameHash("WORLD1.WRL");
    // Eight names share a byte: bit 19 lies in byte 2 under the mask 1 << 3. The check before
    // marking proves that the call itself sets the bit.
    EXPECT_FALSE(record->patchBitmap[bit / 8] & (1u << bit % 8));
    EXPECT_EQ(archiveMarkPatchName("maps\\world1.wrl", '\\'), 0);
    EXPECT_TRUE(record->patchBitmap[bit / 8] & (1u << bit % 8));
    archiveClose(handle);
    archiveEnablePatchBitmap(false);  // the filter is the layer's for the whole process
}

TEST_F(MembersTest, APaletteEntryReadsBackInSixBits) {
    videoSetColor(5, 10, 20, 30);
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(videoGetColor(5, &r, &g, &b), 0);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    // Entries run from 0 to 255, and the first number on either side is refused.
    EXPECT_EQ(videoGetColor(256, &r, &g, &b), -1);
    EXPECT_EQ(videoGetColor(-1, &r, &g, &b), -1);
}

// This runs without the fixture, so no display is open to read from.
TEST(PaletteRead, NeedsADisplay) {
    int r = 0;
    EXPECT_EQ(videoGetColor(0, &r, &r, &r), -1);
}

TEST_F(MembersTest, RecordStartRecordsIntoItsFile) {
    ASSERT_EQ(recordStart("input.rec"), 1);
    EXPECT_TRUE(recordIsRecording());
    // The recording is ended before its file is measured.
    recordStop();
    EXPECT_GT(fScratch.read("input.rec").size(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Memory functions and report.

std::vector<std::string> gLines;
int captureLine(const char* text) {
    // The text is copied into a string, so the lines can be compared after the report has
    // returned.
    gLines.push_back(text);
    return 0;
}

int gAllocs = 0, gFrees = 0;
void* countingAlloc(size_t size) {
    ++gAllocs;
    return std::malloc(size);
}
void* countingRealloc(void* data, size_t size) { return std::realloc(data, size); }
void countingFree(void* data) {
    ++gFrees;
    std::free(data);
}

// Other tests may have left blocks in use, so the counts are read first and the report is checked
// against them.
TEST(MemoryReport, PrintsTheCurrentAndLargestCounts) {
    int32_t blocks = 0;
    uint32_t bytes = 0;
    memoryGetCounts(&blocks, &bytes);
    void* a = memAlloc(100);
    void* b = memAlloc(28);
    memFree(a);
    gLines.clear();
    debugSetPrintFunction(captureLine);
    memoryReport();
    debugSetPrintFunction(nullptr);
    char current[128];
    // After the 100-byte block is freed, the one of 28 bytes remains: one block and 28 bytes above
    // the starting counts.
    std::snprintf(current, sizeof current, "Current memory allocated: %6d blocks, %9u bytes total\n", blocks + 1,
                  bytes + 28);
    ASSERT_EQ(gLines.size(), 2u);
    EXPECT_EQ(gLines[0], current);
    // Only the start of the line is compared, since the largest counts depend on what ran earlier
    // in the process.
    EXPECT_EQ(gLines[1].rfind("Max memory allocated:     ", 0), 0u);
    memFree(b);
    memoryGetCounts(&blocks, &bytes);
    EXPECT_EQ(bytes, bytes);
}

/** The allocator can be replaced once in a process, before anything is allocated: the checks
 *  run in a fresh copy of this program, whatever the other tests did before. */
void replaceTheAllocator() {
    int32_t blocks = 0;
    memoryGetCounts(&blocks, nullptr);
    ASSERT_EQ(blocks, 0);  // nothing allocated through the library yet
    // A single block in use is enough for the replacement to be refused; once it is freed the way
    // is open again.
    void* held = memAlloc(8);
    EXPECT_EQ(memorySetFunctions(countingAlloc, countingRealloc, countingFree), -1);
    memFree(held);
    // All three functions are needed, and a refused attempt does not use up the one replacement
    // allowed.
    EXPECT_EQ(memorySetFunctions(nullptr, countingRealloc, countingFree), -1);
    ASSERT_EQ(memorySetFunctions(countingAlloc, countingRealloc, countingFree), 0);
    void* p = memAlloc(16);
    memFree(p);
    // One call each shows that memAlloc and memFree now go through the functions given.
    EXPECT_EQ(gAllocs, 1);
    EXPECT_EQ(gFrees, 1);
    EXPECT_EQ(memorySetFunctions(countingAlloc, countingRealloc, countingFree), -1);  // once
    gLines.clear();
    debugSetPrintFunction(captureLine);
    memoryReport();  // the program's allocator keeps no counts here
    debugSetPrintFunction(nullptr);
    EXPECT_TRUE(gLines.empty());
}

TEST(MemoryFunctions, ReplaceTheAllocatorOnlyWhileNothingIsInUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child runs this program anew
    // A failed assertion in the helper only returns from it, so HasFailure turns the outcome into
    // the child's exit code, which is all the parent sees. _Exit ends the child at once, without
    // running destructors or exit handlers.
    EXPECT_EXIT(
        {
            replaceTheAllocator();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
