// A whole new world as the game start builds it, with six teams in the flag game, checked
// for what must hold whatever the seed: indexes consistent, every unit on the map and on
// terrain its type may stand on, deposits indexed by their squares, no two units of the
// bases and cargo sharing a square (Flag Bases aside), no tree under any of them, and one
// Mobile Flag for each team.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/resources.h"
#include "core/settings.h"
#include "tests/world/worldkit.h"
#include "world/neighbours.h"
#include "world/deposits.h"
#include "world/mining.h"
#include "world/terrain.h"
#include "world/unithelpers.h"
#include "world/unitlists.h"
#include "world/wildlife.h"
#include "world/worldgen.h"

namespace {

constexpr int16_t kSide = 64;

class WorldgenScenario : public WorldKit, public testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        WorldKit::SetUp();
        const std::string defaults = DefaultSettingsText();
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
        gSettings.setInt(kSettingVictoryType, 2);
        gSettings.setInt(kSettingFlagStart, 0);
        gSettings.setInt(kSettingFlagTime, 2);
        gVictoryType = 2;
        fSavedColours = gMinimapColors;
        fColours.assign(size_t(kMaxMapSquares), 0x2C84);
        gMinimapColors = fColours.data();
        makeMap(kSide, kSide);
        // A river across the middle with a shore on each side.
        for (int x = 0; x < kSide; ++x) {
            for (int y = 28; y < 36; ++y) {
                const uint8_t kind = (y == 28 || y == 35) ? kTerrainShore : kTerrainWater;
                gTerrainMap[size_t(y) * kSide + size_t(x)] = kind;
                fColours[size_t(y) * kSide + size_t(x)] = 0x001F;
            }
        }
        const int16_t starts[6][2] = {{8, 8}, {32, 8}, {56, 8}, {8, 56}, {32, 56}, {56, 56}};
        for (int team = 0; team < 6; ++team) {
            gTeams[team].kind = kTeamComputer;
            gTeams[team].clan = uint8_t(team == 5 ? 9 : 1);
            if (!gTeams[team].catalogue) continue;
            StartLocation& start = gStartLocations[team];
            start = StartLocation();
            start.x = starts[team][0];
            start.y = starts[team][1];
            for (int32_t type : {kTank, kScout, kTank}) start.cargo.append(&type);
        }
    }
    void TearDown() override {
        for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode()) {
            node->item.as<UNITINFO>()->leavePack();
        }
        for (StartLocation& start : gStartLocations) start = StartLocation();
        gMineralDeposits.clear();
        gMinimapColors = fSavedColours;
        gVictoryType = 0;
        WorldKit::TearDown();
    }

    std::vector<uint16_t> fColours;
    uint16_t* fSavedColours = nullptr;
};

TEST_P(WorldgenScenario, ANewWorldKeepsItsInvariants) {
    gGameSeed = GetParam();
    PlaceResourceDeposits();
    PlaceFlags();
    for (int team = 5; team >= 0; --team) CreateStartingUnits(team);
    PlantTrees();
    PlaceAlienCreatures(2);

    EXPECT_TRUE(IndexesConsistent());
    ASSERT_GT(gMineralDeposits.count(), 7);  // at least the six start deposits
    for (int i = 1; i < gMineralDeposits.count(); ++i) {
        const MineralInfo& deposit = gMineralDeposits[i];
        ASSERT_TRUE(IsOnMap(deposit.x, deposit.y));
        EXPECT_EQ(gSquareDeposit[deposit.x][deposit.y], i);
    }

    std::set<std::pair<int, int>> baseSquares;
    for (const SmartList* list : {&gMobileUnits, &gBuildingUnits, &gGroundCoverUnits}) {
        for (ListNode* node = list->head(); node; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            ASSERT_TRUE(IsOnMap(unit->grid_x, unit->grid_y)) << unit->unit_type;
            const uint8_t mask = unit->type().terrainMask;
            EXPECT_TRUE(mask == 255 || (GetTerrain(unit->grid_x, unit->grid_y) & mask)) << unit->unit_type;
            // Flag Bases are pads that units cross and trees may cover; the rest of a base
            // and its cargo each hold a square of their own.
            if (unit->team == kAlienTeam || unit->unit_type == kFlagBase) continue;
            const int size = (unit->flags & kBuilding) ? 2 : 1;
            for (int dx = 0; dx < size; ++dx) {
                for (int dy = 0; dy < size; ++dy) {
                    const std::pair<int, int> square(unit->grid_x + dx, unit->grid_y + dy);
                    EXPECT_TRUE(baseSquares.insert(square).second)
                        << "two units of the bases at (" << square.first << ", " << square.second << ")";
                    EXPECT_EQ(FindTreeAt(int16_t(square.first), int16_t(square.second)), nullptr);
                }
            }
        }
    }
    EXPECT_EQ(gGameState, kGameStateSetup);
    for (int team = 0; team < 6; ++team) {
        int mobileFlags = 0;
        for (ListNode* node = gBuildingUnits.head(); node; node = node->nextNode()) {
            const auto* unit = node->item.as<UNITINFO>();
            if (unit->team == team && unit->unit_type == kMobileFlag) ++mobileFlags;
        }
        EXPECT_EQ(mobileFlags, 1) << "team " << team;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WorldgenScenario, testing::Values(1u, 2u, 77u, 123456789u));

}  // namespace
