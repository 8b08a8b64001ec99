// Unit-type sprite sets loaded for the working rows, and the icons, rows and numbers of the
// menus.
#include <gtest/gtest.h>

#include "core/resources.h"
#include "tests/fakes/ui_fake.h"
#include "tests/ui/uifixture.h"
#include "ui/unitsprites.h"
#include "world/neighbours.h"
#include "world/unittype.h"

namespace {

// Frames are square with an even side, so the hot spot and the halved size come out whole: 8 gives
// a hot spot of 4 and a reduced width of 4.
constexpr int32_t kType = 0;  // a plain building type: body set 0, shadow set 143, no effect set
constexpr int kSide = 8;

// Builds a small resource file with two identical body frames and one shadow frame, and fills the
// global type row from its template. The row is global, so TearDown has to blank it again.
class UnitSprites : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SpriteFrame frame;
        frame.width = kSide;
        frame.height = kSide;
        frame.hotX = kSide / 2;
        frame.hotY = kSide / 2;
        // The fill is not zero because the tests find drawn pixels by comparing them with a buffer
        // of zeros.
        frame.pixels.assign(size_t(kSide) * kSide, 3);
        const int32_t body = gUnitTypeTemplates[kType].imagesId;
        const int32_t shadow = gUnitTypeTemplates[kType].shadowImagesId;
        fResources.addSpriteSet(kResourceNameTable[body], fPalette, {frame, frame});
        fResources.addShadowSet(kResourceNameTable[shadow], {frame});
        openResources();
        // Measured before a test turns on reduced graphics, so it is the unreduced size that the
        // others are compared with.
        fFullSize = GetResourceDataSize(body);
        gUnitTypes[kType].copyFrom(gUnitTypeTemplates[kType]);
    }
    void TearDown() override {
        // The flag is global; left at 1 it would make later tests load halved sets.
        gReducedGraphics = 0;
        gUnitTypes[kType] = UnitType();
        UiTest::TearDown();
    }
    uint32_t fFullSize = 0;
};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

TEST_F(UnitSprites, TheSetsComeFromTheResourceCache) {
    UnitType& row = gUnitTypes[kType];
    LoadUnitSprites(row, kType);
    EXPECT_EQ(row.images, GetResourceData(row.imagesId));
    EXPECT_EQ(row.shadowImages, GetResourceData(row.shadowImagesId));
    EXPECT_EQ(row.effectImages, nullptr);
    EXPECT_EQ(GetResourceDataSize(row.imagesId), fFullSize);
    uint8_t* loaded = row.images;
    // Cleared by hand so that the second load would show if it filled the row again. It stays null
    // because a row that already has its body images is left as it is.
    row.shadowImages = nullptr;
    LoadUnitSprites(row, kType);
    EXPECT_EQ(row.shadowImages, nullptr) << "nothing when the unit set is loaded";
    EXPECT_EQ(row.images, loaded);
}

TEST_F(UnitSprites, AReducedSetIsMadeAndCachedOnce) {
    gReducedGraphics = 1;
    UnitType& row = gUnitTypes[kType];
    LoadUnitSprites(row, kType);
    ASSERT_NE(row.images, nullptr);
    EXPECT_EQ(row.images, GetResourceData(row.imagesId)) << "installed as the cached data";
    const uint32_t reduced = GetResourceDataSize(row.imagesId);
    EXPECT_LT(reduced, fFullSize);
    EXPECT_EQ(le16(row.images), 2) << "both frames";
    // The two bytes at 4 hold the low half of a frame's offset from the start of the set, and the
    // frame begins with its 16-bit width.
    const uint32_t at = uint32_t(row.images[4]) | (uint32_t(row.images[5]) << 8);
    EXPECT_EQ(le16(row.images + at), kSide / 2) << "half as wide";
    uint8_t* first = row.images;
    // The row must forget its pointers first, or the next load would return early without asking
    // the cache.
    row.clearSprites();
    LoadUnitSprites(row, kType);
    EXPECT_EQ(row.images, first) << "a later load finds the reduced set";
    EXPECT_EQ(GetResourceDataSize(row.imagesId), reduced) << "and does not halve it again";
}

TEST_F(UnitSprites, AnIconLandsInItsBoxCentredOnThePoint) {
    std::vector<Pixel> buffer(64 * 64, 0);
    DrawUnitTypeSprite(buffer.data(), 64, kType, 0, 32, 32);
    // The bounds start inside out, so the first drawn pixel sets all four and an empty buffer
    // leaves right and bottom at -1.
    int left = 64, right = -1, top = 64, bottom = -1;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (!buffer[size_t(y) * 64 + x]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Level 1 halved to 0 for a type whose icon is not kept at its own scale: 8 x 8 around (32, 32).
    EXPECT_EQ(left, 28);
    EXPECT_EQ(right, 35);
    EXPECT_EQ(top, 28);
    EXPECT_EQ(bottom, 35);
    // Column and row 30 lie within 28 to 35, so this pixel must carry the frame's fill.
    EXPECT_EQ(buffer[size_t(30) * 64 + 30], 3);
}

TEST_F(UnitSprites, AnIconIsCutToItsBox) {
    std::vector<Pixel> buffer(64 * 64, 0);
    SpriteFrameRequest request;
    request.level = 0;
    request.type = kType;
    request.pixels = buffer.data();
    request.pitch = 64;
    // The right edge is exclusive. Around x = 30 the full icon would cover columns 26 to 33, so
    // only 26 to 29 may be drawn.
    request.box = Rect{0, 0, 30, 64};
    request.centreX = 30;
    request.centreY = 30;
    DrawSpriteFrameToBuffer(request);
    for (int y = 0; y < 64; ++y)
        for (int x = 30; x < 64; ++x) EXPECT_EQ(buffer[size_t(y) * 64 + x], 0) << x << "," << y;
    EXPECT_EQ(buffer[size_t(30) * 64 + 27], 3);
    request.level = 1;
    request.box = Rect{0, 0, 64, 64};
    // Wiped so that the count below holds only the second drawing: 8 x 8 halved is 4 x 4, or 16
    // pixels.
    std::fill(buffer.begin(), buffer.end(), Pixel(0));
    DrawSpriteFrameToBuffer(request);
    int drawn = 0;
    for (Pixel p : buffer) drawn += p != 0;
    EXPECT_EQ(drawn, 16) << "level 1 halves the frame";
}

TEST_F(UnitSprites, ARowShowsTheIconAndTheNameAndNumbersEndAtTheirPixel) {
    std::vector<Pixel> buffer(100 * 32, 0);
    DrawUnitTypeRow(buffer.data(), 100, kType, 0, 0, 100, 5);
    EXPECT_EQ(buffer[size_t(16) * 100 + 16], 3) << "the icon";
    // "Radar Station" centred down in 32: (32 - 4 + 1) / 2 = 14.
    EXPECT_EQ(buffer[size_t(14) * 100 + 35], 5) << "the name";
    std::vector<Pixel> line(40 * 4, 0);
    // The pointer marks the pixel just after the number. The two digits take 8 pixels, so they
    // start at 30 - 8 = 22.
    DrawNumberRight(line.data() + 30, 42, 20, 40, 6);
    EXPECT_EQ(line[22], 6);
    EXPECT_EQ(line[21], 0);
    EXPECT_EQ(line[30], 0) << "it ends before the pixel";
    std::vector<Pixel> narrow(40 * 4, 0);
    // Five digits at the same 4 pixels each would need 20 and start at 10, but the width of 8
    // holds them to columns 22 to 29.
    DrawNumberRight(narrow.data() + 30, 12345, 8, 40, 6);
    EXPECT_EQ(narrow[22], 6);
    EXPECT_EQ(narrow[21], 0) << "at most width pixels before it";
}

}  // namespace
