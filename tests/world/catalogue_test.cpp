/*
 * Follows the values of unit types from text to team: a table is parsed into shared base values,
 * catalogues are filled from these, clans alter a team's base values and upgrades replace its
 * current ones. A catalogue keeps a base and a current set for a type, and until an upgrade both
 * are the same object, so several checks compare pointers and not contents. Loading a table
 * replaces what later catalogues receive, which is why tests load the values they need first.
 * Types are often given by number; 38 is the Tank.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/clans.h"
#include "core/inifile.h"
#include "core/objectstream.h"
#include "core/settings.h"
#include "multiplayer/gamemessage.h"
#include "tests/support/recordingnet.h"
#include "tests/fakes/ui_fake.h"
#include "tests/support/scratch.h"
#include "tests/world/world_fixture.h"
#include "world/neighbours.h"

namespace {

/** A base values text of 142 lines whose first data line is the given one. */
std::string attribsWithFirstLine(const std::string& first) {
    // The filler starts at type 1, so the given line stands for type 0 and the total matches the
    // number of types, which the loader insists on. Of the 15 columns, the first four are turns,
    // cost per turn, hits and armor, the seventh is move and fire, the eleventh scan, the
    // thirteenth power and the last the experience multiplier.
    std::string text = first + "\n";
    for (int type = 1; type < kUnitTypeCount; ++type) text += "1 1 10 1 1 1 0 1 1 1 1 0 0 0 10\n";
    return text;
}

BaseValuesResult load(const std::string& text) { return LoadBaseUnitValuesText(text.data(), text.size()); }

/** The loaded base values of a type, as a catalogue receives them. */
UnitValues loaded(int type) {
    // The values are returned as a copy because the catalogue they are read from ends with this
    // function.
    UnitCatalogue catalogue;
    ReadBaseUnitValues(catalogue);
    return *catalogue.baseValues(type);
}

}  // namespace

TEST(BaseValues, CommentsEmptyLinesAndCarriageReturnsAreSkipped) {
    // Comment, bare line ending and blank line must not count: counted as data, they would push
    // the total past 142 and the load would fail. The first data line also has leading spaces and
    // a carriage return of its own.
    std::string text = "; header\r\n\r\n   \n" + attribsWithFirstLine("  3 4 20 4 0 0 0 0 0 0 12 0 -1 0 10\r");
    BaseValuesResult result = load(text);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.dataLines, 142);
    const UnitValues radar = loaded(0);
    EXPECT_EQ(radar.turns, 3);
    EXPECT_EQ(radar.build_cost_per_turn, 4);
    EXPECT_EQ(radar.hits, 20);
    EXPECT_EQ(radar.scan, 12);
    EXPECT_EQ(radar.power, -1);
    EXPECT_EQ(radar.experience_multiplier, 10);
}

TEST(BaseValues, AShortLineReadsItsMissingColumnsAsZero) {
    // Seven values are given, so columns eight to fifteen are missing.
    ASSERT_TRUE(load(attribsWithFirstLine("2 3 30 6 0 0 1")).ok);
    const UnitValues v = loaded(0);
    EXPECT_EQ(v.armor, 6);
    EXPECT_EQ(v.move_and_fire, 1);
    EXPECT_EQ(v.speed, 0);
    EXPECT_EQ(v.power, 0);
    // The experience multiplier is divided by: a missing one becomes the default, noted.
    EXPECT_EQ(v.experience_multiplier, 10);
}

TEST(BaseValues, ZeroDivisorsAreRaisedWithANote) {
    // Type 22 (Gun Turret) is armed: zero rounds would be divided by.
    std::string text;
    for (int type = 0; type < kUnitTypeCount; ++type) {
        text += type == kGunTurret ? "0 1 0 1 1 1 0 1 1 0 1 0 0 0 0\n" : "1 1 10 1 1 1 0 1 1 1 1 0 0 0 10\n";
    }
    BaseValuesResult result = load(text);
    ASSERT_TRUE(result.ok);
    const UnitValues gun = loaded(22);
    EXPECT_EQ(gun.hits, 1);
    EXPECT_EQ(gun.turns, 1);
    EXPECT_EQ(gun.rounds, 1);
    EXPECT_EQ(gun.experience_multiplier, 10);
    EXPECT_NE(result.notes.find("line 23: rounds of type 22"), std::string::npos) << result.notes;
}

TEST(BaseValues, DamagedTextIsRefusedWithItsLineAndKeepsTheLoadedValues) {
    ASSERT_TRUE(load(attribsWithFirstLine("7 1 10 1 1 1 0 1 1 1 1 0 0 0 10")).ok);
    struct Case {
        std::string text;
        std::string message;
    };
    // One character over the limit of 99.
    const std::string longLine(100, '1');
    // The messages are fragments looked for in the full error. 40000 does not fit a signed 16-bit
    // value, whose largest is 32767, and 256 is one more than a byte holds. In the last case a
    // single value is a valid first line, so it is the extra line at the end, number 143, that is
    // refused.
    const Case cases[] = {
        {attribsWithFirstLine("3 4 x0 4"), "line 1: \"x0\" is not a valid value"},
        {attribsWithFirstLine("3 4 40000"), "line 1: \"40000\""},
        {attribsWithFirstLine("3 4 20 4 0 0 256 0"), "\"256\""},  // move and fire is a byte
        {attribsWithFirstLine("1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"), "line 1: more than 15 values"},
        {attribsWithFirstLine(longLine), "line 1: the line is longer than 99 characters"},
        {"1 1 10\n", "after 1 of 142 unit types"},
        {attribsWithFirstLine("1") + "1 1 1\n", "line 143: more than 142 unit types"},
    };
    for (const Case& c : cases) {
        BaseValuesResult result = load(c.text);
        EXPECT_FALSE(result.ok) << c.message;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
    // Loads a recognisable 7 turns just before the empty text, so that finding 7 afterwards shows
    // the refusal left the loaded values in place.
    ASSERT_TRUE(load(attribsWithFirstLine("7 1 10 1 1 1 0 1 1 1 1 0 0 0 10")).ok);
    EXPECT_FALSE(load("").ok);
    EXPECT_EQ(loaded(0).turns, 7);
}

TEST(BaseValues, TheGamesDataLetsEveryTypeBeBuiltAndUsed) {
    const std::string text = DefaultAttribsText();
    BaseValuesResult result = load(text);
    ASSERT_TRUE(result.ok) << result.error;
    // No notes means that the loader did not have to raise a single value of the default table.
    EXPECT_TRUE(result.notes.empty()) << result.notes;
    UnitCatalogue catalogue;
    ReadBaseUnitValues(catalogue);
    for (int type = 0; type < kUnitTypeCount; ++type) {
        SCOPED_TRACE(type);
        const UnitValues& v = *catalogue.baseValues(type);
        EXPECT_GT(v.hits, 0);
        EXPECT_LE(v.hits, 255);  // a unit's hits are a byte
        EXPECT_GT(v.turns, 0);
        EXPECT_GT(v.experience_multiplier, 0);
        // Rounds are a divisor for armed types, so unarmed ones may have zero.
        if (gUnitTypeTemplates[type].weaponKind != kWeaponNone) {
            EXPECT_GT(v.rounds, 0);
            EXPECT_GT(v.attack, 0);
        }
    }
    EXPECT_GT(catalogue.baseValues(21)->power, 0);  // Power Plant
    EXPECT_GT(catalogue.baseValues(75)->power, 0);  // Power Pod
}

TEST(ClanModifiers, EachAttributeChangesItsValue) {
    struct Case {
        int attribute;
        // A pointer to member lets one loop set and check different fields. It fits 16-bit fields,
        // so move_and_fire, a byte, is tested on its own below.
        int16_t UnitValues::*field;
        int16_t before;
        int16_t amount;
        int16_t after;
    };
    // The rules differ by attribute: 2 hits on 20 give 20 + 2 * 2 = 24, turns are replaced and
    // held at 1 or more, and most others are added, such as attack 10 + 2 = 12. An attack radius
    // of 0 stays 0 under kClanArea.
    const Case cases[] = {
        {kClanTurns, &UnitValues::turns, 5, 3, 3},      // set, not added
        {kClanTurns, &UnitValues::turns, 3, -2, 1},     // never below one turn
        {kClanTurns, &UnitValues::turns, 3, 0, 1},
        {kClanHits, &UnitValues::hits, 20, 2, 24},      // twice the amount
        {kClanArmor, &UnitValues::armor, 4, -1, 3},
        {kClanAttack, &UnitValues::attack, 10, 2, 12},
        {kClanSpeed, &UnitValues::speed, 8, 2, 10},
        {kClanRange, &UnitValues::range, 5, 1, 6},
        {kClanRounds, &UnitValues::rounds, 1, 1, 2},
        {kClanScan, &UnitValues::scan, 6, 2, 8},
        {kClanStorage, &UnitValues::storage, 10, 5, 15},
        {kClanArea, &UnitValues::attack_radius, 0, 4, 0},
        {kClanDisable, &UnitValues::attack_radius, 1, 1, 2},
        {kClanNoAttribute, &UnitValues::agent_adjust, 0, 3, 3},
    };
    for (const Case& c : cases) {
        UnitValues values;
        values.*c.field = c.before;
        ApplyClanModifier(values, c.attribute, c.amount);
        EXPECT_EQ(values.*c.field, c.after) << c.attribute;
    }
    UnitValues values;
    ApplyClanModifier(values, kClanReload, 1);
    EXPECT_EQ(values.move_and_fire, 1);
}

// Consumption is negative, so saving moves it towards zero. The fifth is rounded down: 7 saves 1
// and gives -6, 10 saves 2 and gives -8. For 2 a fifth would round to nothing, yet one unit is
// still saved.
TEST(ClanModifiers, PowerSavingTakesAFifthOffLargeConsumers) {
    EXPECT_EQ(ReducedPowerUse(-2), -1);
    EXPECT_EQ(ReducedPowerUse(-5), -4);
    EXPECT_EQ(ReducedPowerUse(-7), -6);
    EXPECT_EQ(ReducedPowerUse(-10), -8);
}

TEST(Upgrades, StepsGrowWithTheValue) {
    // The step is a tenth of the value rounded to the nearest whole, held between 1 and 10: 14
    // gives 1, 15 gives 2, 94 gives 9, and 300 stops at 10.
    const int16_t cases[][2] = {{0, 1}, {14, 1}, {15, 2}, {44, 4}, {94, 9}, {95, 10}, {300, 10}};
    for (const auto& c : cases) EXPECT_EQ(GetUpgradeStep(c[0]), c[1]) << c[0];
    EXPECT_EQ(UpgradeStepFor(kAttributeHits, 40), 4);
    // Hits follow a rule of their own: 10 gives a step of 2, although the general step for so
    // small a value is 1.
    EXPECT_EQ(UpgradeStepFor(kAttributeHits, 10), 2);
    EXPECT_EQ(UpgradeStepFor(kAttributeArmor, 100), 10);
    EXPECT_EQ(UpgradeStepFor(kAttributeArmor, 14), 1);
}

TEST_F(WorldTest, AnUpgradeChangesOnlyTheTeamsCurrentValues) {
    TeamRecord& green = gTeams[1];
    UnitCatalogue& catalogue = *green.catalogue;
    UnitValues* base = catalogue.baseValues(38);
    // Before the purchase both pointers lead to one object, so an upgrade that wrote into it would
    // change the base values too.
    ASSERT_EQ(catalogue.currentValues(38), base);
    SmartPointer oldTank = CreateUnit(kTank, 1, 1, 1, 0, 0, false);
    // Bought as for a player: a computer team's planner would write goals of its own first.
    green.kind = kTeamLocalHuman;
    green.upgrade_targets[38][kAttributeArmor] = 100;
    green.research[kAttributeArmor].level = 9;  // cap at twice the base value
    // Worked out before buying, since the price rises with the value already reached.
    const int16_t cost = ComputeUpgradeCost(green, 38, kAttributeArmor);
    // Enough for one step with 2 left over, which the gold check below finds again.
    catalogue.gold = int16_t(cost + 2);  // too little for the next, dearer step
    ApplyTeamUpgrade(1, 1280);
    green.kind = kTeamComputer;

    UnitValues* current = catalogue.currentValues(38);
    // The upgrade has to produce a separate object, because the base one is still in use by the
    // catalogue and by tanks built earlier.
    EXPECT_NE(current, base);
    EXPECT_EQ(current->armor, base->armor + GetUpgradeStep(base->armor));
    EXPECT_EQ(current->hits, base->hits);
    EXPECT_EQ(catalogue.baseValues(38), base);
    EXPECT_EQ(catalogue.gold, 2);
    EXPECT_EQ(green.gold_spent, cost);
    // Units built before keep their values; new ones take the upgraded ones.
    EXPECT_EQ(oldTank.as<UNITINFO>()->base_values.get(), base);
    EXPECT_EQ(CreateUnit(kTank, 1, 2, 2, 0, 0, false).as<UNITINFO>()->armor, current->armor);
    // Other teams are not touched.
    EXPECT_EQ(gTeams[0].catalogue->currentValues(38)->armor, gTeams[0].catalogue->baseValues(38)->armor);
}

// The allowance grows by a tenth of the base per research level: level 0 permits base + base / 10,
// level 9 twice the base. Gold is plentiful here, so research and not money is what stops the
// armor.
TEST_F(WorldTest, UpgradesStopAtTheResearchCapAndSkipZeroBases) {
    TeamRecord& red = gTeams[0];
    red.upgrade_targets[38][kAttributeArmor] = 1000;
    red.upgrade_targets[36][kAttributeAttack] = 1000;  // Constructor: attack 0
    red.catalogue->gold = 1000;
    ApplyTeamUpgrade(0, 1280);
    const int16_t base = red.catalogue->baseValues(38)->armor;
    // Research level 0 allows base + base / 10.
    EXPECT_LE(red.catalogue->currentValues(38)->armor, base + base / 10);
    // The goal of 1000 must have no effect on a type that cannot attack at all.
    EXPECT_EQ(red.catalogue->currentValues(36)->attack, 0);
    // No choice may be left pending when nothing more can be bought.
    EXPECT_EQ(red.chosen_upgrade.unitType, -1);
}

TEST_F(WorldTest, RealTimePlayChoosesInOneCallAndBuysOnePerCall) {
    gPlayMode = kPlayRealTime;
    gGameSpeed = 64;
    TeamRecord& red = gTeams[0];
    red.upgrade_targets[38][kAttributeArmor] = 1000;
    red.research[kAttributeArmor].level = 9;
    red.catalogue->gold = 1000;
    const int16_t base = red.catalogue->baseValues(38)->armor;
    // The first call picks the Tank and starts the countdown but spends nothing; armor is still at
    // its base.
    ApplyTeamUpgrade(0, 64);
    EXPECT_EQ(red.chosen_upgrade.unitType, 38);
    EXPECT_EQ(red.catalogue->currentValues(38)->armor, base);
    EXPECT_EQ(red.upgrade_countdown, 640);
    ApplyTeamUpgrade(0, 64);  // counting down
    EXPECT_EQ(red.catalogue->currentValues(38)->armor, base);
    // Skips the wait by hand, so that the next call is the one that buys.
    red.upgrade_countdown = 0;
    ApplyTeamUpgrade(0, 64);
    EXPECT_EQ(red.catalogue->currentValues(38)->armor, base + GetUpgradeStep(base));
}

TEST_F(WorldTest, ANetworkGameSendsEveryUpgradeBought) {
    RecordingNetScope recorded;
    // Switched off again right after the call and before the checks, so that a failed assertion
    // cannot leave remote play on for later tests.
    gRemotePlay = 1;
    TeamRecord& red = gTeams[0];
    // One above the base is reached by a single step, as the smallest step is 1; one purchase
    // therefore has to yield exactly two messages.
    red.upgrade_targets[38][kAttributeArmor] = red.catalogue->baseValues(38)->armor + 1;
    red.research[kAttributeArmor].level = 9;
    red.catalogue->gold = 100;
    ApplyTeamUpgrade(0, 1280);
    gRemotePlay = 0;
    // The type's new values, then the team's gold and research, both for team 0.
    const std::vector<RecordingNet::Message>& sent = recorded.net.sent;
    ASSERT_EQ(recorded.net.types(), (std::vector<int>{kMsgUnitTypeValues, kMsgTeamInfo}));
    EXPECT_EQ(sent[0].id(), 0);
    EXPECT_EQ(sent[0].i32(0), 38);
    EXPECT_EQ(sent[1].id(), 0);
}

TEST_F(WorldTest, ACatalogueReadsBackEqualWithSharedValuesStillShared) {
    ScratchDir dir;
    UnitCatalogue& red = *gTeams[0].catalogue;
    red.gold = 321;
    // A copy is needed because current and base share one object: writing 99 into that would
    // change the base armor as well.
    auto* upgraded = new UnitValues(*red.currentValues(38));
    upgraded->armor = 99;
    red.setCurrentValues(38, upgraded);
    red.complex()->material.storage = 2560;
    red.complex()->buildings = 4;
    {
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open("catalogue.bin"));
        red.write(writer);
        ASSERT_TRUE(writer.close());
    }
    UnitCatalogue copy;
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open("catalogue.bin"));
    copy.read(reader);
    ASSERT_FALSE(reader.hasError());
    // Nothing left over shows that reading takes in exactly what writing put out.
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(copy.gold, 321);
    for (int type = 0; type < kUnitTypeCount; ++type) {
        SCOPED_TRACE(type);
        ASSERT_NE(copy.baseValues(type), nullptr);
        // Being at least as good in both directions means equal in the values compared; turns are
        // checked separately.
        EXPECT_TRUE(copy.baseValues(type)->isAtLeast(*red.baseValues(type)));
        EXPECT_TRUE(red.baseValues(type)->isAtLeast(*copy.baseValues(type)));
        EXPECT_EQ(copy.baseValues(type)->turns, red.baseValues(type)->turns);
        EXPECT_EQ(copy.currentValues(type)->armor, red.currentValues(type)->armor);
        // Pointers must be shared again after reading, except for the Tank, whose current values
        // were replaced above.
        EXPECT_EQ(copy.baseValues(type) == copy.currentValues(type), type != kTank);
    }
    EXPECT_EQ(copy.complex()->material.storage, 2560);
    EXPECT_EQ(copy.complex()->buildings, 4);
    reader.close();
}

TEST_F(WorldTest, ACatalogueRefusesAnObjectOfTheWrongClass) {
    ScratchDir dir;
    {
        BinaryObjectWriter writer;
        ASSERT_TRUE(writer.open("wrong.bin"));
        // The short lets the reader get past the start of the data, so that it is the object
        // following it that is refused.
        writer.writeShort(5);
        writer.writeObject(gTeams[0].catalogue->complex());  // a Complex where values belong
        ASSERT_TRUE(writer.close());
    }
    UnitCatalogue copy;
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open("wrong.bin"));
    copy.read(reader);
    EXPECT_TRUE(reader.hasError());
    // The wrong object must not be stored as values; the slot stays null.
    EXPECT_EQ(copy.baseValues(0), nullptr);
    reader.close();
}

namespace {
/** Clan definitions for the catalogue tests. */
const char kClanText[] =
    "[Clan A]\r\nName=Test\r\nTank=2 hits, -1 speed, 3 turns\r\nKryllax Scout=1 scan\r\n"
    "[Clan B]\r\nName=Saver\r\nAll Units=Power saving\r\n";
}  // namespace

TEST_F(WorldTest, AClanChangesItsTypesAndSavesPower) {
    // The size is reduced by one to leave out the string's terminating zero.
    ASSERT_TRUE(LoadIniBuffer(gClanAttributes.ini(), kClanText, sizeof kClanText - 1, 0));
    UnitCatalogue& red = *gTeams[0].catalogue;
    BuildTeamCatalogue(red, 1);
    // Team 2's catalogue has not been rebuilt and gives the plain values to compare with. The
    // reference to red's Tank is used just until red is built again for the second clan.
    const UnitValues& read = *gTeams[2].catalogue->baseValues(38);
    const UnitValues& tank = *red.baseValues(38);
    EXPECT_EQ(red.currentValues(38), &tank);
    // The clan's 2 hits count double, hence 4, while its 3 turns replace the old figure.
    EXPECT_EQ(tank.hits, read.hits + 4);
    EXPECT_EQ(tank.speed, read.speed - 1);
    EXPECT_EQ(tank.turns, 3);
    EXPECT_EQ(red.baseValues(85)->scan, gTeams[2].catalogue->baseValues(85)->scan + 1);  // alien Scout
    EXPECT_EQ(red.baseValues(37)->scan, gTeams[2].catalogue->baseValues(37)->scan);      // human Scout

    // Building for clan 2 starts again from the plain values, so nothing of clan 1 may remain.
    BuildTeamCatalogue(red, 2);
    EXPECT_EQ(red.baseValues(16)->power, ReducedPowerUse(gTeams[2].catalogue->baseValues(16)->power));
    EXPECT_EQ(red.baseValues(0)->power, -1);  // one unit of power stays
    // The Power Plant supplies power, so the saving must leave its value alone although the clan
    // entry names all units.
    EXPECT_EQ(red.baseValues(21)->power, gTeams[2].catalogue->baseValues(21)->power);
}

TEST_F(WorldTest, AnUnchosenClanIsChosenAndWrittenBack) {
    // 0 stands for no clan chosen. The choice may be any from 1 to 8, so the test checks the range
    // and that the setting now holds the same clan.
    gSettings.setInt(kSettingBlueTeamClan, 0);
    InitTeamCatalogue(2);
    const int clan = gTeams[2].clan;
    EXPECT_GE(clan, 1);
    EXPECT_LE(clan, 8);
    EXPECT_EQ(gSettings.getInt(kSettingBlueTeamClan), clan);
    gSettings.setInt(kSettingMagentaTeamClan, 0);
    InitTeamCatalogue(kAlienTeam);
    // The alien team gets a fixed clan instead, so its exact number can be checked.
    EXPECT_EQ(gTeams[kAlienTeam].clan, 1);
    EXPECT_NE(gTeams[kAlienTeam].catalogue->currentValues(38), nullptr);
}
