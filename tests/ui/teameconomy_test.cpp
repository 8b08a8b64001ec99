// The upgrade price, the team stores spread over the storage buildings and the per-game
// reset of a team record.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "tests/fakes/gamescreen_fake.h"
#include "tests/world/world_fixture.h"
#include "world/neighbours.h"
#include "world/power.h"

namespace {

// Checks the money side of a team on small tables: the price of an upgrade from base and current
// values, how added or removed material and gold spread over the storage buildings, which panels
// are then asked to refresh, and what ClearTeamBlock wipes or keeps. The tests mostly work on team
// 0 of the shared world that WorldTest sets up. setValues swaps in catalogue records,
// storeBuilding appends to gBuildingUnits, and the fixture saves the opponent setting because the
// price table overwrites it.
class TeamEconomy : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        fOpponent = gSettings.getInt(kSettingOpponent);
    }
    void TearDown() override {
        gSettings.setInt(kSettingOpponent, fOpponent);
        WorldTest::TearDown();
    }
    int32_t fOpponent = 0;
    /** Gives the team's type base and current values of their own, the attribute at base
     *  and current. */
    static void setValues(int team, int type, int attribute, int16_t base, int16_t current) {
        UnitCatalogue& catalogue = *gTeams[team].catalogue;
        auto* b = new UnitValues(*catalogue.baseValues(type));
        // Copied before the attribute is written, so the two records differ in that attribute
        // alone.
        auto* c = new UnitValues(*b);
        b->attribute(attribute) = base;
        c->attribute(attribute) = current;
        catalogue.setBaseValues(type, b);
        catalogue.setCurrentValues(type, c);
    }
};


TEST_F(TeamEconomy, UpgradeCostTable) {
    // A base of 0 costs 1, and so does a price too large for its type: current 300 overflows 32
    // bits and current 50 overflows 16, while 40 still gives 26666. For a computer team the same
    // upgrade falls from 5 to 2 as the opponent setting rises from 0 to 5. The human row at
    // opponent 0 stays at 4, so the setting does not change a human's price.
    const struct {
        const char* what;
        int attribute;
        int16_t base, current;
        uint8_t kind;
        int opponent;
        int16_t cost;
    } cases[] = {
        {"base 0", kAttributeAttack, 0, 0, kTeamLocalHuman, 2, 1},
        {"attack base 10: 8 - 4", kAttributeAttack, 10, 10, kTeamLocalHuman, 2, 4},
        {"hits base 40 steps by 4", kAttributeHits, 40, 40, kTeamLocalHuman, 2, 2},
        {"a large current value", kAttributeAttack, 10, 40, kTeamLocalHuman, 2, 26666},
        {"powers past 32 bits", kAttributeAttack, 10, 300, kTeamLocalHuman, 2, 1},
        {"a difference past 16 bits", kAttributeAttack, 10, 50, kTeamLocalHuman, 2, 1},
        {"computer, opponent 0", kAttributeAttack, 10, 10, kTeamComputer, 0, 5},
        {"computer, opponent 2", kAttributeAttack, 10, 10, kTeamComputer, 2, 4},
        {"computer, opponent 4", kAttributeAttack, 10, 10, kTeamComputer, 4, 3},
        {"computer, opponent 5", kAttributeAttack, 10, 10, kTeamComputer, 5, 2},
        {"human, opponent 0", kAttributeAttack, 10, 10, kTeamLocalHuman, 0, 4},
    };
    for (const auto& c : cases) {
        setValues(0, kTank, c.attribute, c.base, c.current);
        gTeams[0].kind = c.kind;
        gSettings.setInt(kSettingOpponent, c.opponent);
        EXPECT_EQ(ComputeUpgradeCost(gTeams[0], kTank, c.attribute), c.cost) << c.what;
    }
}

/** A storage building of the team with room for capacity units, holding stored. */
UNITINFO* storeBuilding(int type, int16_t capacity, int16_t stored) {
    auto* unit = new UNITINFO(type, 0, 0, 0);
    // The building gets its own copy of the type's values, so two buildings of one type can have
    // different room, such as 6 and 10.
    auto* values = new UnitValues(*gTeams[0].catalogue->baseValues(type));
    values->storage = capacity;
    unit->base_values = values;
    unit->storage = stored;
    // Appending makes the order of creation the list order, which decides the building that is
    // filled or emptied first.
    gBuildingUnits.append(unit);
    return unit;
}

// The complex keeps its totals in fractions of a unit, while buildings and the amounts passed to
// AddToTeamStores count whole units. This constant converts between them; the bare kStorageUnit
// used below is a unit type, not this scale.
constexpr int32_t kUnit = ResourceLedger::kStorageUnit;

TEST_F(TeamEconomy, StoresSpreadOverTheBuildingsInListOrder) {
    // Kind 1 holds material and kind 2 holds gold, so in each row the first two buildings answer
    // to material and the last two to gold.
    gUnitTypes[kStorageUnit].storageKind = 1;
    gUnitTypes[kDepot].storageKind = 2;
    // Buildings are served in list order for removal too: taking 5 gold from 4 and 3 empties the
    // first and leaves 2 in the second. Taking 12 from 7 stops at 0. The total is not limited by
    // room: 20 material raises it by 20 although the buildings hold only 6 + 10 = 16.
    const struct {
        const char* what;
        int32_t material, gold;  // totals before, whole units
        int16_t addMaterial, addGold;
        int16_t stored[4];       // material 6 room, material 10 room, gold 5 room, gold 5 room
        int32_t materialAfter, goldAfter;
        int16_t storedAfter[4];
    } cases[] = {
        {"10 material into rooms 6 and 10", 0, 0, 10, 0, {0, 0, 0, 0}, 10, 0, {6, 4, 0, 0}},
        {"more gold removed than stored", 0, 7, 0, -12, {0, 0, 4, 3}, 0, 0, {0, 0, 0, 0}},
        {"some gold removed", 0, 7, 0, -5, {0, 0, 4, 3}, 0, 2, {0, 0, 0, 2}},
        {"zeros", 3, 3, 0, 0, {1, 2, 1, 2}, 3, 3, {1, 2, 1, 2}},
        {"overfill", 0, 0, 20, 12, {0, 0, 0, 0}, 20, 12, {6, 10, 5, 5}},
    };
    Complex* complex = TeamComplex(0);
    ASSERT_NE(complex, nullptr);
    for (const auto& c : cases) {
        // Each row starts with only its own four buildings; those of the row before would take a
        // share.
        gBuildingUnits.clear();
        UNITINFO* units[4] = {storeBuilding(kStorageUnit, 6, c.stored[0]), storeBuilding(kStorageUnit, 10, c.stored[1]),
                              storeBuilding(kDepot, 5, c.stored[2]), storeBuilding(kDepot, 5, c.stored[3])};
        complex->material.storage = c.material * kUnit;
        complex->gold.storage = c.gold * kUnit;
        AddToTeamStores(complex, c.addMaterial, c.addGold);
        EXPECT_EQ(complex->material.storage, c.materialAfter * kUnit) << c.what;
        EXPECT_EQ(complex->gold.storage, c.goldAfter * kUnit) << c.what;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(units[i]->storage, c.storedAfter[i]) << c.what << " building " << i;
    }
    AddToTeamStores(nullptr, 1, 1);  // no complex: nothing
}

TEST_F(TeamEconomy, AnotherTeamsBuildingsAreLeftAlone) {
    gUnitTypes[kStorageUnit].storageKind = 1;
    UNITINFO* mine = storeBuilding(kStorageUnit, 6, 0);
    auto* other = new UNITINFO(kStorageUnit, 1, 0, 0);
    other->base_values = new UnitValues(*mine->base_values.as<UnitValues>());
    other->storage = 0;
    // The other team's store goes first in the list with the same room of 6, so a walk that
    // ignored the team would put the 4 material there.
    gBuildingUnits.prepend(other);
    AddToTeamStores(TeamComplex(0), 4, 0);
    EXPECT_EQ(other->storage, 0);
    EXPECT_EQ(mine->storage, 4);
}

TEST_F(TeamEconomy, TheSelectedStoreAsksForItsPanels) {
    gUnitTypes[kStorageUnit].storageKind = 1;
    // The flags are bits in a shared global, so they are cleared before each call to show that
    // call's requests alone.
    gDeferredUiUpdate.flags = 0;
    gLocalTeam = 0;
    gSelectedUnit = storeBuilding(kStorageUnit, 6, 0);
    AddToTeamStores(TeamComplex(0), 0, 3);
    EXPECT_EQ(gDeferredUiUpdate.flags, uint32_t(kDeferRefreshEconomy)) << "gold changed, the store holds material";
    gDeferredUiUpdate.flags = 0;
    AddToTeamStores(TeamComplex(0), 2, 0);
    EXPECT_EQ(gDeferredUiUpdate.flags, uint32_t(kDeferRefreshEconomy | kDeferRefreshSelectedPanel));
    gDeferredUiUpdate.flags = 0;
}

TEST_F(TeamEconomy, ClearingTheTeamBlockKeepsWhatOutlivesAGame) {
    TeamRecord& red = gTeams[0];
    // Kept to check that the record still points to the same catalogue object, not to an equal new
    // one.
    UnitCatalogue* catalogue = red.catalogue;
    red.clan = 3;
    red.score = 12;
    red.score_history[4] = 9;
    red.display_toggles[2] = 1;
    red.saved_view[1] = 7;
    red.sight_counts.assign(16, 2);
    // The fields from here on must be wiped and those above must survive. All get values other
    // than 0, so that a wiped field can be told from a kept one.
    red.upgrade_targets[kTank][kAttributeArmor] = 40;
    red.bookmarks_shown = 1;
    red.bookmark_flag = 1;
    red.current_bookmark = 5;
    red.bookmarks[3].used = 1;
    red.bookmarks[3].zoom = 18;
    red.bookmarks[3].view[2] = 99;
    red.bookmarks[3].followedUnit = new UNITINFO(kTank, 0, 0, 0);
    ClearTeamBlock(0);
    EXPECT_EQ(red.upgrade_targets[kTank][kAttributeArmor], 0);
    EXPECT_EQ(red.bookmarks_shown, 0);
    EXPECT_EQ(red.bookmark_flag, 0);
    EXPECT_EQ(red.current_bookmark, 0);
    EXPECT_EQ(red.bookmarks[3].used, 0);
    EXPECT_EQ(red.bookmarks[3].zoom, 0);
    EXPECT_EQ(red.bookmarks[3].view[2], 0);
    EXPECT_TRUE(red.bookmarks[3].followedUnit.isNull());
    EXPECT_EQ(red.kind, kTeamLocalHuman);
    EXPECT_EQ(red.clan, 3);
    EXPECT_EQ(red.score, 12);
    EXPECT_EQ(red.score_history[4], 9);
    EXPECT_EQ(red.display_toggles[2], 1);
    EXPECT_EQ(red.saved_view[1], 7);
    EXPECT_EQ(red.sight_counts.size(), 16u);
    EXPECT_EQ(red.catalogue, catalogue);
    // The numbers just below and just past the valid range must be accepted without touching a
    // record.
    ClearTeamBlock(-1);
    ClearTeamBlock(kTeamSlotCount);
}

}  // namespace
