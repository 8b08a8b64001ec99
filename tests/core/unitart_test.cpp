// The unit types' art of the default data set: every image the animation data names is
// drawn, none blank, the types tell apart, team-coloured types carry the team's colour,
// every type the menus show has its icon and picture, and the generator is deterministic.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/colortables.h"
#include "core/resourceids.h"
#include "core/resources.h"
#include "tests/support/testpaths.h"
#include "tools/gamedata/gamedata.h"
#include "tools/gamedata/unitart.h"
#include "world/unittype.h"

namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

int opaque(const SpriteFrame& f) {
    int n = 0;
    for (uint8_t p : f.pixels) n += p != 0;
    return n;
}

TEST(UnitArt, EveryImageIsDrawnAndTeamColouredTypesShowTheirTeam) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        for (int f = 0; f < UnitArtFrameCount(type); ++f) {
            const SpriteFrame frame = UnitArtFrame(type, f);
            const int painted = opaque(frame);
            EXPECT_GT(painted, 20) << "type " << type << " frame " << f;
            if (f >= kUnitArtFacings || !(gUnitTypeTemplates[type].flags & kSelectable)) continue;
            int team = 0;
            for (uint8_t p : frame.pixels) team += p == kArtTeamIndex;
            EXPECT_GE(team * 100, painted * 3) << "type " << type << " frame " << f << " shows too little team colour";
        }
    }
}

// A firing image is the unit (or its turret) at the same facing with the shot's flash at
// its muzzle: the same drawing with a few percent of pixels more, lit in the flash colours.
TEST(UnitArt, FiringImagesShowTheShotAtTheFacing) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        if (!(gUnitTypeTemplates[type].flags & kHasFiringSprite)) continue;
        const int turret = UnitArtTurretCount(type);
        ASSERT_EQ(UnitArtFiringCount(type), 16) << type;
        for (int image = 0; image < UnitArtFiringCount(type); ++image) {
            const int facing = image % kUnitArtFacings;
            const SpriteFrame idle = UnitArtFrame(type, turret ? kUnitArtFacings + facing : facing);
            const SpriteFrame firing = UnitArtFrame(type, kUnitArtFacings + turret + image);
            ASSERT_EQ(idle.width, firing.width);
            int changed = 0, same = 0;
            for (size_t i = 0; i < idle.pixels.size(); ++i) {
                if (!idle.pixels[i]) continue;
                same += idle.pixels[i] == firing.pixels[i];
            }
            for (size_t i = 0; i < idle.pixels.size(); ++i) changed += idle.pixels[i] != firing.pixels[i];
            EXPECT_GE(changed, 12) << "type " << type << " firing image " << image << " shows no flash";
            EXPECT_GE(same * 10, opaque(idle) * 6) << "type " << type << " firing image " << image << " is not the unit";
        }
    }
}

TEST(UnitArt, NoTwoTypesLookAlike) {
    for (int facing : {0, 3}) {
        std::vector<SpriteFrame> frames;
        for (int type = 0; type < kUnitTypeCount; ++type) frames.push_back(UnitArtFrame(type, facing));
        for (int a = 0; a < kUnitTypeCount; ++a)
            for (int b = a + 1; b < kUnitTypeCount; ++b) {
                const SpriteFrame &fa = frames[size_t(a)], &fb = frames[size_t(b)];
                if (fa.width != fb.width) continue;
                int either = 0, differ = 0;
                for (size_t i = 0; i < fa.pixels.size(); ++i) {
                    if (!fa.pixels[i] && !fb.pixels[i]) continue;
                    ++either;
                    differ += fa.pixels[i] != fb.pixels[i];
                }
                EXPECT_GE(differ * 10, either) << "types " << a << " and " << b << " at facing " << facing;
            }
    }
}

class UnitArtData : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(testPath("QEL2_TEST_GAME_DIR"));
        InitPixelFormatFromMasks(0xF800, 0x07E0, 0x001F);
        ASSERT_EQ(InitResources(), kResourceOk);
    }
    void TearDown() override {
        CloseResources();
        std::filesystem::current_path(saved_);
    }
    std::filesystem::path saved_;
};

TEST_F(UnitArtData, TheSpriteSetsHoldTheImagesTheAnimationDataNames) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const auto* set = static_cast<const uint8_t*>(GetResourceData(type));
        const int animation = gUnitTypeTemplates[type].animationDataId;
        ASSERT_NE(set, nullptr) << type;
        const auto* counts = static_cast<const uint8_t*>(GetResourceData(animation));
        ASSERT_NE(counts, nullptr) << type;
        EXPECT_EQ(le16(set),
                  counts[kAnimBodyCount] + counts[kAnimTurretCount] + counts[kAnimFiringCount] + UnitArtDeathCount(type))
            << type;
        const uint32_t flags = gUnitTypeTemplates[type].flags;
        EXPECT_EQ(counts[kAnimTurretCount] != 0, (flags & kTurretSprite) != 0) << type;
        // The shot's images: two stages a facing, which the alternating anti-aircraft guns
        // need; a spinning part's eight steps.
        const int firing = (flags & kSpinningTurret) ? 8 : (flags & kHasFiringSprite) ? 16 : 0;
        EXPECT_EQ(counts[kAnimFiringCount], firing) << type;
        // Aircraft and walkers show their own death images, one for each pair of facings.
        if ((flags & (kMobileAirUnit | kWalkingUnit)) && !(flags & (kMissileUnit | kExploding))) {
            EXPECT_EQ(UnitArtDeathCount(type), 4) << type;
        }
    }
}

TEST_F(UnitArtData, EveryTypeTheMenusShowHasItsIconAndPicture) {
    for (int type = 0; type < kUnitTypeCount; ++type) {
        const UnitType& t = gUnitTypeTemplates[type];
        if (t.iconId < 0 && t.portraitId < 0) continue;
        const ImageResource* icon = GetImageResource(t.iconId);
        ASSERT_NE(icon, nullptr) << type;
        EXPECT_EQ(icon->width, 32);
        EXPECT_EQ(icon->pixels()[0], 0) << type << " the icon's corner is its colour key";
        EXPECT_TRUE(ResourcePresent(t.portraitId)) << type;
    }
}

TEST(UnitArtGenerator, TwoRunsGiveTheSameBytes) {
    ResourceFileWriter first, second;
    ASSERT_TRUE(gamedataBuildResources(first, testPath("QEL2_DATA_DIR")));
    ASSERT_TRUE(gamedataBuildResources(second, testPath("QEL2_DATA_DIR")));
    EXPECT_EQ(first.build(), second.build());
}

}  // namespace
