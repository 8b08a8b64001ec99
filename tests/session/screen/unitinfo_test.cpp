// The unit information window's rank line and the rename field over the unit's name, on
// the game world's fixture with panel window 8 over a plain buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/screen/unitinfo.h"
#include "multiplayer/gamemessage.h"
#include "tests/support/recordingnet.h"
#include "tests/world/world_fixture.h"
#include "ui/controlpanel.h"
#include "ui/unitpanels.h"
#include "world/mapstate.h"
#include "world/teamlayers.h"

namespace {

constexpr int kSide = 16;

// Units are owned by fUnits, so the plain pointers that unit() returns stay valid through the test
// body. The window draws into fPixels, which belongs to the fixture as well.
class UnitInfo : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gMapWidth = gMapHeight = kSide;
        gTeamLayers[0].reset();
        fPixels.assign(size_t(64) * 64, 0);
        PanelWindow& window = gControlPanel.windows[kUnitInfoWindow];
        // The bounds are inclusive: 0 to 63 each way with a pitch of 64 matches the 64 by 64
        // pixels allocated above.
        window.target = DrawTarget{0, 0, 63, 63, 64, 0, fPixels.data()};
        window.libraryWindow = 1;  // marks the window present; nothing refreshes a buffer
        gLocalTeam = 0;
    }
    void TearDown() override {
        CloseUnitRename();
        // The window still points into fPixels, which dies with the fixture, so the global is put
        // back to an empty window.
        gControlPanel.windows[kUnitInfoWindow] = PanelWindow();
        gTeamLayers[0].release();
        gRemotePlay = 0;
        WorldTest::TearDown();
        fUnits.clear();
    }
    /** A unit of the type for red on square (3, 4), on the map. */
    UNITINFO* unit(int32_t type) {
        // The number passed is worked out before the unit is added, so the first unit gets 1 and
        // the second 2.
        fUnits.emplace_back(new UNITINFO(type, 0, uint16_t(fUnits.size() + 1), 0));
        UNITINFO* u = fUnits.back().as<UNITINFO>();
        // All units stand on the same square. The rank test relies on this when it writes the nest
        // and coverage layers at [3][4], x first and then y.
        u->grid_x = 3;
        u->grid_y = 4;
        u->status &= ~kStatusOffMap;
        return u;
    }
    std::vector<Pixel> fPixels;
    std::vector<SmartPointer> fUnits;
    RecordingNetScope fRecorded;
};

// In the rows the level is the square root of experience divided by 100: 900 gives 9 and so level
// 3, 12100 gives 121 and so level 11. The Infiltrator's level comes from its training instead. A
// Spawn has no rank here, so its count starts with the separator, and the count appears from two
// up and reads "6+" from six.
TEST_F(UnitInfo, RankTextTable) {
    gUnitTypes[kTank].flags2 |= kGainsExperience;
    gUnitTypes[kTank].flags2 &= ~kUsesCommandCoverage;
    gUnitTypes[kSpawn].flags2 &= ~(kGainsExperience | kUsesCommandCoverage);
    const std::string spawns = gUnitTypes[kSpawn].pluralName;
    const struct {
        const char* what;
        int32_t type;
        int16_t experience, training;
        uint8_t nest, psi;
        bool commanded;  // the type takes command bonuses
        std::string text;
    } cases[] = {
        {"level 0", kTank, 0, 0, 0, 0, false, "Rookie"},
        {"level 1", kTank, 100, 0, 0, 0, false, "Average (+1)"},
        {"level 3", kTank, 900, 0, 0, 0, false, "Veteran (+3)"},
        {"level 6", kTank, 3600, 0, 0, 0, false, "Crack (+6)"},
        {"level 11", kTank, 12100, 0, 0, 0, false, "Elite (+11)"},
        {"an Infiltrator's training", kInfiltrator, 0, 3, 0, 0, false, "Veteran (+3)"},
        {"a Spawn alone", kSpawn, 0, 0, 1, 0, false, ""},
        {"two Spawn", kSpawn, 0, 0, 2, 0, false, " / 2 " + spawns},
        {"six Spawn", kSpawn, 0, 0, 6, 0, false, " / 6+ " + spawns},
        {"eight Spawn", kSpawn, 0, 0, 8, 0, false, " / 6+ " + spawns},
        {"a command bonus alone", kSpawn, 0, 0, 0, 1, true, "Command Bonus"},
        {"a command bonus after a rank", kTank, 900, 0, 0, 2, true, "Veteran (+3) / Command Bonus"},
        {"no bonus without coverage", kTank, 900, 0, 0, 0, true, "Veteran (+3)"},
    };
    for (const auto& c : cases) {
        // The type table is shared by the rows, so the flag is set or cleared each time. The bonus
        // needs both the flag and a coverage above 0, as the last row shows with the flag alone.
        if (c.commanded)
            gUnitTypes[c.type].flags2 |= kUsesCommandCoverage;
        else
            gUnitTypes[c.type].flags2 &= ~kUsesCommandCoverage;
        UNITINFO* u = unit(c.type);
        u->experience = c.experience;
        u->training = c.training;
        // Both layers are written for every row, zeros included; otherwise the eight Spawn of one
        // row would still count in the next.
        gTeamLayers[0].spawn[3][4] = c.nest;
        gTeamLayers[0].psiSpawn[3][4] = c.psi;
        EXPECT_EQ(UnitRankText(u).text(), c.text) << c.what;
    }
}

TEST_F(UnitInfo, TheNameStripRenamesAndEscKeepsTheOldName) {
    UNITINFO* tank = unit(kTank);
    gSelectedUnit = tank;
    const std::string before = tank->getName();
    // Sends keys as the screen would: when handleKey returns true the key has ended the entry, and
    // FinishUnitRename decides by that key whether the name is kept or replaced. The field is
    // fetched anew for each key because finishing closes it, and a key sent after that would stop
    // at the ASSERT.
    const auto type = [](const char* keys) {
        for (const char* k = keys; *k; ++k) {
            TextEntryField* field = UnitRenameField();
            ASSERT_NE(field, nullptr);
            if (field->handleKey(*k)) FinishUnitRename(*k);
        }
    };
    StartUnitRename();
    ASSERT_NE(UnitRenameField(), nullptr);
    type("Bo\x1b");  // Esc
    EXPECT_EQ(UnitRenameField(), nullptr);
    EXPECT_EQ(tank->getName(), before);

    StartUnitRename();
    // The result is "Bob" alone, so what is typed replaces the old name and is not added to it.
    type("Bob\r");
    EXPECT_EQ(UnitRenameField(), nullptr);
    EXPECT_EQ(tank->getName(), "Bob");
    EXPECT_TRUE(fRecorded.net.sent.empty()) << "no network game";

    // In a network game the rename happens locally and is also sent, exactly once. The payload is
    // the name with its closing zero, three bytes for "Al".
    gRemotePlay = 1;
    StartUnitRename();
    type("Al\r");
    EXPECT_EQ(tank->getName(), "Al");
    ASSERT_EQ(fRecorded.net.sent.size(), 1u);
    const RecordingNet::Message& named = fRecorded.net.sent[0];
    EXPECT_EQ(named.type(), kMsgUnitName);
    EXPECT_EQ(named.id(), tank->id);
    EXPECT_EQ(named.payload(), (std::vector<uint8_t>{'A', 'l', 0}));
}

// Every refusal changes one condition and puts it back before the next, so each one is tested
// alone. The last start, with all conditions met, proves that the earlier refusals were not caused
// by something else in the setup.
TEST_F(UnitInfo, OnlyTheLocalHumanTeamsSelectedUnitIsRenamed) {
    UNITINFO* tank = unit(kTank);
    StartUnitRename();
    EXPECT_EQ(UnitRenameField(), nullptr) << "nothing selected";
    gSelectedUnit = tank;
    gTeams[0].kind = kTeamComputer;
    StartUnitRename();
    EXPECT_EQ(UnitRenameField(), nullptr) << "a computer team";
    gTeams[0].kind = kTeamLocalHuman;
    gLocalTeam = 1;
    StartUnitRename();
    EXPECT_EQ(UnitRenameField(), nullptr) << "another team's unit";
    gLocalTeam = 0;
    StartUnitRename();
    EXPECT_NE(UnitRenameField(), nullptr);
}

TEST_F(UnitInfo, ANewSelectionClosesTheRenameFieldUnrenamed) {
    UNITINFO* tank = unit(kTank);
    UNITINFO* other = unit(kTank);
    const std::string before = tank->getName();
    gSelectedUnit = tank;
    StartUnitRename();
    ASSERT_NE(UnitRenameField(), nullptr);
    // Leaves an edit under way, so that a field which applied its text on closing would show up as
    // a changed name.
    UnitRenameField()->handleKey('B');
    gControlPanel.shown = 1;
    // The selection goes through SetSelectedUnit and not a plain assignment to gSelectedUnit as
    // above, because the call is what closes the field.
    SetSelectedUnit(other);
    gControlPanel.shown = 0;
    EXPECT_EQ(UnitRenameField(), nullptr);
    EXPECT_EQ(tank->getName(), before);
    gSelectedUnit.release();
}

}  // namespace
