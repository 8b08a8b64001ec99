// The purchase menu and the free starting units, on the game's unit base values and the
// tests' selectors (no drawing).
#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "platform/sysinput.h"
#include "tests/fakes/session_fake.h"
#include "tests/fakes/ui_fake.h"
#include "tests/ui/uifixture.h"
#include "tests/world/world_fixture.h"
#include "ui/cargomenu.h"
#include "world/neighbours.h"
#include "world/unitavailability.h"

namespace {

constexpr int kRed = 0;
constexpr int32_t kFreeType = 45;

// Sets up the red team as a local human with freshly read unit values and no cargo. Tests then
// choose gold, clan and prices before they build a menu, because the menu takes its budget and
// starting list when it is constructed.
class PurchaseMenu : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Starts from the templates, so changes an earlier test made to the unit types do not
        // carry over.
        for (int type = 0; type < kUnitTypeCount; ++type) gUnitTypes[type] = gUnitTypeTemplates[type];
        const std::string text = DefaultAttribsText();
        ASSERT_TRUE(LoadBaseUnitValuesText(text.data(), text.size()).ok);
        InitCatalogueFlagWords();
        ResetTeams();
        gTeams[kRed].kind = kTeamLocalHuman;
        UnitCatalogue& catalogue = *gTeams[kRed].catalogue;
        ReadBaseUnitValues(catalogue);
        // Must follow ReadBaseUnitValues: the current values begin as the base values just read,
        // until price() gives a type its own.
        for (int type = 0; type < kUnitTypeCount; ++type) catalogue.setCurrentValues(type, catalogue.baseValues(type));
        ClearForbiddenUnitTypes();
        // A menu keeps a cargo list it finds, so one left over from another test would replace the
        // starting list.
        for (StartLocation& start : gStartLocations) start = StartLocation();
        // TearDown relies on this order: start gold first, then the clan.
        fSaved = {gSettings.getInt(kSettingStartGold), gSettings.getInt(kSettingRedTeamClan)};
        // Leaving by cancel closes the menu unless a test sets this to false.
        gFakeQuitConfirmed = true;
    }
    void TearDown() override {
        gSettings.setInt(kSettingStartGold, fSaved[0]);
        gSettings.setInt(kSettingRedTeamClan, fSaved[1]);
        for (StartLocation& start : gStartLocations) start = StartLocation();
        UiTest::TearDown();
    }
    /** Gives the type its own current values with the turns and cost per turn. */
    static void price(int32_t type, int16_t turns, int16_t costPerTurn) {
        UnitCatalogue& catalogue = *gTeams[kRed].catalogue;
        // Works on a copy, so the base values stay as they were read.
        auto* values = new UnitValues(*catalogue.baseValues(type));
        values->turns = turns;
        values->build_cost_per_turn = costPerTurn;
        catalogue.setCurrentValues(type, values);
    }
    static std::vector<int32_t> cargo(int team = kRed) {
        std::vector<int32_t> types;
        const SmartArray& list = gStartLocations[team].cargo;
        for (int i = 0; i < list.count(); ++i) types.push_back(list.at<int32_t>(i));
        return types;
    }
    std::vector<int32_t> fSaved;
};

TEST_F(PurchaseMenu, TheStartingListByClan) {
    // Types 36 and 45 head each list but that of clan 9. Clan 8 adds 45 and 36 in turn while
    // turn-units last. With no gold there are (0 / 3 + 18) / 3 = 6, fewer than the 7 turns of a
    // 45, so nothing is added; a 45 of 0 turns adds nothing either.
    const struct {
        const char* what;
        int clan;
        int32_t startGold;
        int16_t turns45, turns36;
        std::vector<int32_t> list;
    } cases[] = {
        // (150 / 3 + 18) / 3 = 22 turn-units: 45 (17), 36 (14), 45 (9), 36 (6), 45 (1).
        {"clan 8, start gold 150", 8, 150, 5, 3, {36, 45, 45, 36, 45, 36, 45}},
        {"clan 9", 9, 150, 5, 3, {86, 87}},
        {"another clan", 3, 150, 5, 3, {36, 45}},
        {"clan 8, type 45 free of turns", 8, 150, 0, 3, {36, 45}},
        {"clan 8, too little gold", 8, 0, 7, 3, {36, 45}},
    };
    for (const auto& c : cases) {
        gSettings.setInt(kSettingRedTeamClan, c.clan);
        gSettings.setInt(kSettingStartGold, c.startGold);
        price(kFreeType, c.turns45, 1);
        price(kConstructor, c.turns36, 1);
        // Values other than 0 go in first, so the checks below show that InitPurchaseList clears
        // both.
        gStartLocations[kRed].gold = 99;
        gTeams[kRed].gold_spent = 5;
        EXPECT_EQ(InitPurchaseList(kRed), int(c.list.size())) << c.what;
        EXPECT_EQ(cargo(), c.list) << c.what;
        EXPECT_EQ(gStartLocations[kRed].gold, 0) << c.what;
        EXPECT_EQ(gTeams[kRed].gold_spent, 0) << c.what;
    }
}

TEST_F(PurchaseMenu, OpensWithTheBudgetTheFixedUnitsAndTheClansList) {
    gSettings.setInt(kSettingStartGold, 150);
    gSettings.setInt(kSettingRedTeamClan, 0);
    // Type 38 would otherwise be on sale; it must be missing from the available list below.
    gForbiddenUnitTypes[38] = 1;
    CargoMenu menu(kRed);
    EXPECT_EQ(menu.budget(), 150);
    EXPECT_EQ(menu.credit(), 150);
    EXPECT_EQ(menu.fixedCount(), 2);
    EXPECT_EQ(cargo(), (std::vector<int32_t>{36, 45}));
    EXPECT_EQ(menu.purchased().count(), 2) << "the purchased list is the team's cargo";
    std::vector<int32_t> available;
    for (int i = 0; i < menu.purchasable().count(); ++i) available.push_back(menu.purchasable().at<int32_t>(i));
    EXPECT_EQ(available, (std::vector<int32_t>{36, 45, 46, 37, 44, 39, 40, 41, 43, 47, 42})) << "38 is forbidden";
    EXPECT_FALSE(menu.deleteButton()->enabled());
    EXPECT_EQ(menu.availableSelector()->selectedType(), 36);

    // Only the team's own clan changes while the setting stays 0, so the units on sale follow
    // gTeams.
    gTeams[kRed].clan = 9;
    // Empties the cargo the first menu left, so that the next one opens as new.
    for (StartLocation& start : gStartLocations) start = StartLocation();
    CargoMenu alien(kRed);
    EXPECT_EQ(alien.purchasable().at<int32_t>(0), 86);
    EXPECT_EQ(alien.purchasable().count(), 10);
}

TEST_F(PurchaseMenu, BuyingAndSellingRoundTripAndTheLastAffordableBuyDisablesBuy) {
    gSettings.setInt(kSettingRedTeamClan, 0);
    // The cost is turns times cost per turn, 4 x 5 = 20, so a budget of 45 pays for two: 45, 25,
    // 5.
    price(kConstructor, 4, 5);  // 20 gold
    gSettings.setInt(kSettingStartGold, 45);
    CargoMenu menu(kRed);
    ASSERT_EQ(menu.availableSelector()->selectedType(), kConstructor);
    EXPECT_EQ(menu.costOf(kConstructor), 20);
    EXPECT_TRUE(menu.buyButton()->enabled());
    menu.handleKey(kCodeBuy);
    EXPECT_EQ(menu.credit(), 25);
    EXPECT_EQ(cargo(), (std::vector<int32_t>{36, 45, 36}));
    // The bought unit joins the end of the list and becomes the selected entry, ready to be sold
    // again.
    EXPECT_EQ(menu.purchasedSelector()->selected(), 2);
    EXPECT_TRUE(menu.deleteButton()->enabled());
    EXPECT_TRUE(menu.buyButton()->enabled());
    menu.handleKey(kCodeBuy);
    EXPECT_EQ(menu.credit(), 5);
    EXPECT_FALSE(menu.buyButton()->enabled()) << "5 gold no longer buy a 20-gold unit";
    // The code still reaches the menu while the button is disabled, so the purchase itself has to
    // check the credit.
    menu.handleKey(kCodeBuy);
    EXPECT_EQ(menu.purchased().count(), 4) << "too little credit buys nothing";
    // Sells the selected entry, the second bought 36: 5 + 20 = 25, enough for Buy to be enabled
    // again.
    menu.handleKey(kCodePurchaseDelete);
    EXPECT_EQ(menu.credit(), 25) << "selling gives back the current cost";
    EXPECT_TRUE(menu.buyButton()->enabled());
    EXPECT_EQ(cargo(), (std::vector<int32_t>{36, 45, 36}));
    EXPECT_EQ(menu.creditBar()->shownValue(), 25);
}

TEST_F(PurchaseMenu, FixedEntriesCannotBeSold) {
    gSettings.setInt(kSettingRedTeamClan, 0);
    gSettings.setInt(kSettingStartGold, 1000);
    CargoMenu menu(kRed);
    menu.handleKey(kCodeBuy);
    ASSERT_EQ(menu.purchased().count(), 3);
    // Moves the selection from the bought unit at index 2 to index 1, the last of the two fixed
    // entries.
    menu.handleKey(kKeyUp);  // the key focus is the purchased list now
    EXPECT_EQ(menu.purchasedSelector()->selected(), 1);
    EXPECT_FALSE(menu.deleteButton()->enabled());
    const int16_t credit = menu.credit();
    // Sent past the disabled button: neither the list nor the credit may change.
    menu.handleKey(kCodePurchaseDelete);
    EXPECT_EQ(menu.purchased().count(), 3);
    EXPECT_EQ(menu.credit(), credit);
}

TEST_F(PurchaseMenu, ComingBackKeepsTheListAndTheCreditAfterDoneOrCancel) {
    gSettings.setInt(kSettingRedTeamClan, 0);
    gSettings.setInt(kSettingStartGold, 1000);
    // Cancel keeps the purchases just as Done does; the two differ only in what cancelled()
    // reports.
    for (const int32_t leave : {kCodeMenuDone, kCodeMenuCancel}) {
        for (StartLocation& start : gStartLocations) start = StartLocation();
        int16_t credit = 0;
        {
            // The block destroys the first menu before the second opens, so what the second shows
            // comes from the team's start location.
            CargoMenu menu(kRed);
            menu.handleKey(kCodeBuy);
            credit = menu.credit();
            menu.handleKey(leave);
            EXPECT_TRUE(menu.closed());
            EXPECT_EQ(menu.cancelled(), leave == kCodeMenuCancel);
        }
        CargoMenu again(kRed);
        EXPECT_EQ(again.purchased().count(), 3) << leave;
        EXPECT_EQ(again.credit(), credit) << leave;
        // The bought unit must not count as fixed on the second visit, or it could no longer be
        // sold.
        EXPECT_EQ(again.fixedCount(), 2) << leave;
    }
}

TEST_F(PurchaseMenu, CancelAsksFirst) {
    // The fake's call log is global, so earlier entries are dropped before the question is
    // expected in it.
    gFakeSessionCalls.clear();
    gFakeQuitConfirmed = false;
    CargoMenu menu(kRed);
    menu.handleKey(kCodeMenuCancel);
    EXPECT_FALSE(menu.closed());
    EXPECT_EQ(gFakeSessionCalls, (std::vector<std::string>{"quit 1"}));
}

TEST_F(PurchaseMenu, TheBudgetIsClampedAndANonPositiveOneReversesTheBar) {
    // 40000 does not fit a signed 16-bit value, so the budget stops at 32767.
    gSettings.setInt(kSettingStartGold, 40000);
    {
        CargoMenu rich(kRed);
        EXPECT_EQ(rich.budget(), 32767);
    }
    for (StartLocation& start : gStartLocations) start = StartLocation();
    // A negative budget is not raised to 0: it becomes the bar's minimum, with 0 as the maximum.
    gSettings.setInt(kSettingStartGold, -10);
    CargoMenu poor(kRed);
    EXPECT_EQ(poor.budget(), -10);
    EXPECT_EQ(poor.creditBar()->minimum(), -10);
    EXPECT_EQ(poor.creditBar()->maximum(), 0);
    EXPECT_FALSE(poor.buyButton()->enabled());
}

TEST_F(PurchaseMenu, TheCreditBarFillsFromThePicturesRightEnd) {
    std::string screen;
    // Builds a 640 x 480 background of 1s, with a line break between rows but none before the
    // first.
    for (int y = 0; y < 480; ++y) screen += (y ? "\n" : "") + std::string(640, '1');
    addPicture(kPurchaseMenuPicture, screen);
    // Ten different colours in a row show which part of the bar picture is drawn.
    addImage(kCreditBarPicture, "23456789ab\n23456789ab");
    openResources();
    gSettings.setInt(kSettingRedTeamClan, 0);
    price(kConstructor, 15, 5);  // 75 gold
    gSettings.setInt(kSettingStartGold, 150);
    CargoMenu menu(kRed);
    menu.handleKey(kCodeBuy);
    ASSERT_EQ(menu.credit(), 75);
    EXPECT_EQ(menu.creditBar()->filledWidth(), 5) << "half of the 10-pixel bar";
    // 75 of 150 gold fills 5 of the 10 pixels, with the picture's last five colours, 7 to b, at x
    // 317 to 321. The 1 on each side is background, which shows that the fill goes no further.
    EXPECT_EQ(windowPicture(menu.libraryWindow(), 316, 450, 7, 1), "1789ab1");
}

TEST_F(PurchaseMenu, RunEndsOnEscWithTheQuitConfirmed) {
    gFakeQuitConfirmed = true;
    // Both key events are queued beforehand, because RunCargoMenu returns only when the menu has
    // ended.
    sysInjectKey(0x01, true);  // Esc
    sysInjectKey(0x01, false);
    EXPECT_FALSE(RunCargoMenu(kRed));
}

}  // namespace
