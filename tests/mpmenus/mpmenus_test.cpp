// The multiplayer menu and the set-up menus driven by scripted codes on the headless screen:
// the data set holds every picture they load, Esc and C leave the multiplayer menu, its
// title box is repainted before each title, the Host Game Menu's fields and chat commands,
// its Load of a saved network game, a joiner banned, left by his host, or holding a load
// file of another game, and the joiner's wait for the host's start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "VRK/input.h"
#include "VRK/keycodes.h"
#include "VRK/mouse.h"
#include "core/resources.h"
#include "core/settings.h"
#include "media/soundmanager.h"
#include "multiplayer/multiplayermenu.h"
#include "platform/systime.h"
#include "multiplayer/remoteplay.h"
#include "multiplayer/sessionlinks.h"
#include "multiplayer/setupmenu.h"
#include "multiplayer/setuproom.h"
#include "multiplayer/setupviews.h"
#include "session/menus/saveloadmenu.h"
#include "tests/support/testpaths.h"
#include "tests/ui/screenfixture.h"
#include "tools/gamedata/multiplayerart.h"
#include "tools/gamedata/setupviewart.h"
#include "ui/gamescreen.h"
#include "ui/layouttable.h"
#include "world/gamestate.h"

namespace {

// Gives each test a headless screen, the game's resources in a scratch directory and a player
// name. Tests either build a menu object and hand it codes one at a time, or queue codes first and
// then call a function that runs until it is left. Much of the state is global, so TearDown and
// the tests themselves put it back.
class MultiplayerMenusTest : public ScreenUiTest {
protected:
    void SetUp() override {
        ScreenUiTest::SetUp();
        std::ifstream res(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/qel2.res", std::ios::binary);
        // The resource file goes to the scratch directory, where the tests also write the saved
        // games that the menus are to find.
        scratch->write("qel2.res", std::string(std::istreambuf_iterator<char>(res), {}));
        ASSERT_EQ(InitResources(), kResourceOk);
        startScreen();
        // With the service thread stopped and SoundService off the background processes, sound is
        // not serviced while a menu waits for input.
        StopServiceThread();
        inputRemoveBackgroundProcess(SoundService);
        gSettings.load();
        // The name is set in the settings and in the network state alike, so both sources of the
        // default game name agree.
        gSettings.setText(kSettingPlayerName, "Ann");
        gOurCallback.playerName = "Ann";
    }
    void TearDown() override {
        // The menus are locals of the tests and are already gone here, so the registered pointer
        // has to be dropped before the port is closed.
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
    // Guards the loop below: an empty list of ids would pass it without checking a picture.
    ASSERT_GT(count, 40);
    for (int i = 0; i < count; ++i) EXPECT_GT(GetResourceSize(ids[i]), 0u) << ids[i];
    EXPECT_GT(GetResourceSize(3631), 0u) << "the chat help";
    const int* views = SetupViewArtIds(&count);
    ASSERT_GT(count, 10);
    for (int i = 0; i < count; ++i) EXPECT_GT(GetResourceSize(views[i]), 0u) << views[i];
}

TEST_F(MultiplayerMenusTest, EscAndCInEitherCaseLeaveTheMenu) {
    for (int32_t key : {27, int32_t('c'), int32_t('C')}) {
        SCOPED_TRACE(key);
        // Queued before the call, because the menu keeps running until a code ends it.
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
    // Proves that the copied box covers the changing text; without this the comparison after the
    // third drawing could pass on an unchanged area.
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
    // A host's room carries the host's own id, which is how joiners can tell the room from its
    // other members.
    EXPECT_EQ(m.roomId, m.myId);
    EXPECT_EQ(chat(m), std::vector<std::string>{"Type /? for more options"});
    // Codes from 1000 up are presses of the button with that index; smaller ones are keys, 13
    // being Enter.
    SetupMenuHandleCode(m, 1000 + kSetupButtonGameName);
    ASSERT_EQ(m.activeField, kFieldGameName);
    // Typing replaces the name offered; were it appended, Enter would leave the default name with
    // "War" behind it.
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
    // The field shows one asterisk for each character typed, the blank included; after Enter the
    // password itself holds the grave accent in its place.
    EXPECT_EQ(m.fields[kFieldPassword]->shownText(), "***");
    SetupMenuHandleCode(m, 13);
    EXPECT_EQ(m.password, "a`b");
}

TEST_F(MultiplayerMenusTest, TheHostsChatCommands) {
    NetSetupMenu m;
    BuildHostGameMenu(m);
    m.playerCount = 3;
    // Types a chat line as a player would: press the chat button, send each character, then Enter.
    // The button comes first each time so that the characters go to the chat field.
    auto say = [&](const char* line) {
        SetupMenuHandleCode(m, 1000 + kSetupButtonChat);
        for (const char* c = line; *c; ++c) SetupMenuHandleCode(m, int32_t(*c));
        SetupMenuHandleCode(m, 13);
    };
    // With 3 players in the room a limit of 1 would drop 3 - 1 = 2 of them, so the menu reports
    // this and sets the limit to the 3 players present.
    say("/set limit 1");
    EXPECT_EQ(m.maxPlayers, 3);
    const auto lines = chat(m);
    // The checks below index back from the end, so a short list has to stop the test here.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3], "If you did that we would have to kick out 2 players.");
    EXPECT_EQ(lines.back(), "Player limit set to 3.");
    // The name belongs to nobody in the room: a ban is kept by name and also holds for someone who
    // has yet to come.
    say("/ban Zed");
    EXPECT_EQ(chat(m).back(), "Zed banned.");
    ASSERT_EQ(gOurCallback.bannedNames.size(), 1u);
    EXPECT_EQ(gOurCallback.bannedNames[0], "Zed");
    say("/version");
    EXPECT_EQ(chat(m).back(), "Client Ver: 11c Net Ver: 9d");
    say("/frobnicate");
    EXPECT_EQ(chat(m).back(), "Unknown chat command. Try /?");
    // The help prints several lines, and the last of them describes the command itself.
    say("/?");
    EXPECT_EQ(chat(m).back(), "/? - this help");
}

TEST_F(MultiplayerMenusTest, AJoinerTypingAGameNameNotListedStaysInTheList) {
    NetSetupMenu m;
    BuildJoinGameMenu(m);
    // A joiner has no room id until a game takes him in.
    EXPECT_EQ(m.myId, -1);
    SetupMenuHandleCode(m, 1000 + kSetupButtonGameName);
    // No sessions are listed, so no name can match and the join state has to stay at 0.
    for (int32_t code : {int32_t('N'), int32_t('o'), 13}) SetupMenuHandleCode(m, code);
    EXPECT_EQ(chat(m).back(), "No game by that name");
    EXPECT_EQ(m.joinState, 0);
    NetSetupMenu& joiner = m;
    // Host and joiner use the same menu type, so these functions check the role themselves. The
    // ban answers with a chat line, the limit by returning false.
    joiner.banPlayer("Bob");
    EXPECT_EQ(chat(joiner).back(), "You can't ban players.");
    EXPECT_FALSE(joiner.setPlayerLimit(4)) << "a joiner's limit is an unknown command";
}

TEST_F(MultiplayerMenusTest, EscLeavesTheSetUpMenuWhileTheChatLineIsActive) {
    NetSetupMenu m;
    BuildHostGameMenu(m);
    // A pass with -1 carries no key; it lets the menu do its regular work, after which the chat
    // field is active.
    SetupMenuPass(m, -1);
    ASSERT_EQ(m.activeField, kFieldChat);
    // Esc has to leave the menu at once and not merely close the active field. startNow stays 0,
    // so the caller can tell leaving from starting a game.
    SetupMenuPass(m, 27);
    EXPECT_EQ(m.leave, 1);
    EXPECT_EQ(m.startNow, 0);
    EXPECT_EQ(gGameState, kGameStateLeaving);
}

/** A saved game's header (the part the set-up menus read): version 137, the type, the
 *  description, world, team names (empty: no team), kinds, clans and the game number. */
std::string savedHeader(int type, const char* description, int world, const std::vector<std::string>& names,
                        const std::vector<int>& kinds, uint32_t gameNumber) {
    // Bytes not set below stay 0, which stands for an empty name or no team kind.
    std::string h(247, '\0');
    h[0] = char(137);
    h[2] = char(type);
    // At most 29 characters and the closing zero fill bytes 3 to 32, so a long description cannot
    // run into the world at byte 33.
    std::snprintf(&h[3], 30, "%s", description);
    h[33] = char(world);
    // Team names take 30 bytes each from byte 36; six of them end at 36 + 6 x 30 = 216, where the
    // team kinds begin.
    for (size_t t = 0; t < names.size(); ++t) std::snprintf(&h[36 + 30 * t], 30, "%s", names[t].c_str());
    for (size_t t = 0; t < kinds.size(); ++t) h[216 + t] = char(kinds[t]);
    // The clans are simply 1 to 6, since the tests do not depend on them.
    for (int t = 0; t < 6; ++t) h[223 + t] = char(t + 1);
    // Lowest byte first: 777 is stored as 9, 3, 0, 0.
    for (int i = 0; i < 4; ++i) h[230 + i] = char((gameNumber >> (8 * i)) & 0xFF);
    return h;
}

/** A joiner's menu seated in a room of the host (room id 500) as slot 1. */
void seatJoiner(NetSetupMenu& m) {
    // Sets by hand what joining over a network would have set, state 2 being a joiner inside a
    // room. The room id equals the id in slot 0, the host's, and slot 1 holds this player's own
    // id.
    m.joinState = 2;
    m.chosenGame = m.selectedGame = 0;
    m.roomId = 500;
    m.myId = 600;
    m.mySlot = 1;
    m.slotPlayer[0] = 500;
    m.slotPlayer[1] = 600;
    m.slotNames[0] = "Host";
    m.slotNames[1] = "Ann";
    m.slotReady[0] = m.slotReady[1] = 1;
    m.view = 2;
}

/** Hands the room message to the room's receiver as if the player had sent it. */
void deliver(int type, uint16_t id, const std::vector<uint8_t>& payload, int32_t sender) {
    // Skips the network and hands the payload straight to the receiver, so the menu has to be
    // built before, and a message from the host has to carry the sender id stored in hostPlayerId.
    MessageReader p(payload.data(), payload.size());
    RMT_HandleRoomMessage(type, id, p, sender);
}

TEST_F(MultiplayerMenusTest, TheHostLoadsASavedNetworkGameAndItsTeamsNameTheSlots) {
    scratch->write("save3.mlt", savedHeader(4, "Battle at dawn", 0, {"Ann", "Bob", ""}, {1, 3, 0}, 777));
    // Replaces the file menu: it picks file 3 only when asked for a menu without saving, so a
    // set-up menu that opened the saving one would load nothing. The hook is global and is removed
    // right after use.
    gSaveLoadMenuHook = [](bool saveAllowed, bool) { return saveAllowed ? 0 : 3; };
    NetSetupMenu m;
    BuildHostGameMenu(m);
    SetupMenuHandleCode(m, 1000 + kSetupButtonLoad);
    gSaveLoadMenuHook = nullptr;
    // The choice has to arrive in three places: the menu's own fields, the player's settings, and
    // the settings block that describes the game to joiners.
    EXPECT_EQ(m.isLoadedGame, 1);
    EXPECT_EQ(m.loadFileNumber, 3);
    EXPECT_EQ(m.loadGameNumber, 777);
    EXPECT_EQ(m.mapName, "Battle at dawn");
    EXPECT_EQ(gGameState, 11) << "a saved game resumed";
    EXPECT_EQ(gSettings.getInt(kSettingGameFileNumber), 3);
    EXPECT_EQ(gSettings.getInt(kSettingGameFileType), 4);
    EXPECT_EQ(m.settings[SetupBlock::kLoadedGame], 1);
    EXPECT_EQ(m.settings[SetupBlock::kFileNumber], 3);
    // Without a network the game cannot be announced: the slots stay free, named by the file.
    EXPECT_EQ(m.slotNames[0], "<Ann>");
    EXPECT_EQ(m.slotNames[1], "<Bob>");
    EXPECT_EQ(m.slotNames[2], "");
    // The third name in the file is empty, so that slot gets no button and cannot be taken.
    EXPECT_EQ(m.buttons[kSetupButtonFirstSlot + 2], nullptr) << "no team of the file there";
    EXPECT_NE(m.buttons[kSetupButtonFirstSlot + 1], nullptr);
    const std::vector<std::string> lines = SetupSummaryLines(m.settings.data(), "Battle at dawn");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "File: Battle at dawn");
}

TEST_F(MultiplayerMenusTest, TheHostTakesAMultiplayerScenarioOfTheDataSetAsASavedGame) {
    for (const char* name : {"save1.mps", "descr1.mps"}) {
        // The scenario and its description come from the game's own data, so the team names and
        // the title checked below are those of the real file.
        std::ifstream in(std::string(testPath("QEL2_TEST_GAME_DIR")) + "/" + name, std::ios::binary);
        scratch->write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    NetSetupMenu m;
    BuildHostGameMenu(m);
    // File number 1 of type 9, the multiplayer scenarios.
    ASSERT_TRUE(TakeSetupLoadFile(m, 1, 9));
    EXPECT_EQ(m.isLoadedGame, 1);
    EXPECT_EQ(m.loadFileType, 9);
    EXPECT_EQ(m.loadGameNumber, 1) << "the scenario's number, the same on every machine";
    EXPECT_EQ(gSettings.getInt(kSettingGameFileType), 9);
    EXPECT_EQ(gGameState, 11);
    // Angle brackets mark a slot that is still free and carries only the name of the file's team.
    EXPECT_EQ(m.slotNames[0], "<Red Team>");
    EXPECT_EQ(m.slotNames[1], "<Green Team>");
    EXPECT_EQ(m.buttons[kSetupButtonFirstSlot + 2], nullptr) << "two teams only";
    EXPECT_EQ(m.settings[SetupBlock::kLoadFileType], 9);
    EXPECT_EQ(SetupSummaryLines(m.settings.data(), m.mapName)[2], "File: Border Clash");
}

TEST_F(MultiplayerMenusTest, AJoinersLoadFileOfAnotherGameIsRefusedUntilTheHostChoosesAgain) {
    // This player's own file 3 belongs to game 111. The settings block below names the same file
    // number, so only the game number can tell the two games apart.
    scratch->write("save3.mlt", savedHeader(4, "Mine", 0, {"Ann", "Bob"}, {3, 1}, 111));
    NetSetupMenu m;
    BuildJoinGameMenu(m);
    m.chosenGame = m.selectedGame = 0;
    m.joinState = 1;
    m.settings[SetupBlock::kLoadedGame] = 1;
    m.settings[SetupBlock::kFileNumber] = 3;
    m.settings[SetupBlock::kLoadFileType] = 4;
    auto setGame = [&](uint32_t number) {
        // Writes the number with its lowest byte first, as in the saved game's header.
        for (int i = 0; i < 4; ++i) m.settings[SetupBlock::kGameNumber + i] = uint8_t(number >> (8 * i));
    };
    setGame(222);
    // The refusal shows a message that waits for a key, so its answer must be queued before the
    // check runs.
    inputPushCode(13);  // the message's OK
    EXPECT_FALSE(CheckLoadFile(m, true));
    EXPECT_EQ(m.loadFileMismatch, 1);
    EXPECT_EQ(m.joinState, 0) << "Join is refused";
    // A slot cannot be taken meanwhile.
    m.joinState = 2;
    inputPushCode(13);
    SetupSlotClicked(m, 1);
    EXPECT_EQ(m.mySlot, 255);
    m.joinState = 1;
    // The host chooses the file of this player's game: a check passes.
    setGame(111);
    EXPECT_TRUE(CheckLoadFile(m, true));
    EXPECT_EQ(m.loadFileMismatch, 0);
    EXPECT_EQ(m.loadTeamNames[1], "Bob");
    // A multiplayer scenario of that number is the same game too.
    scratch->write("save3.mps", savedHeader(9, "Scenario", 0, {"Red", "Green"}, {1, 2}, 333));
    setGame(333);
    EXPECT_TRUE(CheckLoadFile(m, true));
}

TEST_F(MultiplayerMenusTest, ABannedJoinerLeavesTheRoomAndTheMenuStartsOver) {
    NetSetupMenu m;
    BuildJoinGameMenu(m);
    // Fills the slots first, so that the zeros expected at the end show a real reset.
    seatJoiner(m);
    gLobbyState = 1;
    gOurCallback.hostPlayerId = 7;
    std::vector<uint8_t> banned(220, 0);
    banned[0] = 1;
    // The receiver only tells the player and moves the lobby state from 1 to 2; the reset of the
    // room waits for the menu's next pass, which brings the state back to 1.
    deliver(82, 0, banned, 7);
    EXPECT_EQ(chat(m).back(), "You have been banned from this game.");
    EXPECT_EQ(gLobbyState, 2);
    SetupMenuPass(m, -1);
    EXPECT_EQ(gLobbyState, 1);
    EXPECT_EQ(m.joinState, 0);
    EXPECT_EQ(m.view, 0) << "back to the list";
    for (int s = 0; s < kNetTeams; ++s) EXPECT_EQ(m.slotPlayer[size_t(s)], 0) << s;
    // TearDown does not restore the host id, so the test does it itself.
    gOurCallback.hostPlayerId = kNoPlayer;
}

TEST_F(MultiplayerMenusTest, TheHostLeavingResetsTheJoinMenu) {
    NetSetupMenu m;
    BuildJoinGameMenu(m);
    seatJoiner(m);
    // Player 7 is both the host and the first team's player, which makes his departure end the
    // room and not just free a slot.
    gOurCallback.hostPlayerId = 7;
    gOurCallback.teamPlayerIds = {7, 8, kNoPlayer, kNoPlayer, kNoPlayer, kNoPlayer};
    gOurCallback.inSetupMenu = 1;
    // Unlike the ban, the host's departure resets the menu within the call, without a further
    // pass.
    RMT_PlayerLeft(7);
    EXPECT_EQ(m.joinState, 0);
    EXPECT_EQ(m.view, 0);
    EXPECT_EQ(m.mySlot, 255);
    for (int s = 0; s < kNetTeams; ++s) {
        EXPECT_EQ(m.slotPlayer[size_t(s)], 0) << s;
        EXPECT_EQ(m.slotNames[size_t(s)], "") << s;
    }
    const auto lines = chat(m);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Host has left."), lines.end());
    // These fields are global and are not reset by TearDown; a leftover departure or team id would
    // reach the next test.
    gOurCallback.inSetupMenu = 0;
    gOurCallback.departed.clear();
    gOurCallback.hostPlayerId = kNoPlayer;
    gOurCallback.teamPlayerIds.fill(kNoPlayer);
}

TEST_F(MultiplayerMenusTest, EscWhileAJoinerWaitsForTheHostsStartLeavesTheGame) {
    gGameState = kGameStateLeaving;
    gOurCallback.hostPlayerId = 7;
    // With the link up, a lost link cannot end the wait, which leaves Esc in the first call and
    // the time limit in the second.
    gOurCallback.linkUp = 1;
    inputPushCode(27);
    EXPECT_FALSE(WaitForHostsStart());
    // Without Esc the wait gives up after its time.
    EXPECT_FALSE(WaitForHostsStart());
    gOurCallback.linkUp = 0;
    gOurCallback.hostPlayerId = kNoPlayer;
}

// The local network has no link flag to watch: a joiner there waits its 30 s for the host's
// state (which a lost datagram delays), where a cable whose link is down gives up at once.
TEST_F(MultiplayerMenusTest, OnTheLocalNetworkAJoinerWaitsForTheHostsStartWithoutALinkFlag) {
    gGameState = kGameStateLeaving;
    gOurCallback.hostPlayerId = 7;
    gOurCallback.linkUp = 0;
    // Kept and put back at the end, as the connection mode is global and later tests rely on it.
    const int32_t mode = gOurCallback.connectMode;
    gOurCallback.connectMode = kConnectIPX;
    const uint32_t began = sysTicks();
    // The link flag is down from the start, yet on this connection it must not count: the full 30
    // s have to pass before the wait gives up.
    EXPECT_FALSE(WaitForHostsStart());
    EXPECT_GE(sysTicks() - began, 30000u) << "waited for the host";
    gOurCallback.connectMode = kConnectSerial;
    const uint32_t again = sysTicks();
    EXPECT_FALSE(WaitForHostsStart());
    EXPECT_LT(sysTicks() - again, 30000u) << "the cable's lost link ends the wait";
    gOurCallback.connectMode = mode;
    gOurCallback.hostPlayerId = kNoPlayer;
}

/** A listed game of the session list: its name, flags and the rating and reliability its
 *  description holds. */
void addGame(const char* name, uint32_t flags, int32_t rating, float reliability) {
    // Goes through an unsigned value so that negative ratings survive: -5 is stored as FB FF FF
    // FF, lowest byte first.
    uint8_t data[250] = {};
    for (int i = 0; i < 4; ++i) data[SetupBlock::kHostRating + i] = uint8_t(uint32_t(rating) >> (8 * i));
    // Copied as raw bytes, which lets a test store NaN.
    std::memcpy(data + SetupBlock::kHostReliability, &reliability, sizeof reliability);
    // Session ids count from 1, while the menus refer to a game by its index in this list, from 0.
    gOurCallback.sessions.emplace_back(iString(name), int32_t(gOurCallback.sessions.size() + 1), flags, 6, 1, data,
                                       int32_t(sizeof data));
}

// Reads one pixel of the frame by its screen position.
Pixel pixelAt(int32_t x, int32_t y) {
    const DrawTarget* t = GetLayoutRegion(kRegionWholeScreen);
    return t->pixels[y * t->pitch + x];
}

// addGame() fills a global list, so the sessions and any unread mouse events are cleared after
// each test, before the screen goes away.
class SetupViewsTest : public MultiplayerMenusTest {
protected:
    void TearDown() override {
        gOurCallback.sessions.clear();
        ClearMouseEvents();
        MultiplayerMenusTest::TearDown();
    }
};

TEST_F(SetupViewsTest, AHiddenGameIsNotListedAndTheRowBelowItJoinsTheGameItShows) {
    addGame("Alpha", 1, 0, 0);
    addGame("Hidden", 1 | kSessionUnlisted, 0, 0);
    addGame("Gamma", 2, 0, 0);
    NetSetupMenu m;
    BuildJoinGameMenu(m);
    // The values are indices into the session list. The hidden game keeps index 1, so from there
    // on row numbers and game indices differ: row 1 shows game 2.
    EXPECT_EQ(ListedGames(), (std::vector<int>{0, 2}));
    m.hostList.fillRows();
    EXPECT_STREQ(m.hostList.rows()[0].first.text.text(), "Alpha");
    EXPECT_STREQ(m.hostList.rows()[1].first.text.text(), "Gamma");
    // Rows below the last listed game hold a blank, and they do not count in totalRows().
    EXPECT_STREQ(m.hostList.rows()[2].first.text.text(), " ");
    EXPECT_EQ(m.hostList.totalRows(), 2);
    // A click on the second row joins game 2. (Asking again for the game already chosen only
    // takes its name: this shows which game the click asked for without a network.)
    m.chosenGame = 2;
    // One row height and 3 pixels below the top of the list lies inside the second row. Taking the
    // row number for the game index would join the hidden game.
    QueueMouseEvent(MouseEvent{kMouseLeftUp, 500, int16_t(kSetupAreaY + m.hostList.rowHeight() + 3)});
    EXPECT_TRUE(m.hostList.handleMouseEvent());
    EXPECT_EQ(m.gameName, "Gamma");
    EXPECT_EQ(m.activeField, kFieldPassword) << "a join refused opens the password";
}

TEST_F(SetupViewsTest, TheGraphPutsRatingsAndReliabilitiesAtTheEdgesAndAClickOnADotJoinsItsGame) {
    // A reliability that is not a number has to be placed somewhere on the graph; the check on the
    // first dot shows that it counts as 0.
    const float nan = std::nanf("");
    // The flags 1, 2 and 4 give the play mode, which decides the colour of the dot.
    addGame("Low", 1, -5, nan);       // turn-based: red
    addGame("High", 2, 3500, 1.0f);   // simultaneous: green
    addGame("Mid", 4, 1500, 0.5f);    // real time: blue
    addGame("Hidden", 1 | kSessionUnlisted, 1500, 0.5f);
    NetSetupMenu m;
    BuildJoinGameMenu(m);
    m.connectMode = kConnectIP;
    m.view = 1;
    // Lays out the dots for the chosen view and draws them, so both graphDots and the frame can be
    // checked afterwards.
    RefreshSetupMenu(m);
    ASSERT_EQ(m.graphDots.size(), 3u) << "the hidden game has no dot";
    const PlotRect p = RatingPlotRect();
    const GraphDot& low = m.graphDots[0];
    const GraphDot& high = m.graphDots[1];
    const GraphDot& mid = m.graphDots[2];
    EXPECT_EQ(low.x, 0) << "a negative rating at the left edge";
    EXPECT_EQ(low.y, p.h - 16) << "reliability NaN counts as 0, at the bottom";
    EXPECT_EQ(high.x, p.w - 10) << "a rating above 3000 at the right edge";
    EXPECT_EQ(high.y, 0) << "reliability 1.0 at the top";
    // Ratings from 0 to 3000 spread over the plot's width less the 10 pixels kept for a dot, so
    // 1500 lands exactly halfway.
    EXPECT_EQ(mid.x, (p.w - 10) / 2);
    // The dot remembers the game's index in the session list, which is what a click on it uses.
    EXPECT_EQ(mid.game, 2);
    // The dots' colours by play mode, read back from the frame.
    EXPECT_EQ(pixelAt(p.x + low.x + 1, p.y + low.y + 1), PixelFromRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(p.x + high.x + 1, p.y + high.y + 1), PixelFromRgb(0, 255, 0));
    EXPECT_EQ(pixelAt(p.x + mid.x + 1, p.y + mid.y + 1), PixelFromRgb(0, 0, 255));
    // A click on the middle dot asks for its game.
    m.chosenGame = 2;
    // Dot positions are relative to the plot, so the plot's corner is added to get the screen
    // position of the click.
    QueueMouseEvent(MouseEvent{kMouseLeftUp, int16_t(p.x + mid.x + 1), int16_t(p.y + mid.y + 1)});
    SetupGraphClicked(m);
    EXPECT_EQ(m.gameName, "Mid");
}

TEST_F(SetupViewsTest, TheSummaryByPlayModeAndValuesOutsideTheirTablesAsNumbers) {
    // One settings block and the lines expected from it. Real time games list a pause time,
    // turn-based and simultaneous ones the two time limits.
    struct Case {
        const char* what;
        int mode;
        int16_t timer, endTurn, pause;
        int victory;
        std::vector<std::string> expected;  ///< lines 2 on (after "Game Setup:" and the map)
    } cases[] = {
        {"real time, infinite pause", 2, 0, 0, 10000, 0,
         {"Play Mode: Real Time", "Pause time: infinite"}},
        {"real time, no pause", 2, 0, 0, 0, 0, {"Play Mode: Real Time", "Pause time: None"}},
        {"real time, 45 s", 2, 0, 0, 45, 0, {"Play Mode: Real Time", "Pause time: 45 seconds"}},
        {"turn based", 0, 0, 30, 0, 1,
         {"Play Mode: Turn Based", "Turn Limit: No Limit", "End Turn: 30 seconds"}},
        {"simultaneous", 1, 90, 0, 0, 2,
         {"Play Mode: Simultaneous", "Turn Limit: 90 seconds", "End Turn: No Limit"}},
        {"mode 5", 5, 0, 0, 0, 7, {"Play Mode: 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t b[250] = {};
        b[SetupBlock::kPlayMode] = uint8_t(c.mode);
        b[SetupBlock::kTimer] = uint8_t(c.timer);
        b[SetupBlock::kEndTurn] = uint8_t(c.endTurn);
        // The pause time takes two bytes, the lower first: 10000 is 0x2710, stored as 10 and 27 in
        // hex.
        b[SetupBlock::kPauseTime] = uint8_t(c.pause & 0xFF);
        b[SetupBlock::kPauseTime + 1] = uint8_t(c.pause >> 8);
        b[SetupBlock::kVictoryType] = uint8_t(c.victory);
        // The same in each case: values that have a text, and 9 for the alien animals, which is
        // outside its table and has to appear as a number.
        b[SetupBlock::kLineOfSight] = 1;
        b[SetupBlock::kRaw] = 2;
        b[SetupBlock::kAlienLife] = 9;
        b[SetupBlock::kStartGold] = 100;
        const std::vector<std::string> lines = SetupSummaryLines(b, "");
        // Guards the indexing below: two lines precede the expected ones.
        ASSERT_GE(lines.size(), 2 + c.expected.size());
        EXPECT_EQ(lines[0], "Game Setup:");
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(lines[2 + i], c.expected[i]);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Line of sight: Enabled"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Starting Credit: 100"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Raw Resources: Rich"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Alien Animals: 9"), lines.end());
        // The victory condition ends the summary, indented by two blanks; 7 is outside its table
        // and is printed as a number.
        EXPECT_EQ(lines.back(), c.victory == 7 ? std::string("  7") : "  " + std::string(VictoryConditionText(c.victory)));
    }
    uint8_t far[250] = {};
    // A world outside the table is printed as its number as well.
    far[SetupBlock::kWorld] = 200;
    EXPECT_EQ(SetupSummaryLines(far, "")[1], "Map: 200");
}

class ChooserTest : public MultiplayerMenusTest {
protected:
    void TearDown() override {
        // The chooser is a member of the fixture and outlives TearDown, so its buttons are
        // released here while the screen they were made on still exists.
        for (auto& b : c.buttons) b.reset();
        MultiplayerMenusTest::TearDown();
    }
    SavedGameChooser c;
};

TEST_F(ChooserTest, ThePagesTurnOnlyToFilesAndASecondClickStarts) {
    // Files 1 and 2 lie on the first page, numbers 1 to 10, and file 11 on the second, so the page
    // after that, from 21, is empty.
    for (int n : {1, 2, 11})
        scratch->write("save" + std::to_string(n) + ".mps",
                       savedHeader(9, ("Scenario " + std::to_string(n)).c_str(), 0, {"Red", "Green"}, {1, 2}, uint32_t(n)));
    OpenChooser(c, 9, false);
    EXPECT_EQ(c.descriptions[0], "Scenario 1");
    // Button i stands for file first + i and can be pressed only if that file is there.
    EXPECT_TRUE(c.buttons[0]->enabled());
    EXPECT_FALSE(c.buttons[2]->enabled()) << "no file 3";
    ChooserHandleCode(c, 1000 + kChooserPrevious);
    EXPECT_EQ(c.first, 1) << "the first page has none before it";
    ChooserHandleCode(c, 1000 + kChooserNext);
    EXPECT_EQ(c.first, 11);
    EXPECT_EQ(c.descriptions[0], "Scenario 11");
    ChooserHandleCode(c, 1000 + kChooserNext);
    EXPECT_EQ(c.first, 11) << "no files on the next page: the page stays";
    ChooserHandleCode(c, 1000 + kChooserPrevious);
    EXPECT_EQ(c.first, 1);
    // Code 1001 is the second entry; on the page that starts at 1 it stands for file 1 + 1 = 2.
    // The first click only chooses it.
    ChooserHandleCode(c, 1000 + 1);
    EXPECT_EQ(c.chosenNumber, 2);
    EXPECT_EQ(c.start, 0);
    ChooserHandleCode(c, 1000 + 1);
    EXPECT_EQ(c.start, 1) << "a second click on the chosen entry starts";
}

TEST_F(ChooserTest, TheMenuItReturnsToKeepsItsPointer) {
    scratch->write("save1.mps", savedHeader(9, "Two teams", 0, {"Red", "Green"}, {1, 2}, 1));
    ASSERT_FALSE(mouseIsHidden());
    // Both codes are queued before the call: the first chooses entry 0, the second starts it, and
    // the function returns the file's number, 1.
    inputPushCode(1000 + 0);
    inputPushCode(1000 + kChooserStartButton);
    EXPECT_EQ(RunSavedGameChooser(9, true), 1);
    EXPECT_FALSE(mouseIsHidden()) << "the set-up room takes clicks again";
    EXPECT_EQ(gSavedGameChooser, nullptr);
    // The second run begins with a hidden pointer: the chooser has to put back the state it found,
    // not simply show the pointer. Esc makes it return 0.
    mouseHide();
    inputPushCode(kKeyEsc);
    EXPECT_EQ(RunSavedGameChooser(9, true), 0);
    EXPECT_TRUE(mouseIsHidden()) << "a hidden pointer stays hidden";
    // Undoes the mouseHide() above, so that later tests find the pointer visible.
    mouseShow();
}

TEST_F(ChooserTest, DescriptionsFromTheHeaderOrTheirFileAndScrollingStopsAtBothEnds) {
    scratch->write("save1.mps", savedHeader(9, "Two teams", 0, {"Red", "Green"}, {1, 2}, 1));
    scratch->write("save2.mps", savedHeader(9, "No text", 0, {"Red", "Green"}, {1, 2}, 2));
    OpenChooser(c, 9, false);
    // Without description files the text is made from the saved game's header: its description,
    // the number of teams and a line per team. Kinds were given for two teams, so the third has no
    // player.
    ChooserEntryClicked(c, 0);
    ASSERT_FALSE(c.lines.empty());
    EXPECT_EQ(c.lines[0], "Two teams");
    EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), "Active Teams: 2"), c.lines.end());
    EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), "- Team 3. no player"), c.lines.end());
    // With description files: the file's text, and an empty description without one.
    std::string text;
    // The line ends must be stripped, and the last one must not add an empty 61st line.
    for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + "\r\n";
    scratch->write("descr1.mps", text);
    c.descriptionFiles = true;
    c.chosen = 0;
    ChooserEntryClicked(c, 0);
    ASSERT_EQ(c.lines.size(), 60u);
    EXPECT_EQ(c.lines[0], "Line 0");
    // Scrolling can be tested only if the text is longer than the window.
    ASSERT_LT(c.visibleLines, 60);
    // The highest first line that still fills the window; scrolling down has to stop there.
    const int32_t last = 60 - c.visibleLines;
    ChooserHandleCode(c, 1000 + kChooserUp);
    EXPECT_EQ(c.firstLine, 0) << "nothing above the first line";
    ChooserHandleCode(c, 1000 + kChooserDown);
    // A step moves by a whole window, but not past the last position: with 60 lines and a window
    // of 40, for instance, it would stop at 20.
    EXPECT_EQ(c.firstLine, std::min(c.visibleLines, last)) << "a page down";
    for (int i = 0; i < 10; ++i) ChooserHandleCode(c, 1000 + kChooserDown);
    EXPECT_EQ(c.firstLine, last) << "the last line stays in view";
    for (int i = 0; i < 10; ++i) ChooserHandleCode(c, 1000 + kChooserUp);
    EXPECT_EQ(c.firstLine, 0);
    // Entry 1 has no description file; its text has to be empty and not the one left over from
    // entry 0.
    ChooserEntryClicked(c, 1);
    EXPECT_TRUE(c.lines.empty()) << "no description file";
    // Cancel and Start.
    ChooserHandleCode(c, 27);
    EXPECT_EQ(c.cancel, 1);
}

TEST_F(ChooserTest, ScenarioFilesAbove24AreNotOffered) {
    // File 12 fills the page from 11 to 20: pages without files are not turned to, so without it
    // the page from 21 could not be reached.
    scratch->write("save12.sce", savedHeader(8, "Mission 12", 0, {"Red", "Green"}, {1, 2}, 12));
    scratch->write("save24.sce", savedHeader(8, "Mission 24", 0, {"Red", "Green"}, {1, 2}, 24));
    scratch->write("save25.sce", savedHeader(8, "Mission 25", 0, {"Red", "Green"}, {1, 2}, 25));
    OpenChooser(c, 8, false);
    ChooserHandleCode(c, 1000 + kChooserNext);
    ChooserHandleCode(c, 1000 + kChooserNext);
    ASSERT_EQ(c.first, 21);
    // On the page that starts at 21, button 3 is file 24 and button 4 is file 25, which exists but
    // is above the limit and stays disabled.
    EXPECT_TRUE(c.buttons[3]->enabled());
    EXPECT_FALSE(c.buttons[4]->enabled());
}

}  // namespace
