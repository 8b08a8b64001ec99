// The saved-game file: the header's bytes, the kinds a game saves its teams with, the round
// trip of a small game, the refusals of other versions and damaged files, and the slot that
// a failed save leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/objectstream.h"
#include "core/ticks.h"
#include "core/settings.h"
#include "core/settingstable.h"
#include "multiplayer/placeholders.h"
#include "platform/syscalendar.h"
#include "session/mapview/mapframe.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "session/input/unitgroups.h"
#include "session/game/worldload.h"
#include "ui/controlpanel.h"
#include "platform/sysmsgbox.h"
#include "tests/session/sessionkit.h"
#include "tests/world/worldhash.h"
#include "world/coverage.h"
#include "world/deposits.h"
#include "world/explosions.h"
#include "world/mining.h"
#include "world/unitmovement.h"
#include "world/gamestate.h"
#include "world/mapstate.h"
#include "world/neighbours.h"
#include "world/orderstate.h"
#include "world/reactions.h"
#include "world/teams.h"
#include "world/unitcatalogue.h"
#include "world/unitlists.h"
#include "world/worldrandom.h"
#include "session/rules/missionrules.h"

namespace {

// Saves games into a scratch folder, loads them back, and checks both the file's bytes and the
// world that results. The fixture sets default settings, a fixed calendar and a flat world with a
// red and a green team; buildSmallGame adds linked units, deposits and settings for a round trip
// to preserve. Worlds are compared by hash, files byte by byte with the stamps blanked. Several
// offsets are added up here from the sizes of the file's blocks, so a change of the layout has to
// be repeated in them. The game's state is global, so a test that switches remote play on also
// switches it off.
constexpr int64_t kFixedTime = 0x01020304;
// The side sets the world's size and also enters the offset of the catalogues in the damaged-file
// test.
constexpr int16_t kSide = 16;

class SavedGame : public SessionKit {
protected:
    void SetUp() override {
        SessionKit::SetUp();
        const std::string defaults = DefaultSettingsText();  // no file: the test writes none
        // Loading the defaults keeps a setting changed by an earlier test from reaching this one.
        ASSERT_TRUE(gSettings.loadText(defaults.data(), defaults.size()));
        // The header's game number is made from the time, so the clock must stand still for its
        // value to be predictable.
        sysCalendarSetFixed(true, kFixedTime);
        // The box count runs on through the whole program; the difference from this start value
        // belongs to the test.
        fBoxes = sysMessageBoxCount();
        loadFlatWorld(kSide, kSide);
        AllocateTeamMaps();  // the present teams' coverage, as a game start makes it
        // The two clans allow different panel layouts, 0 to 2 for clan 3 and 3 to 5 for clan 9, so
        // the green team's 4 is a valid choice that a load must keep.
        gTeams[kKitRed].clan = 3;
        gTeams[kKitGreen].clan = 9;
        gTeams[kKitGreen].view_setting = 4;
    }
    void TearDown() override {
        sysCalendarSetFixed(false);
        // These globals point at units and groups of the world, so they are cleared before the
        // base fixture takes it down.
        gPlacementUnit = nullptr;
        for (SmartList*& group : gNumberKeyGroups) group = nullptr;
        SessionKit::TearDown();
    }
    std::string file(const std::string& name) const { return fScratch->read(name); }
    /** Modal messages shown since the test began (without a screen, on standard error). */
    int boxesShown() const { return sysMessageBoxCount() - fBoxes; }
    int fBoxes = 0;
    /** A small game: a group of three, a pack of two, a number key, a deposit, a building. */
    static void buildSmallGame(UNITINFO** leader) {
        UNITINFO* a = place(kTank, kKitRed, 2, 2);
        UNITINFO* b = place(kTank, kKitRed, 3, 2);
        UNITINFO* c = place(kScout, kKitRed, 4, 2);
        // By joining itself the unit founds the group and becomes its head; the other two then
        // join through it. The round trip expects this order and a count of three.
        a->joinGroup(a);
        b->joinGroup(a);
        c->joinGroup(a);
        UNITINFO* d = place(kScout, kKitGreen, 10, 10);
        UNITINFO* e = place(kTank, kKitGreen, 11, 10);
        // The pack is founded the same way, here with two members.
        d->joinPack(d);
        e->joinPack(d);
        // With the five units above, this makes the 5 mobile units and 1 building that the
        // damaged-file test counts.
        place(kPowerPlant, kKitGreen, 12, 12);
        AddMineralDeposit(kDepositMaterial, 6, 6, 9);
        AddMineralDeposit(kDepositGold, 7, 9, 4);
        // The key holds the group itself and not a copy, so after a load it must point at the
        // loaded leader's group.
        gNumberKeyGroups[3] = a->group;
        gTurnNumber = 12;
        gWindStrength = 3;
        gWindTimer = 40;
        gTeams[kKitRed].score = 55;
        gTeams[kKitRed].saved_selection = b;
        gTeams[kKitRed].bookmarks[2].followedUnit = c;
        // The names a load gives the teams (the player's, a computer team's colour), and the
        // coverage a load rebuilds (with no reaction movers), so that the game is as a load
        // leaves it.
        gSettings.setText(kSettingPlayerName, "Commander");
        gSettings.setText(kSettingRedTeamName, "Commander");
        gSettings.setText(kSettingGreenTeamName, "Green Team");
        RebuildTeamMaps(false, false);
        ForgetReactionMovers();
        *leader = a;
    }
    // The path gives the hash a file in the scratch folder, apart from the saves.
    std::string hash() const { return std::to_string(WorldStateHash(fScratch->path() + "/hash.bin")); }
};

// ----- header -----

uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
// The low half comes first. The high half is widened to 32 bits before the shift, so that a value
// of 0x8000 or more does not reach the sign bit of an int.
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }

TEST_F(SavedGame, TheHeaderHoldsEveryFieldAtItsOffset) {
    gSettings.setText(kSettingRedTeamName, "Alpha");
    gSettings.setText(kSettingGreenTeamName, "Beta");
    gSettings.setText(kSettingBlueTeamName, "Nobody");  // an absent team's name is not saved
    gSettings.setInt(kSettingOpponent, 2);
    gSettings.setInt(kSettingTimer, 300);
    gSettings.setInt(kSettingEndturn, 45);
    gSettings.setInt(kSettingPauseMaxTime, 9000);
    gSettings.setInt(kSettingPlayMode, 2);
    gSettings.setInt(kSettingLineOfSight, 1);
    gMissionNumber = 23;
    gGameClock.savedSeconds = 77;
    // The clock starts now, so the playing time is the 77 saved seconds with nothing added.
    gGameClock.startTick = GetTicks();
    const char* description = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters: the 30th is cut
    ASSERT_TRUE(SaveGame("save3.dta", description, false));

    const std::string b = file("save3.dta");
    ASSERT_GT(b.size(), kSaveHeaderSize);
    EXPECT_EQ(le16(b, 0), 137);
    EXPECT_EQ(b[2], 0);
    // The field has 30 bytes: 29 characters and a closing zero, so the last character, the 3, is
    // lost.
    EXPECT_EQ(b.substr(3, 30), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012") + '\0');
    EXPECT_EQ(b[33], 0);
    EXPECT_EQ(le16(b, 34), 23);
    EXPECT_EQ(b.substr(36, 30), std::string("Alpha") + std::string(25, '\0'));
    EXPECT_EQ(b.substr(66, 30), std::string("Beta") + std::string(26, '\0'));
    // Four names of 30 bytes are left, 96 to 215. They are blank although the blue team has a name
    // in the settings.
    EXPECT_EQ(b.substr(96, 120), std::string(120, '\0'));
    // One byte a team, red a local player and green a computer. The length is passed because the
    // text contains zeros, at which it would otherwise end.
    EXPECT_EQ(b.substr(216, 7), std::string("\x01\x02\0\0\0\0\0", 7));
    EXPECT_EQ(b.substr(223, 7), std::string("\x03\x09\0\0\0\0\0", 7));
    uint32_t nameSum = 0;
    for (char c : std::string("save3.dta")) nameSum += uint8_t(c);
    // The stamp is the time plus the sum of the name's characters. For save3.dta the sum is 841,
    // so the field holds 0x01020304 + 0x349 = 0x0102064D.
    EXPECT_EQ(le32(b, 230), uint32_t(kFixedTime) + nameSum);
    EXPECT_EQ(b[234], 2);
    EXPECT_EQ(le16(b, 235), 300);
    EXPECT_EQ(le16(b, 237), 45);
    EXPECT_EQ(le16(b, 239), 9000);
    EXPECT_EQ(b[241], 2);
    EXPECT_EQ(b[242], 1);
    EXPECT_EQ(le32(b, 243), 77u);
    // The body starts right behind: the OPTIONS section begins with the world row.
    EXPECT_EQ(le32(b, kSaveHeaderSize), 0u);

    uint8_t header[kSaveHeaderSize];
    ASSERT_TRUE(ReadSaveHeader(3, kFileCustom, header, false));
    // The header is handed over byte for byte when its texts are properly ended.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), kSaveHeaderSize), b.substr(0, kSaveHeaderSize));
}

TEST_F(SavedGame, TextsOfAFileAreCutToTheirFields) {
    gTeams[kKitRed].kind = kTeamRemoteHuman;  // loaded as a player at this machine, keeping its name
    ASSERT_TRUE(SaveGame("save2.dta", "", false));
    std::string b = file("save2.dta");
    // Thirty letters fill the field and leave no closing zero. The reader has to put one in the
    // last byte; without it strlen would run on into the next field.
    b.replace(kHeaderDescription, 30, 30, 'd');
    b.replace(kHeaderTeamNames, 30, 30, 'n');  // the red team's name, unterminated
    fScratch->write("save2.dta", b);
    uint8_t header[kSaveHeaderSize];
    ASSERT_TRUE(ReadSaveHeader(2, kFileCustom, header, false));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(header + kHeaderDescription)), size_t(29));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(header + kHeaderTeamNames)), size_t(29));
    ASSERT_EQ(LoadGame(2, kFileCustom, true, false), 1);
    char name[64] = {};
    ASSERT_TRUE(gSettings.getText(kSettingRedTeamName, name, sizeof name));
    // The load passes the shortened name on to the settings, so the cut is the same there.
    EXPECT_EQ(std::string(name), std::string(29, 'n'));
    EXPECT_EQ(gTeams[kKitRed].kind, kTeamLocalHuman);
}

TEST_F(SavedGame, ASelectedPlacementIsSelectedAgainAfterTheSave) {
    gPlacementUnit = CreateUnitInside(kScout, kKitRed, 6, 7, nullptr);
    gSelectedUnit = gPlacementUnit;
    ASSERT_TRUE(SaveGame("save1.dta", "", false));
    ASSERT_TRUE(gPlacementUnit.isNotNull());
    // The save may put a new unit in place of the old one, so the selection is compared with the
    // placement as it is now and not with a pointer kept from before.
    EXPECT_EQ(gSelectedUnit.get(), gPlacementUnit.get());
    EXPECT_EQ(gPlacementUnit.as<UNITINFO>()->grid_y, 7);
    // The selection is dropped first, so that it does not refer to a unit being removed.
    gSelectedUnit = nullptr;
    RemoveUnit(gPlacementUnit.as<UNITINFO>());
}

TEST_F(SavedGame, ANetworkGameStampsItsGameNumber) {
    gRemotePlay = 1;
    gGameNumber = 5000;
    ASSERT_TRUE(SaveGame("save1.mlt", "net", false));
    gRemotePlay = 0;
    uint32_t nameSum = 0;
    for (char c : std::string("save1.mlt")) nameSum += uint8_t(c);
    // A network game uses its own number in place of the time. The characters of save1.mlt add up
    // to 859, so the field holds 5859.
    EXPECT_EQ(le32(file("save1.mlt"), 230), 5000u + nameSum);
}

TEST_F(SavedGame, TheDiagnosticSaveIsOfTypeSix) {
    ASSERT_TRUE(SaveGame(kDiagnosticSaveName, "", false));
    // The test sets no game type: the name alone gives the file this type.
    EXPECT_EQ(file(kDiagnosticSaveName)[2], kFileDiagnostic);
}

// ----- types and kinds -----

TEST(SaveFileNames, ExtensionsByType) {
    // The position in the list is the type's number. A new type needs its entry here, or the loop
    // reads past the end.
    const char* expected[] = {"dta", "tra", "cam", "hot", "mlt", "dmo", "dbg", "txt", "sce", "mps"};
    for (int type = 0; type < kGameFileTypeCount; ++type) EXPECT_STREQ(SaveFileExtension(type), expected[type]);
    EXPECT_EQ(SaveFileName(kAutoSaveSlot, kFileCustom), "save10.dta");
    EXPECT_EQ(SaveFileName(3, kFileScenario), "save3.sce");
}

struct TypeCase {
    int setting;
    int32_t remote;
    uint8_t hotSeat;
    int saves;
};
// Training, campaign and scenario games go on as custom saves. A multiplayer scenario is decided
// by how it is being played: with remote play it is a multiplayer save, with hot-seat players a
// hot-seat save, otherwise a custom one.
const TypeCase kTypeCases[] = {
    {kFileCustom, 0, 0, kFileCustom},        {kFileTraining, 0, 0, kFileCustom},
    {kFileCampaign, 0, 0, kFileCustom},      {kFileScenario, 0, 0, kFileCustom},
    {kFileHotSeat, 0, 2, kFileHotSeat},      {kFileMultiplayer, 1, 0, kFileMultiplayer},
    {kFileDemo, 0, 0, kFileDemo},            {kFileMultiplayerScenario, 1, 0, kFileMultiplayer},
    {kFileMultiplayerScenario, 0, 2, kFileHotSeat}, {kFileMultiplayerScenario, 0, 0, kFileCustom},
};

TEST_F(SavedGame, TheTypeARunningGameSavesUnder) {
    for (const TypeCase& c : kTypeCases) {
        gSettings.setInt(kSettingGameFileType, c.setting);
        gRemotePlay = c.remote;
        gHotSeatPlayers = c.hotSeat;
        EXPECT_EQ(SaveFileType(), c.saves) << c.setting << " " << c.remote << " " << int(c.hotSeat);
    }
    // Both globals would otherwise keep the last row's values.
    gRemotePlay = 0;
    gHotSeatPlayers = 0;
}

struct KindCase {
    int type;
    uint8_t live[kPlayerTeamCount];
    uint8_t saved[kPlayerTeamCount];
};
// In training, campaign and scenario saves a local player (1) stays one in the first slot and
// becomes a computer team (2) in the others. A demo turns every team present into a computer team.
// Custom and hot-seat saves keep the kinds as they are.
const KindCase kKindCases[] = {
    {kFileCustom, {1, 1, 2, 0, 3, 4}, {1, 1, 2, 0, 3, 4}},
    {kFileTraining, {1, 1, 2, 0, 3, 1}, {1, 2, 2, 0, 3, 2}},
    {kFileCampaign, {2, 1, 0, 1, 0, 0}, {2, 2, 0, 2, 0, 0}},
    {kFileScenario, {1, 0, 1, 0, 0, 0}, {1, 0, 2, 0, 0, 0}},
    {kFileDemo, {1, 3, 0, 4, 2, 0}, {2, 2, 0, 2, 2, 0}},
    {kFileHotSeat, {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}},
};

TEST_F(SavedGame, KindsAreSavedRewrittenAndTheLiveOnesStay) {
    for (const KindCase& c : kKindCases) {
        gSettings.setInt(kSettingGameFileType, c.type);
        for (int team = 0; team < kPlayerTeamCount; ++team) gTeams[team].kind = c.live[team];
        // The row may bring in teams that had no maps so far, and they need them before the save.
        AllocateTeamMaps();
        ASSERT_TRUE(SaveGame("save5.dta", "kinds", false)) << c.type;
        const std::string b = file("save5.dta");
        for (int team = 0; team < kPlayerTeamCount; ++team) {
            EXPECT_EQ(SavedTeamKind(c.type, team, c.live[team]), c.saved[team]) << c.type << " team " << team;
            EXPECT_EQ(uint8_t(b[kHeaderTeamKinds + team]), c.saved[team]) << c.type << " team " << team;
            // The team block's kind is its first byte.
            const size_t block = kSaveHeaderSize + 16 * 4 + 142 * 4 + size_t(team) * 3214;
            // The team blocks follow 64 and 568 bytes of the body and are 3214 bytes long. For
            // team 2 that gives 632 + 2 * 3214 = 7060 bytes behind the header.
            EXPECT_EQ(uint8_t(b[block]), c.saved[team]) << c.type << " team " << team;
            // The rewriting concerns the file; the running game keeps its kinds.
            EXPECT_EQ(gTeams[team].kind, c.live[team]) << c.type << " team " << team;
        }
    }
}

// ----- mission automation -----

struct AutomationCase {
    int32_t type;
    uint8_t team;
    uint8_t playMode;
    // With -1 the row gives no fixed value, and the test works it out from the unit's attack and
    // speed.
    int32_t move;
    int32_t fire;
};
// The play mode matters for the red tank's fire: 1 in turn-based play and 2 in real time. The
// green team is a computer team and its tank gets 2 for both.
const AutomationCase kAutomationCases[] = {
    {kTank, kKitGreen, kPlayTurnBased, 2, 2},       {kPowerPlant, kKitGreen, kPlayTurnBased, 0, 2},
    {49, kKitGreen, kPlayTurnBased, -1, 3},            {55, kKitGreen, kPlayTurnBased, -1, 0},
    {kTank, kKitRed, kPlayTurnBased, 0, 1},         {kTank, kKitRed, kPlayRealTime, 0, 2},
    {kPowerPlant, kKitRed, kPlayRealTime, 1, 2},    {76, kKitRed, kPlayTurnBased, -1, 3},
    {96, kKitRed, kPlayRealTime, -1, 1},               {100, kKitGreen, kPlayRealTime, -1, 0},
};

TEST_F(SavedGame, MissionAutomationByTeamTypeAndPlayMode) {
    int16_t x = 1;
    for (const AutomationCase& c : kAutomationCases) {
        UNITINFO* unit = place(c.type, c.team, x, 2);
        x = int16_t(x + 2);
        ASSERT_NE(unit, nullptr) << c.type;
        // A list of one unit lets each row be judged under its own play mode.
        SmartList list;
        list.append(unit);
        gPlayMode = c.playMode;
        // No row expects -7, so a field that is left unset fails the test.
        unit->auto_move = unit->auto_fire = -7;
        SetMissionUnitAutomation(list);
        const UnitValues* values = gUnitCatalogues[c.team].currentValues(c.type);
        const bool fights = values->attack > 0 && values->speed > 0;
        // A unit fights here if it has both attack and speed. A computer team's fighter gets 2 and
        // its other units 0; a player's fighter gets 0 and the other units 1.
        const int32_t move = c.move >= 0 ? c.move : IsComputerTeam(c.team) ? (fights ? 2 : 0) : (fights ? 0 : 1);
        EXPECT_EQ(unit->auto_move, move) << c.type << " team " << int(c.team);
        EXPECT_EQ(unit->auto_fire, c.fire) << c.type << " team " << int(c.team);
    }
}

// ----- round trip -----

TEST_F(SavedGame, ASmallGameComesBackWholeAndSavesAgainTheSame) {
    UNITINFO* leader = nullptr;
    buildSmallGame(&leader);
    const uint16_t leaderId = leader->id;
    // The random numbers are seeded alike before both hashes, so their state cannot be what makes
    // the worlds differ.
    SeedWorldRandom(99);
    const std::string before = hash();
    // A pending placement is out of the file and back in the game afterwards.
    gPlacementUnit = CreateUnitInside(kTank, kKitRed, 5, 5, nullptr);
    ASSERT_TRUE(gPlacementUnit.isNotNull());
    ASSERT_TRUE(SaveGame("save1.dta", "round trip", false));
    ASSERT_TRUE(gPlacementUnit.isNotNull());
    EXPECT_EQ(gPlacementUnit.as<UNITINFO>()->grid_x, 5);
    EXPECT_EQ(gPlacementUnit.as<UNITINFO>()->unit_type, kTank);
    RemoveUnit(gPlacementUnit.as<UNITINFO>());
    gPlacementUnit = nullptr;
    // Once the placement is removed, the world is what it was before the save: taking the unit out
    // and putting it back leaves no trace.
    EXPECT_EQ(hash(), before);

    // Cleared so that the check below passes only if the load sets the key again.
    gNumberKeyGroups[3] = nullptr;
    ASSERT_EQ(LoadGame(1, kFileCustom, true, false), 1);
    SeedWorldRandom(99);
    EXPECT_EQ(hash(), before);
    // The load builds new units, so the old leader pointer must not be used any more; the id is
    // what finds the unit again.
    UNITINFO* loaded = gUnitsById.findUnit(leaderId);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->group, nullptr);
    EXPECT_EQ(loaded->group->count(), 3);
    EXPECT_EQ(loaded->group->headItem(), loaded);
    EXPECT_EQ(gNumberKeyGroups[3], loaded->group);
    int packs = 0;
    for (ListNode* node = gMobileUnits.head(); node; node = node->nextNode())
        if (node->item.as<UNITINFO>()->pack) ++packs;
    // Both members of the green pack, and no unit besides them, have a pack again.
    EXPECT_EQ(packs, 2);
    EXPECT_EQ(gTurnNumber, 12);
    EXPECT_EQ(gTeams[kKitRed].score, 55);
    EXPECT_TRUE(gTeams[kKitRed].saved_selection.isNotNull());
    EXPECT_TRUE(gTeams[kKitRed].bookmarks[2].followedUnit.isNotNull());
    EXPECT_EQ(gTeams[kKitGreen].view_setting, 4);  // clan 9 keeps a layout of 3 to 5
    EXPECT_EQ(gQuickSaveSlot, 1);
    EXPECT_TRUE(IndexesConsistent());

    ASSERT_TRUE(SaveGame("save2.dta", "round trip", false));
    std::string first = file("save1.dta"), second = file("save2.dta");
    ASSERT_EQ(first.size(), second.size());
    // The game number contains the sum of the file name, which is one higher for save2.dta than
    // for save1.dta. The remaining bytes must agree.
    first.replace(kHeaderGameNumber, 4, 4, '\0');
    second.replace(kHeaderGameNumber, 4, 4, '\0');
    EXPECT_TRUE(first == second);
}

/** A saved file's bytes without the header's fields that name the file and the time. */
std::string withoutFileStamp(std::string bytes) {
    // A file shorter than the header is returned as it is, because replace throws when the
    // position lies past the end.
    if (bytes.size() < kSaveHeaderSize) return bytes;
    bytes.replace(kHeaderGameNumber, 4, 4, '\0');
    bytes.replace(kHeaderPlayingTime, 4, 4, '\0');
    return bytes;
}

TEST_F(SavedGame, FiveLoadsInARowPlayOnAsTheUninterruptedGameAndSaveTheSameBytes) {
    // Five stretches of 70 steps make a game of 350 steps.
    constexpr int kLoads = 5, kStepsBetween = 70;
    UNITINFO* leader = nullptr;
    buildSmallGame(&leader);
    gSettings.setInt(kSettingEffects, 1);
    ASSERT_TRUE(SaveGame("save1.dta", "start", false));
    const auto play = [] {
        for (int step = 0; step < kStepsBetween; ++step) ProcessAllUnits();
    };
    // The uninterrupted game: its world after each stretch of steps (the idle tanks' turrets
    // sway meanwhile).
    ASSERT_EQ(LoadGame(1, kFileCustom, true, false), 1);
    // Both runs start from the same file and the same seed. The seed is not set again inside the
    // loops, so random draws after a load have to go on as they do in the uninterrupted run.
    SeedWorldRandom(99);
    std::vector<std::string> uninterrupted;
    for (int load = 0; load < kLoads; ++load) {
        play();
        uninterrupted.push_back(hash());
    }
    // The same game saved and loaded after each stretch plays on to the same worlds, and each
    // load saves again the bytes it was loaded from.
    ASSERT_EQ(LoadGame(1, kFileCustom, true, false), 1);
    SeedWorldRandom(99);
    for (int load = 0; load < kLoads; ++load) {
        play();
        ASSERT_TRUE(SaveGame("save2.dta", "again", false));
        ASSERT_EQ(LoadGame(2, kFileCustom, true, false), 1) << load;
        // The next stretch starts from this loaded world, so something the load loses can also
        // show up in a later round.
        EXPECT_EQ(hash(), uninterrupted[size_t(load)]) << "after load " << load + 1;
        // Saving straight after the load, with no step between, must give the same bytes apart
        // from the stamps.
        ASSERT_TRUE(SaveGame("save3.dta", "again", false));
        EXPECT_TRUE(withoutFileStamp(file("save2.dta")) == withoutFileStamp(file("save3.dta")))
            << "save, load, save after load " << load + 1;
    }
    // If nothing moved, the comparisons above would hold without proving anything.
    EXPECT_NE(uninterrupted.front(), uninterrupted.back()) << "the game moved on";
}

TEST_F(SavedGame, ALayoutOutsideTheClansRangeIsCorrected) {
    gTeams[kKitRed].view_setting = 5;  // clan 3 allows 0 to 2
    gTeams[kKitGreen].view_setting = 1;  // clan 9 allows 3 to 5
    ASSERT_TRUE(SaveGame("save1.dta", "", false));
    ASSERT_EQ(LoadGame(1, kFileCustom, true, false), 1);
    // A layout outside the range becomes the first one allowed and not the nearest: 5 turns into
    // 0, although 2 is closer.
    EXPECT_EQ(gTeams[kKitRed].view_setting, 0);
    EXPECT_EQ(gTeams[kKitGreen].view_setting, 3);
}

TEST_F(SavedGame, TheControlPanelTakesTheLocalTeamsLayoutOrLayoutSix) {
    gTeams[kKitRed].view_setting = 2;
    ASSERT_TRUE(SaveGame("save1.dta", "", false));
    ASSERT_EQ(LoadGame(1, kFileCustom, true, false), 1);
    EXPECT_EQ(gControlPanel.layout, 2);
    // The last argument alone differs from the load before. It gives the panel layout 6 whatever
    // the team has saved.
    ASSERT_EQ(LoadGame(1, kFileCustom, true, true), 1);
    EXPECT_EQ(gControlPanel.layout, 6);
}

TEST_F(SavedGame, AnotherVersionIsRefusedWithAMessage) {
    ASSERT_TRUE(SaveGame("save1.dta", "", false));
    std::string b = file("save1.dta");
    // The version, 137, fits in the low byte, so changing that byte is enough to make it 136.
    b[0] = char(136);
    fScratch->write("save1.dta", b);
    // A type other than the file's, so that a load which had already begun to change settings
    // would be noticed.
    gSettings.setInt(kSettingGameFileType, kFileDemo);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGame(1, kFileCustom, true, false), 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxesShown(), 1);
    EXPECT_NE(shown.find(kWrongSaveVersionText), std::string::npos) << shown;
    EXPECT_EQ(gSettings.getInt(kSettingGameFileType), kFileDemo);  // nothing was changed
    uint8_t header[kSaveHeaderSize];
    EXPECT_FALSE(ReadSaveHeader(1, kFileCustom, header, false));
    // Where an open file cannot be deleted, remove throws, and the test fails if a handle was left
    // behind.
    std::filesystem::remove(fScratch->path() + "/save1.dta");  // the load left the file closed
}

TEST_F(SavedGame, AMissingFileGivesNothing) {
    EXPECT_EQ(LoadGame(4, kFileCustom, true, false), 0);
    uint8_t header[kSaveHeaderSize];
    EXPECT_FALSE(ReadSaveHeader(4, kFileCustom, header, false));
    // An empty slot is no error to the player: unlike a wrong version, it shows no message.
    EXPECT_EQ(boxesShown(), 0);
}

TEST_F(SavedGame, ANetworkLoadDropsATeamWithoutPlayerAndItsUnits) {
    UNITINFO* leader = nullptr;
    buildSmallGame(&leader);
    ASSERT_TRUE(SaveGame("save1.mlt", "", false));
    gRemotePlay = 1;
    // For this load the teams' kinds come from the player settings and not from the file, so the
    // green team is dropped although it was saved with units.
    gSettings.setInt(kSettingRedTeamPlayer, kTeamLocalHuman);
    gSettings.setInt(kSettingGreenTeamPlayer, kTeamNone);
    const int result = LoadGame(1, kFileMultiplayer, false, false);
    // Reset before the result is checked, because a failed ASSERT leaves the test at once.
    gRemotePlay = 0;
    ASSERT_EQ(result, 1);
    EXPECT_EQ(gTeams[kKitGreen].kind, kTeamNone);
    EXPECT_EQ(gTeams[kKitRed].kind, kTeamLocalHuman);
    EXPECT_EQ(gLocalTeam, kKitRed);
    for (SmartList* list : {&gGroundCoverUnits, &gMobileUnits, &gBuildingUnits, &gAirEffectUnits, &gEffectUnits})
        for (ListNode* node = list->head(); node; node = node->nextNode())
            EXPECT_NE(node->item.as<UNITINFO>()->team, kKitGreen);
    // Of the five mobile units saved, green's two are gone and red's three remain.
    EXPECT_EQ(gMobileUnits.count(), 3);
    EXPECT_TRUE(IndexesConsistent());
}

TEST_F(SavedGame, AMissionKeepsThePlayersOptions) {
    gSettings.setInt(kSettingGameFileType, kFileCampaign);
    gSettings.setInt(kSettingOpponent, 3);
    gSettings.setInt(kSettingTimer, 500);
    gSettings.setInt(kSettingFollowUnit, 1);
    ASSERT_TRUE(SaveGame("save4.cam", "mission", false));
    // The settings now differ from the saved ones, so the checks show whether the file or the
    // player wins.
    gSettings.setInt(kSettingOpponent, 1);
    gSettings.setInt(kSettingTimer, 180);
    gSettings.setInt(kSettingFollowUnit, 0);
    gQuickSaveSlot = 8;
    ASSERT_EQ(LoadGame(4, kFileCampaign, true, false), 1);
    EXPECT_EQ(gSettings.getInt(kSettingOpponent), 1);
    EXPECT_EQ(gSettings.getInt(kSettingTimer), 180);
    EXPECT_EQ(gSettings.getInt(kSettingFollowUnit), 0);
    // The mission number is the slot the file was loaded from.
    EXPECT_EQ(gMissionNumber, 4);
    EXPECT_EQ(gQuickSaveSlot, 8);  // a mission is not the quick save's slot
    // A custom game takes the file's options.
    gSettings.setInt(kSettingGameFileType, kFileCustom);
    gSettings.setInt(kSettingOpponent, 3);
    ASSERT_TRUE(SaveGame("save4.dta", "custom", false));
    gSettings.setInt(kSettingOpponent, 1);
    ASSERT_EQ(LoadGame(4, kFileCustom, true, false), 1);
    // The 3 comes from the file, since the setting was put to 1 before the load.
    EXPECT_EQ(gSettings.getInt(kSettingOpponent), 3);
}

// ----- damaged files -----

/** A damaged copy of a good save. A fault the header shows is refused before anything
 *  changes (the running game stays); a fault in the body ends with the world cleared. */
struct Refusal {
    const char* what;
    // The function gets the offsets of the catalogues and of the first unit list, because their
    // places depend on the game that was saved.
    void (*damage)(std::string& bytes, size_t catalogues, size_t firstList);
    bool inHeader;
};

// Writes the low byte first, the order in which le16 reads.
void put16(std::string& b, size_t at, int value) {
    b[at] = char(value & 0xFF);
    b[at + 1] = char((value >> 8) & 0xFF);
}

// The offsets follow the body's layout. 5000 bytes into the team blocks is 1786 bytes into the
// second one, as a block has 3214. The deposit grid ends 36 bytes before the catalogues. The turn
// team is the first byte behind the six blocks.
const Refusal kRefusals[] = {
    {"cut in the header", [](std::string& b, size_t, size_t) { b.resize(200); }, true},
    {"cut after the header", [](std::string& b, size_t, size_t) { b.resize(kSaveHeaderSize); }, false},
    {"cut in the options", [](std::string& b, size_t, size_t) { b.resize(kSaveHeaderSize + 30); }, false},
    {"cut in a team block", [](std::string& b, size_t, size_t) { b.resize(kSaveHeaderSize + 64 + 568 + 5000); }, false},
    {"cut in the deposit grid", [](std::string& b, size_t c, size_t) { b.resize(c - 36 - 100); }, false},
    {"cut in the catalogues", [](std::string& b, size_t c, size_t) { b.resize(c + 300); }, false},
    {"cut in the unit lists", [](std::string& b, size_t, size_t l) { b.resize(l + 40); }, false},
    {"cut near the end", [](std::string& b, size_t, size_t) { b.resize(b.size() - 30); }, false},
    {"a unit list counting past the end", [](std::string& b, size_t, size_t l) { put16(b, l, 0x7FFF); }, false},
    {"an unknown class id", [](std::string& b, size_t c, size_t) { put16(b, c + 4, 0x7FF0); }, false},
    {"world 200", [](std::string& b, size_t, size_t) { b[kHeaderWorld] = char(200); }, true},
    {"world 1 without a name", [](std::string& b, size_t, size_t) { b[kHeaderWorld] = 1; }, true},
    {"kind 7 in the header", [](std::string& b, size_t, size_t) { b[kHeaderTeamKinds + 2] = 7; }, true},
    {"clan 10 in the header", [](std::string& b, size_t, size_t) { b[kHeaderTeamClans] = 10; }, true},
    {"type 12 in the header", [](std::string& b, size_t, size_t) { b[kHeaderType] = 12; }, true},
    {"kind 7 in a team block", [](std::string& b, size_t, size_t) { b[kSaveHeaderSize + 64 + 568 + 3214] = 7; }, false},
    {"turn team 9", [](std::string& b, size_t, size_t) { b[kSaveHeaderSize + 64 + 568 + 6 * 3214] = 9; }, false},
};

/** Bytes of the six catalogues as the game's body writes them (the body's first objects). */
size_t catalogueBytes(const std::string& path) {
    // The catalogues have no fixed length, so they are written alone and measured. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    BinaryObjectWriter writer;
    EXPECT_TRUE(writer.open(path.c_str()));
    for (int team = 0; team < kPlayerTeamCount; ++team) gUnitCatalogues[team].write(writer);
    // The file is closed before its size is read, so that no bytes are still waiting to be
    // written.
    EXPECT_TRUE(writer.close());
    return size_t(std::filesystem::file_size(path));
}

TEST_F(SavedGame, DamagedFilesAreRefusedCleanly) {
    UNITINFO* leader = nullptr;
    buildSmallGame(&leader);
    const uint16_t leaderId = leader->id;
    ASSERT_TRUE(SaveGame("save1.dta", "good", false));
    const std::string good = file("save1.dta");
    // The blocks before the catalogues are 64 + 568 + 19284 + 14 + 512 + 36 = 20478 bytes behind
    // the header. The 512 are the deposit grid, two bytes for each of the 16 * 16 cells.
    const size_t catalogues = kSaveHeaderSize + 64 + 568 + 6 * 3214 + 14 + 2 * kSide * kSide + 36;
    const size_t firstList = catalogues + catalogueBytes(fScratch->path() + "/catalogues.bin");
    // The damages that write at the first list need it to lie inside the file.
    ASSERT_LT(firstList, good.size());
    for (const Refusal& r : kRefusals) {
        fScratch->write("save1.dta", good);
        // A good load comes before each damage. It gives the header cases a running game that must
        // survive, and the body cases a world that must be cleared.
        ASSERT_EQ(LoadGame(1, kFileCustom, true, false), 1) << r.what;
        std::string bytes = good;
        r.damage(bytes, catalogues, firstList);
        fScratch->write("save1.dta", bytes);
        EXPECT_EQ(LoadGame(1, kFileCustom, true, false), 0) << r.what;
        // The five are red's group of three and green's pack of two.
        EXPECT_EQ(gMobileUnits.count(), r.inHeader ? 5 : 0) << r.what;
        EXPECT_EQ(gBuildingUnits.count(), r.inHeader ? 1 : 0) << r.what;
        EXPECT_EQ(gUnitsById.findUnit(leaderId) != nullptr, r.inHeader) << r.what;
    }
    fScratch->write("save1.dta", good);
    // After the last refusal the world is empty, and a good file must still load from that state.
    EXPECT_EQ(LoadGame(1, kFileCustom, true, false), 1);
    EXPECT_EQ(gMobileUnits.count(), 5);
}

TEST_F(SavedGame, OnlyPlainFileNamesOfTheProgramFolderAreWritten) {
    // The names have a path separator, a drive or a parent folder in them, or are empty.
    for (const char* name : {"../save1.dta", "maps/save1.dta", "maps\\save1.dta", "C:save1.dta", "..", ""})
        EXPECT_FALSE(SaveGame(name, "", false)) << name;
    // This is where the first name would have put its file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(fScratch->path()).parent_path() / "save1.dta"));
    EXPECT_TRUE(SaveGame("save1.dta", "", false));
}

TEST_F(SavedGame, AFailedSaveLeavesTheSlotAsItWas) {
    ASSERT_TRUE(SaveGame("save1.dta", "old", false));
    const std::string old = file("save1.dta");
    // One unit more makes the new save differ from the old, so an unchanged file proves that
    // nothing was written to it.
    place(kTank, kKitRed, 2, 2);
    // The temporary file cannot be created where a folder of its name stands.
    std::filesystem::create_directory(fScratch->path() + "/save1.dta.tmp");
    gQuickSaveSlot = 6;
    EXPECT_FALSE(SaveGame("save1.dta", "new", true));
    EXPECT_TRUE(file("save1.dta") == old);
    // The quick-save slot moves only with a save that worked; the failed one must not set it to 1.
    EXPECT_EQ(gQuickSaveSlot, 6);
    EXPECT_EQ(boxesShown(), 1);
    // Without a folder in the way, the same save succeeds and leaves no temporary file.
    std::filesystem::remove(fScratch->path() + "/save1.dta.tmp");
    EXPECT_TRUE(SaveGame("save1.dta", "new", false));
    // The unit placed above is now in the file, so the bytes are no longer the old ones.
    EXPECT_FALSE(file("save1.dta") == old);
    EXPECT_FALSE(std::filesystem::exists(fScratch->path() + "/save1.dta.tmp"));
}

}  // namespace
