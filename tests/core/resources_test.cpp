/*
 * Tests the resource system on small files that ResourceFileWriter builds in a scratch folder.
 * InitResources opens patches.res before qel2.res, binds directory names to ids and reports damage
 * to the structure as a return code; damage inside a single resource shows only when it is loaded
 * and ends the program, which ExitCatcher turns into an exception. Bindings, caches, palettes and
 * hooks are global state, so the fixture closes the resources and clears the hooks after each
 * test. Files have to be in place when InitResources runs, since it reads the directories then.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VRK/memory.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "tests/support/exitcatch.h"
#include "tests/support/scratch.h"
#include "tools/resourcewriter/resourcewriter.h"

namespace {

constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// Makes 256 equal entries of three bytes, 768 in all, so a single pixel shows which palette was
// used.
Bytes solidPalette(uint8_t r, uint8_t g, uint8_t b) {
    Bytes p;
    for (int i = 0; i < 256; ++i) p.insert(p.end(), {r, g, b});
    return p;
}

std::string textOf(int id) {
    char* text = LoadTextResource(id);
    std::string s = text ? text : "<absent>";
    memFree(text);
    return s;
}

class ResourcesTest : public ::testing::Test {
protected:
    // Fixed 5-6-5 masks make the converted colours independent of a real display, and they must be
    // set before palettes are converted at load.
    void SetUp() override { InitPixelFormatFromMasks(kRed565, kGreen565, kBlue565); }
    void TearDown() override {
        // Runs before the scratch member is destroyed, so the files are closed while their folder
        // still exists.
        CloseResources();
        gResourceHooks = ResourceHooks{};
    }
    void write(const std::string& name, const ResourceFileWriter& w) { scratch.write(name, asString(w.build())); }
    static std::string asString(const Bytes& b) { return std::string(b.begin(), b.end()); }
    ScratchDir scratch;
};

TEST_F(ResourcesTest, AnEarlierFileKeepsItsBindingOverALaterOne) {
    ResourceFileWriter patches, main;
    patches.addText("ATTRIBS", "patched");
    main.addText("ATTRIBS", "original");
    main.addText("SOUNDVOL", "volumes");
    // Within one file the first entry of a name wins as well: textOf gives "volumes".
    main.addText("SOUNDVOL", "second entry of the same name");
    write("patches.res", patches);
    write("qel2.res", main);
    ASSERT_EQ(InitResources(), kResourceOk);
    EXPECT_EQ(textOf(ATTRIBS), "patched");
    EXPECT_EQ(ResourceFileOf(ATTRIBS), 0);
    EXPECT_EQ(textOf(SOUNDVOL), "volumes");
    EXPECT_EQ(ResourceFileCount(), 2);
}

TEST_F(ResourcesTest, OptionalFilesMayBeMissingButTheMainFileMayNot) {
    // With no files at all the missing main file decides the result. The later call must work
    // without a CloseResources in between, and the absent patches.res then takes up no file
    // number.
    EXPECT_EQ(InitResources(), kResourceCannotOpen);
    ResourceFileWriter main;
    main.addText("ATTRIBS", "x");
    write("qel2.res", main);
    EXPECT_EQ(InitResources(), kResourceOk);
    EXPECT_EQ(ResourceFileCount(), 1);
}

TEST_F(ResourcesTest, NamesBindWithoutRegardToCaseAndToEverySharingId) {
    ResourceFileWriter w;
    w.addText("radar", "r");
    w.addText("V_F282", "shared");
    // Counted in the directory, which gives 3 entries, but bound to no id.
    w.addText("NOT_A_RESOURCE", "n");
    write("qel2.res", w);
    ASSERT_EQ(InitResources(), kResourceOk);
    EXPECT_EQ(textOf(RADAR), "r");
    for (int id : {2093, 2094, 2095}) EXPECT_EQ(textOf(id), "shared") << id;
    EXPECT_EQ(ResourceDirectoryCount(), 3);
    EXPECT_FALSE(ResourcePresent(2096));
}

TEST_F(ResourcesTest, BindingRunsTheHookForEachBoundId) {
    static std::vector<int16_t> bound;
    bound.clear();
    gResourceHooks.onBound = [](int16_t id) { bound.push_back(id); };
    ResourceFileWriter w;
    w.addText("QLOGO", "q");
    w.addText("V_F044", "v");
    write("qel2.res", w);
    ASSERT_EQ(InitResources(), kResourceOk);
    // The hook runs once per id, not per entry: V_F044 alone yields three calls, in rising id
    // order.
    EXPECT_EQ(bound, (std::vector<int16_t>{QLOGO, 2099, 2100, 2101}));
}

TEST_F(ResourcesTest, TextsAndSizes) {
    ResourceFileWriter w;
    w.addText("ATTRIBS", "0123456789");
    write("qel2.res", w);
    ASSERT_EQ(InitResources(), kResourceOk);
    EXPECT_EQ(GetResourceSize(ATTRIBS), 10u);
    EXPECT_EQ(GetResourceSize(-1), 0u);
    EXPECT_EQ(GetResourceSize(SOUNDVOL), 0u);
    char* text = LoadTextResource(ATTRIBS);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[10], '\0');
    EXPECT_STREQ(text, "0123456789");
    memFree(text);
    EXPECT_EQ(LoadTextResource(-1), nullptr);
    EXPECT_EQ(GetResourceData(SOUNDVOL), nullptr);
}

/** Damaged files: each is refused with its code when it is opened. */
TEST_F(ResourcesTest, DamagedFilesAreRefusedWhenOpened) {
    ResourceFileWriter w;
    w.addText("ATTRIBS", "abc");
    w.addText("SOUNDVOL", "volumes");
    w.addPalette(solidPalette(1, 2, 3));
    const Bytes good = w.build();
    // The header holds the directory offset in bytes 6 to 9 and its size in 10 to 13, low byte
    // first. The top byte is cast because a promoted int shifted by 24 could run into the sign
    // bit.
    uint32_t dirOffset = good[6] | good[7] << 8 | good[8] << 16 | uint32_t(good[9]) << 24;
    uint32_t dirSize = good[10] | good[11] << 8 | good[12] << 16 | uint32_t(good[13]) << 24;
    struct Case {
        const char* what;
        int expected;
        void (*damage)(Bytes&, uint32_t dirOffset, uint32_t dirSize);
    };
    // Each entry breaks one rule of an otherwise good file. Setting a top byte to 0x80 makes a
    // signed count negative, while 0x7F gives a positive value of about two billion, far beyond
    // the file's end. The palette count directly follows the directory, so its high byte is at
    // dirOffset + dirSize + 1.
    const Case cases[] = {
        {"magic in lower case", kResourceBadFile, [](Bytes& b, uint32_t, uint32_t) { b[0] = 'r'; }},
        {"version 4", kResourceBadFile, [](Bytes& b, uint32_t, uint32_t) { b[14] = 4; }},
        {"short header", kResourceReadError, [](Bytes& b, uint32_t, uint32_t) { b.erase(b.begin() + 10, b.end()); }},
        {"negative entry count", kResourceReadError, [](Bytes& b, uint32_t, uint32_t) { b[5] = 0x80; }},
        {"last name one byte past the directory", kResourceReadError,
         [](Bytes& b, uint32_t, uint32_t) { --b[10]; }},
        {"directory beyond the file", kResourceReadError,
         [](Bytes& b, uint32_t, uint32_t) { b[9] = 0x7F; }},
        {"entry data beyond the file", kResourceReadError,
         [](Bytes& b, uint32_t dirOffset, uint32_t) { b[dirOffset + 7] = 0x7F; }},
        {"palette block cut short", kResourceReadError, [](Bytes& b, uint32_t, uint32_t) { b.pop_back(); }},
        {"negative palette count", kResourceReadError,
         [](Bytes& b, uint32_t dirOffset, uint32_t dirSize) { b[dirOffset + dirSize + 1] = 0x80; }},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad, dirOffset, dirSize);
        scratch.write("qel2.res", std::string(bad.begin(), bad.end()));
        EXPECT_EQ(InitResources(), c.expected) << c.what;
        EXPECT_EQ(ResourceFileCount(), 0) << c.what;
        EXPECT_FALSE(ResourcePresent(ATTRIBS)) << c.what;
        CloseResources();
    }
    // The undamaged bytes must pass, which shows that the refusals came from the damage alone.
    scratch.write("qel2.res", std::string(good.begin(), good.end()));
    EXPECT_EQ(InitResources(), kResourceOk);
}

TEST_F(ResourcesTest, ADamagedOptionalFileStopsStartUp) {
    ResourceFileWriter w;
    w.addText("ATTRIBS", "abc");
    Bytes bad = w.build();
    bad[14] = 4;
    scratch.write("patches.res", std::string(bad.begin(), bad.end()));
    write("qel2.res", w);
    EXPECT_EQ(InitResources(), kResourceBadFile);
}

TEST_F(ResourcesTest, ImagesUseThePaletteOfTheirOwnFile) {
    ResourceFileWriter first, second;
    first.addPalette(solidPalette(255, 0, 0));
    first.addText("ATTRIBS", "x");
    for (int k = 0; k < 3; ++k) second.addPalette(solidPalette(0, 0, uint8_t(80 * k)));
    // Index 0 stays transparent (0); a colour that converts to 0 elsewhere becomes 1.
    second.addImage("QLOGO", 3, 2, 1, 1, 2, {0, 1, 2, 3, 4, 5});
    second.addImage("GLOGO", 2, 1, 0, 0, 0, {0, 7});
    write("patches.res", first);
    write("qel2.res", second);
    ASSERT_EQ(InitResources(), kResourceOk);
    const ImageResource* image = GetImageResource(QLOGO);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->xOffset, 1);
    EXPECT_EQ(image->colors, FilePaletteTable(1, 2));
    EXPECT_EQ(image->colors, gPaletteTables[gFilePaletteBase[1] + 2]);
    EXPECT_EQ(image->pixels()[5], 5);
    // Entry 0 takes its converted colour, blue 160, from palette 2. In the black palette it
    // converts to 0 and stays so, while index 7 also converts to 0 and is raised to 1.
    EXPECT_EQ(image->colors[0], PixelFromRgb(0, 0, 160));
    EXPECT_EQ(GetImageResource(QLOGO), image);  // cached
    const ImageResource* black = GetImageResource(GLOGO);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->colors[0], 0);
    EXPECT_EQ(black->colors[7], 1);
    // The loaded copy belongs to the caller and is freed here; the pointer from GetImageResource
    // stays with the cache.
    ImageResource* copy = LoadImageResource(QLOGO);
    EXPECT_NE(copy, image);
    memFree(copy);
    EXPECT_EQ(LoadImageResourceIfPresent(ARROW_N), nullptr);
}

TEST_F(ResourcesTest, DamagedImagesEndTheProgramWhenTheyLoad) {
    ExitCatcher exits;
    ResourceFileWriter w;
    w.addPalette(solidPalette(1, 1, 1));
    Bytes tooBig = ResourceFileWriter::encodeImage(4, 4, 0, 0, 0, Bytes(16, 1));
    tooBig.pop_back();  // one pixel short of width x height
    w.addRaw("QLOGO", tooBig);
    w.addImage("GLOGO", 1, 1, 0, 0, 1, {1});  // the file has no palette 1
    w.addRaw("ARROW_N", {1, 0, 1});           // shorter than an image header
    write("qel2.res", w);
    // The directory is sound, so opening succeeds; the faults lie inside the resources and come
    // out when they load.
    ASSERT_EQ(InitResources(), kResourceOk);
    for (int id : {int(QLOGO), int(GLOGO), int(ARROW_N)}) {
        try {
            GetImageResource(id);
            ADD_FAILURE() << id;
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, kResourceReadError) << id;
        }
    }
}

TEST_F(ResourcesTest, FlushFreesOnlyTheIdsBelowMemEnd) {
    ResourceFileWriter w;
    w.addPalette(solidPalette(9, 9, 9));
    // HIDDNPTR lies below MEM_END and QLOGO does not, so the flush frees one block and calls the
    // hook once.
    w.addImage("HIDDNPTR", 1, 1, 0, 0, 0, {1});
    w.addImage("QLOGO", 1, 1, 0, 0, 0, {1});
    write("qel2.res", w);
    ASSERT_EQ(InitResources(), kResourceOk);
    static int freed;
    freed = 0;
    gResourceHooks.onCacheFreed = [] { ++freed; };
    ASSERT_NE(GetImageResource(HIDDNPTR), nullptr);
    ImageResource* high = GetImageResource(QLOGO);
    FreeCachedResources();
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(GetImageResource(QLOGO), high);
    ImageResource* again = GetImageResource(HIDDNPTR);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixels()[0], 1);
}

TEST_F(ResourcesTest, ReplacedDataIsServedWithItsOwnSize) {
    ResourceFileWriter w;
    w.addRaw("RADAR", {1, 2, 3, 4});
    write("qel2.res", w);
    ASSERT_EQ(InitResources(), kResourceOk);
    ASSERT_NE(GetResourceData(RADAR), nullptr);
    auto* replacement = static_cast<uint8_t*>(memAlloc(2));
    replacement[0] = 9;
    ReplaceResourceData(RADAR, replacement, 2);
    EXPECT_EQ(GetResourceData(RADAR), replacement);
    // GetResourceDataSize follows the replacement, 2 bytes, while GetResourceSize still gives the
    // 4 bytes of the file entry.
    EXPECT_EQ(GetResourceDataSize(RADAR), 2u);
    EXPECT_EQ(GetResourceSize(RADAR), 4u);
}

TEST_F(ResourcesTest, PictureHeadsAreReadWhole) {
    ExitCatcher exits;
    ResourceFileWriter w;
    w.addPicture("QLOGO", 0, 0, 2, 2, solidPalette(1, 2, 3), {5, 5, 5, 6});
    w.addRaw("GLOGO", Bytes(100, 0));
    write("qel2.res", w);
    ASSERT_EQ(InitResources(), kResourceOk);
    uint8_t head[kPictureHeadSize];
    EXPECT_TRUE(ReadPaletteResource(QLOGO, head));
    // The position and size fields take 8 bytes before the palette: the width's low byte is at 4
    // and the first red value, 1, at 8.
    EXPECT_EQ(head[4], 2);
    EXPECT_EQ(head[8], 1);
    EXPECT_FALSE(ReadPaletteResource(-1, head));
    EXPECT_THROW(ReadPaletteResource(GLOGO, head), ProgramExit);
}

TEST_F(ResourcesTest, SoundStreamsReadOnlyTheirOwnResource) {
    Bytes sound(kSoundStreamHeaderSize, 0);
    sound[4] = 42;
    for (int i = 0; i < 10; ++i) sound.push_back(uint8_t(100 + i));
    ResourceFileWriter w;
    w.addRaw("RADAR13", sound, kResourceKindStream);
    w.addRaw("RADAR15", sound, 0);
    // More data follows the sound, so the read of 64 bytes below would return more than 10 if it
    // ran past the resource.
    w.addText("RADAR16", "after the sound");
    write("qel2.res", w);
    ASSERT_EQ(InitResources(), kResourceOk);
    int radar13 = 2665;
    uint8_t header[kSoundStreamHeaderSize];
    SoundResourceStream* stream = nullptr;
    // The result is inverted: false means the stream is open.
    ASSERT_FALSE(OpenSoundResourceStream(radar13, header, &stream));
    EXPECT_EQ(header[4], 42);
    EXPECT_EQ(SoundResourceStreamSize(stream), 10u);
    uint8_t data[64];
    EXPECT_EQ(ReadSoundResourceStream(stream, data, sizeof data), 10u);
    EXPECT_EQ(data[9], 109);
    SeekSoundResourceStream(stream, 8);
    // The seek counts from the first byte after the header: 10 - 8 leaves 2.
    EXPECT_EQ(ReadSoundResourceStream(stream, data, sizeof data), 2u);
    CloseSoundResourceStream(stream);
    EXPECT_TRUE(OpenSoundResourceStream(radar13 + 1, header, &stream));  // not a streamed kind
    EXPECT_TRUE(OpenSoundResourceStream(-1, header, &stream));
    // The failed calls must clear the pointer, which still held the closed stream.
    EXPECT_EQ(stream, nullptr);
}

}  // namespace
