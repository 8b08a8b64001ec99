// The save/load menu on the headless game screen, driven by scripted input on the virtual
// clock: the browsed type per game file type, the rows read from the headers (a file of
// another version shows empty), a click that loads in load-only mode, an empty slot that does
// nothing, the page bounds, the turn's end closing the menu, a save that keeps the menu open
// and becomes the quick-save slot, a failed save that changes nothing, the network game's
// refusal to load and its save request, and the scenario texts' descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VRK/input.h"
#include "core/settings.h"
#include "multiplayer/placeholders.h"
#include "session/mapview/mapframe.h"
#include "session/menus/menuloop.h"
#include "session/game/gametick.h"
#include "session/game/savedgame.h"
#include "session/menus/saveloadmenu.h"
#include "multiplayer/gamemessage.h"
#include "multiplayer/teamdata.h"
#include "tests/fakes/sessionparts_fake.h"
#include "tests/session/menus/menufixture.h"
#include "tests/session/menus/menuscript.h"
#include "ui/sessionlinks.h"
#include "world/gamestate.h"
#include "world/teams.h"

namespace {

constexpr int32_t kSlotPress = 1001;
constexpr int32_t kSlotRelease = 1011;
constexpr int32_t kSave = 1021;
constexpr int32_t kLoad = 1022;
constexpr int32_t kCancel = 1000;

/** A saved game's header alone, which is all the menu reads. */
std::string header(uint16_t version, uint8_t type, const char* description, size_t descriptionBytes = 0) {
    std::string h(kSaveHeaderSize, '\0');
    h[kHeaderVersion] = char(version & 0xFF);
    h[kHeaderVersion + 1] = char(version >> 8);
    h[kHeaderType] = char(type);
    std::memcpy(&h[kHeaderDescription], description, descriptionBytes ? descriptionBytes : std::strlen(description));
    return h;
}

class SaveLoadMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gSaveMenuFirstSlot = 1;
        gQuickSaveSlot = 0;
        gRemotePlay = 0;
        gHotSeatPlayers = 0;
        gLobbyState = 0;
        gGameState = kGameStateLeaving;  // the main menu's state
    }
    void TearDown() override {
        gRemotePlay = 0;
        gHotSeatPlayers = 0;
        gLobbyState = 0;
        gInBackgroundTick = 0;  // a network game's menu leaves it set until the next logic pass
        gGameTimer.setSeconds(GameTimer::kNoLimit);
        MenuTest::TearDown();
    }
    /** The game screen with a turn in play without a time limit, as the Files menu opens it. */
    static void inGame() {
        gGameState = kGameStateTurnInPlay;
        gPlayMode = kPlayTurnBased;
        gGameTimer.setSeconds(GameTimer::kNoLimit);
    }
};

struct BrowseCase {
    int32_t fileType;
    int32_t remote;
    uint8_t hotSeat;
    int browsed;
};

class BrowsedType : public SaveLoadMenuTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowsedType, FollowsTheGameFileType) {
    gSettings.setInt(kSettingGameFileType, GetParam().fileType);
    gRemotePlay = GetParam().remote;
    gHotSeatPlayers = GetParam().hotSeat;
    EXPECT_EQ(BrowsedGameFileType(), GetParam().browsed);
}

INSTANTIATE_TEST_SUITE_P(Table, BrowsedType,
                         ::testing::Values(BrowseCase{0, 0, 0, 0}, BrowseCase{1, 0, 0, 0}, BrowseCase{2, 0, 0, 0},
                                           BrowseCase{3, 0, 2, 3}, BrowseCase{4, 1, 0, 4}, BrowseCase{5, 0, 0, 5},
                                           BrowseCase{8, 0, 0, 0}, BrowseCase{9, 1, 0, 4}, BrowseCase{9, 0, 2, 3},
                                           BrowseCase{9, 0, 0, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SaveLoadMenuTest, RowsComeFromTheHeadersAndAForeignVersionIsEmpty) {
    scratch->write("save1.dta", header(136, 0, "Old format"));
    scratch->write("save2.dta", header(137, 3, "Base camp"));
    // A description without its terminator shows its first 29 bytes; one with an early NUL
    // shows up to it.
    scratch->write("save3.dta", header(137, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30));
    scratch->write("save4.dta", std::string("\x89\x00", 2));  // too short for a header
    std::string early = header(137, 0, "Short");
    early[kHeaderDescription + 10] = 'X';
    scratch->write("save5.dta", early);
    SaveSlotRow rows[kSaveSlotRows];
    {
        MenuRecord menu;
        DrawSaveLoadMenu(rows, kSaveSlotRows, menu, false, false, kFileCustom, 1, true);
        EXPECT_EQ(rows[0].exists, 0);
        EXPECT_STREQ(rows[0].description, "");
        EXPECT_EQ(rows[1].exists, 1);
        EXPECT_EQ(rows[1].fileType, 3);
        EXPECT_STREQ(rows[1].description, "Base camp");
        EXPECT_EQ(rows[1].fileName, "save2.dta");
        EXPECT_STREQ(rows[2].description, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
        EXPECT_EQ(rows[3].exists, 0);
        EXPECT_STREQ(rows[4].description, "Short");
        EXPECT_EQ(rows[9].exists, 0);
        ASSERT_NE(menu.button(1), nullptr);
        EXPECT_EQ(menu.button(1)->pressCode(), kSlotPress);
        EXPECT_EQ(menu.button(1)->releaseCode(), kSlotRelease);
        EXPECT_EQ(menu.button(23), nullptr) << "no Quit in load-only mode";
        EXPECT_EQ(menu.button(21), nullptr) << "no Save in load-only mode";
        ASSERT_NE(menu.button(22), nullptr);
    }
    for (SaveSlotRow& row : rows) row.field.reset();
    // The foreign file is not loaded.
    MenuScript script({MenuScript::push({kSlotPress, kSlotRelease, kLoad}), MenuScript::push({kCancel})});
    EXPECT_EQ(RunSaveLoadMenu(false, false), 0);
    EXPECT_TRUE(script.finished());
}

TEST_F(SaveLoadMenuTest, AClickOnASavedSlotLoadsItInLoadOnlyMode) {
    scratch->write("save3.dta", header(137, 0, "Third"));
    // Slot 3 is the third row of the left column.
    constexpr int32_t kX = 49 + 100, kY = 209 + 30;
    MenuScript script({MenuScript::moveTo(kX, kY), MenuScript::button(true), MenuScript::button(false)});
    EXPECT_EQ(RunSaveLoadMenu(false, false), 3);
    EXPECT_TRUE(script.finished());
}

TEST_F(SaveLoadMenuTest, AnEmptySlotDoesNothing) {
    scratch->write("save3.dta", header(137, 0, "Third"));
    MenuScript script({MenuScript::push({kSlotPress + 4, kSlotRelease + 4}), MenuScript::push({kLoad}),
                       MenuScript::run([] { EXPECT_EQ(gGameState, kGameStateLeaving); }),
                       MenuScript::push({kSlotPress + 2, kSlotRelease + 2})});
    EXPECT_EQ(RunSaveLoadMenu(false, false), 3) << "the menu stayed open for the next click";
}

struct PageCase {
    int16_t first;
    std::vector<int32_t> keys;
    int16_t after;
};

class SaveLoadPages : public SaveLoadMenuTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SaveLoadPages, StayWithinSlots1To100) {
    gSaveMenuFirstSlot = GetParam().first;
    std::vector<int32_t> codes = GetParam().keys;
    codes.push_back(kMenuKeyEsc);
    MenuScript script({MenuScript::push(codes)});
    EXPECT_EQ(RunSaveLoadMenu(false, false), 0);
    EXPECT_EQ(gSaveMenuFirstSlot, GetParam().after) << "kept for the next opening";
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveLoadPages,
                         ::testing::Values(PageCase{1, {kMenuKeyPageUp}, 1}, PageCase{1, {kMenuKeyPageDown}, 11},
                                           PageCase{91, {kMenuKeyPageDown}, 91}, PageCase{91, {kMenuKeyPageUp}, 81},
                                           PageCase{81, {kMenuKeyPageDown, kMenuKeyPageDown, kMenuKeyPageDown}, 91}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SaveLoadMenuTest, ASlotOnTheLastPageLoads) {
    scratch->write("save95.dta", header(137, 0, "Late"));
    gSaveMenuFirstSlot = 81;
    MenuScript script({MenuScript::push({kMenuKeyPageDown}), MenuScript::push({kSlotPress + 4, kSlotRelease + 4})});
    EXPECT_EQ(RunSaveLoadMenu(false, false), 95);
}

TEST_F(SaveLoadMenuTest, TheTurnRunningOutClosesTheMenuWhenSavingIsAllowed) {
    inGame();
    MenuScript script({MenuScript::run([] { gGameTimer.setSeconds(0); })});
    EXPECT_EQ(RunSaveLoadMenu(true, false), 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(gGameState, kGameStateTurnInPlay);
}

TEST_F(SaveLoadMenuTest, ASaveKeepsTheMenuOpenAndBecomesTheQuickSaveSlot) {
    inGame();
    scratch->write("save3.dta", header(137, 0, "Older"));
    MenuScript script({MenuScript::push({kSlotPress + 2, kSlotRelease + 2, 'N', 'e', 'w'}),
                       MenuScript::push({kMenuKeyEnter}),  // Enter is Save
                       MenuScript::run([this] {
                           EXPECT_EQ(gQuickSaveSlot, 3);
                           EXPECT_TRUE(scratch->read("save3.dta").find("New") != std::string::npos);
                       }),
                       // a second save into slot 4 with the button
                       MenuScript::push({kSlotPress + 3, kSlotRelease + 3, 'B', kSave}),
                       MenuScript::push({kCancel})});
    EXPECT_EQ(RunSaveLoadMenu(true, false), 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(gQuickSaveSlot, 4);
    uint8_t h[kSaveHeaderSize] = {};
    ASSERT_TRUE(ReadSaveHeader(4, kFileCustom, h, false));
    EXPECT_STREQ(reinterpret_cast<const char*>(h + kHeaderDescription), "B");
    ASSERT_TRUE(ReadSaveHeader(3, kFileCustom, h, false));
    EXPECT_STREQ(reinterpret_cast<const char*>(h + kHeaderDescription), "New");
}

TEST_F(SaveLoadMenuTest, AFailedSaveLeavesTheRowAndTheQuickSaveSlot) {
    inGame();
    gQuickSaveSlot = 7;
    std::filesystem::create_directory(scratch->path() + "/save2.dta");  // cannot be written over
    // The failure's message box (it takes the Enter that follows) does not move the clock.
    MenuScript script({MenuScript::push({kSlotPress + 1, kSlotRelease + 1, 'X', kSave, kMenuKeyEnter}),
                       MenuScript::push({kCancel})});
    EXPECT_EQ(RunSaveLoadMenu(true, false), 0);
    EXPECT_EQ(gQuickSaveSlot, 7);
    EXPECT_TRUE(std::filesystem::is_directory(scratch->path() + "/save2.dta"));
}

TEST_F(SaveLoadMenuTest, ANetworkGameRefusesToLoadAndAsksThePeersToSave) {
    inGame();
    gRemotePlay = 1;
    gTeams[0].kind = kTeamLocalHuman;  // a team still playing its turn: the turn goes on
    gTeams[0].turn_ended = 0;
    gSettings.setInt(kSettingGameFileType, kFileMultiplayer);
    scratch->write("save1.mlt", header(137, 4, "Net"));
    // The refusal's message box takes the Enter that follows.
    MenuScript script({MenuScript::push({kSlotPress, kSlotRelease, kLoad, kMenuKeyEnter}),
                       MenuScript::push({kSlotPress + 5, kSlotRelease + 5, 'S', kSave}),
                       MenuScript::push({kCancel})});
    EXPECT_EQ(RunSaveLoadMenu(true, false), 0);
    EXPECT_EQ(gGameState, kGameStateTurnInPlay) << "the state the refusal held at 11 is back";
    // The peers are asked to save into slot 6 with the description typed.
    ASSERT_EQ(net().count(kMsgSaveRequest), 1);
    for (const RecordingNet::Message& m : net().sent) {
        if (m.type() != kMsgSaveRequest) continue;
        const std::vector<uint8_t> fields = m.payload();
        EXPECT_STREQ(reinterpret_cast<const char*>(fields.data()), "save6.mlt");
        EXPECT_STREQ(reinterpret_cast<const char*>(fields.data() + kSaveRequestField), "S");
    }
}

TEST_F(SaveLoadMenuTest, TheSetUpRoomClosingLeavesTheMenu) {
    gLobbyState = 1;
    net().onReceive = [] { gLobbyState = 2; };  // the room closes while the menu polls it
    EXPECT_EQ(RunSaveLoadMenu(false, false), 0);
    net().onReceive = nullptr;
    EXPECT_GE(net().receives, 1);
}

TEST_F(SaveLoadMenuTest, ScenarioTextsGiveTheirDescriptions) {
    scratch->write("scnrio1.txt", "scenario {\n  name = \"One\"\n  Description = \"A \\\"hard\\\" one\"\n}\n");
    scratch->write("scnrio2.txt", "description = \"never closed");
    scratch->write("scnrio3.txt", "descriptions = 4 description=\"Thirty-two characters are too many\"");
    char d[30];
    EXPECT_TRUE(ReadScenarioDescription("scnrio1.txt", d));
    EXPECT_STREQ(d, "A \"hard\" one");
    EXPECT_TRUE(ReadScenarioDescription("scnrio2.txt", d));
    EXPECT_STREQ(d, "") << "a text it cannot make out";
    EXPECT_TRUE(ReadScenarioDescription("scnrio3.txt", d));
    EXPECT_STREQ(d, "Thirty-two characters are too");
    EXPECT_FALSE(ReadScenarioDescription("scnrio4.txt", d));
    SaveSlotRow rows[kSaveSlotRows];
    {
        MenuRecord menu;
        DrawSaveLoadMenu(rows, kSaveSlotRows, menu, false, true, kFileCustom, 1, true);
        EXPECT_EQ(rows[0].fileName, "scnrio1.txt");
        EXPECT_EQ(rows[0].exists, 1);
        EXPECT_EQ(rows[3].exists, 0);
    }
    for (SaveSlotRow& row : rows) row.field.reset();
}

}  // namespace
