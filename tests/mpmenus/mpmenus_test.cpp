// The multiplayer menu and the set-up menus driven by scripted codes on the headless screen:
// the data set holds every picture they load, Esc and C leave the multiplayer menu, its
// title box is repainted before each title, and the Host Game Menu's fields and chat
// commands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "VRK/input.h"
#include "core/resources.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "multiplayer/multiplayermenu.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/setupmenu.h"
#include "multiplayer/setuproom.h"
#include "tests/support/testpaths.h"
#include "tests/ui/screenfixture.h"
#include "tools/gamedata/multiplayerart.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "world/gamestate.h"

namespace {

class MultiplayerMenusTest : public ScreenUiTest {
protected:
    void SetUp() override {
        ScreenUiTest::SetUp();
        std::ifstream res(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/qel2.res", std::ios::binary);
        scratch->write("qel2.res", std::string(std::istreambuf_iterator<char>(res), {}));
        ASSERT_EQ(InitResources(), kResourceOk);
        startScreen();
        StopServiceThread();
        inputRemoveBackgroundProcess(SoundService);
        gSettings.load();
        gSettings.setText(kSettingPlayerName, "Ann");
        gOurCallback.playerName = "Ann";
    }
    void TearDown() override {
        RMT_SetSetupMenu(nullptr);
        RMT_ClosePort(kCloseProgram);
        gOurCallback.playerName.clear();
        gLobbyState = 0;
        gSoundManager.stopAll();
        ScreenUiTest::TearDown();
    }
    /** The title box's pixels. */
    static std::vector<Pixel> titleBox() {
        const DrawTarget* t = GetLayoutRegion(kRegionWholeScreen);
        std::vector<Pixel> px;
        for (int y = 161; y < 179; ++y)
            for (int x = 201; x < 438; ++x) px.push_back(t->pixels[y * t->pitch + x]);
        return px;
    }
    /** The chat lines' texts of the menu. */
    static std::vector<std::string> chat(const NetSetupMenu& m) {
        std::vector<std::string> out;
        for (const auto& line : m.chatLines) out.push_back(line.first);
        return out;
    }
};

TEST_F(MultiplayerMenusTest, TheDataSetHoldsEveryPictureOfTheMenus) {
    int count = 0;
    const int* ids = MultiplayerArtIds(&count);
    ASSERT_GT(count, 40);
    for (int i = 0; i < count; ++i) EXPECT_GT(GetResourceSize(ids[i]), 0u) << ids[i];
    EXPECT_GT(GetResourceSize(3631), 0u) << "the chat help";
}

TEST_F(MultiplayerMenusTest, EscAndCInEitherCaseLeaveTheMenu) {
    for (int32_t key : {27, int32_t('c'), int32_t('C')}) {
        SCOPED_TRACE(key);
        inputPushCode(key);
        EXPECT_FALSE(RunMultiplayerMenu());
        EXPECT_EQ(gMultiplayerMenu, nullptr);
        EXPECT_EQ(gSettings.getInt(kSettingGameFileType), 4) << "network game files";
    }
}

TEST_F(MultiplayerMenusTest, AShorterTitleLeavesNoTraceOfTheLongerOne) {
    MultiplayerMenuState s;
    s.target = GetLayoutRegion(kRegionWholeScreen);
    s.kind = kProtocolLan;
    DrawProtocolTitle(s, false);
    const std::vector<Pixel> alone = titleBox();
    s.kind = kProtocolNone;
    DrawProtocolTitle(s, false);
    EXPECT_NE(titleBox(), alone);
    s.kind = kProtocolLan;
    DrawProtocolTitle(s, true);
    EXPECT_EQ(titleBox(), alone) << "\"LAN Options\" over \"Multiplayer Protocol\"";
    EXPECT_STREQ(ProtocolTitle(kProtocolCancelled), "");
}

TEST_F(MultiplayerMenusTest, TheHostsGameNameDefaultsAndAnEmptyOneRestoresIt) {
    NetSetupMenu m;
    BuildHostGameMenu(m);
    EXPECT_EQ(m.gameName, "Ann");
    EXPECT_GE(m.myId, kFirstRoomId);
    EXPECT_LE(m.myId, kLastRoomId);
    EXPECT_EQ(m.roomId, m.myId);
    EXPECT_EQ(chat(m), std::vector<std::string>{"Type /? for more options"});
    SetupMenuHandleCode(m, 1000 + kSetupButtonGameName);
    ASSERT_EQ(m.activeField, kFieldGameName);
    for (int32_t code : {int32_t('W'), int32_t('a'), int32_t('r'), 13}) SetupMenuHandleCode(m, code);
    EXPECT_EQ(m.gameName, "War");
    SetupMenuHandleCode(m, 1000 + kSetupButtonGameName);
    for (int32_t code : {24, 13}) SetupMenuHandleCode(m, code);  // Ctrl+X clears
    EXPECT_EQ(m.gameName, "Ann") << "an empty name is the player's";
}

TEST_F(MultiplayerMenusTest, APasswordsBlanksBecomeGraveAccentsShownAsAsterisks) {
    NetSetupMenu m;
    BuildHostGameMenu(m);
    SetupMenuHandleCode(m, 1000 + kSetupButtonPassword);
    ASSERT_EQ(m.activeField, kFieldPassword);
    for (int32_t code : {int32_t('a'), int32_t(' '), int32_t('b')}) SetupMenuHandleCode(m, code);
    EXPECT_EQ(m.fields[kFieldPassword]->shownText(), "***");
    SetupMenuHandleCode(m, 13);
    EXPECT_EQ(m.password, "a`b");
}

TEST_F(MultiplayerMenusTest, TheHostsChatCommands) {
    NetSetupMenu m;
    BuildHostGameMenu(m);
    m.playerCount = 3;
    auto say = [&](const char* line) {
        SetupMenuHandleCode(m, 1000 + kSetupButtonChat);
        for (const char* c = line; *c; ++c) SetupMenuHandleCode(m, int32_t(*c));
        SetupMenuHandleCode(m, 13);
    };
    say("/set limit 1");
    EXPECT_EQ(m.maxPlayers, 3);
    const auto lines = chat(m);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3], "If you did that we would have to kick out 2 players.");
    EXPECT_EQ(lines.back(), "Player limit set to 3.");
    say("/ban Zed");
    EXPECT_EQ(chat(m).back(), "Zed banned.");
    ASSERT_EQ(gOurCallback.bannedNames.size(), 1u);
    EXPECT_EQ(gOurCallback.bannedNames[0], "Zed");
    say("/version");
    EXPECT_EQ(chat(m).back(), "Client Ver: 11c Net Ver: 9d");
    say("/frobnicate");
    EXPECT_EQ(chat(m).back(), "Unknown chat command. Try /?");
    say("/?");
    EXPECT_EQ(chat(m).back(), "/? - this help");
}

TEST_F(MultiplayerMenusTest, AJoinerTypingAGameNameNotListedStaysInTheList) {
    NetSetupMenu m;
    BuildJoinGameMenu(m);
    EXPECT_EQ(m.myId, -1);
    SetupMenuHandleCode(m, 1000 + kSetupButtonGameName);
    for (int32_t code : {int32_t('N'), int32_t('o'), 13}) SetupMenuHandleCode(m, code);
    EXPECT_EQ(chat(m).back(), "No game by that name");
    EXPECT_EQ(m.joinState, 0);
    NetSetupMenu& joiner = m;
    joiner.banPlayer("Bob");
    EXPECT_EQ(chat(joiner).back(), "You can't ban players.");
    EXPECT_FALSE(joiner.setPlayerLimit(4)) << "a joiner's limit is an unknown command";
}

TEST_F(MultiplayerMenusTest, EscLeavesTheSetUpMenuWhileTheChatLineIsActive) {
    NetSetupMenu m;
    BuildHostGameMenu(m);
    SetupMenuPass(m, -1);
    ASSERT_EQ(m.activeField, kFieldChat);
    SetupMenuPass(m, 27);
    EXPECT_EQ(m.leave, 1);
    EXPECT_EQ(m.startNow, 0);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

}  // namespace
