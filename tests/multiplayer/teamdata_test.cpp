// The team data between machines: a team's record and a unit type's values sent and taken
// back, a start location with its cargo, the game number from the host only, the save
// request's file name and description, the seating of the teams and the start-location wait.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VRK/keycodes.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "multiplayer/teamdata.h"
#include "multiplayer/turnsync.h"
#include "tests/multiplayer/mpkit.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/worldrandom.h"

namespace {

// The key scriptedKey hands to the start-location wait each time it asks for input; 0 means no key
// is pressed, and kKeyEsc makes the wait give up.
int32_t gKey = 0;
int32_t scriptedKey() { return gKey; }

// Fixture for the team data tests. It saves the team settings, the game state and the player's
// name before a test and puts them back after it, because the code under test writes to these
// globals and a later test would otherwise start from changed values.
class TeamDataTest : public MpKit {
protected:
    void SetUp() override {
        MpKit::SetUp();
        const std::string defaults = DefaultSettingsText();  // no file: the test writes none
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
        gTeamDataDrops = {};
        gKey = 0;
        RMT_SetSyncInput(scriptedKey);
        // The name, player and clan settings are reached as the red team's id plus the team
        // number, so this loop relies on the ids of each group being consecutive and in team
        // order.
        for (int t = 0; t < kNetTeams; ++t) {
            char name[32] = {};
            gSettings.getText(kSettingRedTeamName + t, name, sizeof name);
            fNames[size_t(t)] = name;
            fPlayers[size_t(t)] = gSettings.getInt(kSettingRedTeamPlayer + t);
            fClans[size_t(t)] = gSettings.getInt(kSettingRedTeamClan + t);
        }
        fGameState = gGameState;
        fPlayerName = gOurCallback.playerName;
        for (StartLocation& s : gStartLocations) s = StartLocation();
    }
    void TearDown() override {
        RMT_SetSyncInput(nullptr);
        // The seating test registers a menu that lives on its own stack, so the pointer has to be
        // cleared before another test could reach it.
        RMT_SetSetupMenu(nullptr);
        for (int t = 0; t < kNetTeams; ++t) {
            gSettings.setText(kSettingRedTeamName + t, fNames[size_t(t)].c_str());
            gSettings.setInt(kSettingRedTeamPlayer + t, fPlayers[size_t(t)]);
            gSettings.setInt(kSettingRedTeamClan + t, fClans[size_t(t)]);
        }
        for (StartLocation& s : gStartLocations) s = StartLocation();
        gGameState = fGameState;
        gOurCallback.playerName = fPlayerName;
        MpKit::TearDown();
    }
    /** The messages peer 1 received since the last call. */
    std::vector<std::vector<uint8_t>> sent() {
        // The network gets 50 ms to carry what was just sent; reading at once could miss a message
        // still under way.
        run(50);
        std::vector<std::vector<uint8_t>> all;
        for (const Got& g : peerReceive(1)) all.push_back(g.bytes);
        return all;
    }
    /** Peer 1 sends the message and this machine takes it. */
    void fromPeer(const std::vector<uint8_t>& m, int peer = 1) {
        peerSend(peer, m);
        run(50);
        RemoteStateMachine();
    }
    // Readdresses a message by rewriting the team in bytes 1 and 2, low byte first. A record this
    // machine sent for team 0 can so come back as peer 1's own team 1, which the sender check
    // accepts.
    static std::vector<uint8_t> asTeam(std::vector<uint8_t> m, int team) {
        m[1] = uint8_t(team);
        m[2] = 0;
        return m;
    }
    // Builds a start-location message with 250 gold. The count is given apart from the cargo list
    // so that a test can make the two disagree, and y travels solely inside the packed square,
    // since the second field is sent as 0.
    Msg startLocation(int team, int16_t x, int16_t y, int16_t count, std::initializer_list<int32_t> cargo) {
        Msg m(kMsgStartLocation, team);
        m.i16(x).i16(0).i16(count).i16(250).i32(PackSquare(x, y)).i32(kStartAccepted);
        for (int32_t type : cargo) m.i32(type);
        return m;
    }
    std::array<std::string, kNetTeams> fNames;
    std::array<int32_t, kNetTeams> fPlayers{}, fClans{};
    int fGameState = 0;
    std::string fPlayerName;
};

// Round trip of a team's record: distinct values are set on team 0, sent, readdressed to team 1
// and taken back, so a field lost or shifted on either side shows up as a wrong value.
TEST_F(TeamDataTest, ATeamsRecordTravelsWhole) {
    gTeams[0].catalogue->gold = 321;
    gStartLocations[0].gold = 77;
    gSettings.setText(kSettingRedTeamName, "Jo");
    gTeams[0].research[3].level = 5;
    gTeams[0].research[3].amounts[7] = 9;
    gTeams[0].research[7].buildings = 2;
    gTeams[0].research[7].notice = 1;
    RMT_SendTeamInfo(0);
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    // Five header bytes come before the payload; the size check fails if a field is added to the
    // record without changing kTeamInfoPayload.
    ASSERT_EQ(got[0].size(), size_t(5 + kTeamInfoPayload));
    // Clears the target first, so that the level 5 and amount 9 checked below can have come from
    // the message alone.
    gTeams[1].research[3] = {};
    fromPeer(asTeam(got[0], 1));
    EXPECT_EQ(gTeams[1].catalogue->gold, 321);
    EXPECT_EQ(gStartLocations[1].gold, 77);
    EXPECT_EQ(gTeams[1].research[3].level, 5);
    EXPECT_EQ(gTeams[1].research[3].amounts[7], 9);
    EXPECT_EQ(gTeams[1].research[7].buildings, 2);
    EXPECT_EQ(gTeams[1].research[7].notice, 1);
    char name[32] = {};
    gSettings.getText(kSettingRedTeamName + 1, name, sizeof name);
    EXPECT_STREQ(name, "Jo");
}

// The name field starts after 2 + 2 + 40 = 44 bytes and its 30 bytes are filled with 'A', leaving
// no terminator. Reading it as a string would run on into the 104 bytes that follow, so the record
// is counted under text and the old name stays.
TEST_F(TeamDataTest, ATeamNameWithoutItsNulIsRefused) {
    gSettings.setText(kSettingRedTeamName + 1, "Kept");
    Msg m(kMsgTeamInfo, 1);
    m.i16(5).i16(6).pad(40);
    for (int i = 0; i < 30; ++i) m.u8('A');
    m.pad(104);
    fromPeer(m.v);
    char name[32] = {};
    gSettings.getText(kSettingRedTeamName + 1, name, sizeof name);
    EXPECT_STREQ(name, "Kept");
    EXPECT_EQ(gTeamDataDrops.text, 1);
}

// The received values must arrive in a new object rather than be written into the one the team
// already has, so anything still holding the old values does not see them change.
TEST_F(TeamDataTest, AUnitTypesValuesReplaceTheTeamsWithANewObject) {
    UnitValues* mine = gTeams[0].catalogue->currentValues(kTank);
    ASSERT_NE(mine, nullptr);
    mine->attack = 44;
    mine->scan = 9;
    mine->experience_multiplier = 13;
    RMT_SendUnitTypeValues(0, kTank);
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), size_t(5 + kUnitTypeValuesPayload));
    const UnitValues* before = gTeams[1].catalogue->currentValues(kTank);
    // Copied out before the message is taken, because the object behind the pointer is replaced;
    // afterwards the pointer is compared but not read through.
    const int16_t shields = before->shields;
    fromPeer(asTeam(got[0], 1));
    const UnitValues* after = gTeams[1].catalogue->currentValues(kTank);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->attack, 44);
    EXPECT_EQ(after->scan, 9);
    EXPECT_EQ(after->experience_multiplier, 13);
    EXPECT_EQ(after->shields, shields);
}

TEST_F(TeamDataTest, AUnitTypeOutOfRangeIsRefused) {
    // kUnitTypeCount is one past the last valid type, the smallest value that must be turned away
    // before it is used as an index.
    fromPeer(Msg(kMsgUnitTypeValues, 1).i32(kUnitTypeCount).pad(34).v);
    EXPECT_EQ(gTeamDataDrops.value, 1);
}

TEST_F(TeamDataTest, AStartLocationFillsTheTeamsCargoAndAWithdrawalEmptiesIt) {
    fromPeer(startLocation(1, 12, 3, 2, {kTank, kScout}).v);
    const StartLocation& s = gStartLocations[1];
    ASSERT_EQ(s.cargo.count(), 2);
    EXPECT_EQ(s.cargo.at<int32_t>(0), kTank);
    EXPECT_EQ(s.cargo.at<int32_t>(1), kScout);
    EXPECT_EQ(s.x, 12);
    EXPECT_EQ(s.y, 3);
    EXPECT_EQ(s.gold, 250);
    fromPeer(Msg(kMsgCargoCleared, 1).u8(0).v);
    EXPECT_EQ(gStartLocations[1].cargo.count(), 0);
}

// The first three cases come from the right player but carry bad values, so they count under
// value. The last is well formed, but peer 1 speaks for team 2, so it counts under sender instead.
TEST_F(TeamDataTest, AStartLocationOutOfRangeOrForAnotherTeamIsRefused) {
    struct Case {
        const char* what;
        Msg m;
    } cases[] = {
        {"count past the payload", startLocation(1, 2, 2, 3, {kTank, kTank})},
        {"negative count", startLocation(1, 2, 2, -1, {})},
        {"type out of range", startLocation(1, 2, 2, 1, {kUnitTypeCount})},
        {"another player's team", startLocation(2, 2, 2, 1, {kTank})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fromPeer(c.m.v);
        EXPECT_EQ(gStartLocations[1].cargo.count(), 0);
        EXPECT_EQ(gStartLocations[2].cargo.count(), 0);
    }
    EXPECT_EQ(gTeamDataDrops.value, 3);
    EXPECT_EQ(gMessageDrops.sender, 1);
}

// Column 40 lies off the current map but on the 64 by 64 one set later, while column 70 lies off
// both. The first choice is therefore held and then taken, and the second is held and then
// refused.
TEST_F(TeamDataTest, AStartLocationOffTheMapWaitsForTheMapAndIsRefusedWhenStillOff) {
    // A quicker player chose on the game's map before this machine loaded it: the choice
    // waits and is taken once the map is there.
    fromPeer(startLocation(1, 40, 2, 1, {kTank}).v);
    EXPECT_EQ(gStartLocations[1].cargo.count(), 0);
    EXPECT_EQ(gTeamDataDrops.value, 0);
    // Teams 0 and 2 are placed directly, at (1, 30) and (41, 30), so that the wait lacks just team
    // 1's held choice. Both are 28 rows or more from (40, 2), which keeps the distance rule out of
    // this test.
    for (int team : {0, 2}) {
        const int32_t type = kTank;
        gStartLocations[team].cargo.append(&type);
        gStartLocations[team].x = int16_t(team * 20 + 1);
        gStartLocations[team].y = 30;
    }
    SetMapSize(64, 64);
    EXPECT_EQ(RMT_WaitForStartLocations(), kStartAccepted);
    ASSERT_EQ(gStartLocations[1].cargo.count(), 1);
    EXPECT_EQ(gStartLocations[1].x, 40);
    EXPECT_EQ(gStartLocations[1].y, 2);
    // Off the map that is there now: refused, and the team has no start yet.
    if (gStartLocations[1].cargo.data()) gStartLocations[1].cargo.data()->clear();
    fromPeer(startLocation(1, 70, 2, 1, {kTank}).v);
    gGameState = kGameStateStarting;  // the wait's ticks run no logic
    gKey = kKeyEsc;                   // team 1 still chooses: the wait ends with Esc
    EXPECT_EQ(RMT_WaitForStartLocations(), kStartCancelled);
    EXPECT_EQ(gStartLocations[1].cargo.count(), 0);
    // The drop is counted when the wait judges the held choice against the loaded map, not when
    // the message arrives; the count was still 0 after the first one.
    EXPECT_EQ(gTeamDataDrops.value, 1);
    SetMapSize(16, 16);
}

// The same message is sent twice and just hostPlayerId changes in between, so the sender's
// identity decides, not the team in the header.
TEST_F(TeamDataTest, TheGameNumberIsTakenFromTheHostOnly) {
    gGameNumber = 5;
    fromPeer(Msg(kMsgGameNumber, 0).i32(99).v);
    EXPECT_EQ(gGameNumber, 5);
    EXPECT_EQ(gMessageDrops.sender, 1);
    gOurCallback.hostPlayerId = id(1);
    fromPeer(Msg(kMsgGameNumber, 0).i32(99).v);
    EXPECT_EQ(gGameNumber, 99);
}

// Slots run from 1 to 100, and the name must match the slot's own file name exactly. "save03.mlt"
// would read as slot 3 but is still refused, as are names with a path, another extension or
// trailing text; all of them give -1.
TEST_F(TeamDataTest, OnlyASlotsOwnFileNameIsASaveRequest) {
    struct Case {
        const char* name;
        int slot;
    } cases[] = {
        {"save3.mlt", 3}, {"save100.mlt", 100}, {"save0.mlt", -1}, {"save101.mlt", -1}, {"save03.mlt", -1},
        {"save3.dta", -1}, {"../x", -1},     {"/tmp/save3.mlt", -1}, {"save.mlt", -1}, {"save-3.mlt", -1},
        {"save3.mlt/..", -1}, {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveRequestSlot(c.name), c.slot) << c.name;
}

TEST_F(TeamDataTest, ASaveRequestCarriesTheSlotsNameAndTheDescription) {
    RMT_SendSaveRequest("../x", "no");
    // A name that belongs to no slot is stopped on the sending side, so nothing reaches the peers.
    EXPECT_TRUE(sent().empty());
    RMT_SendSaveRequest("save4.mlt", "Before the river");
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), size_t(5 + kSaveRequestPayload));
    EXPECT_STREQ(reinterpret_cast<const char*>(got[0].data() + 5), "save4.mlt");
    EXPECT_STREQ(reinterpret_cast<const char*>(got[0].data() + 5 + kSaveRequestField), "Before the river");
}

TEST_F(TeamDataTest, ASaveRequestNamingNoSlotIsRefused) {
    // Builds the two fixed-size text fields. With nulls set, the buffer starts as zeros and at
    // most kSaveRequestField - 1 bytes are copied, so each field keeps its terminator. Without it,
    // the fields are filled with 'x' and have none, and the name and description arguments are
    // ignored.
    auto request = [](const char* name, const char* description, bool nulls) {
        Msg m(kMsgSaveRequest, 0);
        uint8_t fields[kSaveRequestPayload];
        std::memset(fields, nulls ? 0 : 'x', sizeof fields);
        if (nulls) {
            std::strncpy(reinterpret_cast<char*>(fields), name, kSaveRequestField - 1);
            std::strncpy(reinterpret_cast<char*>(fields + kSaveRequestField), description, kSaveRequestField - 1);
        }
        for (uint8_t b : fields) m.u8(b);
        return m;
    };
    fromPeer(request("../x", "d", true).v);
    fromPeer(request("/tmp/save1.mlt", "d", true).v);
    fromPeer(request("", "", false).v);
    EXPECT_EQ(gTeamDataDrops.text, 3);
}

TEST_F(TeamDataTest, TheSetUpRoomsSlotsBecomeTheGamesTeams) {
    MultiSetupMenu menu;
    menu.mySlot = 2;
    menu.myId = 500;
    menu.playerName = "Cam";
    // The slot holding myId, 500, becomes the local human; 700 and 900 are other players and
    // become remote humans; 0 and -1 both leave the team empty.
    menu.slotPlayer = {700, 0, 500, 900, -1, 0};
    menu.slotNames = {"Ann", "", "Cam", "Dee", "", ""};
    RMT_SetSetupMenu(&menu);
    const int savedHost = gIsHost;
    // As a joiner, this machine sees the aliens as a remote team, because the host plays them.
    gIsHost = 0;
    EXPECT_EQ(RMT_SetUpTeams(), 2);
    gIsHost = savedHost;
    EXPECT_EQ(gLocalTeam, 2);
    const uint8_t kinds[kNetTeams] = {kTeamRemoteHuman, kTeamNone, kTeamLocalHuman, kTeamRemoteHuman, kTeamNone, kTeamNone};
    const int32_t players[kNetTeams] = {3, 0, 1, 3, 0, 0};
    for (int t = 0; t < kNetTeams; ++t) {
        EXPECT_EQ(gTeams[t].kind, kinds[t]) << t;
        EXPECT_EQ(gSettings.getInt(kSettingRedTeamPlayer + t), players[t]) << t;
    }
    EXPECT_EQ(gTeams[kAlienTeam].kind, kTeamRemoteHuman);
    char name[32] = {};
    gSettings.getText(kSettingRedTeamName + 3, name, sizeof name);
    EXPECT_STREQ(name, "Dee");
    EXPECT_EQ(gSettings.getInt(kSettingRedTeamClan + 2), gSettings.getInt(kSettingPlayerClan));
    gTeams[kAlienTeam].kind = kTeamNone;
}

// Three rounds of the wait. Teams 1 and 2 two squares apart lose their choices while team 0 waits;
// team 2 at (2, 2) is too close to team 0 at (1, 1); with team 2 at (1, 14) everyone is far enough
// apart and the start is accepted.
TEST_F(TeamDataTest, TheStartLocationWaitAppliesTheDistanceRuleToEveryone) {
    const int exclude = gSettings.getInt(kSettingExcludeRange), proximity = gSettings.getInt(kSettingProximityRange);
    // Cargo in the list is what marks a team as having chosen, so the old cargo is cleared and one
    // tank is put in along with the square.
    auto place = [](int team, int16_t x, int16_t y) {
        StartLocation& s = gStartLocations[team];
        if (s.cargo.data()) s.cargo.data()->clear();
        const int32_t type = kTank;
        s.cargo.append(&type);
        s.x = x;
        s.y = y;
    };
    gSettings.setInt(kSettingExcludeRange, 2);
    gSettings.setInt(kSettingProximityRange, 3);
    place(0, 1, 1);
    place(1, 14, 1);
    place(2, 14, 3);
    EXPECT_EQ(RMT_WaitForStartLocations(), kStartWaitingForOthers);
    EXPECT_EQ(gStartLocations[1].cargo.count(), 0);
    EXPECT_EQ(gStartLocations[2].cargo.count(), 0);
    place(1, 14, 1);
    place(2, 2, 2);
    EXPECT_EQ(RMT_WaitForStartLocations(), kStartInExclusionZone);
    EXPECT_EQ(gStartLocations[2].cargo.count(), 0);
    place(2, 1, 14);
    gGameNumber = 1234;
    // The generator gets a different seed first, so that a state of 1234 afterwards proves the
    // accepted wait seeded it from the game number, which gives the machines the same random
    // sequence.
    SeedWorldRandom(1);
    EXPECT_EQ(RMT_WaitForStartLocations(), kStartAccepted);
    EXPECT_EQ(WorldRandomState(), 1234u);
    // The fixture does not save these two range settings, so the test puts them back itself.
    gSettings.setInt(kSettingExcludeRange, exclude);
    gSettings.setInt(kSettingProximityRange, proximity);
}

// No team has chosen, so without the key the wait would go on. Esc moves the game to the cancelled
// state and sends a cargo-cleared message, so that the peers also drop this team's choice.
TEST_F(TeamDataTest, EscWhileAPlayerChoosesWithdrawsTheLocalChoice) {
    gGameState = kGameStateStarting;  // the game is starting: the wait's ticks run no logic
    gKey = kKeyEsc;
    EXPECT_EQ(RMT_WaitForStartLocations(), kStartCancelled);
    EXPECT_EQ(gGameState, kGameStateSetupCancelled);
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], kMsgCargoCleared);
}

}  // namespace
