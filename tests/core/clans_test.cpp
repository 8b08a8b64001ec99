/*
 * Reads clan attributes and sound volumes from small resource files built for each test. The
 * fixture's open writes the file and starts the resource system; the test then loads the object
 * under test and queries it. Unit queries work in two steps: hasUnit or hasUnitKey finds a line
 * and remembers the place, and readLine or readBonus reads on from there. The attributes, the unit
 * key hook and the resources are global, so TearDown puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/clans.h"
#include "core/resources.h"
#include "tests/support/scratch.h"
#include "tools/resourcewriter/resourcewriter.h"

namespace {

class ClansTest : public ::testing::Test {
protected:
    // A null text leaves its entry out of the file, which is how the tests get a missing resource.
    // The two RADAR entries are there so that the volume lines have resource names to match.
    void open(const char* clans, const char* volumes) {
        ResourceFileWriter w;
        if (clans) w.addText("CLANATRB_ENGLISH", clans);
        if (volumes) w.addText("SOUNDVOL", volumes);
        w.addRaw("RADAR13", {1});
        w.addRaw("RADAR15", {1});
        Bytes b = w.build();
        scratch.write("qel2.res", std::string(b.begin(), b.end()));
        ASSERT_EQ(InitResources(), kResourceOk);
    }
    void TearDown() override {
        gClanAttributes.free();
        gUnitTypeClanKey = nullptr;
        CloseResources();
    }
    ScratchDir scratch;
};

// [Clan ?] answers to clan 0 and [Clan A] to clan 1. Clan 0 has only a name, so it also serves for
// the missing answers.
constexpr const char* kClans =
    "[Clan ?]\r\nName=None\r\n\r\n[Clan A]\r\nName=Iron, Guard\r\nText=Tough, slow\r\nGold=150\r\n"
    "All Units=power\r\nTank=2 HITS, -1 speed,3 shields\r\nScout=1 speed\r\nKryllax Scout=2 scan\r\n";

TEST_F(ClansTest, ClanTextsAndGold) {
    open(kClans, nullptr);
    gClanAttributes.load();
    char buffer[80] = "unchanged";
    gClanAttributes.name(5, buffer, sizeof buffer);
    // Clan 5 has no section, and the buffer keeps what the caller had in it.
    EXPECT_STREQ(buffer, "unchanged");
    gClanAttributes.name(1, buffer, sizeof buffer);
    // The value ends at its first comma: "Iron, Guard" gives "Iron", and the description below is
    // cut the same way.
    EXPECT_STREQ(buffer, "Iron");
    gClanAttributes.description(0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, kNoClanDescription);
    gClanAttributes.description(1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Tough");
    EXPECT_EQ(gClanAttributes.gold(1), 150);
    EXPECT_EQ(gClanAttributes.gold(0), 0);
    EXPECT_TRUE(gClanAttributes.allUnits(1, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "power");
    EXPECT_FALSE(gClanAttributes.allUnits(0, buffer, sizeof buffer));
    // Any key of the section can be looked up, not just a unit's. The line then comes back whole,
    // key included.
    ASSERT_TRUE(gClanAttributes.hasUnitKey(0, "Name"));
    EXPECT_TRUE(gClanAttributes.readLine(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Name=None");
    EXPECT_FALSE(gClanAttributes.readLine(buffer, sizeof buffer));  // the empty line ends it
}

TEST_F(ClansTest, BonusesApplyPerUnitKey) {
    open(kClans, nullptr);
    gClanAttributes.load();
    ASSERT_TRUE(gClanAttributes.hasUnitKey(1, "Tank"));
    int16_t attribute = -1, amount = 0;
    ASSERT_TRUE(gClanAttributes.readBonus(&attribute, &amount));
    // "HITS" matches whatever its case, and the space after a comma is optional.
    EXPECT_EQ(attribute, kClanHits);
    EXPECT_EQ(amount, 2);
    ASSERT_TRUE(gClanAttributes.readBonus(&attribute, &amount));
    EXPECT_EQ(attribute, kClanSpeed);
    EXPECT_EQ(amount, -1);
    ASSERT_TRUE(gClanAttributes.readBonus(&attribute, &amount));
    // "shields" is no known attribute, yet the call succeeds and delivers the amount 3. A caller
    // has to check the attribute before using the amount.
    EXPECT_EQ(attribute, kClanNoAttribute);
    EXPECT_EQ(amount, 3);
    EXPECT_FALSE(gClanAttributes.readBonus(&attribute, &amount));
}

TEST_F(ClansTest, HumanAndAlienTypesOfOneNameHaveTheirOwnKeys) {
    open(kClans, nullptr);
    gClanAttributes.load();
    // type 37 is the human Scout, 85 the alien one
    gUnitTypeClanKey = [](int type) -> const char* {
        // The strings are static because the hook hands out bare pointers, which must stay valid
        // after it returns.
        static std::string human = ClanUnitKey("Scout", false, true), alien = ClanUnitKey("Scout", true, true);
        return type == 37 ? human.c_str() : type == 85 ? alien.c_str() : nullptr;
    };
    int16_t attribute = -1, amount = 0;
    ASSERT_TRUE(gClanAttributes.hasUnit(1, 37));
    ASSERT_TRUE(gClanAttributes.readBonus(&attribute, &amount));
    EXPECT_EQ(attribute, kClanSpeed);
    ASSERT_TRUE(gClanAttributes.hasUnit(1, 85));
    ASSERT_TRUE(gClanAttributes.readBonus(&attribute, &amount));
    EXPECT_EQ(attribute, kClanScan);
    // The hook gives null for type 38, which counts as a unit without bonuses.
    EXPECT_FALSE(gClanAttributes.hasUnit(1, 38));
    // The alien prefix is added only when the last argument is true; otherwise an alien type keeps
    // its plain name.
    EXPECT_EQ(ClanUnitKey("Tank", true, false), "Tank");
}

TEST_F(ClansTest, WithoutTheTextEveryQueryGivesItsMissingAnswer) {
    open(nullptr, nullptr);
    gClanAttributes.load();
    char buffer[80];
    gClanAttributes.description(3, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, kNoClanDescription);
    EXPECT_EQ(gClanAttributes.gold(1), 0);
    // Filled with other values first, to show that the defaults 100 and 0 are really written.
    uint8_t volumes[3] = {1, 2, 3};
    SoundVolumeFile file;
    file.load();
    file.volumesFor(2665, volumes);
    EXPECT_EQ(volumes[0], 100);
    EXPECT_EQ(volumes[1], 0);
}

TEST_F(ClansTest, SoundVolumesByResourceName) {
    open(nullptr, "[Unit Volumes]\r\nRADAR13=80\r\nRADAR15=90,10,300\r\nRADAR16=70\r\n");
    SoundVolumeFile file;
    file.load();
    struct Case {
        int id;
        uint8_t v0, v1, v2;
    };
    // Values left out of a line become 0, so "80" gives 80, 0, 0. A value too big for a byte keeps
    // its low eight bits: 300 becomes 44.
    const Case cases[] = {{2665, 80, 0, 0}, {2666, 90, 10, 300 & 0xFF}, {2667, 100, 0, 0} /* not in the file */};
    for (const Case& c : cases) {
        uint8_t v[3];
        file.volumesFor(c.id, v);
        EXPECT_EQ(v[0], c.v0) << c.id;
        EXPECT_EQ(v[1], c.v1) << c.id;
        EXPECT_EQ(v[2], c.v2) << c.id;
    }
}

}  // namespace
